// A listing report's run: the statement built and run, the run-time layout made and every page
// laid out, beside the same statement through a plain query laid out on a report built by hand.
// Also the two-pass run (a sort on a calculated field) beside the one-pass run, and the leave
// listing with its staff join beside reading the raw query.

#include "reports/layout/ReportTemplate.h"
#include "reports/query/ReportRun.h"

#include "BenchRows.h"
#include "ScriptedUiServices.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "reportengine/Report.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/ReportUnits.h"
#include "shared/catalogue/Catalogue.h"

#include <QDate>
#include <benchmark/benchmark.h>

namespace {

constexpr int staffCount = 20000;
constexpr int leaveCount = 100000;

// The insert in Listing gives its values in this order, and the grid and the raw report take their
// columns from it, so a change here must be made in the insert as well.
const QStringList StaffFields = {"Code", "Surname", "FirstName", "Sex", "BirthDate", "HireDate", "EmploymentType",
                                 "RemHourlyRate"};

// Holds the data and the field descriptions that the inputs point to. The inputs' callbacks keep a
// pointer or a reference to this object, so it has to outlive the runs; listing() keeps it in a
// static for that reason.
struct Listing
{
    TestDatabase data{ReportQuery::ReportSession};
    Engine::Database *common = data.addDatabase(ReportQuery::ReportDatabase);
    Engine::Database *custom = data.addDatabase(QStringLiteral("DBCustom"));
    std::unique_ptr<Engine::Table> staff;
    Engine::MemTable calc;

    Listing()
    {
        staff = BenchSupport::openTable(custom, "Staff");
        BenchSupport::openTable(custom, "Leave");
        const QStringList types{"Full Time", "Part Time", "Casual", "Contract", "Temporary"};
        // The day stays within 1 to 28, so the date is valid in any month. Row 123 is born on 12
        // April 1963: 1960 + 123 % 40, month 1 + 123 % 12, day 1 + 123 % 28.
        BenchSupport::insertRows(*custom, QStringLiteral("Staff"), StaffFields, staffCount, [&types](int row) {
            return QVariantList{row, QStringLiteral("Surname%1").arg(row % 977), QStringLiteral("First%1").arg(row),
                                row % 2 ? "Male" : "Female", QDate(1960 + row % 40, 1 + row % 12, 1 + row % 28),
                                QDate(2000 + row % 24, 1, 1), types.at(row % types.size()), 20.0 + row % 30};
        });
        // Gives each staff code from 1 to 20000 five leave rows, with start dates that stay within
        // the 365 days of 2023.
        BenchSupport::insertRows(*custom, QStringLiteral("Leave"), {"Code", "StaffCode", "StartDate", "Duration"},
                                 leaveCount, [](int row) {
                                     return QVariantList{row, 1 + row % staffCount, QDate(2023, 1, 1).addDays(row % 365), 1.0};
                                 });
        // The table was opened before the rows were inserted, so it is opened again here. It then
        // stays open, because fieldOf hands out pointers to its fields.
        staff->close();
        staff->open();
        // This table is never filled or opened; it is there to describe the calculated field,
        // which the Staff table is not asked for.
        calc.addField(QStringLiteral("@Age"), Engine::FieldType::Integer, 0, Engine::FieldKind::Calculated);
    }

    // Makes one grid line with the settings that the listings share. The table name is Staff, so a
    // column of another table has to change it afterwards, as the leave listing does. A sort order
    // of 0 is used for columns that take no part in the sort.
    ReportQuery::GridRow row(const QString &field, const QString &letter, int sortOrder = 0, bool group = false,
                             bool total = false) const
    {
        ReportQuery::GridRow r;
        r.fieldName = field;
        r.name = field;
        r.tableName = QStringLiteral("Staff.DAT");
        r.letter = letter;
        r.sortOrder = sortOrder;
        r.group = group;
        r.total = total;
        r.display = true;
        r.defWidth = 20;
        return r;
    }

    // Builds the listing's input from StaffFields: grouped and sorted by employment type, then by
    // surname, with a total on the hourly rate. With sortOnAge it adds a third sort key, whose
    // value has to be calculated for each row.
    ReportQuery::RunInput staffInput(bool sortOnAge)
    {
        ReportQuery::RunInput in;
        ReportQuery::StatementInput &s = in.statement;
        s.dataSet = 500;
        s.baseFile = QStringLiteral("Staff.DAT");
        QList<ReportQuery::GridRow> &grid = s.grid;
        for (const QString &field : StaffFields) {
            const bool group = field == QLatin1String("EmploymentType");
            const bool total = field == QLatin1String("RemHourlyRate");
            // Code gets N, the two names ending in Date get D, the totalled rate F, and the rest
            // A.
            const QString letter = field == QLatin1String("Code") ? "N" : field.endsWith(QLatin1String("Date")) ? "D"
                                   : total ? "F" : "A";
            grid << row(field, letter, group ? 1 : field == QLatin1String("Surname") ? 2 : 0, group, total);
            s.tableFields << QStringLiteral("STAFF.DAT^") + field;
        }
        if (sortOnAge) {
            grid << row(QStringLiteral("@Age"), QStringLiteral("N"), 3);
            s.tableFields << QStringLiteral("STAFF.DAT^@Age");
            // The field is looked up with findField and skipped if the set has none. The year 2024
            // is fixed, so the ages and the sort stay the same whenever the benchmark runs:
            // someone born in 1963 gets 61.
            in.calcFields = [](Engine::DataSet &set) {
                if (Engine::Field *age = set.findField(QStringLiteral("@Age")))
                    age->setAsInteger(2024 - set.fieldByName(QStringLiteral("BirthDate"))->asDate().year());
            };
        }
        // Asks the calculated fields first and then the Staff table. The table name can be ignored
        // because this listing has a single base table.
        s.fieldOf = [this](const QString &, const QString &name) -> const Engine::Field * {
            const Engine::Field *field = calc.findField(name);
            return field ? field : staff->findField(name);
        };
        return in;
    }
};

Listing &listing()
{
    static Listing fixture;
    return fixture;
}

// Lays out a finished run and returns its page count. The template comes first, because the
// printable width is read from the report it has set up; TemplateSetup then adds the run's columns
// and groups, and only then is the query connected.
int layOut(const ReportQuery::ReportRun &run, Engine::Query &query, const ReportQuery::StatementInput &statement)
{
    ReportEngine::Report report;
    ReportLayouts::buildTemplate(report);
    ReportLayouts::LayoutState state;
    ReportLayouts::LayoutInput in;
    // Columns, group count and summary come from the statement that was really run, while the grid
    // comes from the input it was built from.
    in.columns = run.statement().columns;
    in.groupCount = run.statement().groupCount;
    in.printableWidth = ReportLayouts::printableWidth(report);
    in.grid = statement.grid;
    in.summary = run.statement().summary;
    ReportLayouts::TemplateSetup(report, state, in);
    report.setPipeline(QStringLiteral("DataPipe"), &query);
    return ReportEngine::ReportLayout::run(report).pageCount();
}

void BM_StaffListingRun(benchmark::State &state)
{
    ScriptedUiServices ui;
    Listing &f = listing();
    // The argument chooses between the one-pass listing (0) and the one sorted on the calculated
    // age (1). The input is built once, outside the timing.
    const ReportQuery::RunInput in = f.staffInput(state.range(0) != 0);
    for (auto _ : state) {
        ReportQuery::ReportRun run;
        // The record count is looked at only if the run succeeded. A wrong count is an error too,
        // since a time for fewer rows could not be compared.
        if (!run.UpdateReportProcessFile(in) || run.repQuery.recordCount() != staffCount)
            state.SkipWithError("the run failed");
        state.counters["pages"] = layOut(run, run.repQuery, in.statement);
    }
}

// The same statement through a plain query, on a report of eight texts, a group and a total.
void BM_RawQueryAndLayout(benchmark::State &state)
{
    ScriptedUiServices ui;
    Listing &f = listing();
    const ReportQuery::RunInput in = f.staffInput(false);
    // The SQL text comes from the same builder with the same input as the one-pass run, so both
    // read the same rows. It is built before the loop, which leaves that cost out of this
    // benchmark.
    const QString sql = ReportQuery::UpdateReportStatement(in.statement).first;
    using ReportEngine::ReportUnits::fromScreenPixels;
    for (auto _ : state) {
        Engine::Query query;
        query.setDatabase(f.common);
        query.setSql(sql);
        query.open();
        ReportEngine::Report report;
        report.masterPipeline = QStringLiteral("Data");
        ReportEngine::Group *group = report.addGroup(QStringLiteral("Type"));
        group->breakField = QStringLiteral("EmploymentType");
        for (int i = 0; i < StaffFields.size(); ++i) {
            ReportEngine::Component *text = report.detail.add(ReportEngine::ComponentKind::DBText, QStringLiteral("t%1").arg(i));
            // Columns start 95 pixels apart and are 90 wide. The eighth, the hourly rate, starts
            // at 2 + 7 * 95 = 667, which is why the sum below is placed at 667.
            text->rect = QRectF(fromScreenPixels(2 + i * 95), 0, fromScreenPixels(90), fromScreenPixels(14));
            text->field = StaffFields.at(i);
        }
        ReportEngine::Component *sum = group->footer.add(ReportEngine::ComponentKind::DBCalc, QStringLiteral("sum"));
        sum->field = QStringLiteral("RemHourlyRate");
        // The footer's sum starts again with each employment type.
        sum->resetGroup = group->name;
        sum->rect = QRectF(fromScreenPixels(667), 0, fromScreenPixels(90), fromScreenPixels(14));
        // The grand total is a copy of the footer's sum with its reset group cleared, so it keeps
        // adding to the end of the report.
        report.summary.add(std::make_unique<ReportEngine::Component>(*sum))->resetGroup.clear();
        report.setPipeline(QStringLiteral("Data"), &query);
        state.counters["pages"] = ReportEngine::ReportLayout::run(report).pageCount();
    }
}

void BM_LeaveListingRun(benchmark::State &state)
{
    ScriptedUiServices ui;
    Listing &f = listing();
    ReportQuery::RunInput in;
    ReportQuery::StatementInput &s = in.statement;
    s.dataSet = 820;
    s.baseFile = QStringLiteral("Leave.DAT");
    s.tableFields = {"LEAVE.DAT^StaffCode", "LEAVE.DAT^StartDate", "STAFF.DAT^Surname"};
    s.grid = {f.row(QStringLiteral("StaffCode"), QStringLiteral("N")), f.row(QStringLiteral("Surname"), QStringLiteral("A"))};
    // f.row() names the Staff table, so the leave column has to be changed to its own; the surname
    // rightly stays with Staff.
    s.grid[0].tableName = QStringLiteral("Leave.DAT");
    // Kept open for the whole benchmark, as the callback below captures it by reference and
    // returns pointers to its fields.
    const auto leave = BenchSupport::openTable(f.custom, "Leave");
    // Two tables take part here, so the table name decides: one that begins with STAFF in
    // capitals, as in tableFields, goes to the staff table, and any other to the leave table.
    s.fieldOf = [&f, &leave](const QString &table, const QString &name) -> const Engine::Field * {
        return table.startsWith(QLatin1String("STAFF")) ? f.staff->findField(name) : leave->findField(name);
    };
    for (auto _ : state) {
        ReportQuery::ReportRun run;
        // The join must give exactly one row for each leave row, so the count has to be 100,000.
        if (!run.UpdateReportProcessFile(in) || run.repQuery.recordCount() != leaveCount)
            state.SkipWithError("the run failed");
        // Reads the surname, which comes from the joined table, in each row. There is no layout in
        // this benchmark.
        for (run.repQuery.first(); !run.repQuery.eof(); run.repQuery.next())
            benchmark::DoNotOptimize(run.repQuery.fieldByName(QStringLiteral("Surname"))->asString());
    }
}

void BM_RawLeaveQuery(benchmark::State &state)
{
    Listing &f = listing();
    // The left outer join keeps a leave row even if no employee has its code, so the number of
    // rows expected is that of the leave table.
    const QString sql = QStringLiteral("select A.'StaffCode', A.'StartDate',B.'Surname'\nFROM 'Leave.DAT' A LEFT OUTER JOIN "
                                       "'STAFF.DAT' B ON (A.StaffCode = B.Code)");
    for (auto _ : state)
        if (BenchSupport::readEveryColumn(f.common, sql) != leaveCount)
            state.SkipWithError("wrong row count");
}

} // namespace

// Registered twice, with sortOnAge=0 and sortOnAge=1, so the cost of the second pass shows as the
// difference between the two results.
BENCHMARK(BM_StaffListingRun)->Arg(0)->Arg(1)->ArgName("sortOnAge")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawQueryAndLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeaveListingRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLeaveQuery)->Unit(benchmark::kMillisecond);
