/*
 * Gives new leave, accrual and inoculation rows their starting values, and fills the calculated
 * columns of accrual rows. Leave and accrual rows draw a key from their own counter only while
 * their Code is 0; inoculation rows take the current employee's code instead. None of the routines
 * posts, so the values stay in the caller's pending row.
 */
#include "WorkRowDefaults.h"

#include "foundation/KeyGenerator.h"
#include "platform/Clock.h"
#include "shared/DataSetShare.h"

#include "engine/Table.h"

namespace StaffWork {

namespace {

constexpr int LeaveCounter = 365;
constexpr int LeaveAccrualCounter = 317;

// The balances a new accrual row starts from.
const char *const AccrualBalances[] = {
    "InitialAccrued", "InitialAccruedHours", "Accrued", "AccruedHours", "ProRata",
    "ProRataHours",   "Total",               "TotalHours", "Taken",     "TakenHours",
};

bool hasNoCode(Engine::DataSet &row)
{
    return row.fieldByName(QStringLiteral("Code"))->asInteger() == 0;
}

// A failed draw leaves Code as it was, so the generator's failure value never reaches the row.
void setCode(Engine::DataSet &row, qint64 code)
{
    if (code > 0)
        row.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
}

} // namespace

qint64 DrawKey(const CommonDataShare::KeyCursors &keys, int counter, Engine::Table &target)
{
    return TovrinCommon::NextKey(keys.checkKey, keys.tableCode, counter, target.tableName(), target.databaseName(),
                                 target.sessionName(), CommonDataShare::NextKey, 1, false);
}

void NewLeaveRow(Engine::Table &leave, const CommonDataShare::KeyCursors &keys)
{
    if (hasNoCode(leave))
        setCode(leave, DrawKey(keys, LeaveCounter, leave));
}

void NewLeaveAccrualRow(Engine::Table &accrual, const CommonDataShare::KeyCursors &keys)
{
    // A row that arrives with a Code keeps its balances and date as well, since the return skips
    // all the defaults and not just the key.
    if (!hasNoCode(accrual))
        return;
    setCode(accrual, DrawKey(keys, LeaveAccrualCounter, accrual));
    for (const char *balance : AccrualBalances)
        accrual.fieldByName(QLatin1String(balance))->setAsFloat(0);
    accrual.fieldByName(QStringLiteral("LastUpdateDate"))->setAsDate(Clock::today());
}

void StampLeaveAccrualUpdate(Engine::DataSet &accrual)
{
    accrual.fieldByName(QStringLiteral("LastUpdateDate"))->setAsDate(Clock::today());
}

// No key is drawn, so all inoculation rows of one employee carry the same Code. The staff cursor
// must already stand on the right employee.
void NewInoculationRow(Engine::DataSet &inoculation, Engine::DataSet &staffWork)
{
    const qint64 staffCode = staffWork.fieldByName(QStringLiteral("Code"))->asInteger();
    inoculation.fieldByName(QStringLiteral("Code"))->setAsInteger(staffCode);
    inoculation.fieldByName(QStringLiteral("StaffCode"))->setAsInteger(staffCode);
}

void LeaveAccrualCalcFields(Engine::DataSet &accrual, Engine::DataSet &accrualTypes, Engine::DataSet &staffWork)
{
    if (accrual.isEmpty())
        return;
    Engine::Field *leaveCode = accrual.findField(QStringLiteral("LeaveCode"));
    Engine::Field *leaveType = accrual.findField(QStringLiteral("LeaveType"));
    // Without a positive LeaveCode the lookup is skipped and LeaveType is left alone; a code the
    // types lack empties it.
    if (leaveCode && leaveType && leaveCode->asInteger() > 0) {
        TovrinCommonShare::OpenOrRefresh(accrualTypes);
        const QVariantList found =
            accrualTypes.lookup(QStringLiteral("Code"), {leaveCode->asInteger()}, QStringLiteral("DescriptionLong"));
        leaveType->setAsString(found.isEmpty() ? QString() : found.first().toString());
    }
    // A closed staff cursor has no current row to read, so the key becomes null.
    if (Engine::Field *payrollKey = accrual.findField(QStringLiteral("PayrollKey")))
        payrollKey->setValue(staffWork.isActive() ? staffWork.fieldByName(QStringLiteral("PayrollKey"))->value()
                                                  : QVariant());
}

} // namespace StaffWork
