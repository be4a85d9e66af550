#pragma once

#include <QString>

namespace Engine {
class DataSet;
class Table;
}

namespace TovrinCommon {

// CommonDataShare::GetUniqueKey with the program's error report: a failure is shown through
// CallError and gives -2. Never throws.
qint64 NextKey(Engine::Table &checkCursor, Engine::DataSet &counters, qint64 counterCode, const QString &tableName,
               const QString &databaseName, const QString &sessionName, int mode, qint64 stepOrValue, bool silent);

} // namespace TovrinCommon
