// 5.6.0: MYOB EXO, skill types and the victims' companies and body parts on the incident.

#include "LaterScriptRows.h"
#include "PayrollTemplateRows.h"
#include "ScriptSchemas.h"

#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionBookkeeping.h"
#include "admin/upgrade/VersionScripts.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"

namespace Upgrade {

namespace {

using LaterScripts::step;

const AddedColumn skillTypes[] = {{"Skill", "Type", "CHAR(30)", 4}};
const AddedColumn positionSkillTypes[] = {{"PositionSkill", "Type", "CHAR(30)", 4}};
const AddedColumn victimLists[] = {{"Incident", "VictimCompany", "CHAR(250)", 47},
                                   {"Incident", "VictimBodyPart", "CHAR(250)", 48}};

const QString VictimListsSql =
    QStringLiteral("UPDATE Incident SET VictimCompany = :Companies, VictimBodyPart = :BodyParts WHERE Code = :Code");

QVariantMap victimListsOf(const QVariant &incident, const QString &companies, const QString &bodyParts)
{
    return {{QStringLiteral("Companies"), companies}, {QStringLiteral("BodyParts"), bodyParts}, {QStringLiteral("Code"), incident}};
}

// Walks the rows in order of incident and writes a list when the number changes, so the ORDER BY
// is essential: without it an incident met twice would be written twice, the second time with part
// of its victims.
void collectVictimLists()
{
    // Inner joins: a victim without a contact or a contact without a company is left out, body
    // part included.
    const auto rows = LaterScripts::selected(
        QStringLiteral("select e.IncidentCode, e.BodyParts, y.name  from IncidentEmployee e join Contact c on "
                       "e.ContactCode = c.Code join Company y on c.companycode = y.code order by e.IncidentCode"));
    QVariant incident;
    QString companies, bodyParts;
    QList<QVariantMap> writes;
    for (const QList<QVariant> &row : rows) {
        // The first row has no predecessor, and isValid() keeps it from writing an empty list. For
        // incidents 7, 7 and 9 the third row writes 7, and 9 is left for the code after the loop.
        if (incident.isValid() && row.value(0) != incident) {
            writes << victimListsOf(incident, companies, bodyParts);
            companies.clear();
            bodyParts.clear();
        }
        incident = row.value(0);
        LaterScripts::appendListed(companies, row.value(2).toString());
        LaterScripts::appendListed(bodyParts, row.value(1).toString());
    }
    // Every incident but the last under 102, the last under 103.
    Custom::UpgradeStepEach(VictimListsSql, 102, writes);
    // With no rows at all there is no last incident either, and nothing is written.
    if (incident.isValid())
        Custom::UpgradeStepEach(VictimListsSql, 103, {victimListsOf(incident, companies, bodyParts)});
}

} // namespace

QStringList v5_6_0Schema()
{
    return LaterScripts::addColumnsSql({skillTypes, positionSkillTypes, victimLists});
}

} // namespace Upgrade

void UpgradeV5_6_0()
{
    using namespace Upgrade;
    using namespace LaterScripts;
    const QString version = QStringLiteral("5.6.0");
    BeginUpgradeVersion(version);
    // Starts at item 1 and has the numbers up to 94 at its disposal, as the columns below begin at
    // 95.
    PayrollTemplateRows::apply(version, 1);
    addColumns(95, skillTypes);
    addColumns(96, positionSkillTypes);
    step(97, QStringLiteral("UPDATE TableCode SET DescriptionLong = 'Descriptions' WHERE Code = 391"));
    insertCodeList({394, "SkillType2", "SkillType2", "Type", 390, nullptr}, 98, 99);
    step(100, QStringLiteral("UPDATE \"Table\" SET ParameterFlag = 'NYYNNNNNNNNNNN', ParameterString2 = 'Type' WHERE \"Table\" = 391"));
    addColumns(101, victimLists);
    // Items 102 and 103 fill the two columns that item 101 has just added.
    collectVictimLists();
    MergeFieldDefinitionUpdates(version);
    EndUpgradeVersion(version);
}
