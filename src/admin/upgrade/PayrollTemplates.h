#pragma once

// What the upgrade needs of the payroll link: its ready-made templates, which the link itself
// delivers (PayrollServices::InsertPayrollTemplates).
namespace Upgrade {

// Runs every ready-made template's script through the upgrade's statement runner, unnumbered,
// inside the item that calls it.
void InsertPayrollTemplates();

} // namespace Upgrade
