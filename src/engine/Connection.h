#pragma once

#include "Session.h"
#include "Types.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace Engine {

class ConnectionPool;
class ConnectionShared;
class RecordLocks;
class SchemaCache;
class StatementCache;

// One Qt SQL connection of a program (see ConnectionPool), shared by every database name of its
// sessions that lives on it: a data folder's SQLite file (with the program's other folders
// attached) or the PostgreSQL database. It owns the transaction state and the record locks of
// that connection.
class Connection
{
public:
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Both throw EngineError starting with `what` ("Database DBCommon") and saying what is wrong.
    static std::unique_ptr<Connection> openFolder(const QString &folder, const QString &alias,
                                                  const QString &connectionName, int busyTimeout,
                                                  const QString &what);
    static std::unique_ptr<Connection> openServer(const ServerSettings &settings,
                                                  const QString &connectionName, const QString &what);

    // The data file in every folder.
    static QString dataFileName();

    Backend backend() const { return m_backend; }
    QSqlDatabase db() const { return m_db; }
    const QString &filePath() const { return m_filePath; }
    const QString &alias() const { return m_alias; }
    // The schema that names this connection's own tables ("main" or the server's schema).
    const QString &ownSchema() const { return m_schema; }
    // The schema under which another connection's tables are seen here; empty when not attached.
    QString schemaOf(const Connection *other) const;

    // SQLite only: makes other's tables visible here under its alias. Deferred while a
    // transaction runs, since SQLite cannot attach inside one.
    void attach(const Connection *other);
    void detach(const Connection *other);

    // Immediate (SQLite): the data file's write lock is taken at once, and with it that of every
    // attached folder; a deferred transaction takes each file's lock at its first write there.
    void begin(bool immediate = true);
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // SQLite: an immediate transaction runs, so no other program can have written since it began.
    bool holdsWriteLock() const { return m_inTransaction && m_immediate; }

    ConnectionPool *pool() const { return m_pool; }
    void setPool(ConnectionPool *pool) { m_pool = pool; }
    // Called before every write: while a unit of work runs in the program, this connection's
    // writes join it.
    void aboutToWrite();
    // How many writes the program has made through the connection: a count a cursor read holds
    // while only its own writes followed.
    quint64 writes() const { return m_writes; }

    // Record locks held by a cursor (holder). A lock another cursor of this connection holds
    // conflicts as one of another program does.
    bool tryLock(const QString &tableName, const QString &rowKey, const void *holder);
    // Waiting for another program's lock (SQLite): the mark is read before trying the lock, and
    // the wait ends when a lock of the key is let go after it, or the time is up.
    quint32 releaseMark(const QString &tableName, const QString &rowKey) const;
    void waitForRelease(const QString &tableName, const QString &rowKey, quint32 mark, int milliseconds) const;
    void unlock(const QString &tableName, const QString &rowKey, const void *holder);
    void unlockAll(const void *holder);
    bool holdsLock(const QString &tableName, const QString &rowKey, const void *holder) const;
    // A set of record locks for one holder, all or none (see Database::tryLockRecords).
    bool tryLockSet(const QString &tableName, const QStringList &rowKeys, const void *holder, QString *held);
    void unlockSet(const QString &tableName, const QStringList &rowKeys, const void *holder);

    // SQLite, outside a transaction: write's commit to the data file does not wait for the disk
    // while write runs; the disk is synced once a record lock is let go (or syncPending() is
    // called), before the caller hears the write is done. So a program posting a row it locked
    // frees the row first, and the next program's turn runs while this one's sync does (programs
    // drawing keys from one counter take turns on its row). Elsewhere write simply runs.
    void writeBeforeSync(const std::function<void()> &write);
    // SQLite's write-ahead log: runs work with every commit left unsynced, record locks let go
    // without waiting for the disk, and syncs the log once when work ends, also when it throws.
    // A program that dies meanwhile loses nothing it committed (the system writes the log out);
    // a crash of the machine itself can lose the commits since work began. Within a transaction,
    // within another such run, and elsewhere, work simply runs.
    void deferSyncs(const std::function<void()> &work);
    // Waits for the disk to hold every commit writeBeforeSync made; throws EngineError if it cannot.
    // Programs on the folder waiting at once share one sync of the log (see ConnectionShared).
    void syncPending();

    // What was read of this connection's catalogue (SQLite; see SchemaDdl).
    SchemaCache *schemaCache() const { return m_schemaCache.get(); }
    // The statements the system's SQL prepared here, kept for their next run.
    StatementCache &statements() const { return *m_statements; }
    // Whether the connection is ready for the system's SQL (see MemoryDatabase); asked once.
    bool isReadyForSql() const { return m_readyForSql; }
    void setReadyForSql() { m_readyForSql = true; }
    // Whether the database orders text by code point (SQLite; on PostgreSQL a C, POSIX or
    // C.UTF-8 database); asked of the server once.
    bool ordersTextByCodePoint();

private:
    Connection() = default;
    void attachPending();
    static QString lockKey(const QString &tableName, const QString &rowKey);
    void signalRelease(const QString &lockKey);

    Backend m_backend = Backend::SQLite;
    ConnectionPool *m_pool = nullptr;
    QString m_connectionName;
    QString m_filePath;
    QString m_folder;
    QString m_alias;
    QString m_schema;
    QSqlDatabase m_db;
    bool m_inTransaction = false;
    bool m_immediate = false;
    bool m_syncPending = false;
    bool m_syncsDeferred = false; // see deferSyncs
    QHash<const Connection *, QString> m_attached;      // other -> alias used here
    QHash<const Connection *, QString> m_pendingAttach; // other -> its file
    QHash<QString, const void *> m_lockHolders;         // "TABLE\nkey" -> cursor
    std::unique_ptr<RecordLocks> m_locks;
    struct SyncLevel;
    std::unique_ptr<SyncLevel> m_syncLevel;       // SQLite's write-ahead log only
    std::unique_ptr<ConnectionShared> m_shared; // SQLite only
    std::unique_ptr<SchemaCache> m_schemaCache;
    std::unique_ptr<StatementCache> m_statements;
    bool m_readyForSql = false;
    int m_codePointOrder = -1; // not asked yet
    quint64 m_writes = 0;
};

} // namespace Engine
