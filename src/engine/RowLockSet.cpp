/*
 * Locks a set of rows in the constructor and unlocks it in the destructor, passing this object
 * both times.
 */
#include "RowLockSet.h"

#include "Database.h"
#include "Errors.h"
#include "Table.h"

namespace Engine {

RowLockSet::RowLockSet(Table &table, const QStringList &keys, const std::function<QString(const QString &held)> &refusal)
    : m_database(*table.database())
    , m_table(m_database.storedTableName(table.tableName()))
    , m_keys(keys)
{
    QString held;
    // A throw here means the destructor never runs, so nothing is unlocked; an empty set skips
    // both calls.
    if (!m_keys.isEmpty() && !m_database.tryLockRecords(m_table, m_keys, this, &held))
        throw LockConflict(refusal(held));
}

RowLockSet::~RowLockSet()
{
    try {
        if (!m_keys.isEmpty())
            m_database.unlockRecords(m_table, m_keys, this);
    } catch (...) {
        // the write's own outcome is what its caller hears of
    }
}

} // namespace Engine
