#include "CustomShare.h"

#include "shared/ShareState.h"

#include "engine/DataSet.h"
#include "engine/Schema.h"
#include "engine/Table.h"

namespace CustomShare {

namespace {

enum class Match { Prefix, Exact };

struct FinishDateRule
{
    int kind;
    const char *table; // the name, or the start of the name, of the changed field's table
    Match match;
    bool inWebLibrary;
    const char *targets[2];
};

// Leave rows call the rule too but take no default: they have no entry here.
const FinishDateRule finishDateRules[] = {
    {2, "MedicalHistory", Match::Prefix, true, {"FinishDate"}},
    {3, "Education", Match::Prefix, true, {"FinishDate", "PreferredDate"}},
    {3, "memEducation", Match::Exact, false, {"FinishDate", "PreferredDate"}},
    {7, "IncidentAction", Match::Prefix, true, {"FinishDate"}},
    {8, "EquipmentHistory", Match::Prefix, true, {"FinishDate"}},
    {9, "CommitteeMeeting", Match::Prefix, true, {"FinishDate"}},
    {9, "CommitteeAudit", Match::Prefix, true, {"FinishDate"}},
};

// The table a dataset reads: a table cursor's table name without ".DAT", else the dataset's name.
QString tableNameOf(const Engine::DataSet &dataSet)
{
    if (const auto *table = dynamic_cast<const Engine::Table *>(&dataSet))
        return Engine::tableBaseName(table->tableName());
    return dataSet.name();
}

bool matches(const FinishDateRule &rule, const QString &tableName)
{
    const QLatin1String name(rule.table);
    return rule.match == Match::Exact ? tableName.compare(name, Qt::CaseInsensitive) == 0
                                      : tableName.startsWith(name, Qt::CaseInsensitive);
}

} // namespace

void DefaultFinishDate(int recordKind, Engine::Field &changedStart)
{
    const bool webLibrary = ShareState::instance().WebLibrary;
    Engine::DataSet &row = *changedStart.dataSet();
    const QString tableName = tableNameOf(row);
    for (const FinishDateRule &rule : finishDateRules) {
        if (rule.kind != recordKind || (webLibrary && !rule.inWebLibrary) || !matches(rule, tableName))
            continue;
        for (const char *target : rule.targets) {
            if (!target)
                break;
            Engine::Field *finish = row.fieldByName(QString::fromLatin1(target));
            if (finish->isNull())
                finish->setValue(changedStart.value());
            if (webLibrary)
                break; // the web library fills the finish date alone
        }
        return;
    }
}

} // namespace CustomShare
