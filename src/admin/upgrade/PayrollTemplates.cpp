/*
 * Passes the scripts that the payroll link delivers to the upgrade's step runner, unnumbered.
 */
#include "PayrollTemplates.h"

#include "UpgradeRunner.h"

#include "foundation/neighbours/PayrollServices.h"

namespace Upgrade {

void InsertPayrollTemplates()
{
    PayrollServices::instance().InsertPayrollTemplates([](const QString &script) { Custom::UpgradeStep(script, 0); });
}

} // namespace Upgrade
