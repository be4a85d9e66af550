#include "RecordLocks.h"

#include "Errors.h"
#include "SqlSupport.h"
#include "SqliteStrict.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QUuid>

#include <cstdio>
#include <functional>

#include <sqlite3.h>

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

// FNV-1a over the UTF-8 text.
quint32 RecordLocks::stableHash(const QString &text)
{
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

namespace {

// The server's advisory lock keys are signed.
qint32 serverKey(const QString &text)
{
    return qint32(RecordLocks::stableHash(text));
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

// One statement of the lock file run for every key of a set, straight through the library: Qt's
// binding of each value costs several times the lock row's own write.
class KeyStatement
{
public:
    KeyStatement(sqlite3 *db, const char *statement)
        : m_db(db)
    {
        if (!m_db || sqlite3_prepare_v2(m_db, statement, -1, &m_statement, nullptr) != SQLITE_OK)
            throw SqlError(QStringLiteral("%1: %2").arg(QLatin1String(statement), failure()));
    }
    ~KeyStatement() { sqlite3_finalize(m_statement); }
    KeyStatement(const KeyStatement &) = delete;
    KeyStatement &operator=(const KeyStatement &) = delete;

    // Runs with the texts (UTF-8) bound in order; the rows it changed.
    int run(std::initializer_list<const QByteArray *> texts)
    {
        step(texts, SQLITE_DONE);
        const int changes = sqlite3_changes(m_db);
        finish();
        return changes;
    }

    // The first column of the first row (a query), empty when there is none.
    QString firstText(std::initializer_list<const QByteArray *> texts)
    {
        const QString text = step(texts, SQLITE_ROW) == SQLITE_ROW
            ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_statement, 0)),
                                sqlite3_column_bytes(m_statement, 0))
            : QString();
        finish(); // a read left open would pin the log's snapshot and refuse later writes
        return text;
    }

private:
    int step(std::initializer_list<const QByteArray *> texts, int expected)
    {
        int position = 0;
        for (const QByteArray *text : texts)
            sqlite3_bind_text(m_statement, ++position, text->constData(), int(text->size()), SQLITE_STATIC);
        const int result = sqlite3_step(m_statement);
        if (result != SQLITE_DONE && result != expected) {
            const QString reason = failure();
            finish();
            throw SqlError(QStringLiteral("%1: %2").arg(QString::fromUtf8(sqlite3_sql(m_statement)), reason));
        }
        return result;
    }

    void finish()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

    QString failure() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no database"); }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

class SqliteRecordLocks : public RecordLocks
{
public:
    SqliteRecordLocks(const QString &folder, const QString &connectionName)
        : m_ownerDir(QDir(folder).filePath(ownerFolderName()))
        , m_owner(QUuid::createUuid().toString(QUuid::WithoutBraces))
        , m_ownerText(m_owner.toUtf8())
        , m_connectionName(connectionName)
    {
        if (!QDir().mkpath(m_ownerDir) || !makeOwnerFile())
            throw EngineError(QStringLiteral("Cannot make the record lock owner file in %1").arg(m_ownerDir));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        m_db.setDatabaseName(QDir(folder).filePath(lockFileName()));
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        try {
            if (!m_db.open())
                throw EngineError(sqlErrorText(m_db.lastError()));
            refuseQuotedStrings(m_db);
            runSql(m_db, QStringLiteral("PRAGMA journal_mode=WAL"));
            // A lock row means nothing once its owner is gone (the owner's file lock says who
            // lives), so its commits need not reach the disk: no sync on every lock and unlock,
            // only at the log's checkpoints, which keeps the file whole through a crash.
            runSql(m_db, QStringLiteral("PRAGMA synchronous=NORMAL"));
            runSql(m_db, QStringLiteral("CREATE TABLE IF NOT EXISTS \"RecordLock\" (\"TableName\" TEXT NOT NULL, "
                                        "\"RowKey\" TEXT NOT NULL, \"Owner\" TEXT NOT NULL, "
                                        "PRIMARY KEY (\"TableName\", \"RowKey\"))"));
            clearDeadOwners();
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
            const QString holder = holderOf(tableName.toUpper(), rowKey);
            if (holder == m_owner)
                return true;
            if (!holder.isEmpty()) {
                if (ownerAlive(holder))
                    return false;
                clearOwner(holder);
            }
            if (insertLock(tableName.toUpper(), rowKey))
                return true;
        }
        return false;
    }

    void unlock(const QString &tableName, const QString &rowKey) override
    {
        const QByteArray table = tableName.toUpper().toUtf8(), key = rowKey.toUtf8();
        statement(m_remove, RemoveSql).run({&table, &key, &m_ownerText});
    }

    // One transaction on the lock file for the whole set: one commit instead of one per row.
    bool tryLockSet(const QString &tableName, const QStringList &rowKeys, QString *held) override
    {
        const QString name = tableName.toUpper();
        // Read first, as for one lock: a set that another program holds part of costs no write.
        if (!clearOfOthers(name, rowKeys, held))
            return false;
        return inTransaction([&] {
            KeyStatement &insert = statement(m_insert, InsertSql);
            const QByteArray table = name.toUtf8();
            for (const QString &key : rowKeys) {
                const QByteArray text = key.toUtf8();
                // Taken by another program between the read and the write.
                if (insert.run({&table, &text, &m_ownerText}) == 0 && holderOf(name, key) != m_owner) {
                    if (held)
                        *held = key;
                    return false;
                }
            }
            return true;
        });
    }

    void unlockSet(const QString &tableName, const QStringList &rowKeys) override
    {
        const QString name = tableName.toUpper();
        inTransaction([&] {
            KeyStatement &remove = statement(m_remove, RemoveSql);
            const QByteArray table = name.toUtf8();
            for (const QString &key : rowKeys) {
                const QByteArray text = key.toUtf8();
                remove.run({&table, &text, &m_ownerText});
            }
            return true;
        });
    }

private:
    QString ownerPath(const QString &owner) const { return QDir(m_ownerDir).filePath(owner); }

    static bool isOwnerId(const QString &name)
    {
        static const QRegularExpression id(QStringLiteral("^[0-9a-f-]{36}$"));
        return id.match(name).hasMatch();
    }

    // The owner file appears under its id already locked (made under another name, then renamed),
    // so that a program clearing dead owners never takes a starting one for dead.
    bool makeOwnerFile()
    {
        const QString making = ownerPath(m_owner + QLatin1String(".new"));
        if (!m_ownerLock.tryAcquire(making, true))
            return false;
        if (::rename(QFile::encodeName(making).constData(), QFile::encodeName(ownerPath(m_owner)).constData()) == 0)
            return true;
        m_ownerLock.release();
        QFile::remove(making);
        return false;
    }

    // The owners of killed programs, found by their files and by their lock rows, are cleared
    // when the folder is opened, not only when their rows are met. A failure leaves them to the
    // next program that meets them.
    void clearDeadOwners()
    {
        try {
            QSet<QString> owners;
            for (const QString &name : QDir(m_ownerDir).entryList(QDir::Files))
                owners.insert(name);
            for (const QVariantList &row : selectRows(m_db, QStringLiteral("SELECT DISTINCT \"Owner\" FROM \"RecordLock\""), {}))
                owners.insert(row.at(0).toString());
            owners.remove(m_owner);
            for (const QString &owner : std::as_const(owners)) {
                if (!ownerAlive(owner))
                    clearOwner(owner);
            }
        } catch (const EngineError &) {
        }
    }

    static constexpr const char *HolderSql = "SELECT \"Owner\" FROM \"RecordLock\" WHERE \"TableName\" = ? AND \"RowKey\" = ?";
    static constexpr const char *InsertSql = "INSERT OR IGNORE INTO \"RecordLock\" VALUES (?, ?, ?)";
    static constexpr const char *RemoveSql =
        "DELETE FROM \"RecordLock\" WHERE \"TableName\" = ? AND \"RowKey\" = ? AND \"Owner\" = ?";
    static constexpr const char *ClearSql = "DELETE FROM \"RecordLock\" WHERE \"Owner\" = ?";

    // The lock statements stay prepared on the library's handle: a key draw takes and lets go
    // of a lock each time, and Qt's run of a statement costs more than the lock row's write.
    KeyStatement &statement(std::unique_ptr<KeyStatement> &kept, const char *sql)
    {
        if (!kept)
            kept = std::make_unique<KeyStatement>(sqliteHandle(m_db), sql);
        return *kept;
    }

    QString holderOf(const QString &upperTable, const QString &rowKey)
    {
        const QByteArray table = upperTable.toUtf8(), key = rowKey.toUtf8();
        return statement(m_holder, HolderSql).firstText({&table, &key});
    }

    bool insertLock(const QString &upperTable, const QString &rowKey)
    {
        const QByteArray table = upperTable.toUtf8(), key = rowKey.toUtf8();
        return statement(m_insert, InsertSql).run({&table, &key, &m_ownerText}) > 0;
    }

    // False, naming the key, when a living owner holds one of the keys; the rows of dead owners
    // among them are cleared.
    bool clearOfOthers(const QString &upperTable, const QStringList &rowKeys, QString *held)
    {
        QHash<QString, QString> others; // key -> owner
        for (const QVariantList &row : selectRows(m_db, QStringLiteral("SELECT \"RowKey\", \"Owner\" FROM \"RecordLock\" "
                                                                     "WHERE \"TableName\" = ? AND \"Owner\" <> ?"),
                                                  {upperTable, m_owner}))
            others.insert(row.at(0).toString(), row.at(1).toString());
        if (others.isEmpty())
            return true;
        QHash<QString, bool> alive;
        for (const QString &key : rowKeys) {
            const auto owner = others.constFind(key);
            if (owner == others.constEnd())
                continue;
            auto known = alive.find(*owner);
            if (known == alive.end())
                known = alive.insert(*owner, ownerAlive(*owner));
            if (*known) {
                if (held)
                    *held = key;
                return false;
            }
        }
        for (auto it = alive.cbegin(); it != alive.cend(); ++it)
            clearOwner(it.key());
        return true;
    }

    // Runs step inside one write transaction of the lock file, kept when step answers true.
    bool inTransaction(const std::function<bool()> &step)
    {
        runSql(m_db, QStringLiteral("BEGIN IMMEDIATE"));
        bool keep = false;
        try {
            keep = step();
        } catch (...) {
            rollbackQuietly();
            throw;
        }
        if (!keep) {
            rollbackQuietly();
            return false;
        }
        runSql(m_db, QStringLiteral("COMMIT"));
        return true;
    }

    void rollbackQuietly()
    {
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    }

    bool ownerAlive(const QString &owner) const
    {
        // Owner ids come from the lock file; anything but an id is treated as dead.
        if (!isOwnerId(owner))
            return false;
        FileLock probe;
        if (probe.tryAcquire(ownerPath(owner), false))
            return false;
        return QFile::exists(ownerPath(owner));
    }

    void clearOwner(const QString &owner)
    {
        const QByteArray text = owner.toUtf8();
        statement(m_clear, ClearSql).run({&text});
        if (isOwnerId(owner))
            QFile::remove(ownerPath(owner));
    }

    void closeDatabase()
    {
        m_holder.reset();
        m_insert.reset();
        m_remove.reset();
        m_clear.reset();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }

    QString m_ownerDir;
    QString m_owner;
    QByteArray m_ownerText; // UTF-8, as the statements bind it
    QString m_connectionName;
    FileLock m_ownerLock;
    QSqlDatabase m_db;
    std::unique_ptr<KeyStatement> m_holder, m_insert, m_remove, m_clear;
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
                           {serverKey(tableName.toUpper()), objectKey(rowKey)}).toBool();
    }

    void unlock(const QString &tableName, const QString &rowKey) override
    {
        selectValue(m_db, QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {serverKey(tableName.toUpper()), objectKey(rowKey)});
    }

    // One statement tries the whole set; a part taken is let go by a second.
    bool tryLockSet(const QString &tableName, const QStringList &rowKeys, QString *held) override
    {
        const qint32 table = serverKey(tableName.toUpper());
        QList<qint32> keys;
        keys.reserve(rowKeys.size());
        for (const QString &rowKey : rowKeys)
            keys.append(objectKey(rowKey));
        const QList<QVariantList> refused =
            selectRows(m_db, QStringLiteral("SELECT k FROM unnest(?::int4[]) WITH ORDINALITY AS s(k, n) "
                                            "WHERE NOT pg_try_advisory_lock(?, k) ORDER BY n"),
                       {arrayText(keys), table});
        if (refused.isEmpty())
            return true;
        QSet<qint32> refusedKeys;
        for (const QVariantList &row : refused)
            refusedKeys.insert(row.at(0).toInt());
        QList<qint32> taken;
        for (int i = 0; i < keys.size(); ++i) {
            if (!refusedKeys.contains(keys.at(i)))
                taken.append(keys.at(i));
            else if (held && held->isEmpty())
                *held = rowKeys.at(i);
        }
        unlockKeys(table, taken);
        return false;
    }

    void unlockSet(const QString &tableName, const QStringList &rowKeys) override
    {
        QList<qint32> keys;
        keys.reserve(rowKeys.size());
        for (const QString &rowKey : rowKeys)
            keys.append(objectKey(rowKey));
        unlockKeys(serverKey(tableName.toUpper()), keys);
    }

private:
    void unlockKeys(qint32 table, const QList<qint32> &keys)
    {
        if (!keys.isEmpty())
            runSql(m_db, QStringLiteral("SELECT count(pg_advisory_unlock(?, k)) FROM unnest(?::int4[]) AS k"),
                   {table, arrayText(keys)});
    }

    // An array value as the server reads it: "{1,2,3}".
    static QString arrayText(const QList<qint32> &keys)
    {
        QString text;
        text.reserve(keys.size() * 8 + 2);
        text += QLatin1Char('{');
        for (int i = 0; i < keys.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            text += QString::number(keys.at(i));
        }
        text += QLatin1Char('}');
        return text;
    }

    // A whole-number key that fits is its own lock key; others are hashed.
    static qint32 objectKey(const QString &rowKey)
    {
        bool ok = false;
        const qint64 number = rowKey.toLongLong(&ok);
        if (ok && number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max())
            return qint32(number);
        return serverKey(rowKey);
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
