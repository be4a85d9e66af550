/*
 * Passes its arguments unchanged to GetUniqueKey and turns an exception into -2, which callers
 * must test for before using the key.
 */
#include "KeyGenerator.h"

#include "ErrorReport.h"

#include "shared/CommonDataShare.h"

namespace TovrinCommon {

qint64 NextKey(Engine::Table &checkCursor, Engine::DataSet &counters, qint64 counterCode, const QString &tableName,
               const QString &databaseName, const QString &sessionName, int mode, qint64 stepOrValue, bool silent)
{
    try {
        return CommonDataShare::GetUniqueKey(checkCursor, counters, counterCode, tableName, databaseName, sessionName,
                                             mode, stepOrValue, silent);
    } catch (...) {
        // Shown even when silent is set, as that flag goes only to GetUniqueKey.
        CallError(QString(), exceptionMessage(std::current_exception()));
        return -2;
    }
}

} // namespace TovrinCommon
