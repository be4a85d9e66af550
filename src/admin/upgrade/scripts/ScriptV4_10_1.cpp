// 4.10.1: captions of the action, skill and leave-type lists from the field dictionary.

#include "LaterScriptRows.h"

#include "admin/upgrade/VersionBookkeeping.h"
#include "admin/upgrade/VersionScripts.h"

// Rewrites the parameter columns of three rows of "Table" as statements 1 to 3, between beginning
// and ending the version. The values are fixed and do not depend on the old ones, so repeating a
// statement gives the same row.
void UpgradeV4_10_1()
{
    using LaterScripts::step;
    const QString version = QStringLiteral("4.10.1");
    BeginUpgradeVersion(version);
    step(1, QStringLiteral("UPDATE \"Table\" SET ParameterFlag = 'NYYNNNNNNNNNNN', ParameterString1 = '^525', "
                           "ParameterString2 = '^498' WHERE \"Table\" = 857"));
    step(2, QStringLiteral("UPDATE \"Table\" SET ParameterString1 = '^1139' WHERE \"Table\" = 391"));
    step(3, QStringLiteral("UPDATE \"Table\" SET ParameterString1 = '^576' WHERE \"Table\" = 365"));
    EndUpgradeVersion(version);
}
