// 4.8.1: the Haldrow template, the equipment description index and the plain text of the
// victims' details.

#include "LaterScriptRows.h"
#include "PayrollTemplateRows.h"

#include "admin/upgrade/StepSupport.h"
#include "admin/upgrade/VersionBookkeeping.h"
#include "admin/upgrade/VersionScripts.h"

#include "shared/RtfReader.h"

void UpgradeV4_8_1()
{
    using LaterScripts::step;
    const QString version = QStringLiteral("4.8.1");
    // Beginning the version makes table Upgrade first where an older program left none.
    BeginUpgradeVersion(version);
    PayrollTemplateRows::apply(version, 1);
    // A database that has the index already must not fail here.
    step(8, QStringLiteral("CREATE INDEX IF NOT EXISTS idxDescription ON Equipment (Description)"));
    // Details that are no rich text are kept as they stand.
    Upgrade::rewriteRows(QStringLiteral("IncidentEmployee"), {QStringLiteral("Detail"), QStringLiteral("DetailPlain")},
                         QString(), [](Upgrade::StoredRow &row) {
                             row[QStringLiteral("DetailPlain")] = RtfReader::plainText(row.value(QStringLiteral("Detail")).toString());
                         });
    EndUpgradeVersion(version);
}
