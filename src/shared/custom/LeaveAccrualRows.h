#pragma once

#include "shared/CommonDataShare.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace Engine {
class Database;
class Query;
}

// The leave-accrual rows every employee has, one per accrual type (LeaveAccrual.DAT), written
// through SQL on the work query's database: what both deliverables use to give employees their
// missing rows.
namespace CustomDataShare {

// The key counter of LeaveAccrual.DAT.
constexpr int LeaveAccrualCounter = 317;

// Keys of new accrual rows. Every rule that numbers accrual rows draws here: counter 317 is
// advanced under its row lock by a whole block at once (so two programs never hand out the same
// key), and codes of the block that are already in use (rows numbered by older programs) are
// passed over. A draw that gives no key raises a ShareError before anything is written.
class LeaveAccrualKeys
{
public:
    // The check query runs on the work query's database.
    LeaveAccrualKeys(const CommonDataShare::KeyCursors &keys, Engine::Query &work);
    ~LeaveAccrualKeys();
    LeaveAccrualKeys(const LeaveAccrualKeys &) = delete;
    LeaveAccrualKeys &operator=(const LeaveAccrualKeys &) = delete;

    // Makes sure that at least count keys are held, drawing the rest as one block. Draw before
    // a transaction starts: the counter row must be seen by other programs at once.
    void reserve(int count);
    // The next key held (drawing one when none is).
    qint64 next();
    int held() const { return int(m_free.size() - m_nextFree); }
    // The lowest and highest key held; (0, 0) when none is.
    QPair<qint64, qint64> heldRange() const;

private:
    CommonDataShare::KeyCursors m_keys;
    Engine::Query &m_work;
    std::unique_ptr<Engine::Query> m_used;
    QList<qint64> m_free; // ascending
    qsizetype m_nextFree = 0;
};

// An accrual type: a code of list 365 and its duration unit (0 for none, stored as null).
struct AccrualType
{
    qint64 code = 0;
    qint64 unit = 0;
};

// Employees handled between two commits of AddAccrualRows.
constexpr int AccrualRowsBatch = 500;

// Gives every employee of the list one row per type. A missing row is written with a key from
// the allocator, the type's unit, the ten balances 0 and LastUpdateDate today; an existing row
// only gets LastUpdateDate today. The rows are written on the work query's database (the query
// itself is left as it is); each batch of employees is one transaction, drawn for beforehand,
// unless a transaction is open already, which the writes then join. afterEmployee is told how many
// employees are done. Returns the number of rows added. Errors reach the caller; a failed
// batch leaves nothing of itself.
int AddAccrualRows(Engine::Query &work, LeaveAccrualKeys &keys, const QList<qint64> &staffCodes,
                   const QList<AccrualType> &types, const std::function<void(int done)> &afterEmployee = {});

// The accrual types of the program-wide accrual-type table (ShareState::LeaveTypes), every
// entry whose code is not 0, in the table's order.
QList<AccrualType> accrualTypesLoaded();

} // namespace CustomDataShare
