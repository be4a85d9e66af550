#pragma once

// The staff fields an employee's contact row also holds, kept the same from the HR side, and the
// staff contacts' company check.

#include <QString>
#include <QVariant>

namespace Engine {
class DataSet;
class Field;
class Table;
} // namespace Engine

namespace ContactAssociations {

// Writes the value into the field of the same name of the staff contacts' current row (the
// employee's contact) and posts it, when that row has a code. Any failure is ignored: the staff
// row keeps the user's change either way.
void contactChangeDo(Engine::DataSet &contactStaff, const QString &fieldName, const QVariant &value);

// A staff field the contact also holds (Sex, EmailAddress, EmailAddress2, MaritalStatus) has
// changed: the contact takes it, then the payroll link hears of it.
void contactChange(Engine::Field &changed, Engine::DataSet &contactStaff);

// The CompanyCode of a staff contact row is being validated: with bioAddress 1 the company's
// street address and switchboard phone become the contact's business address and phone. A
// failure is reported; the new value is kept.
void companyCodeValidate(Engine::Field &companyCode, Engine::DataSet &companies, Engine::Table &addresses,
                         Engine::Table &phones);

// Custom.ContactIsNotStaff: the contact row is not an employee's (its Type is not "HRStaff"), so
// its personal details are kept in the contacts window rather than through the employee.
bool contactIsNotStaff(const Engine::DataSet &contacts);

} // namespace ContactAssociations
