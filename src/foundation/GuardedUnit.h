#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace Engine {
class Database;
class DataSet;
}

namespace TovrinCommon {

// Runs pass as one unit of work on the database (Engine::TransactionScope, told of the datasets
// it writes through). As the outermost unit, a failure leaves nothing of it, on disk or on
// screen, is reported once as "(PRG) <where>" and gives false; inside a caller's unit the
// failure goes on to the caller, whose unit it takes back with it.
bool GuardedUnit(const QString &where, Engine::Database *database, const QList<Engine::DataSet *> &touched,
                 const std::function<void()> &pass);

} // namespace TovrinCommon
