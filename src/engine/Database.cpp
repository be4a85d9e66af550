#include "Database.h"

#include "Connection.h"
#include "ConnectionPool.h"
#include "Errors.h"
#include "SchemaDdl.h"
#include "Session.h"
#include "StatementCache.h"

#include <QElapsedTimer>

namespace Engine {

struct Database::Private
{
    std::shared_ptr<Connection> connection;
};

Database::Database(Session *session, const QString &name, const QString &directory)
    : d(new Private)
    , m_session(session)
    , m_name(name)
    , m_directory(directory)
{
}

Database::~Database()
{
    close();
    delete d;
}

void Database::setDirectory(const QString &directory)
{
    if (directory == m_directory)
        return;
    const bool wasOpen = isOpen();
    close();
    m_directory = directory;
    if (wasOpen)
        open();
}

Backend Database::backend() const
{
    return m_session->backend();
}

void Database::open()
{
    if (!d->connection)
        d->connection = m_session->connectionFor(*this);
}

void Database::close()
{
    if (!d->connection)
        return;
    const Connection *released = d->connection.get();
    const bool last = d->connection.use_count() == 1;
    d->connection.reset();
    if (last)
        m_session->connectionReleased(released);
}

bool Database::isOpen() const
{
    return d->connection != nullptr;
}

Connection &Database::openConnection() const
{
    const_cast<Database *>(this)->open();
    return *d->connection;
}

Connection *Database::connectionObject() const
{
    return &openConnection();
}

QSqlDatabase Database::connection() const
{
    return d->connection ? d->connection->db() : QSqlDatabase();
}

QString Database::schemaName() const
{
    return openConnection().ownSchema();
}

QString Database::schemaNameOn(const Database &via) const
{
    return via.openConnection().schemaOf(&openConnection());
}

void Database::startTransaction()
{
    openConnection().begin();
}

void Database::commit()
{
    openConnection().commit();
}

void Database::rollback()
{
    openConnection().rollback();
}

bool Database::inTransaction() const
{
    return (d->connection && d->connection->inTransaction()) || m_session->pool().unitRunning();
}

SchemaDdl Database::ddl() const
{
    Connection &connection = openConnection();
    return SchemaDdl(connection.db(), connection.backend(), connection.ownSchema(), connection.schemaCache());
}

bool Database::tableExists(const QString &tableName) const
{
    return !storedTableName(tableName).isEmpty();
}

QStringList Database::tableNames() const
{
    return ddl().tableNames();
}

QString Database::storedTableName(const QString &tableName) const
{
    return ddl().storedName(tableName);
}

void Database::ensureTable(const TableDef &table)
{
    SchemaDdl::validate(table);
    Connection &connection = openConnection();
    connection.statements().clear(); // none may describe the table as it was
    // All of it or nothing: a failing index leaves no half-made table behind.
    const bool own = !connection.inTransaction();
    if (own)
        connection.begin();
    try {
        ddl().ensureTable(table);
        if (own)
            connection.commit();
    } catch (...) {
        if (own)
            connection.rollback();
        throw;
    }
}

void Database::dropTable(const QString &tableName)
{
    openConnection().statements().clear();
    ddl().dropTable(tableName);
}

QList<ColumnDef> Database::storedColumns(const QString &tableName) const
{
    return ddl().columns(tableName);
}

QList<IndexDef> Database::storedIndexes(const QString &tableName) const
{
    return ddl().indexes(tableName);
}

void Database::createIndex(const QString &tableName, const IndexDef &index)
{
    openConnection().statements().clear();
    ddl().createIndex(tableName, index);
}

void Database::dropIndex(const QString &tableName, const QString &indexName)
{
    openConnection().statements().clear();
    ddl().dropIndex(tableName, indexName);
}

QStringList Database::checkIntegrity() const
{
    return ddl().checkIntegrity();
}

bool Database::tryLockRecord(const QString &tableName, const QString &rowKey, const void *holder)
{
    return openConnection().tryLock(tableName, rowKey, holder);
}

// Gives up after the session's retries have waited their time out (retry count x wait time, and
// never fewer tries than retries), as before; within that time the lock is tried again whenever
// a lock of the key is let go (on SQLite the holder wakes the waiters on its folder), else every
// few milliseconds, so that a record its holder lets go of is taken at once rather than at the end
// of a wait (programs drawing keys from one counter meet all the time). The pause stays short: a
// waiter that had backed off far would lose every turn to programs that just arrived, and a lock
// whose holder died is let go without a wake-up.
void Database::lockRecord(const QString &tableName, const QString &rowKey, const void *holder)
{
    constexpr qint64 longestPause = 4;
    const int retries = qMax(0, m_session->lockRetryCount());
    const qint64 wait = qMax(0, m_session->lockWaitTime());
    const qint64 patience = retries * wait;
    Connection &connection = openConnection();
    QElapsedTimer waited;
    waited.start();
    qint64 pause = 1;
    quint32 mark = 0;
    for (int attempt = 0; attempt <= retries || waited.elapsed() < patience; ++attempt) {
        if (attempt > 0) {
            connection.waitForRelease(tableName, rowKey, mark,
                                      int(qBound(qint64(0), qMin(pause, patience - waited.elapsed()), wait)));
            pause = qMin(pause * 2, longestPause);
        }
        mark = connection.releaseMark(tableName, rowKey);
        if (connection.tryLock(tableName, rowKey, holder))
            return;
    }
    throw LockConflict(QStringLiteral("Table %1: the record is locked by another user").arg(tableName));
}

void Database::unlockRecord(const QString &tableName, const QString &rowKey, const void *holder)
{
    if (d->connection)
        d->connection->unlock(tableName, rowKey, holder);
}

void Database::unlockAll(const void *holder)
{
    if (d->connection)
        d->connection->unlockAll(holder);
}

bool Database::tryLockRecords(const QString &tableName, const QStringList &rowKeys, const void *holder, QString *held)
{
    if (held)
        held->clear();
    return openConnection().tryLockSet(tableName, rowKeys, holder, held);
}

void Database::unlockRecords(const QString &tableName, const QStringList &rowKeys, const void *holder)
{
    if (d->connection)
        d->connection->unlockSet(tableName, rowKeys, holder);
}

} // namespace Engine
