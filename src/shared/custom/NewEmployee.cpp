/*
 * Creates a new employee's contact and then a staff row filled with defaults from a table.
 * StaffNewEntryShare checks the columns, makes the contact, appends the row and has
 * SetNewEmployeeDefaults fill it in. The same table serves the second routine, which skips the
 * entries marked EntryOnly. The row is left unposted for the caller.
 */
#include "NewEmployee.h"

#include "shared/CommonDataShare.h"

#include "platform/Clock.h"

#include "engine/DataSet.h"

namespace CustomShare {

namespace {

// Where a default comes from: a code in NewEmployee, the clock, a fixed yes or no, or the entry's
// own number.
enum class Source { ContactCode, EmployeeCode, CompanyCode, Today, False, True, Number };

struct StaffDefault
{
    const char *column;
    Source source;
    // Ignored for the other sources, whose entries carry 0 here.
    qint64 number;           // for Source::Number
    bool byStaffWorkNewRecord; // also set by the work cursor's new row
};

constexpr bool Both = true;      // StaffNewEntryShare and FStaffWorkNewRecord
constexpr bool EntryOnly = false; // StaffNewEntryShare only

// Fields are set in this order. A column added here also becomes required of the staff table,
// because StaffNewEntryShare looks up every entry before it starts.
const StaffDefault staffDefaults[] = {
    {"ContactCode", Source::ContactCode, 0, Both},
    {"Code", Source::EmployeeCode, 0, Both},
    {"PositionCount", Source::Number, 0, Both},
    {"HireDate", Source::Today, 0, Both},
    {"ReHire", Source::False, 0, Both},
    {"TerminateProcessed", Source::False, 0, Both},
    {"TerminateFlag", Source::False, 0, Both},
    {"SmokerFlag", Source::False, 0, Both},
    {"payAustralianResident", Source::True, 0, EntryOnly},
    {"payAboriginal", Source::False, 0, EntryOnly},
    {"sprTFNSupplied", Source::False, 0, EntryOnly},
    {"payBankActive1", Source::False, 0, EntryOnly},
    {"payBankActive2", Source::False, 0, EntryOnly},
    {"payBankActive3", Source::False, 0, EntryOnly},
    {"SetAddress1", Source::Number, CommonDataShare::HomeAddress, Both},
    {"SetAddress2", Source::Number, CommonDataShare::BusinessAddress, Both},
    {"SetPhone1", Source::Number, CommonDataShare::HomePhone, Both},
    {"SetPhone2", Source::Number, CommonDataShare::BusinessPhone, Both},
    {"CompanyCode", Source::CompanyCode, 0, Both},
    {"SecurityLevel", Source::Number, 100, Both},
};

QVariant valueOf(const StaffDefault &entry, const NewEmployee &employee)
{
    switch (entry.source) {
    case Source::ContactCode:
        return employee.contactCode;
    case Source::EmployeeCode:
        return employee.employeeCode;
    case Source::CompanyCode:
        return employee.companyCode;
    case Source::Today:
        return Clock::today();
    case Source::False:
        return false;
    case Source::True:
        return true;
    case Source::Number:
        return entry.number;
    }
    // Reached only by a value outside the enumeration; the field then gets an empty value.
    return {};
}

} // namespace

// The row must already be in insert or edit, since this neither appends nor posts. An exception
// leaves it partly filled, and the caller has to cancel it.
void SetNewEmployeeDefaults(Engine::DataSet &staff, const NewEmployee &employee, NewEmployeeRoutine routine)
{
    for (const StaffDefault &entry : staffDefaults)
        if (routine == NewEmployeeRoutine::StaffNewEntry || entry.byStaffWorkNewRecord)
            staff.fieldByName(QString::fromLatin1(entry.column))->setValue(valueOf(entry, employee));
}

void StaffNewEntryShare(const QString &name, qint64 employeeCode, qint64 companyCode, Engine::DataSet &staff,
                        const CommonDataShare::ContactCursors &cursors, bool silent, bool visibleList)
{
    // Checked first, so that a staff table without a column never leaves a contact behind.
    for (const StaffDefault &entry : staffDefaults)
        staff.fieldByName(QString::fromLatin1(entry.column));
    qint64 contactCode = 0;
    try {
        contactCode = CommonDataShare::ContactNewEntryShare(QStringLiteral("HRStaff"), name, companyCode, cursors,
                                                           silent, visibleList);
    } catch (...) {
        // A row may already be pending in the staff table when this is called; it is given up on
        // failure, and likewise when no contact code comes back.
        if (staff.isEditing())
            staff.cancel();
        throw;
    }
    if (contactCode <= 0) {
        if (staff.isEditing())
            staff.cancel();
        return;
    }
    // Appended only now because ContactCode, the first default, needs the contact made above.
    staff.append();
    try {
        SetNewEmployeeDefaults(staff, {contactCode, employeeCode, companyCode}, NewEmployeeRoutine::StaffNewEntry);
    } catch (...) {
        // Removes the half-filled row before the error goes on to the caller.
        staff.cancel();
        throw;
    }
}

} // namespace CustomShare
