#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

namespace Engine {

// Record locks that every program on the database sees, and that vanish with a program that dies.
//
// PostgreSQL: session advisory locks, keyed by the table and the row; the server drops them with
// the connection. SQLite: rows of a lock table in "tables.locks" beside the data file (a file of
// its own, so that taking a lock never joins or waits for a transaction on the data), each naming
// its owner. Every owner holds an open-file-description lock on its side file in "tables.owners";
// a lock row whose owner's side file can be locked by someone else belongs to a dead program and
// is cleared.
class RecordLocks
{
public:
    virtual ~RecordLocks() = default;

    // True when this owner now holds the lock (taking a lock it holds already succeeds).
    virtual bool tryLock(const QString &tableName, const QString &rowKey) = 0;
    virtual void unlock(const QString &tableName, const QString &rowKey) = 0;
    // Every lock of the set or none, in one step on the lock store (a pass locking thousands of
    // rows would otherwise write to it thousands of times). False when another owner holds one of
    // them, named in held; nothing of the set is then held. Keys are distinct and not held yet.
    virtual bool tryLockSet(const QString &tableName, const QStringList &rowKeys, QString *held) = 0;
    virtual void unlockSet(const QString &tableName, const QStringList &rowKeys) = 0;

    // Throws EngineError naming the folder when the lock file cannot be opened.
    static std::unique_ptr<RecordLocks> forFolder(const QString &folder, const QString &connectionName);
    static std::unique_ptr<RecordLocks> forServer(const QSqlDatabase &db);

    // A 32-bit hash of a name that is the same in every program (unlike qHash).
    static quint32 stableHash(const QString &text);

    // File names used beside the data file.
    static QString lockFileName();
    static QString ownerFolderName();
};

} // namespace Engine
