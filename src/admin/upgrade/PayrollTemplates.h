#pragma once

#include <QString>
#include <QStringList>

// What the upgrade needs of the payroll link: the seed texts of its base templates, which the
// link itself defines.
namespace Upgrade {

// The statements that seed one base template's rows (its PLTemplate row and the rows of its
// datasets, work tables, payroll fields and rules).
QStringList PayrollTemplateRows(const QString &templateId);
// Runs every base template's seed text through the runner, unnumbered.
void InsertPayrollTemplates();

} // namespace Upgrade
