// A custom report over every employee: the criteria applied, the setup SQL into a memory table,
// the template loaded and its data view listing the memory table laid out to the last page;
// beside the same SQL through a plain query laid out on the same template.

#include "reports/custom/CustomReportRun.h"
#include "reports/query/ReportRun.h"

#include "BenchRows.h"
#include "ScriptedUiServices.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Query.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "reportengine/DataView.h"
#include "reportengine/Report.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/TemplateStore.h"
#include "shared/catalogue/Catalogue.h"

#include <QDate>
#include <benchmark/benchmark.h>

namespace {

constexpr int staffCount = 20000;

const QString selectStaff = QStringLiteral("select Code, Surname, FirstName, HireDate from Staff");
// Reads the memory table, not Staff, so it works only between the setup SQL that makes memCustom
// and dropMemoryTable.
const QString listing = QStringLiteral("SELECT Code, Surname, FirstName, HireDate FROM MEMORY memCustom ORDER BY Code");

// Builds the one design that both benchmarks lay out: the library saves it as a stored template,
// and the plain query's report gets it directly. The data view carries the listing SQL under the
// name Data.
void fillTemplate(ReportEngine::Report &report)
{
    report.dataViews.append(ReportEngine::DataView{"Staff", "Data", QString(), listing});
    const char *fields[] = {"Code", "Surname", "FirstName", "HireDate"};
    for (int i = 0; i < 4; ++i) {
        ReportEngine::Component *text = report.detail.add(ReportEngine::ComponentKind::DBText, QStringLiteral("t%1").arg(i));
        // The columns stand 40 apart and are 38 wide, which leaves a gap of 2: the third starts at
        // 82 and ends at 120.
        text->rect = QRectF(2 + i * 40, 0, 38, 4);
        text->field = QLatin1String(fields[i]);
    }
}

struct Library
{
    // Declared first because the two database pointers below are obtained from it while the
    // members are initialised.
    TestDatabase data{ReportQuery::ReportSession};
    Engine::Database *common = data.addDatabase(ReportQuery::ReportDatabase);
    Engine::Database *custom = data.addDatabase(QStringLiteral("DBCustom"));
    CustomReports::TCustomReportSql definition;

    Library()
    {
        // The table definitions are registered before the tables that follow are opened, filled or
        // looked up.
        Catalogue::registerTables();
        BenchSupport::openTable(custom, "Staff")->close();
        // The employment type alternates with the row number, so a criterion on one type would
        // pick half the rows. Surnames repeat after 977 rows.
        BenchSupport::insertRows(*custom, QStringLiteral("Staff"), {"Code", "Surname", "FirstName", "HireDate", "EmploymentType"},
                                 staffCount, [](int row) {
                                     return QVariantList{row, QStringLiteral("Surname%1").arg(row % 977),
                                                         QStringLiteral("First%1").arg(row), QDate(2000 + row % 24, 1, 1),
                                                         row % 2 ? "Full Time" : "Casual"};
                                 });
        common->ensureTable(*Engine::SchemaCatalogue::instance().find(ReportEngine::TemplateStore::tableName()));
        ReportEngine::Report report;
        fillTemplate(report);
        // The name and the number 10002 used for saving come back in the item that
        // BM_CustomReportToLastPage loads, so the two places must agree.
        ReportEngine::TemplateStore(common).save(report, QStringLiteral("Staff"), 10002);
        // The condition is a line of its own, and its parameter :type has the same name as the
        // criterion added below.
        definition.SetupSql = {QStringLiteral("select Code, Surname, FirstName, HireDate into memory memCustom from Staff"),
                               QStringLiteral("where (EmploymentType = :type)")};
        CustomReports::TCustomSqlField *type = definition.Criteria.Add();
        type->name = QStringLiteral("type");
        type->operator_ = QStringLiteral("=");
    }

    // Both benchmarks call this at the end of a pass, because the next pass creates memCustom
    // again under the same name.
    void dropMemoryTable() { Engine::DatabaseSql::run(*common, QStringLiteral("DROP TABLE MEMORY memCustom"), {}, false); }
};

Library &library()
{
    static Library instance;
    return instance;
}

void BM_CustomReportToLastPage(benchmark::State &state)
{
    ScriptedUiServices ui;
    Library &f = library();
    const CustomReports::CustomReportItem item{QStringLiteral("Staff"), QStringLiteral("Staff List"), QString(), 10002};
    for (auto _ : state) {
        // "All?" on the one criterion: every employee.
        const CustomReports::PreparedSetup setup =
            CustomReports::ApplyCriteria(f.definition, {CustomReports::CriterionEntry{false, {}, {}, {}}}, QStringLiteral("JS"));
        // Must run before the layout, since the template's data view lists the memory table that
        // this statement fills.
        CustomReports::RunSetupSql(*f.common, setup);
        ReportEngine::Report report;
        // Stays open until the pages are laid out, because the report reads its rows through the
        // views. It is closed before the memory table beneath it is dropped.
        ReportEngine::DataViewRunner views;
        CustomReports::LoadTemplate(report, views, *f.common, item, setup.captionLines);
        state.counters["pages"] = ReportEngine::ReportLayout::run(report).pageCount();
        views.close();
        f.dropMemoryTable();
    }
}

void BM_SameSqlThroughAQuery(benchmark::State &state)
{
    Library &f = library();
    for (auto _ : state) {
        // Has no condition on the employment type, so it picks the same rows as the custom report
        // does when its criterion is left at all.
        Engine::DatabaseSql::run(*f.common, QStringLiteral("select Code, Surname, FirstName, HireDate into memory memCustom from Staff"),
                                 {}, false);
        Engine::Query query;
        query.setDatabase(f.common);
        query.setSql(listing);
        query.open();
        ReportEngine::Report report;
        fillTemplate(report);
        // Connected by hand under the name Data, since no DataViewRunner is used here to open the
        // template's own view.
        report.setPipeline(QStringLiteral("Data"), &query);
        state.counters["pages"] = ReportEngine::ReportLayout::run(report).pageCount();
        // Closed first, so that no open query still reads memCustom when it is dropped.
        query.close();
        f.dropMemoryTable();
    }
}

} // namespace

BENCHMARK(BM_CustomReportToLastPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameSqlThroughAQuery)->Unit(benchmark::kMillisecond);
