#include "RecordLocks.h"

#include "Errors.h"
#include "SqlSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace Engine {

QString RecordLocks::lockFileName()
{
    return QStringLiteral("tables.locks");
}

QString RecordLocks::ownerFolderName()
{
    return QStringLiteral("tables.owners");
}

namespace {

// A stable 32-bit hash (FNV-1a): the same in every program, unlike qHash.
qint32 stableHash(const QString &text)
{
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return qint32(hash);
}

// An exclusive open-file-description lock on a whole file. Unlike classic POSIX locks, these
// belong to the open file, so two owners in one process conflict as two programs do, and the
// kernel drops them when the holder dies.
class FileLock
{
public:
    ~FileLock() { release(); }

    // False when another open file holds the lock, or the file cannot be opened.
    bool tryAcquire(const QString &path, bool create)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
        if (m_fd < 0)
            return false;
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(m_fd, F_OFD_SETLK, &lock) == 0)
            return true;
        release();
        return false;
    }

    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing the last descriptor of the open file drops its lock
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

class SqliteRecordLocks : public RecordLocks
{
public:
    SqliteRecordLocks(const QString &folder, const QString &connectionName)
        : m_ownerDir(QDir(folder).filePath(ownerFolderName()))
        , m_owner(QUuid::createUuid().toString(QUuid::WithoutBraces))
        , m_connectionName(connectionName)
    {
        if (!QDir().mkpath(m_ownerDir) || !m_ownerLock.tryAcquire(ownerPath(m_owner), true))
            throw EngineError(QStringLiteral("Cannot make the record lock owner file in %1").arg(m_ownerDir));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        m_db.setDatabaseName(QDir(folder).filePath(lockFileName()));
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        try {
            if (!m_db.open())
                throw EngineError(sqlErrorText(m_db.lastError()));
            runSql(m_db, QStringLiteral("PRAGMA journal_mode=WAL"));
            // A lock row means nothing once its owner is gone (the owner's file lock says who
            // lives), so its commits need not reach the disk: no sync on every lock and unlock,
            // only at the log's checkpoints, which keeps the file whole through a crash.
            runSql(m_db, QStringLiteral("PRAGMA synchronous=NORMAL"));
            runSql(m_db, QStringLiteral("CREATE TABLE IF NOT EXISTS \"RecordLock\" (\"TableName\" TEXT NOT NULL, "
                                        "\"RowKey\" TEXT NOT NULL, \"Owner\" TEXT NOT NULL, "
                                        "PRIMARY KEY (\"TableName\", \"RowKey\"))"));
        } catch (const EngineError &error) {
            closeDatabase();
            // No owner is left behind for a lock file that never opened.
            m_ownerLock.release();
            QFile::remove(ownerPath(m_owner));
            throw EngineError(QStringLiteral("Cannot open the record lock file %1: %2")
                                  .arg(QDir(folder).filePath(lockFileName()), error.message()));
        }
    }

    ~SqliteRecordLocks() override
    {
        try {
            clearOwner(m_owner);
        } catch (const EngineError &) {
            // The rows are cleared by the next program that meets them, as for a crash.
        }
        m_ownerLock.release();
        closeDatabase();
    }

    bool tryLock(const QString &tableName, const QString &rowKey) override
    {
        // The holder is read first: a program polling for a held lock then never takes the
        // file's write lock, which the holder needs to let go.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QString holder = selectValue(m_db, QStringLiteral("SELECT \"Owner\" FROM \"RecordLock\" "
                                                                    "WHERE \"TableName\" = ? AND \"RowKey\" = ?"),
                                               {tableName.toUpper(), rowKey}).toString();
            if (holder == m_owner)
                return true;
            if (!holder.isEmpty()) {
                if (ownerAlive(holder))
                    return false;
                clearOwner(holder);
            }
            QSqlQuery insert = runSql(m_db, QStringLiteral("INSERT OR IGNORE INTO \"RecordLock\" VALUES (?, ?, ?)"),
                                      {tableName.toUpper(), rowKey, m_owner});
            if (insert.numRowsAffected() > 0)
                return true;
        }
        return false;
    }

    void unlock(const QString &tableName, const QString &rowKey) override
    {
        runSql(m_db, QStringLiteral("DELETE FROM \"RecordLock\" WHERE \"TableName\" = ? AND \"RowKey\" = ? AND \"Owner\" = ?"),
               {tableName.toUpper(), rowKey, m_owner});
    }

private:
    QString ownerPath(const QString &owner) const { return QDir(m_ownerDir).filePath(owner); }

    bool ownerAlive(const QString &owner) const
    {
        // Owner ids come from the lock file; anything but an id is treated as dead.
        static const QRegularExpression id(QStringLiteral("^[0-9a-f-]{36}$"));
        if (!id.match(owner).hasMatch())
            return false;
        FileLock probe;
        if (probe.tryAcquire(ownerPath(owner), false))
            return false;
        return QFile::exists(ownerPath(owner));
    }

    void clearOwner(const QString &owner)
    {
        runSql(m_db, QStringLiteral("DELETE FROM \"RecordLock\" WHERE \"Owner\" = ?"), {owner});
        static const QRegularExpression id(QStringLiteral("^[0-9a-f-]{36}$"));
        if (id.match(owner).hasMatch())
            QFile::remove(ownerPath(owner));
    }

    void closeDatabase()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }

    QString m_ownerDir;
    QString m_owner;
    QString m_connectionName;
    FileLock m_ownerLock;
    QSqlDatabase m_db;
};

class ServerRecordLocks : public RecordLocks
{
public:
    explicit ServerRecordLocks(const QSqlDatabase &db)
        : m_db(db)
    {
    }

    // The server drops a closed connection's locks only once its process notices; letting go
    // here frees them the moment the program closes.
    ~ServerRecordLocks() override
    {
        try {
            if (m_db.isOpen())
                runSql(m_db, QStringLiteral("SELECT pg_advisory_unlock_all()"));
        } catch (const EngineError &) {
        }
    }

    bool tryLock(const QString &tableName, const QString &rowKey) override
    {
        return selectValue(m_db, QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"),
                           {stableHash(tableName.toUpper()), objectKey(rowKey)}).toBool();
    }

    void unlock(const QString &tableName, const QString &rowKey) override
    {
        selectValue(m_db, QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {stableHash(tableName.toUpper()), objectKey(rowKey)});
    }

private:
    // A whole-number key that fits is its own lock key; others are hashed.
    static qint32 objectKey(const QString &rowKey)
    {
        bool ok = false;
        const qint64 number = rowKey.toLongLong(&ok);
        if (ok && number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max())
            return qint32(number);
        return stableHash(rowKey);
    }

    QSqlDatabase m_db;
};

} // namespace

std::unique_ptr<RecordLocks> RecordLocks::forFolder(const QString &folder, const QString &connectionName)
{
    return std::make_unique<SqliteRecordLocks>(folder, connectionName);
}

std::unique_ptr<RecordLocks> RecordLocks::forServer(const QSqlDatabase &db)
{
    return std::make_unique<ServerRecordLocks>(db);
}

} // namespace Engine
