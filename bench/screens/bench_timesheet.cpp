// An area timesheet year over 2,000 areas with 24,000 monthly rows: the year loaded into its
// memory table beside the plain SELECT of that year's rows, and the first save of a year without
// rows (24,000 periods made, each with its drawn key) beside the same rows INSERTed in one
// transaction. On the back end of PS_TEST_BACKEND (SQLite by default), offscreen.

#include "BenchRows.h"
#include "RecordWindowFixture.h"

#include "data/modules/CustomTables.h"
#include "data/posting/PostingRules.h"
#include "data/posting/RuleContext.h"
#include "data/posting/TimesheetYear.h"
#include "engine/Database.h"
#include "engine/DataSet.h"
#include "engine/MemTable.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "screens/record/FormSources.h"
#include "screens/record/KindForms.h"
#include "screens/record/window/SubFormHost.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Measures loading and first saving a timesheet year through Posting::TimesheetYear, each beside
// direct SQL on the same table. One Data object owns the fixture, the seeded areas and the posting
// context, and is made on first use. A benchmark first brings the AreaTimesheet table to a known
// state, filled by storeYear() or emptied by clearYear(), because the benchmarks share it and
// leave their rows behind. Loads start from a full year; saves and inserts start from an empty
// table, which is cleared again off the clock in each pass.
constexpr int Areas = 2000;
constexpr int Roots = 40;
constexpr qint64 FirstArea = 100000;
constexpr qint64 FirstPeriod = 1000000;
constexpr int Year = 2024;
constexpr qint64 UnitHours = HrFixture::UnitHours;

using BenchSupport::fillTable;

QString quoted(const Engine::Database &database, const QString &table)
{
    return BenchSupport::qualifiedName(database, table);
}

void runSql(Engine::Database &database, const QString &sql)
{
    QSqlQuery query(database.connection());
    if (!query.exec(sql))
        qFatal("%s failed: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

// Area n (1-based): the first Roots are the tree's roots, the rest share them as parents.
QVariantList areaRow(int n)
{
    const bool root = n <= Roots;
    // The parent is always one of the 40 roots: area 41 gets 100002, and area 80 gets 100001
    // because 80 % 40 is 0. The tree is thus two levels deep, with 49 children under each root.
    return {FirstArea + n, QStringLiteral("Area %1").arg(n), root ? QVariant() : QVariant(FirstArea + 1 + n % Roots),
            root ? 1 : 2, true};
}

// Period row n (1-based): area (n-1)/12 + 1, month (n-1)%12 + 1 of the year.
QVariantList periodRow(int n, qint64 firstCode)
{
    // The end is the day before the next month starts, which handles month lengths and the turn of
    // the year. Row 14 is area 100002 from 2024-02-01 to 2024-02-29; row 12 ends on 2024-12-31.
    const QDate start(Year, (n - 1) % 12 + 1, 1);
    return {firstCode + n, FirstArea + (n - 1) / 12 + 1, start, start.addMonths(1).addDays(-1), 8.0, 3.0, UnitHours};
}

// The order must match the values periodRow() returns, since they are paired by position.
const QStringList PeriodColumns{"Code", "AreaCode", "PeriodStart", "PeriodEnd", "Duration", "HeadCount", "DurationType"};

struct Data
{
    RecordWindowFixture fixture;
    std::unique_ptr<Posting::RuleContext> context;

    Data()
    {
        // The number stored is 10,000,000, well above the codes 1,000,001 to 1,024,000 that
        // periodRow() gives the seeded rows.
        fixture.addRow(QStringLiteral("TableCode"), {{"Code", 837}, {"ParameterNumber1", FirstPeriod * 10}});
        if (!fixture.createModules())
            qFatal("the data modules were not made");
        RecordWindow::install();
        ShareState::instance().UnitTypes = {{UnitHours, QStringLiteral("Hours"), 1}};
        OptionValues::setInteger(fixture.options(), QStringLiteral("areaTimePrefUnit"), 3);
        fillTable(custom(), QStringLiteral("Area"), {"Code", "Name", "ParentCode", "Level", "Active"}, Areas, &areaRow);
        context = std::make_unique<Posting::RuleContext>(PostingRules::context(fixture.custom()));
        work().open();
        areas().open();
        areas().refresh();
    }
    ~Data()
    {
        // The context goes first, while the fixture it was made from still exists. The routines
        // and unit types are held outside this object and would otherwise outlast it.
        context.reset();
        MainWindowServices::recordRoutines() = {};
        ShareState::instance().UnitTypes.clear();
    }

    Engine::Database &custom() { return *fixture.database(QStringLiteral("DBCustom")); }
    // Looked up by name at each call and dereferenced at once, so the form data sets must exist
    // before either accessor is used.
    Engine::DataSet &work() { return *RecordForms::formDataSet(QStringLiteral("FAreaTimesheetWork")); }
    Engine::DataSet &areas() { return *RecordForms::formDataSet(QStringLiteral("FAreaLookup")); }

    void storeYear()
    {
        // Clearing first keeps the table at exactly 24,000 rows; a second fill on top would repeat
        // the same codes.
        clearYear();
        fillTable(custom(), QStringLiteral("AreaTimesheet"), PeriodColumns, Areas * 12,
                   [](int n) { return periodRow(n, FirstPeriod); });
        work().refresh();
    }
    void clearYear()
    {
        runSql(custom(), QStringLiteral("DELETE FROM %1").arg(quoted(custom(), QStringLiteral("AreaTimesheet"))));
        // The DELETE goes straight to the database, past the open data set, which has to be
        // refreshed to see the empty table.
        work().refresh();
    }
};

std::unique_ptr<Data> &madeData()
{
    static std::unique_ptr<Data> made;
    return made;
}

Data &data()
{
    if (!madeData())
        madeData() = std::make_unique<Data>();
    return *madeData();
}

void BM_LoadYear(benchmark::State &state)
{
    Data &made = data();
    made.storeYear();
    Posting::TimesheetYear year(*made.context, made.work(), made.areas(), 1);
    for (auto _ : state)
        year.loadYear(Year);
    state.counters["areas"] = year.memory().recordCount();
}
BENCHMARK(BM_LoadYear)->Unit(benchmark::kMillisecond)->Iterations(5);

// The year's rows by plain Qt SQL, every column read.
void BM_RawYearSelect(benchmark::State &state)
{
    Data &made = data();
    made.storeYear();
    Engine::Database &custom = made.custom();
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery query(custom.connection());
        // Must be set before the query runs; it lets Qt drop each row once it has been read
        // instead of caching the result.
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT * FROM %1 WHERE \"PeriodStart\" >= ? AND \"PeriodStart\" <= ?")
                          .arg(quoted(custom, QStringLiteral("AreaTimesheet"))));
        // Both bounds are inclusive. The periods start on the first of a month, from 1 January to
        // 1 December, so all twelve of each area fall inside.
        query.addBindValue(QDate(Year, 1, 1));
        query.addBindValue(QDate(Year, 12, 31));
        if (!query.exec())
            state.SkipWithError(qPrintable(query.lastError().text()));
        const int columns = query.record().count();
        // Reset in each pass, so the counter shows the rows of one pass and not a running total.
        rows = 0;
        while (query.next()) {
            for (int column = 0; column < columns; ++column)
                benchmark::DoNotOptimize(query.value(column));
            ++rows;
        }
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RawYearSelect)->Unit(benchmark::kMillisecond)->Iterations(5);

// A year without rows, one cell entered, saved: every area's twelve periods made.
void BM_FirstSave(benchmark::State &state)
{
    Data &made = data();
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        made.clearYear();
        // A new object for each pass, loaded after the table is emptied, so save() does not meet
        // the state left by an earlier save.
        Posting::TimesheetYear year(*made.context, made.work(), made.areas(), 1);
        year.loadYear(Year);
        // Puts the memory table on its first record, so the cell is entered in a known row.
        year.memory().first();
        year.setCell(Posting::TimesheetYear::monthField(1), 8);
        state.ResumeTiming();
        year.save();
        state.PauseTiming();
        // The table was emptied at the start of the pass, so this counts only what save() stored.
        stored = made.work().recordCount();
        state.ResumeTiming();
    }
    state.counters["rows"] = stored;
}
BENCHMARK(BM_FirstSave)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows by plain INSERTs in one transaction (analysed after on a server).
void BM_RawInserts(benchmark::State &state)
{
    Data &made = data();
    for (auto _ : state) {
        state.PauseTiming();
        made.clearYear();
        state.ResumeTiming();
        // Codes are computed from the row number instead of drawn, and repeat in each pass, which
        // the clearing above allows.
        fillTable(made.custom(), QStringLiteral("AreaTimesheet"), PeriodColumns, Areas * 12,
                   [](int n) { return periodRow(n, FirstPeriod); });
    }
    state.counters["rows"] = Areas * 12;
}
BENCHMARK(BM_RawInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Frees the databases while the application object still exists; left to the static's
    // destructor, they would go after it.
    madeData().reset();
    return 0;
}
