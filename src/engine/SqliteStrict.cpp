/*
 * Turns off SQLite's two settings that accept double-quoted strings, one for DML and one for DDL,
 * and leaves a connection without a SQLite handle alone.
 */
#include "SqliteStrict.h"

#include "Errors.h"
#include "SqlSupport.h"

#include <QSqlDatabase>

#include <sqlite3.h>

namespace Engine {

void refuseQuotedStrings(const QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        return;
    for (const int option : {SQLITE_DBCONFIG_DQS_DML, SQLITE_DBCONFIG_DQS_DDL}) {
        if (sqlite3_db_config(handle, option, 0, static_cast<int *>(nullptr)) != SQLITE_OK)
            throw SqlError(QStringLiteral("Cannot switch off quoted strings: %1")
                               .arg(QString::fromUtf8(sqlite3_errmsg(handle))));
    }
}

} // namespace Engine
