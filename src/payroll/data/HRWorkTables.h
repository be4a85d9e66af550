#pragma once

#include <QString>

namespace Engine {
class Table;
}

// The HR addresses and phones of every employee, copied from the custom data module's import
// queries into the second module's memory tables, where the payroll comparison searches them by
// payroll key and company.
namespace PayrollData::HRWorkTables {

// TCustomTables.LoadPayrollAddresses / LoadPayrollPhones: the query's rows into memAddress /
// memPhone. The first use gives the table the query's layout and one index "PayrollKey" on the
// key field and CompanyRegCode; later calls keep it.
void LoadPayrollAddresses(const QString &keyField);
void LoadPayrollPhones(const QString &keyField);

// The memory tables; null without the second custom data module.
Engine::Table *AddressTable();
Engine::Table *PhoneTable();

} // namespace PayrollData::HRWorkTables
