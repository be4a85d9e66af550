#include "MemoryDatabase.h"

#include "Connection.h"
#include "Database.h"
#include "Errors.h"
#include "Session.h"
#include "TextRules.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

namespace Engine {

QString MemoryDatabase::schemaName(Backend backend)
{
    return backend == Backend::SQLite ? QStringLiteral("memory") : QStringLiteral("pg_temp");
}

QString MemoryDatabase::memoryNameOf(const ConnectionPool *pool)
{
    // A counter rather than an address: a program's pool made again after its predecessor
    // closed must not meet the old tables.
    static QMutex mutex;
    static QHash<const ConnectionPool *, QString> names;
    static int counter = 0;
    QMutexLocker lock(&mutex);
    auto it = names.find(pool);
    if (it == names.end())
        it = names.insert(pool, QStringLiteral("psmem_%1_%2").arg(QString::number(QCoreApplication::applicationPid()), QString::number(++counter)));
    return *it;
}

void MemoryDatabase::prepare(const Database *database)
{
    Connection *connection = database->connectionObject();
    if (connection->isReadyForSql())
        return;
    if (prepareConnection(database->connection(), database->backend(), memoryNameOf(&database->session()->pool())))
        connection->setReadyForSql();
}

bool MemoryDatabase::prepareConnection(const QSqlDatabase &connection, Backend backend, const QString &memoryName)
{
    if (backend != Backend::SQLite)
        return true;
    TextRules::installSqliteFunctions(connection);
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA database_list")))
        throw SqlError(QStringLiteral("Cannot read the attached databases: %1").arg(query.lastError().text()));
    while (query.next()) {
        if (query.value(1).toString() == QLatin1String("memory"))
            return true;
    }
    query.finish();
    if (!query.exec(QStringLiteral("PRAGMA case_sensitive_like = ON")))
        throw SqlError(QStringLiteral("Cannot set case-sensitive LIKE: %1").arg(query.lastError().text()));
    // Shared cache lets every connection of the session attach the same in-memory database.
    const QString uri = QStringLiteral("file:%1?mode=memory&cache=shared").arg(memoryName);
    if (query.exec(QStringLiteral("ATTACH DATABASE '%1' AS \"memory\"").arg(uri)))
        return true;
    // SQLite attaches nothing inside a transaction; the statements that name no memory table
    // still run, and the memory database is attached at the first statement after it.
    if (query.lastError().text().contains(QLatin1String("within transaction"), Qt::CaseInsensitive))
        return false;
    throw SqlError(QStringLiteral("Cannot attach the memory database: %1").arg(query.lastError().text()));
}

} // namespace Engine
