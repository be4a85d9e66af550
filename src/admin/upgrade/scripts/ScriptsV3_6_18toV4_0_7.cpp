// The short scripts around 4.0.0: education areas, the rights of leave, wider report criteria.

#include "ScriptSchemas.h"

#include "admin/upgrade/StepSupport.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionScripts.h"

namespace Upgrade {

QStringList v3_6_18Schema()
{
    return {QStringLiteral("alter table Education add AreaCode INTEGER at 18, add LocationCode INTEGER at 19;")};
}

namespace {

// The leave right went in at 559 (1-based); texts of the newer length have it already.
void insertLeaveRight(QString &rights, bool)
{
    constexpr int NewLength = 571;
    constexpr int Position = 559;
    if (rights.isEmpty() || rights.size() == NewLength)
        return;
    if (rights.size() < Position - 1)
        rights.append(QLatin1Char('Y'));
    else
        rights.insert(Position - 1, QLatin1Char('Y'));
}

} // namespace

} // namespace Upgrade

void UpgradeV3_6_18()
{
    for (const QString &statement : Upgrade::v3_6_18Schema())
        Custom::UpgradeStep(statement, 0);
}

void UpgradeV4_0_3()
{
    Upgrade::rewriteUserRights(Upgrade::insertLeaveRight);
}

void UpgradeV4_0_7()
{
    Custom::UpgradeStep(QStringLiteral("ALTER TABLE ReportFields REDEFINE Crit1 CHAR(150), REDEFINE Crit2 CHAR(150)"), 0);
}
