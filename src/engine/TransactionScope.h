#pragma once

#include <QList>

#include <functional>

namespace Engine {

class Database;
class DataSet;

// One unit of work on a database. It joins the transaction already running there, or starts one
// that it owns; only the owner commits. Left without commit() (an exception, an early return),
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
    static void afterCommit(Database *database, std::function<void()> action);

private:
    void undo() noexcept;
    void runAfterCommit() noexcept;

    Database *m_database;
    const void *m_connection = nullptr; // the transaction's connection, shared by databases on one file
    QList<DataSet *> m_touched;
    QList<std::function<void()>> m_afterCommit; // the owner's queue
    bool m_owns = false;
    bool m_finished = false;
};

} // namespace Engine
