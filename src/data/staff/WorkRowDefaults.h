#pragma once

// New-row defaults of the employee detail work cursors: keys drawn from their counters, the
// leave-accrual balances, and the rows keyed by the current employee of the staff work cursor.

#include "shared/CommonDataShare.h"

namespace Engine {
class DataSet;
class Table;
}

namespace StaffWork {

// A key drawn from the counter against the cursor's own table; 0 or less when none was drawn (the
// generator has reported why).
qint64 DrawKey(const CommonDataShare::KeyCursors &keys, int counter, Engine::Table &target);

// A leave row without a Code gets the next leave key (counter 365).
void NewLeaveRow(Engine::Table &leave, const CommonDataShare::KeyCursors &keys);

// A leave-accrual row without a Code gets the next key (counter 317); the balances start at 0 and
// the row is dated today.
void NewLeaveAccrualRow(Engine::Table &accrual, const CommonDataShare::KeyCursors &keys);
// Before each post: the row is dated today.
void StampLeaveAccrualUpdate(Engine::DataSet &accrual);

// An inoculation row belongs to the current employee of the staff work cursor: Code and
// StaffCode are that employee's Code.
void NewInoculationRow(Engine::DataSet &inoculation, Engine::DataSet &staffWork);

// Calculated fields of a leave-accrual row: LeaveType is the accrual type's name (when the row
// has the field and a type), PayrollKey the current employee's. Nothing on an empty cursor.
void LeaveAccrualCalcFields(Engine::DataSet &accrual, Engine::DataSet &accrualTypes, Engine::DataSet &staffWork);

} // namespace StaffWork
