#pragma once

// The leave-accrual rules of the custom data module: every employee's rows, one per accrual type
// (for one employee, for all of them, for a new type), the hours a row's amounts come to, and the
// payroll import's door for accrual rows (qryAccrualLeave).

#include "shared/CommonDataShare.h"

#include <QList>

#include <optional>

class TCustomTables;

namespace Engine {
class DataSet;
class Database;
class Field;
class Query;
class Table;
}

namespace LeaveAccruals {

// What the rules work on: the module's work query (qWork), the second module's staff and accrual
// work cursors, the accrual-type list cursor (QAccrualType) and the key cursors.
struct Cursors
{
    Engine::Query &work;
    Engine::DataSet &staffWork;
    Engine::DataSet &accrualWork;
    Engine::DataSet &accrualTypes;
    CommonDataShare::KeyCursors keys;
};
// The cursors of the live modules.
Cursors cursorsOf(TCustomTables &module);

// The default rows of one employee (the shared routine on the module's cursors).
void AddEmployeeLeaveAccrualDefaults(const Cursors &cursors, qint64 staffCode);
// The default rows of every employee, with the status-bar progress ("Step 2 of 2", then
// "Processing" every 10 employees), ended on every path.
void AddEmployeeLeaveAccrualDefaultsAll(const Cursors &cursors);
// One type's row for every employee; unit 0 stores no unit.
void AddLeaveAccrual(const Cursors &cursors, qint64 leaveType, qint64 unitCode);

// The codes of every employee, read by one query on the work query's database.
QList<qint64> staffCodes(Engine::Database *database);

// Recomputes Total (Accrued + Prorata) and TotalHours, AccruedHours and ProRataHours of the
// changed field's row from the row's unit; the changed field's own value is the one used.
void CalcLeaveAccrualHours(Engine::Field &changed);
// OnChange of the amounts: CalcLeaveAccrualHours under FieldChangeRunning, so that the change of
// Total it makes does not start it again.
void LeaveAccrualHoursChange(Engine::Field &changed);

// A new accrual type (in insert): list 365, a code of counter 12, protected "DMN".
void NewAccrualType(Engine::Table &types, const CommonDataShare::KeyCursors &keys);

// Posting a new accrual type gives every employee its row, in one unit with the type row. The
// type row is posted by the common session and the rows by the product session, which share no
// transaction: the rows are written in one transaction before the type row, and a type post that
// fails (or is cancelled after failing) takes exactly those rows away again. Edits of an existing
// type write nothing.
class AccrualTypePost
{
public:
    void beforePost(Engine::DataSet &type, const Cursors &cursors);
    void afterPost(const Cursors &cursors);
    void abandon();

private:
    struct Written
    {
        Engine::Database *database;
        qint64 leave;
        qint64 first; // the keys drawn for them
        qint64 last;
    };
    std::optional<Written> m_written;
};

// The payroll import's accrual door (qryAccrualLeave).
// PayrollKey changed: the employee with that payroll key becomes the row's StaffCode.
void ImportPayrollKeyChange(Engine::Field &payrollKey, Engine::DataSet &staffWork);
// Before the door's post: the employee's row of the type named by DescriptionLong is edited, or
// appended, and takes the door's values (nulls as 0). A row without an employee writes nothing;
// an unknown type is refused before anything is written.
void ImportBeforePost(Engine::DataSet &door, const Cursors &cursors, Engine::DataSet &durationUnits);

// Binds the rules' handlers on the module by name, and the door's statement and events.
void registerHandlers(TCustomTables &module);
// Binds the amount fields' change handlers once the module's tables have their fields.
void bindFieldEvents(TCustomTables &module);

} // namespace LeaveAccruals
