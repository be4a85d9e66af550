#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Engine {

class Database;
class Table;

// The record locks of many rows of a table, taken as one set without waiting and held for the
// length of a bulk write past the cursors (the unit that writes them should be started after
// it, so that they are let go of only once it has ended). Another user's lock on one of them
// refuses the set: a LockConflict whose text refusal makes from the key held.
class RowLockSet
{
public:
    RowLockSet(Table &table, const QStringList &keys, const std::function<QString(const QString &held)> &refusal);
    ~RowLockSet();
    RowLockSet(const RowLockSet &) = delete;
    RowLockSet &operator=(const RowLockSet &) = delete;

private:
    Database &m_database;
    QString m_table;
    QStringList m_keys;
};

} // namespace Engine
