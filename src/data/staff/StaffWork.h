#pragma once

// The rules of the staff work cursor (FStaffWork): a new employee added through it, and the
// phone rows its flat phone columns give the employee's contact.

#include "shared/CommonDataShare.h"

#include <QString>

#include <functional>

namespace Engine {
class DataSet;
class Table;
}

namespace StaffWork {

// What a new employee row needs besides the work cursor itself.
struct NewEmployeeSteps
{
    Engine::DataSet &contactStaff;    // the staff contacts (FContactStaff): refreshed, moved to the new contact
    CommonDataShare::KeyCursors keys; // the staff code is drawn through these
    // A new "HRStaff" contact of the given company: its code, 0 or less when none was made.
    std::function<qint64(qint64 companyCode)> newContact;
    // The employee's default leave-accrual rows; empty until the leave-accrual rules exist.
    std::function<void(qint64 staffCode)> addLeaveAccrualDefaults;
    qint64 companyCode = 0; // the current registration's company
};

// OnNewRecord of the work cursor (in insert): draws the next staff code (counter 301 against the
// cursor's table), makes the employee's contact, then writes the work cursor's defaults. When no
// code can be drawn or no contact made, the new row is cancelled and nothing is left behind.
void NewRecord(Engine::Table &staffWork, const NewEmployeeSteps &steps);

// The flat phone columns of a staff row and the phone type each one stands for.
struct FlatPhone
{
    const char *column;
    int type;
};
const QList<FlatPhone> &flatPhones();

// Gives the contact's phone set a row of the type holding the staff row's flat phone text of that
// type, unless the set has one already (which is left as it is). The contact's phone set is read
// from contacts by Code without moving it; a contact without a set gets nothing.
void AddContactPhone(Engine::DataSet &staff, qint64 contactCode, int phoneType, Engine::DataSet &contacts,
                     Engine::Table &phones);

// BeforePost of the work cursor: AddContactPhone for each flat phone column that holds a text.
void AddFlatPhones(Engine::DataSet &staff, Engine::DataSet &contacts, Engine::Table &phones);

} // namespace StaffWork
