#pragma once

#include <QString>
#include <QVariantMap>

// The outside payroll programs the payroll link knows from its first version on: one PLProgram
// row each, with the texts the link fills in when it makes a company's data source.
namespace PayrollPrograms {

// The rows in their order, as bound values by column name.
QList<QVariantMap> firstPrograms();
// Inserts those whose Id is missing, through the upgrade's runner.
void insertFirstPrograms();

} // namespace PayrollPrograms
