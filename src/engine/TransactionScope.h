#pragma once

#include <QList>

#include <functional>

namespace Engine {

class ConnectionPool;
class Database;
class DataSet;

// One unit of work of the program. It joins the unit or transaction already running on the
// database's connections, or starts one that it owns; only the owner commits. Every connection
// of the program that writes while the unit runs joins its transaction, so the unit covers the
// rows of every module, on one data folder or several. Left without commit() (an exception, an early return),
// the datasets it was told of drop their pending edits, and an owner rolls back and has them
// read their rows again, so that nothing of the unit stays, on disk or on screen. A scope
// without a database runs its work without a transaction.
//
//     TransactionScope unit(database, {&staff, &remuneration});
//     ... edit and post ...
//     unit.commit();
class TransactionScope
{
public:
    explicit TransactionScope(Database *database, const QList<DataSet *> &touched = {});
    ~TransactionScope();
    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;

    void touch(DataSet &dataSet);
    // Commits when the scope owns the transaction; a joined scope leaves that to its owner.
    void commit();
    bool owns() const { return m_owns; }

    // Runs action once the outermost scope on the database's connection has committed, in the
    // order queued; dropped when that scope rolls back; run at once when no scope is running.
    // The writes of a unit's actions are synced to the disk once, after the last of them.
    static void afterCommit(Database *database, std::function<void()> action);

private:
    void undo() noexcept;
    void runAfterCommit() noexcept;
    static void runActions(const QList<std::function<void()>> &actions) noexcept;

    Database *m_database;
    ConnectionPool *m_pool = nullptr; // the program's connections, which the unit spans
    QList<DataSet *> m_touched;
    QList<std::function<void()>> m_afterCommit; // the owner's queue
    bool m_owns = false;
    bool m_finished = false;
};

} // namespace Engine
