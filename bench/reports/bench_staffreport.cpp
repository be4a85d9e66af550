// Loading a staff report in the report viewer over 20,000 employees: its field rows and settings
// read, the field grid filled and the Selected tab's first page shown, beside the raw reads of
// the same: the report's field rows and the first page of employees.

#include "HrFixture.h"
#include "ReportScreenLinks.h"

#include "reports/fields/FieldGrid.h"
#include "reports/viewer/TFReport.h"

#include "BenchRows.h"
#include "ScriptedUiServices.h"

#include "engine/Database.h"
#include "engine/Table.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "screens/catalogue/FormCatalogue.h"
#include "toolkit/DataGrid.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDate>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

// A fixture with two reports, one on staff and one on leave, lets the load benchmark switch back
// and forth on a single screen, so that every timed load starts from a different report.
// Process-wide form, tab, rights and user settings are put in place before the fixture is built,
// and the fixture is then kept for both benchmarks. The timed part runs from focusing the report,
// through showing its fields and handling pending events, to reading the first page of cells from
// the grid's model. The raw benchmark runs two queries on the databases behind the same tables and
// checks their row counts.
constexpr int staffCount = 20000;
constexpr int firstStaffCode = 100000;
constexpr int pageRows = 50;
constexpr int staffReport = 510;
constexpr int leaveReport = 812;
// The position in this list gives each field its Order, and its size is the number of field rows
// the raw benchmark expects, so a field added here carries through to both.
const QStringList ReportFields{"Surname", "FirstName", "BirthDate", "HireDate", "EmploymentType"};

struct StaffReport
{
    HrFixture fixture;

    StaffReport()
    {
        // Staff and ReportFields may live in different databases, so the database is taken from
        // the table itself and not named here.
        Engine::Database &custom = *fixture.table(QStringLiteral("Staff")).database();
        BenchSupport::fillTable(custom, QStringLiteral("Staff"),
                                {"Code", "Surname", "FirstName", "BirthDate", "HireDate", "EmploymentType"}, staffCount,
                                [](int row) {
                                    // The remainders keep every value in range and repeatable.
                                    // Days stop at 28, so the date is valid in any month: row 59
                                    // is born on 4 December 1979 (1960 + 19, 1 + 11, 1 + 3).
                                    // Surnames repeat after 977 rows, so each is shared by 20 or
                                    // 21 employees.
                                    return QVariantList{firstStaffCode + row, QStringLiteral("Surname%1").arg(row % 977),
                                                        QStringLiteral("First%1").arg(row),
                                                        QDate(1960 + row % 40, 1 + row % 12, 1 + row % 28),
                                                        QDate(2000 + row % 24, 1, 1), QStringLiteral("Full Time")};
                                });
        // The rows were written through the database and not through this open table, so its
        // cursor has to read again to see them.
        fixture.table(QStringLiteral("Staff")).refresh();
        addReport(staffReport, 500, 10);
        addReport(leaveReport, 810, 80);
        for (int i = 0; i < ReportFields.size(); ++i)
            fixture.addRow(QStringLiteral("ReportFields"), {{QStringLiteral("Number"), staffReport},
                                                            {QStringLiteral("FieldName"), ReportFields.at(i)},
                                                            {QStringLiteral("Order"), i + 1},
                                                            {QStringLiteral("Display"), true}});
        // One field is enough here: this report is loaded only to move the screen off the staff
        // report between timed passes.
        fixture.addRow(QStringLiteral("ReportFields"), {{QStringLiteral("Number"), leaveReport},
                                                        {QStringLiteral("FieldName"), QStringLiteral("StaffCode")},
                                                        {QStringLiteral("Order"), 1},
                                                        {QStringLiteral("Display"), true}});
    }

    // Writes one row to Report. The parent goes into both ParentNumber and EquivKey, so the staff
    // report carries 500 in each, with 10 as its ParentTop. The field rows are added separately
    // and are tied to the report by number.
    void addReport(int number, int parent, int top)
    {
        fixture.addRow(QStringLiteral("Report"), {{QStringLiteral("Number"), number},
                                                  {QStringLiteral("Name"), QStringLiteral("Listing")},
                                                  {QStringLiteral("Type"), QStringLiteral("S")},
                                                  {QStringLiteral("ParentNumber"), parent},
                                                  {QStringLiteral("ParentTop"), top},
                                                  {QStringLiteral("EquivKey"), parent},
                                                  {QStringLiteral("Title"), QStringLiteral("Listing Title")}});
    }
};

// Freed while the application still exists: its connections close before Qt's SQL layer goes.
StaffReport &fixture()
{
    // A pointer and not a plain static object, so that the fixture can be released at a chosen
    // moment instead of after main returns.
    static std::unique_ptr<StaffReport> made;
    if (!made) {
        // Kinds and tabs both count from 1. These tables are filled before the fixture and any
        // screen are made, as the screen is opened over them.
        for (int kind = 1; kind <= TovrinCommon::NumberOfScreens; ++kind) {
            TovrinCommon::FormInfo[size_t(kind)].Name = QStringLiteral("Kind%1").arg(kind);
            TovrinCommon::FormInfo[size_t(kind)].Visible = true;
            for (int tab = 1; tab <= TovrinCommon::NumberOfTabs; ++tab)
                TovrinCommon::tabOf(kind, tab) = TTabs{QStringLiteral("Tab%1.%2").arg(kind).arg(tab),
                                                       QStringLiteral("Cap%1.%2").arg(kind).arg(tab), true};
        }
        AdministrationServices::values().UserRights = Rights::all(true);
        AppState::instance().userCode = HrFixture::UserCode;
        made = std::make_unique<StaffReport>();
        // Qt takes a plain function pointer here. The lambda converts to one because it captures
        // nothing: made is static and can be reached without a capture. The routine runs when the
        // application object is destroyed.
        qAddPostRoutine([] { made.reset(); });
    }
    return *made;
}

// The Selected tab's grid asked for its first page of cells, as a paint would.
int paintFirstPage(Toolkit::DataGrid &grid)
{
    QAbstractItemModel *model = grid.view()->model();
    // A model with fewer rows than a page is read as far as it goes, and the smaller number
    // returned lets the caller notice the shortfall.
    const int rows = qMin(pageRows, model->rowCount());
    // Reading through the model fetches the cells without drawing them, and DoNotOptimize keeps
    // the compiler from dropping values that nobody uses.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            benchmark::DoNotOptimize(model->data(model->index(row, column)));
    return rows;
}

void BM_StaffReportLoad(benchmark::State &state)
{
    ScriptedUiServices ui;
    StaffReport &f = fixture();
    // The screen is made once, outside the loop, so its construction is not part of the measured
    // time.
    Reports::TFReport report(fixtureReportLinks(f.fixture));
    // Found by object name once, as the grid belongs to the screen that is kept for all passes.
    auto *selected = report.findChild<Toolkit::DataGrid *>(QStringLiteral("ExtendedGrid1"));
    for (auto _ : state) {
        state.PauseTiming();
        report.focusReport(leaveReport); // another data set: the staff report's tables are made again
        state.ResumeTiming();
        if (!report.focusReport(staffReport))
            state.SkipWithError("report not loaded");
        report.GridShowFields(true);
        // Work the screen has posted to the event loop is done here, inside the timed part and
        // before the cells are read.
        QCoreApplication::processEvents();
        if (paintFirstPage(*selected) != pageRows)
            state.SkipWithError("no first page");
    }
    // Taken after the last pass, which ended on the staff report, so it shows how many field rows
    // the grid holds for that report.
    state.counters["fields"] = report.fieldGrid().table().recordCount();
}
BENCHMARK(BM_StaffReportLoad)->Unit(benchmark::kMillisecond);

// The report's field rows and the first page of employees in code order, every column read
// (through an engine query, which names the tables within their database).
void BM_RawFieldRowsAndPage(benchmark::State &state)
{
    StaffReport &f = fixture();
    Engine::Database *common = f.fixture.table(QStringLiteral("ReportFields")).database();
    Engine::Database *custom = f.fixture.table(QStringLiteral("Staff")).database();
    const QString fields = QStringLiteral("SELECT * FROM \"ReportFields\" WHERE \"Number\" = %1").arg(staffReport);
    // The order by code makes the 50 rows the same in every pass, namely those with the lowest
    // codes.
    const QString page = QStringLiteral("SELECT TOP %1 \"Code\", \"Surname\", \"FirstName\", \"BirthDate\", \"HireDate\", "
                                        "\"EmploymentType\" FROM \"Staff\" ORDER BY \"Code\"")
                             .arg(pageRows);
    for (auto _ : state) {
        // Five rows are expected, one for each entry of ReportFields; the leave report's single
        // row is excluded by its number.
        if (BenchSupport::readEveryColumn(common, fields) != ReportFields.size())
            state.SkipWithError("wrong field rows");
        if (BenchSupport::readEveryColumn(custom, page) != pageRows)
            state.SkipWithError("wrong page");
    }
}
BENCHMARK(BM_RawFieldRowsAndPage)->Unit(benchmark::kMillisecond);

} // namespace
