// 4.9.0: wider class, file-name and report-user columns and the alias of "Taken No".

#include "LaterScriptRows.h"
#include "PayrollTemplateRows.h"

#include "admin/upgrade/VersionBookkeeping.h"
#include "admin/upgrade/VersionScripts.h"

void UpgradeV4_9_0()
{
    using LaterScripts::step;
    const QString version = QStringLiteral("4.9.0");
    BeginUpgradeVersion(version);
    step(1, QStringLiteral("ALTER TABLE Staff REDEFINE Class CHAR(80)"));
    PayrollTemplateRows::apply(version, 2);
    step(5, QStringLiteral("UPDATE rbField SET FieldAlias = 'Taken No' WHERE Id = 608"));
    // A user alias the user chose stays.
    step(6, QStringLiteral("UPDATE rbField SET UserAlias = 'Taken No' WHERE Id = 608 AND UserAlias = 'Taken Yes'"));
    step(7, QStringLiteral("ALTER TABLE attachment REDEFINE FileName CHAR(250)"));
    step(8, QStringLiteral("ALTER TABLE report REDEFINE \"user\" CHAR(20)"));
    PayrollTemplateRows::apply(version, 9);
    EndUpgradeVersion(version);
}
