#pragma once

#include <QString>

// The five parts of the 4.0.0 script, run in this order after its main body.
void UpgradeV4_0_0_Folders();
void UpgradeV4_0_0_Renumber();
void UpgradeV4_0_0_FieldIds();
void UpgradeV4_0_0_Items();
void UpgradeV4_0_0_Reports();

namespace Upgrade {

// The field-dictionary row of the table file and field gets its import id and category.
void markImportable(int id, const QString &table, const QString &field, const QString &category);
// PLGlobal row 1 and the display categories of payroll fields that are missing.
void writePayrollLinkSeeds();

} // namespace Upgrade
