// 4.10.0: the victims of an incident listed on the incident itself.

#include "LaterScriptRows.h"
#include "ScriptRows.h"
#include "ScriptSchemas.h"

#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionBookkeeping.h"
#include "admin/upgrade/VersionScripts.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"

namespace Upgrade {

namespace {

const char *const VictimColumn = "alter table Incident add Victim char(250)  at 46";

// The victim list of one incident, written by statement 2 with the others.
void SetIncidentVictims(QList<QVariantMap> &writes, const QVariant &incident, const QString &victims)
{
    writes << QVariantMap{{QStringLiteral("Victim"), victims}, {QStringLiteral("Code"), incident}};
}

void writeVictims()
{
    const auto rows = LaterScripts::selected(QStringLiteral(
        "select e.IncidentCode, c.FullName  from IncidentEmployee e join Contact c on e.ContactCode = c.Code order by "
        "e.IncidentCode"));
    QVariant incident;
    QString victims;
    QList<QVariantMap> writes;
    for (const QList<QVariant> &row : rows) {
        if (incident.isValid() && row.value(0) != incident) {
            SetIncidentVictims(writes, incident, victims);
            victims.clear();
        }
        incident = row.value(0);
        if (!victims.isEmpty())
            victims += QLatin1Char(';');
        victims += row.value(1).toString();
    }
    if (incident.isValid())
        SetIncidentVictims(writes, incident, victims);
    // Statement 2 is shared with the alias above; inside the item's one transaction a failure
    // leaves nothing behind, so no resume can skip victims the number covers.
    Custom::UpgradeStepEach(QStringLiteral("UPDATE Incident SET Victim = :Victim WHERE Code = :Code"), 2, writes);
}

} // namespace

QStringList v4_10_0Schema()
{
    return {QLatin1String(VictimColumn)};
}

} // namespace Upgrade

void UpgradeV4_10_0()
{
    const QString version = QStringLiteral("4.10.0");
    BeginUpgradeVersion(version);
    Upgrade::MergeFieldDefinitionUpdates(version);
    LaterScripts::step(1, QLatin1String(Upgrade::VictimColumn));
    const QVariant alias = ScriptRows::single(QStringLiteral(
        "SELECT UserAlias FROM rbField WHERE TableName = 'IncidentEmployee.DAT' AND FieldName = '@VictimName'"));
    LaterScripts::step(2, QStringLiteral("UPDATE rbField SET UserAlias = :Alias WHERE TableName = 'Incident.DAT' AND FieldName = 'Victim'"),
                       {{QStringLiteral("Alias"), alias.isNull() ? QString() : alias.toString()}});
    Upgrade::writeVictims();
    EndUpgradeVersion(version);
}
