// The standard graphs' statements over 20,000 employees hired across ten years in 40 sites:
// 505 by month, site and employment type with "Even Time Line?", 502 by age band, and 4006 per
// week and site over 100,000 leave rows of two years, each from CreateChartAll through the driver
// without drawing, beside the same work written by hand with QSqlQuery on the same SQLite
// connection.

#include "TestDatabase.h"

#include "engine/Database.h"
#include "graphs/run/GraphRun.h"
#include "graphs/run/WorkTable.h"
#include "graphs/source/GraphCustom.h"
#include "platform/Clock.h"
#include "shared/catalogue/Catalogue.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <benchmark/benchmark.h>

namespace {

// Times the graph driver against hand-written SQL on one filled database. The first benchmark to
// call data() builds the tables, and the later ones share them. Each driver benchmark sets up a
// GraphChoices, calls RefreshGraphClick in the timed loop and checks the shape of the plot. Its
// raw partner runs a comparable aggregate, for 505 and 4006 through rawSeries. main fixes the
// clock before a benchmark runs, so ages do not depend on the day of the run.
constexpr int Employees = 20000, Regions = 4, SitesPerRegion = 10, LeaveRows = 100000;
const char *const types[] = {"Full Time", "Part Time"}; // 80 series, below the limit of 104

struct Data
{
    TestDatabase data{QStringLiteral("sesDBCustom")};
    // Initialised from data, so it has to stay declared after it.
    Engine::Database *db = data.addDatabase(QStringLiteral("DBCustom"));

    Data()
    {
        for (const char *table : {"Staff", "Location", "Leave", "TableCode"})
            db->ensureTable(*Catalogue::findTable(QLatin1String(table)));
        // One transaction holds all the inserts; without it SQLite would commit each of the more
        // than 120,000 rows on its own.
        db->startTransaction();
        WorkStatements statements(*db);
        const QString location = QStringLiteral("INSERT INTO Location (Code, Name, Level, LevelDescription1, LevelDescription2) "
                                                "VALUES (:Code, :Name, :Level, :One, :Two)");
        for (int r = 0; r < Regions; ++r) {
            const QString region = QStringLiteral("Region %1").arg(r);
            statements.run(location, {{"Code", 100 + r}, {"Name", region}, {"Level", 1}, {"One", region}, {"Two", QString()}});
            // Site codes run from 1000 to 1309, a hundred apart per region, and so meet neither
            // each other nor the region codes 100 to 103. The names do repeat: each region has its
            // own Site 0, and only both levels together name a site.
            for (int s = 0; s < SitesPerRegion; ++s) {
                const QString site = QStringLiteral("Site %1").arg(s);
                statements.run(location, {{"Code", 1000 + r * 100 + s}, {"Name", site}, {"Level", 2}, {"One", region}, {"Two", site}});
            }
        }
        // (e / 7) % 2 puts both types into each of the 40 sites. Plain e % 2 would tie the type to
        // the region, e % 4, and leave 40 series instead of 80. Nobody is terminated, so the raw
        // age count keeps all 20,000.
        const QString staff = QStringLiteral("INSERT INTO Staff (Code, HireDate, BirthDate, EmploymentType, TerminateFlag, "
                                             "LocLevelDescription1, LocLevelDescription2) VALUES (:Code, :Hire, :Birth, :Type, False, :One, :Two)");
        const QDate first(2014, 1, 1);
        // The multipliers scatter the dates but give the same rows in each run. 7919 shares no
        // factor with 3650, so each hire day occurs and no month of 2014 to 2023 stays empty; e =
        // 1 gives day 7919 % 3650 = 619. The largest birth product, 19999 * 104729 =
        // 2,094,475,271, still fits an int; with more than 20,506 employees it would overflow.
        for (int e = 0; e < Employees; ++e)
            statements.run(staff, {{"Code", e + 1},
                                   {"Hire", first.addDays((e * 7919) % 3650)},
                                   {"Birth", QDate(1960, 1, 1).addDays((e * 104729) % 14600)},
                                   {"Type", QLatin1String(types[(e / 7) % 2])},
                                   {"One", QStringLiteral("Region %1").arg(e % Regions)},
                                   {"Two", QStringLiteral("Site %1").arg((e / Regions) % SitesPerRegion)}});
        const QString leaveCode = QStringLiteral("INSERT INTO TableCode (Code, ParentCode, DescriptionLong, ParameterString1) "
                                                 "VALUES (:Code, 365, :Name, :Category)");
        statements.run(leaveCode, {{"Code", 36501}, {"Name", QStringLiteral("Holidays")}, {"Category", QStringLiteral("Annual")}});
        statements.run(leaveCode, {{"Code", 36502}, {"Name", QStringLiteral("Sick Days")}, {"Category", QStringLiteral("Personal")}});
        const QString leave = QStringLiteral("INSERT INTO Leave (Code, StaffCode, LeaveCode, StartDate, DurationHours, TakenYes) "
                                             "VALUES (:Code, :Staff, :Leave, :Start, :Hours, :Taken)");
        // Each employee gets five leave rows, as l * 7 runs through all 20,000 codes before it
        // repeats. The 728 start days are 104 whole weeks, from Monday 2022-01-03 to Sunday
        // 2023-12-31. Hours go from 4 to 8, and one row in seven is not taken.
        for (int l = 0; l < LeaveRows; ++l)
            statements.run(leave, {{"Code", l + 1},
                                   {"Staff", (l * 7) % Employees + 1},
                                   {"Leave", 36501 + l % 2},
                                   {"Start", QDate(2022, 1, 3).addDays((l * 37) % 728)},
                                   {"Hours", 4 + l % 5},
                                   {"Taken", l % 7 != 0}});
        db->commit();
    }
};

Data &data()
{
    // A local static is built at the first call, which comes from a benchmark and so after main
    // has made the application and fixed the clock.
    static Data shared;
    return shared;
}

// Asks for months (interval 2) and sites (level 2). With evenTime the 505 benchmark expects 120
// values in a series, ten years of twelve months.
GraphChoices hiredBySiteAndType()
{
    GraphChoices choices;
    choices.graphCode = 505;
    choices.interval = 2;
    choices.evenTime = true;
    choices.primary = 1;
    choices.secondaryLevel = 2;
    return choices;
}

// Ends the process on a failed statement, so that no benchmark goes on to time work that was not
// done.
void exec(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        qFatal("%s", qPrintable(sql));
}

void BM_Hired505(benchmark::State &state)
{
    GraphCustom source;
    GraphRun run(*data().db, source);
    for (auto _ : state) {
        const ChartPlot plot = run.RefreshGraphClick(hiredBySiteAndType());
        benchmark::DoNotOptimize(plot.series.size());
        // The size is compared first, so first() is not reached on an empty plot. 4 regions * 10
        // sites * 2 types make the 80 series.
        if (plot.series.size() != Regions * SitesPerRegion * 2 || plot.series.first().values.size() != 120)
            state.SkipWithError("unexpected plot");
    }
}
BENCHMARK(BM_Hired505)->Unit(benchmark::kMillisecond);

// By hand: ChartAll from the aggregate, its series keys, and one table per series completed with
// the missing legends when there are any, read in order; the points read.
int rawSeries(const QString &aggregate, const QStringList &legends, const char *order)
{
    // The aggregate has to return legend, SecondaryCombined, yaxis, xaxis and key1, since the
    // statements below use these names. order is put into the SQL as text and must be one of the
    // columns.
    QSqlDatabase connection = data().db->connection();
    QSqlQuery q(connection);
    // The previous iteration leaves its tables behind, and CREATE TABLE would fail on them.
    exec(q, QStringLiteral("DROP TABLE IF EXISTS memory.ChartAll"));
    exec(q, QStringLiteral("CREATE TABLE memory.ChartAll AS ") + aggregate);
    QStringList keys;
    // The keys are read to the end before the loop, because the loop runs its own statements on
    // the same q.
    exec(q, QStringLiteral("SELECT SecondaryCombined FROM memory.ChartAll GROUP BY SecondaryCombined ORDER BY SecondaryCombined"));
    while (q.next())
        keys << q.value(0).toString();
    int points = 0;
    for (int n = 1; n <= keys.size(); ++n) {
        const QString table = QStringLiteral("memory.ChartSort%1").arg(n);
        exec(q, QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        QSqlQuery sort(connection);
        sort.prepare(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM memory.ChartAll WHERE SecondaryCombined = ? ORDER BY key1").arg(table));
        sort.addBindValue(keys[n - 1]);
        sort.exec();
        // Prepared only now, as SQLite needs the table to exist when it compiles the statement.
        // arg fills both places of %1.
        QSqlQuery add(connection);
        add.prepare(QStringLiteral("INSERT INTO %1 (legend, SecondaryCombined, yaxis, xaxis) SELECT ?, ?, 0, ? "
                                   "WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE legend = ?)").arg(table));
        // A legend the series already has inserts nothing; a missing one comes in with yaxis 0 and
        // its place in the list as xaxis, 1 for the first. The legend is bound twice, for the new
        // row and for the test. An empty list skips the step.
        for (int m = 0; m < legends.size(); ++m) {
            add.addBindValue(legends[m]);
            add.addBindValue(keys[n - 1]);
            add.addBindValue(m + 1);
            add.addBindValue(legends[m]);
            add.exec();
        }
        exec(q, QStringLiteral("SELECT legend, yaxis FROM %1 ORDER BY %2").arg(table, QLatin1String(order)));
        while (q.next())
            ++points;
    }
    return points;
}

void BM_RawHired505(benchmark::State &state)
{
    // The texts must equal the legends built in the SQL, or each month would count as missing. The
    // CAST there drops the leading zero, so March 2014 is M3 Y2014 on both sides.
    QStringList months;
    for (QDate month(2014, 1, 1); month < QDate(2024, 1, 1); month = month.addMonths(1))
        months << QStringLiteral("M%1 Y%2").arg(month.month()).arg(month.year());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            rawSeries(QStringLiteral("SELECT 'M' || CAST(strftime('%m', HireDate) AS INTEGER) || ' Y' || strftime('%Y', HireDate) "
                                     "AS legend, LocLevelDescription1 || '/' || LocLevelDescription2 || ' ' || EmploymentType AS SecondaryCombined, "
                                     "COUNT(HireDate) AS yaxis, 0 AS xaxis, HireDate AS key1 FROM main.Staff GROUP BY legend, SecondaryCombined "
                                     "HAVING COUNT(HireDate) > 0 ORDER BY key1"),
                      months, "xaxis"));
}
BENCHMARK(BM_RawHired505)->Unit(benchmark::kMillisecond);

void BM_AgeBands502(benchmark::State &state)
{
    GraphCustom source;
    GraphRun run(*data().db, source);
    GraphChoices choices;
    choices.graphCode = 502;
    choices.primary = 4;
    choices.interval = 4; // years
    for (auto _ : state) {
        const ChartPlot plot = run.RefreshGraphClick(choices);
        benchmark::DoNotOptimize(plot.series.size());
        // No secondary level is chosen, so one series is expected. Births from 1960 to 1999 give
        // ages 24 to 64 on the fixed date, 41 in all, well above the 30 asked for.
        if (plot.series.size() != 1 || plot.series.first().values.size() < 30)
            state.SkipWithError("unexpected plot");
    }
}
BENCHMARK(BM_AgeBands502)->Unit(benchmark::kMillisecond);

void BM_RawAgeCount(benchmark::State &state)
{
    QSqlQuery q(data().db->connection());
    for (auto _ : state) {
        // The date is the one main gives the clock; the two must change together. A birth on
        // 1960-01-01 lies 23,440 days back, and 23,440 / 365.25 = 64.2 is cut to Y64. Ordering by
        // the earliest birth puts the oldest first.
        exec(q, QStringLiteral("SELECT 'Y' || CAST((julianday('2024-03-05') - julianday(BirthDate)) / 365.25 AS INTEGER) AS legend, "
                               "COUNT(Code) FROM main.Staff WHERE TerminateFlag = 0 GROUP BY legend ORDER BY MIN(BirthDate)"));
        int bands = 0;
        while (q.next())
            ++bands;
        benchmark::DoNotOptimize(bands);
    }
}
BENCHMARK(BM_RawAgeCount)->Unit(benchmark::kMillisecond);

GraphChoices leaveTakenBySite()
{
    GraphChoices choices;
    choices.graphCode = 4006;
    choices.interval = 1; // weeks
    choices.secondaryLevel = 2;
    return choices;
}

void BM_LeaveTaken4006(benchmark::State &state)
{
    GraphCustom source;
    GraphRun run(*data().db, source);
    for (auto _ : state) {
        const ChartPlot plot = run.RefreshGraphClick(leaveTakenBySite());
        benchmark::DoNotOptimize(plot.series.size());
        // One series for each of the 40 sites, and at least 100 values for the 104 weeks the leave
        // rows cover.
        if (plot.series.size() != Regions * SitesPerRegion || plot.series.first().values.size() < 100)
            state.SkipWithError("unexpected plot");
    }
}
BENCHMARK(BM_LeaveTaken4006)->Unit(benchmark::kMillisecond);

// The weekly aggregate through the staff join, split by series.
void BM_RawLeaveTaken4006(benchmark::State &state)
{
    // No legends are passed, so rawSeries adds no rows and key1, the first leave day of a group,
    // gives the order. %W counts weeks from the year's first Monday: 2022-01-03 falls in W01
    // Y2022, but Sunday 2023-01-01 in W00 Y2023.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            rawSeries(QStringLiteral("SELECT 'W' || strftime('%W', a.StartDate) || ' Y' || strftime('%Y', a.StartDate) "
                                     "AS legend, c.LocLevelDescription1 || '/' || c.LocLevelDescription2 AS SecondaryCombined, "
                                     "SUM(a.DurationHours) AS yaxis, 0 AS xaxis, MIN(a.StartDate) AS key1 FROM main.Leave a "
                                     "LEFT OUTER JOIN main.Staff c ON (a.StaffCode = c.Code) WHERE a.TakenYes "
                                     "GROUP BY legend, SecondaryCombined ORDER BY key1"),
                      {}, "key1"));
}
BENCHMARK(BM_RawLeaveTaken4006)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must come before the benchmarks run, as the raw age count has this date written into its
    // SQL.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
