// 4.10.2: the MYOB leave-accrual query.

#include "PayrollTemplateRows.h"

#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/VersionBookkeeping.h"
#include "admin/upgrade/VersionScripts.h"

// Applies the version's payroll template rows, numbered from 1, before merging its field
// definition updates, between beginning and ending the version.
void UpgradeV4_10_2()
{
    const QString version = QStringLiteral("4.10.2");
    BeginUpgradeVersion(version);
    PayrollTemplateRows::apply(version, 1);
    Upgrade::MergeFieldDefinitionUpdates(version);
    EndUpgradeVersion(version);
}
