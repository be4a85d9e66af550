#pragma once

// The staff row's field rules other than the termination date: the company and its
// registration, the name, birth, hire and employment-type changes passed to the contact and the
// payroll link, the spouse's name, and the warning when a terminated employee is given a
// position. One rule per field for the record window's staff table and the staff work cursor.

#include <functional>

namespace Engine {
class DataSet;
class Field;
class Table;
} // namespace Engine

namespace StaffPay {

// What the company rule reads and writes besides the staff row.
struct CompanyCursors
{
    Engine::DataSet &registration; // Registration.DAT
    Engine::DataSet &contacts;     // the employee's contact cursor
    Engine::DataSet &companies;    // Company.DAT
    Engine::Table &addresses;      // address work cursor
    Engine::Table &phones;         // phone work cursor
};

// The record window's effects, run for the record window's staff table only.
struct ScreenEffects
{
    std::function<void()> synchronizeAddressPhone;
    std::function<void()> synchronizeIntegration;
};

// After CompanyCode changed: the registration code and name, the contact's company (and under
// bioAddress 1 its business address and phone from the company), then the payroll key is cleared
// when the company the row belonged to has an active payroll connection.
void TStaffCompanyCodeChange(Engine::Field &companyCode, const CompanyCursors &cursors, const ScreenEffects &screen);

// Title, FirstName, OtherNames, PreferredName or Surname: FullName and its copies.
void TStaffNameChange(Engine::Field &changed, Engine::DataSet &contacts, Engine::DataSet &positionStaff,
                      Engine::DataSet &positions);
// BirthDate: its year, month and day, and the contact's birth date.
void TStaffBirthDateChange(Engine::Field &birthDate, Engine::DataSet &contacts);
// HireDate: its year, month and day.
void TStaffHireDateChange(Engine::Field &hireDate);
// EmploymentType.
void TStaffEmploymentTypeChange(Engine::Field &employmentType);
// SpouseCode: SpouseName from the contact with that code, cleared when there is none.
void TStaffSpouseCodeChange(Engine::Field &spouseCode, Engine::DataSet &contacts);

// OnValidate of an assignment's ContactCode: a terminated employee is given the position only
// when the user answers Yes; anything else keeps the previous incumbent (the silent abort).
void TPositionStaffContactCodeValidate(Engine::Field &contactCode, Engine::DataSet &staff);

} // namespace StaffPay
