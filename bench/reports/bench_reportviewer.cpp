// The report viewer over the 45 groups and 2,000 stored reports: opening it (the tree of
// categories, groups and the reports the user may see) beside the raw read of every Report row.

#include "reports/catalogue/ReportCatalogue.h"
#include "reports/viewer/TFReport.h"

#include "BenchRows.h"
#include "ScriptedUiServices.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/Catalogue.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Two benchmarks share one fixture, built on first use: a Report table filled once through the
// engine's cursor. The viewer benchmark hands that cursor to every new screen, while the raw one
// reads the table by SQL through the same database. The screen also leans on process-wide state
// (form table, rights and user code), so prepare() runs before the first screen is made. The row
// count expected of the tree follows from how the fixture deals out types and owners, so the two
// must change together.
constexpr int reportCount = 2000;

struct StoredReports
{
    TestDatabase data{QStringLiteral("sesBench")};
    Engine::Database *db = nullptr;
    TtvnDBISAMTable reports;

    StoredReports()
    {
        db = data.addDatabase(QStringLiteral("DBCommon"));
        db->ensureTable(*Catalogue::findTable(QStringLiteral("Report")));
        reports.setDatabase(db);
        reports.setTableName(QStringLiteral("Report"));
        reports.open();
        const QList<ReportCustom::Group> &groups = ReportCustom::groups();
        // One transaction spans all the posts, so the rows are not committed one by one.
        db->startTransaction();
        for (int i = 0; i < reportCount; ++i) {
            // Wraps round the groups to spread the reports: with 45 groups, report 46 lands at
            // index 1. The list must not be empty, since its size is the divisor.
            const ReportCustom::Group &group = groups.at(i % groups.size());
            reports.append();
            reports.fieldByName(QStringLiteral("Number"))->setAsInteger(20000 + i);
            reports.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Report %1").arg(i));
            // Odd rows are of type G and leave User unset. Even rows are of type U and alternate
            // between owners: 0 goes to JSMITH, 2 to OTHER, 4 to JSMITH. That gives 1,000 rows of
            // type G and 500 for each owner.
            reports.fieldByName(QStringLiteral("Type"))->setAsString(i % 2 ? QStringLiteral("G") : QStringLiteral("U"));
            if (i % 2 == 0)
                reports.fieldByName(QStringLiteral("User"))->setAsString(i % 4 ? QStringLiteral("OTHER") : QStringLiteral("JSMITH"));
            reports.fieldByName(QStringLiteral("ParentNumber"))->setAsInteger(group.code);
            reports.fieldByName(QStringLiteral("ParentTop"))->setAsInteger(group.parent);
            reports.fieldByName(QStringLiteral("EquivKey"))->setAsInteger(group.code);
            reports.fieldByName(QStringLiteral("Title"))->setAsString(QStringLiteral("Title %1").arg(i));
            reports.post();
        }
        db->commit();
    }
};

StoredReports &fixture()
{
    static StoredReports reports;
    return reports;
}

void prepare()
{
    // Kinds count from 1, so slot 0 is not touched and the array needs a slot at index
    // NumberOfScreens.
    for (int kind = 1; kind <= TovrinCommon::NumberOfScreens; ++kind) {
        TovrinCommon::FormInfo[size_t(kind)].Name = QStringLiteral("Kind%1").arg(kind);
        TovrinCommon::FormInfo[size_t(kind)].Visible = true;
    }
    AdministrationServices::values().UserRights = Rights::all(true);
    // Must equal the owner that StoredReports gives to every fourth row, or the expected count no
    // longer holds.
    AppState::instance().userCode = QStringLiteral("JSMITH");
}

void BM_ReportViewerOpen(benchmark::State &state)
{
    ScriptedUiServices ui;
    prepare();
    StoredReports &f = fixture();
    ::Reports::ReportLinks links;
    links.reports = &f.reports;
    links.componentOf = [](const QString &) -> Engine::DataSet * { return nullptr; };
    // The 500 reports of OTHER are not expected in the tree, which leaves 2000 * 3 / 4 = 1,500, on
    // top of three fixed rows and one for each category and group.
    const int expected = 3 + int(ReportCustom::categories().size() + ReportCustom::groups().size()) + reportCount * 3 / 4;
    for (auto _ : state) {
        ::Reports::TFReport screen(links);
        if (screen.memReport().recordCount() != expected)
            state.SkipWithError("wrong tree");
    }
}

void BM_RawReportRead(benchmark::State &state)
{
    StoredReports &f = fixture();
    for (auto _ : state)
        if (BenchSupport::readEveryColumn(f.db, QStringLiteral("SELECT * FROM \"Report\"")) != reportCount)
            state.SkipWithError("wrong row count");
}

} // namespace

BENCHMARK(BM_ReportViewerOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReportRead)->Unit(benchmark::kMillisecond);
