// A 3.1.0 database of 20,000 employees with five employment rows each through the shared steps
// 1 to 7 and the custom steps 1 to 13, each item as one unit, beside the same change written as
// plain SQL: each rebuild as CREATE, INSERT ... SELECT, DROP, RENAME and the row walks as
// set-based UPDATEs, in one transaction. A table is rebuilt as often as the items rebuild it:
// each item places its own columns and must stand whole, so two items that place columns in Staff
// cannot share one rebuild.

#include "BenchRows.h"
#include "UpgradeFixture.h"

#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/CustomSteps.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "engine/Database.h"
#include "engine/TransactionScope.h"
#include "shared/catalogue/Catalogue.h"

#include <QDate>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

constexpr int employees = 20000;
constexpr int historyRows = 5;
const Upgrade::Version stored{3, 1, 0};

std::unique_ptr<UpgradeFixture> oldDatabase()
{
    auto data = std::make_unique<UpgradeFixture>();
    data->useLayoutOf(stored);
    Engine::Database &db = data->database();
    db.startTransaction();
    BenchSupport::insertRows(db, QStringLiteral("Staff"), {"Code", "Surname", "TerminateFlag", "TerminateDate", "Position"},
                             employees, [](int row) {
                                 const bool left = row % 10 == 0;
                                 return QVariantList{row, QStringLiteral("Name%1").arg(row), left,
                                                     left ? QVariant(QStringLiteral("2020-06-30")) : QVariant(),
                                                     QStringLiteral("Clerk")};
                             });
    BenchSupport::insertRows(db, QStringLiteral("Employment"),
                             {"Code", "StaffCode", "PositionStaffCode", "PositionDescription", "FromDate", "ToDate"},
                             employees * historyRows, [](int row) {
                                 const int year = 2015 + row % historyRows;
                                 return QVariantList{row, (row - 1) / historyRows + 1, row, QStringLiteral("Role"),
                                                     QStringLiteral("%1-01-01").arg(year),
                                                     QStringLiteral("%1-12-31").arg(year)};
                             });
    db.commit();
    return data;
}

void BM_UpgradeItems(benchmark::State &state)
{
    std::unique_ptr<UpgradeFixture> data;
    for (auto _ : state) {
        state.PauseTiming();
        data.reset();
        data = oldDatabase();
        data->openUpgradeSession();
        state.ResumeTiming();
        for (const Upgrade::Item &item : Upgrade::items()) {
            if (item.customStep < 1 || item.customStep > 13)
                continue;
            Engine::TransactionScope unit(&Custom::UpgradeDatabase());
            if (item.sharedStep)
                Upgrade::UpgradeCommonFiles(item.sharedStep);
            Upgrade::UpgradeStep(item.customStep);
            unit.commit();
        }
    }
}

// The tables those steps change, and the final layout the catalogue gives them.
const char *const changedTables[] = {
    "Staff", "Position", "Area", "AreaGuideline", "MedicalHistory", "CommitteeAudit", "EquipmentHistory", "Issue",
    "Incident", "Performance", "Hazard", "HazardAction", "IncidentEmployee", "IncidentAction", "IncidentCompensation",
    "Equipment", "CommitteePosition", "CommitteeMeeting", "CommitteeIssue", "Registration", "User", "Contact",
    "Children", "Citizenship", "Inoculation", "Medical", "Passport", "Visa", "Address", "AreaContact", "Emergency",
    "EmergencyConsideration", "Phone", "rbTable", "rbField", "Report", "ReportDefault"};

// The tables more than one of those items rebuild, and how many of them do (the others once).
const std::pair<const char *, int> repeatedRebuilds[] = {
    {"Staff", 5},    {"Contact", 4},  {"Position", 3},         {"MedicalHistory", 2}, {"Issue", 2},
    {"Incident", 2}, {"AreaGuideline", 2}, {"EquipmentHistory", 2}, {"CommitteeAudit", 2}};

int rebuildsOf(const char *table)
{
    for (const auto &[name, times] : repeatedRebuilds)
        if (qstrcmp(name, table) == 0)
            return times;
    return 1;
}

const char *const rawWalks[] = {
    "UPDATE \"Staff\" SET \"PositionPrevious\" = \"Position\", \"PositionIdentifierPrevious\" = \"PositionIdentifier\", "
    "\"LocNameWithParentsPrevious\" = \"LocNameWithParents\" WHERE \"TerminateFlag\" IS NOT 1",
    "UPDATE \"Staff\" SET \"PositionCountPrevious\" = (SELECT COUNT(*) FROM \"Employment\" E WHERE E.\"StaffCode\" = "
    "\"Staff\".\"Code\" AND E.\"FromDate\" <= \"Staff\".\"TerminateDate\" AND E.\"ToDate\" >= \"Staff\".\"TerminateDate\"), "
    "\"PositionPrevious\" = (SELECT group_concat(E.\"PositionDescription\", ';') FROM \"Employment\" E WHERE "
    "E.\"StaffCode\" = \"Staff\".\"Code\" AND E.\"FromDate\" <= \"Staff\".\"TerminateDate\" AND E.\"ToDate\" >= "
    "\"Staff\".\"TerminateDate\") WHERE \"TerminateFlag\" = 1",
    "UPDATE \"User\" SET \"HRSecurity\" = \"HRSecurity\" || 'YYYY'",
};

void BM_RawUpgrade(benchmark::State &state)
{
    std::unique_ptr<UpgradeFixture> data;
    for (auto _ : state) {
        state.PauseTiming();
        data.reset();
        data = oldDatabase();
        Engine::Database &db = data->database();
        state.ResumeTiming();
        db.startTransaction();
        for (const char *table : changedTables)
            for (int i = rebuildsOf(table); i > 0; --i)
                BenchSupport::rebuildAsDeclared(db, *Catalogue::findTable(QLatin1String(table)));
        for (const char *walk : rawWalks)
            BenchSupport::runSql(db, QString::fromUtf8(walk));
        db.commit();
    }
}

} // namespace

BENCHMARK(BM_UpgradeItems)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RawUpgrade)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
