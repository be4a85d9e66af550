/*
 * Opens and runs one database connection, either to the SQLite file in a data folder or to a
 * PostgreSQL server, with its transactions, attached files, row locks and disk syncs. On SQLite a
 * commit may be left unsynced for speed; m_syncPending remembers it, and syncPending forces it to
 * disk at the next begin, at an unlock or on closing. Row locks are kept twice: m_lockHolders says
 * which cursor of this connection has a row, and m_locks deals with the other connections.
 * Attachments asked for during a transaction wait until it ends. The server connection has neither
 * m_shared nor m_syncLevel, so the code tests for them.
 */
#include "Connection.h"

#include "ConnectionPool.h"
#include "ConnectionShared.h"
#include "Errors.h"
#include "Excerpt.h"
#include "IntegrityCheck.h"
#include "RecordLocks.h"
#include "SchemaCache.h"
#include "SqlSupport.h"
#include "SqliteStrict.h"
#include "StatementCache.h"
#include "TextRules.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QThread>

#include <sqlite3.h>

#include <array>

namespace Engine {

// Setting the data file's sync level around a write and back: the statements stay prepared on
// the library's handle, since a key draw runs them each time.
struct Connection::SyncLevel
{
    // The handle is borrowed from the open database and never closed here, so this object must go
    // before the connection does.
    explicit SyncLevel(sqlite3 *handle) : handle(handle) {}
    ~SyncLevel()
    {
        // Slots never prepared are null, which sqlite3_finalize accepts.
        for (sqlite3_stmt *statement : statements)
            sqlite3_finalize(statement);
    }
    SyncLevel(const SyncLevel &) = delete;
    SyncLevel &operator=(const SyncLevel &) = delete;

    // Runs write with commits left unsynced (synchronous NORMAL) and the level before put back
    // after it, whatever write throws; throws SqlError when the level cannot be set.
    void withoutSync(const std::function<void()> &write)
    {
        constexpr int Normal = 1;
        // The bound keeps the level a valid index for the setting statements, short of ReadLevel.
        // Inside deferSyncs a nested call reads 1, sets 1 and puts 1 back, so nesting does no
        // harm.
        const int level = qBound(0, run(ReadLevel), 3);
        run(Normal);
        try {
            write();
        } catch (...) {
            run(level);
            throw;
        }
        run(level);
    }

private:
    static constexpr int ReadLevel = 4;

    // Sets the level 0 .. 3, or reads it (ReadLevel).
    int run(int which)
    {
        // The index is the level itself, and the last entry, at ReadLevel, asks for it. The array
        // of statements has one slot for each entry, prepared on first use.
        static const char *const sql[] = {"PRAGMA main.synchronous = 0", "PRAGMA main.synchronous = 1",
                                          "PRAGMA main.synchronous = 2", "PRAGMA main.synchronous = 3",
                                          "PRAGMA main.synchronous"};
        sqlite3_stmt *&statement = statements.at(std::size_t(which));
        if (!statement && sqlite3_prepare_v3(handle, sql[which], -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            statement = nullptr;
            throw SqlError(QStringLiteral("%1: %2").arg(QLatin1String(sql[which]), QString::fromUtf8(sqlite3_errmsg(handle))));
        }
        // Reading gives a row with the level. Setting gives none, so -1 comes back, which the
        // callers that set a level ignore.
        const int result = sqlite3_step(statement);
        const int level = result == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        // Reset before the result is judged, so that a failed statement too is ready for its next
        // run and holds nothing open.
        sqlite3_reset(statement);
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            throw SqlError(QStringLiteral("%1: %2").arg(QLatin1String(sql[which]), QString::fromUtf8(sqlite3_errmsg(handle))));
        return level;
    }

    sqlite3 *handle;
    std::array<sqlite3_stmt *, 5> statements = {};
};

namespace {
// SQLite's primary result codes for a file that is in use or not a database.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteNotADatabase = 26;

int primaryCode(const QSqlError &error)
{
    // SQLite puts the detail of an extended code above the low eight bits: 261, busy during
    // recovery, gives 261 & 255 = 5, plain busy.
    return error.nativeErrorCode().toInt() & 0xff;
}

void dropConnection(QSqlDatabase &db, const QString &name)
{
    db.close();
    // The handle must be emptied before removeDatabase, which complains of a connection still in
    // use while a QSqlDatabase or query refers to it.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

// The folder must exist and be writable before a file is made in it.
void checkFolder(const QString &folder, const QString &what)
{
    if (folder.trimmed().isEmpty())
        throw EngineError(what + QStringLiteral(": no data folder is set"));
    const QFileInfo info(folder);
    const QString quoted = excerpt(folder); // a damaged location line can be megabytes long
    if (!info.exists())
        throw EngineError(what + QStringLiteral(": the data folder %1 does not exist").arg(quoted));
    if (!info.isDir())
        throw EngineError(what + QStringLiteral(": %1 is not a folder").arg(quoted));
    if (!info.isWritable())
        throw EngineError(what + QStringLiteral(": the data folder %1 cannot be written").arg(quoted));
}
} // namespace

QString Connection::dataFileName()
{
    return QStringLiteral("tables.sqlite");
}

Connection::~Connection()
{
    // Unsynced commits go to disk first, while the handle and m_shared still exist. No exception
    // may leave a destructor, so failures end here.
    try {
        syncPending();
    } catch (const EngineError &) {
        // Closing the file below leaves the commit to the log's next checkpoint.
    }
    // The locks go before the connection, since on the server they were made on this same
    // database.
    m_locks.reset();
    m_lockHolders.clear();
    m_schemaCache.reset(); // its prepared statements go before the connection
    m_syncLevel.reset(); // its statements too
    m_statements.reset();
    if (m_inTransaction) {
        try {
            rollback();
        } catch (const EngineError &) {
        }
    }
    dropConnection(m_db, m_connectionName);
}

std::unique_ptr<Connection> Connection::openFolder(const QString &folder, const QString &alias,
                                                   const QString &connectionName, int busyTimeout,
                                                   const QString &what)
{
    checkFolder(folder, what);
    std::unique_ptr<Connection> connection(new Connection);
    connection->m_backend = Backend::SQLite;
    connection->m_connectionName = connectionName;
    connection->m_folder = QFileInfo(folder).canonicalFilePath();
    connection->m_filePath = QDir(connection->m_folder).filePath(dataFileName());
    connection->m_alias = alias;
    connection->m_schema = QStringLiteral("main");
    connection->m_schemaCache = std::make_unique<SchemaCache>();
    connection->m_statements = std::make_unique<StatementCache>();

    // A missing file is no error, as SQLite creates it on opening; only one that exists without
    // read and write access is refused.
    const QFileInfo file(connection->m_filePath);
    if (file.exists() && (!file.isReadable() || !file.isWritable()))
        throw EngineError(what + QStringLiteral(": the data file %1 cannot be written").arg(connection->m_filePath));

    QSqlDatabase &db = connection->m_db;
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(connection->m_filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout));
    if (!db.open()) {
        // The error text is taken before dropConnection, which empties the handle that holds it.
        const QString text = sqlErrorText(db.lastError());
        dropConnection(db, connectionName);
        throw EngineError(what + QStringLiteral(": cannot open %1: %2").arg(connection->m_filePath, text));
    }
    TextRules::installSqliteFunctions(db); // before any statement: SQLite adds none while one runs
    refuseQuotedStrings(db);
    // The first statements read the file: a file that is no database, or that another program
    // holds exclusively, fails here.
    QSqlQuery query(db);
    const bool journalRead = query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && query.next();
    const bool writeAheadLog = journalRead && query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    if (!journalRead || !query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))) {
        const QSqlError error = query.lastError();
        // The query refers to the connection, so it is emptied before the connection is removed;
        // its error was copied above.
        query = QSqlQuery();
        dropConnection(db, connectionName);
        const int code = primaryCode(error);
        if (code == SqliteNotADatabase)
            throw EngineError(what + QStringLiteral(": %1 is not a database file").arg(connection->m_filePath));
        if (code == SqliteBusy || code == SqliteLocked)
            throw EngineError(what + QStringLiteral(": the data file %1 is locked by another program").arg(connection->m_filePath));
        throw EngineError(what + QStringLiteral(": cannot open %1: %2").arg(connection->m_filePath, sqlErrorText(error)));
    }
    // Ends the read, so no open statement is left on the file when the integrity check runs.
    query.finish();
    if (writeAheadLog)
        connection->m_syncLevel = std::make_unique<SyncLevel>(sqliteHandle(db));
    connection->m_shared = std::make_unique<ConnectionShared>(connection->m_folder);
    IntegrityCheck::runIfDue(db, connection->m_folder, connection->m_filePath, what);
    return connection;
}

std::unique_ptr<Connection> Connection::openServer(const ServerSettings &settings, const QString &connectionName,
                                                   const QString &what)
{
    std::unique_ptr<Connection> connection(new Connection);
    connection->m_backend = Backend::PostgreSQL;
    connection->m_connectionName = connectionName;
    connection->m_schemaCache = std::make_unique<SchemaCache>();
    connection->m_statements = std::make_unique<StatementCache>();
    QSqlDatabase &db = connection->m_db;
    db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.database);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    // Starts every error message of this method and names all the settings but the password.
    const QString where = QStringLiteral("%1 database %2 on %3:%4 as user %5")
                              .arg(what, settings.database, settings.host, QString::number(settings.port), settings.user);
    if (!db.open()) {
        QString text = sqlErrorText(db.lastError());
        // The server never repeats a password, but make sure no message ever carries it.
        if (settings.password.size() >= 4)
            text.replace(settings.password, QStringLiteral("***"));
        dropConnection(db, connectionName);
        throw EngineError(QStringLiteral("%1: the server refused the connection: %2").arg(where, text));
    }
    try {
        connection->m_schema = selectValue(db, QStringLiteral("SELECT current_schema()")).toString();
        // Dates then arrive as 2024-03-05 whatever the server's own setting, the form the column
        // reader takes by position.
        runSql(db, QStringLiteral("SET datestyle TO ISO, YMD"));
    } catch (const EngineError &error) {
        dropConnection(db, connectionName);
        throw EngineError(QStringLiteral("%1: %2").arg(where, error.message()));
    }
    // Made at once and on the same connection, while a data folder gets its locks only when the
    // first row is locked.
    connection->m_locks = RecordLocks::forServer(db);
    return connection;
}

QString Connection::schemaOf(const Connection *other) const
{
    // On the server all connections use their own current schema. For a SQLite file not attached,
    // or still waiting in m_pendingAttach, the answer is an empty string.
    if (other == this || m_backend == Backend::PostgreSQL)
        return m_schema;
    return m_attached.value(other);
}

void Connection::attach(const Connection *other)
{
    if (m_backend != Backend::SQLite || other == this || m_attached.contains(other))
        return;
    // Only noted here; commit and rollback make the attachment through attachPending. Until then
    // schemaOf does not know the file.
    if (m_inTransaction) {
        m_pendingAttach.insert(other, other->filePath());
        return;
    }
    // The path is bound as a value, so a quote in a folder name does no harm; the alias is part of
    // the statement and goes through quoteName.
    runSql(m_db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteName(other->alias())), {other->filePath()});
    m_attached.insert(other, other->alias());
    m_schemaCache->clear();
    m_statements->clear();
}

// Must be called before other is destroyed: both lists use its address as key, and attachPending
// reads its alias through that pointer.
void Connection::detach(const Connection *other)
{
    m_pendingAttach.remove(other);
    const auto it = m_attached.constFind(other);
    if (it == m_attached.constEnd())
        return;
    m_statements->clear(); // none may keep the file open
    try {
        runSql(m_db, QStringLiteral("DETACH DATABASE %1").arg(quoteName(it.value())));
    } catch (const EngineError &) {
        // A statement still open on it; the attachment ends with this connection.
    }
    m_attached.erase(it);
    m_schemaCache->clear();
}

void Connection::attachPending()
{
    // Works on a copy with the member already emptied, so an attachment that throws is not tried
    // again after each later transaction.
    const auto pending = m_pendingAttach;
    m_pendingAttach.clear();
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (!m_attached.contains(it.key())) {
            runSql(m_db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteName(it.key()->alias())), {it.value()});
            m_attached.insert(it.key(), it.key()->alias());
            m_statements->clear();
        }
    }
}

void Connection::begin(bool immediate)
{
    // Earlier unsynced commits are made lasting before new work starts. Inside deferSyncs this
    // does nothing, which lets many transactions share one sync.
    syncPending();
    if (m_inTransaction)
        throw StateError(QStringLiteral("A transaction is already running on %1")
                             .arg(m_backend == Backend::SQLite ? m_filePath : QStringLiteral("the server database")));
    // IMMEDIATE takes the write lock at once, so a transaction never fails half-way because
    // another program wrote first.
    try {
        // A plain BEGIN on SQLite takes the write lock only at the first write. If this throws,
        // m_inTransaction is still false and there is nothing to roll back.
        runSql(m_db, m_backend == Backend::SQLite && immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    } catch (const Busy &) {
        throw Busy(QStringLiteral("The data file %1: another program is writing to it and did not finish in time; "
                                  "nothing was written")
                       .arg(m_filePath));
    }
    m_inTransaction = true;
    m_immediate = m_backend == Backend::SQLite && immediate;
}

void Connection::commit()
{
    if (!m_inTransaction)
        throw StateError(QStringLiteral("Commit without a transaction"));
    // When COMMIT throws, m_inTransaction stays true, so the caller can and must still call
    // rollback.
    runSql(m_db, QStringLiteral("COMMIT"));
    m_inTransaction = false;
    attachPending();
}

void Connection::rollback()
{
    if (!m_inTransaction)
        throw StateError(QStringLiteral("Rollback without a transaction"));
    // Cleared before the statement runs, so a failing ROLLBACK does not leave the connection
    // marked as busy for good.
    m_inTransaction = false;
    // Tables created or changed in the transaction are gone again, so their remembered structure
    // is dropped. The cache is null when the destructor rolls back.
    if (m_schemaCache)
        m_schemaCache->clear();
    runSql(m_db, QStringLiteral("ROLLBACK"));
    attachPending();
}

void Connection::aboutToWrite()
{
    // Counts every call, inside a transaction or not. While the pool has a unit running, a
    // connection with no transaction of its own joins it before writing.
    ++m_writes;
    if (m_pool && !m_inTransaction && m_pool->unitRunning())
        m_pool->joinUnit(*this);
}

QString Connection::lockKey(const QString &tableName, const QString &rowKey)
{
    // The table name counts in any case, the row key exactly: orders with 17 gives ORDERS, a line
    // break, 17. unlockAll cuts at the first break, so a table name may not contain one.
    return tableName.toUpper() + QLatin1Char('\n') + rowKey;
}

bool Connection::tryLock(const QString &tableName, const QString &rowKey, const void *holder)
{
    const QString key = lockKey(tableName, rowKey);
    const auto held = m_lockHolders.constFind(key);
    // A row held within this connection is decided here without asking m_locks: yes for the same
    // holder, no for another. Holds are not counted, so one unlock frees the row however often it
    // was locked.
    if (held != m_lockHolders.constEnd())
        return held.value() == holder;
    if (!m_locks)
        m_locks = RecordLocks::forFolder(m_folder, m_connectionName + QLatin1String(":locks"));
    if (!m_locks->tryLock(tableName, rowKey))
        return false;
    m_lockHolders.insert(key, holder);
    return true;
}

void Connection::unlock(const QString &tableName, const QString &rowKey, const void *holder)
{
    const QString key = lockKey(tableName, rowKey);
    const auto held = m_lockHolders.find(key);
    // A call by anyone but the holder releases nothing, yet still syncs below.
    if (held != m_lockHolders.end() && held.value() == holder) {
        m_lockHolders.erase(held);
        m_locks->unlock(tableName, rowKey);
        // Signalled only after the lock is off, so that a waiter woken by it can take the row.
        signalRelease(key);
    }
    // Commits left unsynced while the row was locked are forced to disk now. This can throw, and
    // by then the lock is already released.
    syncPending();
}

// Takes all the rows or none. With row 1 already held by this holder and 1, 2, 2, 3 asked for,
// only 2 and 3 are requested. On refusal held, if given, names a row that stood in the way.
bool Connection::tryLockSet(const QString &tableName, const QStringList &rowKeys, const void *holder, QString *held)
{
    // The keys this holder has already need no new lock; one another cursor holds refuses the set.
    QStringList wanted;
    QSet<QString> seen;
    const QString table = lockKey(tableName, QString()); // the keys' common start, made once
    for (const QString &rowKey : rowKeys) {
        if (seen.contains(rowKey))
            continue;
        seen.insert(rowKey);
        const auto found = m_lockHolders.constFind(table + rowKey);
        if (found == m_lockHolders.constEnd()) {
            wanted.append(rowKey);
        } else if (found.value() != holder) {
            if (held)
                *held = rowKey;
            return false;
        }
    }
    if (wanted.isEmpty())
        return true;
    if (!m_locks)
        m_locks = RecordLocks::forFolder(m_folder, m_connectionName + QLatin1String(":locks"));
    // A single row takes the simpler call, which reports no key, so the first wanted one is filled
    // in below.
    if (wanted.size() == 1 ? !m_locks->tryLock(tableName, wanted.first()) : !m_locks->tryLockSet(tableName, wanted, held)) {
        if (held && held->isEmpty())
            *held = wanted.first();
        return false;
    }
    // Entered only after the whole set was granted, so a refusal leaves nothing to undo in
    // m_lockHolders.
    for (const QString &rowKey : std::as_const(wanted))
        m_lockHolders.insert(table + rowKey, holder);
    return true;
}

void Connection::unlockSet(const QString &tableName, const QStringList &rowKeys, const void *holder)
{
    QStringList held;
    const QString table = lockKey(tableName, QString()); // the keys' common start, made once
    for (const QString &rowKey : rowKeys) {
        const auto found = m_lockHolders.find(table + rowKey);
        // Rows of other holders and rows never locked are skipped. A key listed twice counts once,
        // because its entry is erased the first time.
        if (found != m_lockHolders.end() && found.value() == holder) {
            m_lockHolders.erase(found);
            held.append(rowKey);
        }
    }
    if (held.size() == 1)
        m_locks->unlock(tableName, held.first());
    else if (!held.isEmpty())
        m_locks->unlockSet(tableName, held);
    // Waiters are told only when the whole set is free, since one of them may want several of
    // these rows.
    for (const QString &rowKey : std::as_const(held))
        signalRelease(table + rowKey);
    syncPending();
}

quint32 Connection::releaseMark(const QString &tableName, const QString &rowKey) const
{
    // The mark is passed on to waitForRelease later. Both, like signalRelease, hash the same
    // lockKey text, so they meet on one number; on the server the mark is 0.
    return m_shared ? m_shared->releaseMark(RecordLocks::stableHash(lockKey(tableName, rowKey))) : 0;
}

void Connection::waitForRelease(const QString &tableName, const QString &rowKey, quint32 mark, int milliseconds) const
{
    // Without shared state no release can be noticed, so the full time is slept. The qMax matters
    // because a negative time turned into ulong would become an enormous wait.
    if (m_shared)
        m_shared->waitForRelease(RecordLocks::stableHash(lockKey(tableName, rowKey)), mark, milliseconds);
    else
        QThread::msleep(ulong(qMax(0, milliseconds)));
}

void Connection::signalRelease(const QString &lockKey)
{
    if (m_shared)
        m_shared->signalRelease(RecordLocks::stableHash(lockKey));
}

bool Connection::ordersTextByCodePoint()
{
    // Below 0 means not asked yet; the answer, 0 or 1, is then kept, so the server is queried once
    // per connection.
    if (m_codePointOrder < 0) {
        if (m_backend == Backend::SQLite) {
            m_codePointOrder = 1;
        } else {
            static const QStringList codePointCollations = {QStringLiteral("C"), QStringLiteral("POSIX"),
                                                            QStringLiteral("C.UTF-8"), QStringLiteral("C.utf8")};
            const QString collation =
                selectValue(m_db, QStringLiteral("SELECT datcollate FROM pg_database WHERE datname = current_database()")).toString();
            m_codePointOrder = codePointCollations.contains(collation) ? 1 : 0;
        }
    }
    return m_codePointOrder == 1;
}

bool Connection::holdsLock(const QString &tableName, const QString &rowKey, const void *holder) const
{
    // A row nobody holds yields a null pointer here, so holder must not be null.
    return m_lockHolders.value(lockKey(tableName, rowKey)) == holder;
}

void Connection::writeBeforeSync(const std::function<void()> &write)
{
    // Only the write-ahead log keeps an unsynced commit whole through a crash.
    if (m_backend != Backend::SQLite || m_inTransaction || !m_syncLevel) {
        write();
        return;
    }
    // On success the sync is left to a later syncPending, so the caller gets its commit without
    // waiting for the disk.
    m_syncPending = true; // also when write fails after its commit
    try {
        m_syncLevel->withoutSync(write);
    } catch (...) {
        syncPending();
        throw;
    }
}

void Connection::deferSyncs(const std::function<void()> &work)
{
    // A nested call just runs its work, and the outermost one does the single sync at the end.
    // Work must finish the transactions it begins, or the sync level cannot be put back.
    if (m_backend != Backend::SQLite || m_inTransaction || !m_syncLevel || m_syncsDeferred) {
        work();
        return;
    }
    m_syncsDeferred = true;
    m_syncPending = true;
    try {
        m_syncLevel->withoutSync(work);
    } catch (...) {
        m_syncsDeferred = false;
        syncPending();
        throw;
    }
    // Cleared first, because syncPending returns at once while syncs are deferred. A hundred
    // commits in work thus cost one sync here.
    m_syncsDeferred = false;
    syncPending();
}

void Connection::syncPending()
{
    if (!m_syncPending || m_syncsDeferred)
        return;
    // Cleared before the attempt, so a failing sync is reported once, to this caller, and not
    // again by each later unlock or begin.
    m_syncPending = false;
    // The log holds the commits in order, so one sync of it makes every earlier commit last; a
    // commit a checkpoint has copied into the data file was synced there by the checkpoint.
    sqlite3 *handle = sqliteHandle(m_db);
    // Asks SQLite for its open log file and syncs that directly, without a checkpoint. Any step
    // that fails, or a log that is not open, gives false and so the error below.
    const auto syncLog = [handle] {
        sqlite3_file *log = nullptr;
        return handle && sqlite3_file_control(handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log
            && log->pMethods && log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
    };
    if (!(m_shared ? m_shared->syncCommitted(syncLog) : syncLog()))
        throw EngineError(QStringLiteral("The data file %1 could not be written to the disk").arg(m_filePath));
}

void Connection::unlockAll(const void *holder)
{
    // Collected first and released afterwards, because unlockSet erases from m_lockHolders and
    // would spoil the iterator of this loop.
    QHash<QString, QStringList> byTable;
    for (auto it = m_lockHolders.cbegin(); it != m_lockHolders.cend(); ++it) {
        if (it.value() == holder) {
            // Splits what lockKey joined: in ORDERS, break, 17 the cut is 6, giving table ORDERS
            // and row 17. Later breaks belong to the row key.
            const int cut = it.key().indexOf(QLatin1Char('\n'));
            byTable[it.key().left(cut)].append(it.key().mid(cut + 1));
        }
    }
    for (auto it = byTable.cbegin(); it != byTable.cend(); ++it)
        unlockSet(it.key(), it.value(), holder);
    // For a holder without locks the loop above does nothing, and this is the call that syncs.
    syncPending();
}

} // namespace Engine
