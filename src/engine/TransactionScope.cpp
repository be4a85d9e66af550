#include "TransactionScope.h"

#include "Connection.h"
#include "ConnectionPool.h"
#include "DataSet.h"
#include "Database.h"
#include "Errors.h"
#include "Session.h"

#include <QHash>
#include <QtDebug>

namespace Engine {

namespace {
// The owning scope of each program's running unit, so that a joined scope's datasets are re-read
// too when the owner rolls back.
QHash<const ConnectionPool *, TransactionScope *> &owners()
{
    static QHash<const ConnectionPool *, TransactionScope *> scopes;
    return scopes;
}
} // namespace

TransactionScope::TransactionScope(Database *database, const QList<DataSet *> &touched)
    : m_database(database)
    , m_touched(touched)
{
    if (!m_database)
        return;
    m_pool = &m_database->session()->pool();
    if (!m_database->inTransaction()) {
        m_pool->startUnit(*m_database->connectionObject());
        m_owns = true;
        owners().insert(m_pool, this);
    } else if (TransactionScope *owner = owners().value(m_pool)) {
        for (DataSet *dataSet : touched)
            owner->touch(*dataSet);
    }
}

TransactionScope::~TransactionScope()
{
    if (!m_finished)
        undo();
}

void TransactionScope::touch(DataSet &dataSet)
{
    if (!m_touched.contains(&dataSet))
        m_touched.append(&dataSet);
    if (!m_owns && m_database)
        if (TransactionScope *owner = owners().value(m_pool); owner && owner != this)
            owner->touch(dataSet);
}

void TransactionScope::commit()
{
    if (m_finished)
        return;
    if (m_owns) {
        m_pool->commitUnit();
        owners().remove(m_pool);
    }
    m_finished = true;
    if (m_owns)
        runAfterCommit();
}

void TransactionScope::afterCommit(Database *database, std::function<void()> action)
{
    if (!action)
        return;
    TransactionScope *owner = database ? owners().value(&database->session()->pool()) : nullptr;
    if (owner) {
        owner->m_afterCommit.append(std::move(action));
        return;
    }
    action();
}

// The unit is on disk by now: one failing action must not keep the others from running, and
// there is no caller left to hand its error to, so it goes to the log.
void TransactionScope::runAfterCommit() noexcept
{
    const QList<std::function<void()>> actions = std::exchange(m_afterCommit, {});
    if (actions.size() < 2) {
        runActions(actions);
        return;
    }
    // The unit is on the disk; what its actions write is synced once, after the last of them (a
    // crash of the machine meanwhile would lose the actions not run yet all the same).
    bool ran = false;
    try {
        m_database->connectionObject()->deferSyncs([&] {
            ran = true;
            runActions(actions);
        });
    } catch (const EngineError &error) {
        qWarning().noquote() << "The writes after a commit could not be synced:" << error.message();
    } catch (...) {
        qWarning().noquote() << "The writes after a commit could not be synced";
    }
    if (!ran)
        runActions(actions);
}

void TransactionScope::runActions(const QList<std::function<void()>> &actions) noexcept
{
    for (const std::function<void()> &action : actions) {
        try {
            action();
        } catch (const Abort &) {
        } catch (const EngineError &error) {
            qWarning().noquote() << "An action after commit failed:" << error.message();
        } catch (const std::exception &error) {
            qWarning().noquote() << "An action after commit failed:" << QString::fromLocal8Bit(error.what());
        } catch (...) {
            qWarning().noquote() << "An action after commit failed";
        }
    }
}

void TransactionScope::undo() noexcept
{
    m_finished = true;
    for (DataSet *dataSet : std::as_const(m_touched)) {
        try {
            if (dataSet && dataSet->isEditing())
                dataSet->cancel();
        } catch (...) {
        }
    }
    if (!m_owns)
        return; // the owner rolls back and re-reads
    owners().remove(m_pool);
    m_afterCommit.clear();
    m_pool->rollbackUnit();
    for (DataSet *dataSet : std::as_const(m_touched)) {
        try {
            if (dataSet && dataSet->isActive())
                dataSet->refresh();
        } catch (...) {
            // The rollback is what matters; a cursor that cannot re-read shows stale rows.
        }
    }
}

} // namespace Engine
