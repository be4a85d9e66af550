#pragma once

#include <QString>

namespace Engine {
class DataSet;
}

namespace CommonDataShare {
struct ContactCursors;
}

namespace CustomShare {

// Who fills a new employee row: the new-employee step of the record windows
// (StaffNewEntryShare) or the second custom data module's work cursor (FStaffWorkNewRecord),
// which sets fewer columns. The defaults are one table (NewEmployee.cpp) that marks which
// routine sets which column.
enum class NewEmployeeRoutine { StaffNewEntry, StaffWorkNewRecord };

struct NewEmployee
{
    qint64 contactCode = 0;
    qint64 employeeCode = 0;
    qint64 companyCode = 0;
};

// Writes the defaults of a new staff row (in insert) that the routine sets.
void SetNewEmployeeDefaults(Engine::DataSet &staff, const NewEmployee &employee, NewEmployeeRoutine routine);

// A new employee: the contact (type "HRStaff", the name "Surname,FirstName,Title" and the
// company, through ContactNewEntryShare with the cursors and flags given), then a staff row with
// the defaults, left in insert for the caller to post. When no contact could be made (a result of
// 0 or less) the staff table's pending row is cancelled and no row is added.
void StaffNewEntryShare(const QString &name, qint64 employeeCode, qint64 companyCode, Engine::DataSet &staff,
                        const CommonDataShare::ContactCursors &cursors, bool silent, bool visibleList);

} // namespace CustomShare
