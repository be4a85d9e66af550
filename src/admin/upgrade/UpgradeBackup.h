#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

struct LocationSettings;

namespace Engine {
class Database;
}

namespace Upgrade {

// Before the first item changes anything: each data file of the databases is copied beside
// itself under a dated name; on the server the database is dumped into the location file's
// backup folder when it names one. A copy that fails is an EngineError naming the folder.
// Returns the copies made.
QStringList backUp(const QList<Engine::Database *> &databases, const LocationSettings &settings,
                   const QDateTime &moment);

} // namespace Upgrade
