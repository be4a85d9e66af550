#pragma once

#include "shared/LocationFile.h"

#include <QString>
#include <memory>
#include <vector>

namespace Engine {
class Session;
}

// Opens the module databases the location settings name and brings their tables up to the
// catalogue: a new folder becomes a new, empty database; an older one gets what it lacks.
class DatabaseStart
{
public:
    DatabaseStart();
    ~DatabaseStart();

    // The settings of an embedded database kept in one folder, as a first start writes them.
    static LocationSettings embeddedSettings(const QString &folder);
    // The text of a location file that keeps every database in the folder.
    static QString locationFileText(const QString &folder);

    // Opens DBSecurity, DBCommon, DBCustom, DBEmail and DBPayLink and ensures their tables. Throws
    // Engine::EngineError naming the database when one cannot be opened or built; the sessions
    // opened before it are closed again.
    void open(const LocationSettings &settings);

    int tableCount() const { return m_tableCount; }
    const std::vector<std::unique_ptr<Engine::Session>> &sessions() const { return m_sessions; }

private:
    std::vector<std::unique_ptr<Engine::Session>> m_sessions;
    int m_tableCount = 0;
};
