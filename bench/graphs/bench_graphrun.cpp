// The processing driver on a ChartAll of 50 series by 365 days with "Even Time Line?", beside the
// same statements written by hand with QSqlQuery on the same SQLite connection.

#include "TestDatabase.h"

#include "engine/Database.h"
#include "graphs/run/GraphRun.h"
#include "graphs/run/WorkTable.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <benchmark/benchmark.h>

namespace {

constexpr int Series = 50, Days = 365;
const QDate firstDay(2023, 1, 1);

// Stands in for a real chart source: it ignores the choices and always asks for a plain copy of
// Src into ChartAll, the same copy BM_RawStatements makes by hand.
class BenchSource : public ChartSource
{
public:
    bool CreateChartAll(const GraphChoices &, ChartRequest &request) override
    {
        request.statement = QStringLiteral("SELECT * INTO MEMORY ChartAll FROM MEMORY Src");
        request.dateKeyed = true;
        request.sourceKind = ChartRequest::SeriesByDate;
        return true;
    }
};

struct Data
{
    TestDatabase data{QStringLiteral("sesDBCustom")};
    Engine::Database *db = data.addDatabase(QStringLiteral("DBCustom"));

    // Fills Src once, with 183 of the 365 days for each of 50 series, 9,150 rows in all. The
    // inserts share one transaction so that they are not committed one at a time.
    Data()
    {
        WorkTable::run(*db, QStringLiteral("CREATE TABLE MEMORY Src (QueryType INTEGER, legend CHAR(100), SecondaryCombined CHAR(100), "
                                           "yaxis FLOAT, xaxis INTEGER, key1 DATE, KeyCombined CHAR(100), KeyPrimary CHAR(100), "
                                           "KeySecondary CHAR(100))"));
        QSqlDatabase connection = db->connection();
        connection.transaction();
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral("INSERT INTO memory.Src VALUES (0, ?, ?, ?, 0, ?, ?, ?, '')"));
        for (int s = 0; s < Series; ++s)
            for (int d = 0; d < Days; d += 2) { // every other day: the walk fills the rest
                const QString day = firstDay.addDays(d).toString(Qt::ISODate);
                // Padded to two digits, S00 to S49, so that sorting the keys as text keeps them in
                // number order.
                const QString key = QStringLiteral("S%1").arg(s, 2, 10, QLatin1Char('0'));
                // The order has to match the placeholders: legend, SecondaryCombined, yaxis, key1,
                // KeyCombined, KeyPrimary. The day and the key each fill more than one column.
                for (const QVariant &value : {QVariant(day), QVariant(key), QVariant(double(s + d)), QVariant(day), QVariant(key), QVariant(key)})
                    insert.addBindValue(value);
                insert.exec();
            }
        connection.commit();
    }
};

// Created on first use, which is after main has set up the application object and the clock. Both
// benchmarks read the same Src.
Data &data()
{
    static Data shared;
    return shared;
}

void BM_GraphRun(benchmark::State &state)
{
    BenchSource source;
    GraphRun run(*data().db, source);
    GraphChoices choices;
    choices.graphCode = 505;
    choices.evenTime = true;
    for (auto _ : state) {
        const ChartPlot plot = run.RefreshGraphClick(choices);
        benchmark::DoNotOptimize(plot.series.size());
        // Src holds only 183 days per series, so 365 values show that the missing days were filled
        // in. Any other shape marks the run as failed.
        if (plot.series.size() != Series || plot.series.first().values.size() != Days)
            state.SkipWithError("unexpected plot");
    }
}
BENCHMARK(BM_GraphRun)->Unit(benchmark::kMillisecond);

void exec(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        qFatal("%s", qPrintable(sql));
}

// Copies Src, splits it into one table per series, fills the missing days, evens out the legends
// across the tables and reads every row back. Results are drained into lists before q is used
// again, because running a new statement on a query discards its current rows.
void BM_RawStatements(benchmark::State &state)
{
    QSqlDatabase connection = data().db->connection();
    QSqlQuery q(connection);
    const QLocale locale;
    for (auto _ : state) {
        exec(q, QStringLiteral("DROP TABLE IF EXISTS memory.ChartAll"));
        exec(q, QStringLiteral("CREATE TABLE memory.ChartAll AS SELECT * FROM memory.Src"));
        QStringList keys;
        exec(q, QStringLiteral("SELECT DISTINCT KeyPrimary FROM memory.ChartAll ORDER BY KeyPrimary"));
        while (q.next())
            keys << q.value(0).toString();
        for (int n = 1; n <= keys.size(); ++n) {
            const QString table = QStringLiteral("memory.ChartSort%1").arg(n);
            exec(q, QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
            QSqlQuery sort(connection);
            sort.prepare(QStringLiteral("CREATE TABLE %1 AS SELECT QueryType, legend, SecondaryCombined, yaxis, xaxis, key1, KeyCombined, "
                                        "KeyPrimary, KeySecondary FROM memory.ChartAll WHERE SecondaryCombined = ? ORDER BY key1").arg(table));
            sort.addBindValue(keys[n - 1]);
            sort.exec();
            // These are prepared only after the sort table has been created, since SQLite resolves
            // table names when it compiles a statement. They are then reused for every legend and
            // day of this series.
            QSqlQuery rename(connection), place(connection), add(connection);
            rename.prepare(QStringLiteral("UPDATE %1 SET legend = ?, KeyPrimary = ? WHERE legend = ?").arg(table));
            place.prepare(QStringLiteral("UPDATE %1 SET xaxis = ?, key1 = ? WHERE legend = ?").arg(table));
            add.prepare(QStringLiteral("INSERT INTO %1 (QueryType, legend, SecondaryCombined, yaxis, xaxis, key1, KeyCombined, KeyPrimary, "
                                       "KeySecondary) VALUES (0, ?, '', 0, ?, ?, '', ?, '')").arg(table));
            QStringList present;
            exec(q, QStringLiteral("SELECT legend FROM %1 ORDER BY key1").arg(table));
            while (q.next())
                present << q.value(0).toString();
            QStringList shown;
            // Turns the ISO legends into the locale's short dates and keeps the new texts in
            // shown, so the day loop below can tell which days already have a row.
            for (const QString &legend : present) {
                const QString text = locale.toString(QDate::fromString(legend, Qt::ISODate), QLocale::ShortFormat);
                rename.addBindValue(text);
                rename.addBindValue(text);
                rename.addBindValue(legend);
                rename.exec();
                shown << text;
            }
            // Walks every day of the year. A day with a row gets its position and date; a missing
            // day gets a new row with yaxis 0. For the first series, 1 January is updated to xaxis
            // 1 and 2 January is inserted at xaxis 2. Each series takes 183 updates and 182
            // inserts.
            for (int d = 0; d < Days; ++d) {
                const QDate day = firstDay.addDays(d);
                const QString text = locale.toString(day, QLocale::ShortFormat);
                QSqlQuery &step = shown.contains(text) ? place : add;
                // Comparing addresses tells which statement was picked. The two take their values
                // in different orders, so each needs its own list of binds.
                if (&step == &place) {
                    place.addBindValue(d + 1);
                    place.addBindValue(day);
                    place.addBindValue(text);
                } else {
                    add.addBindValue(text);
                    add.addBindValue(d + 1);
                    add.addBindValue(day);
                    add.addBindValue(text);
                }
                step.exec();
            }
        }
        exec(q, QStringLiteral("DROP TABLE IF EXISTS memory.ChartLegends"));
        exec(q, QStringLiteral("CREATE TABLE memory.ChartLegends AS SELECT legend, count(yaxis) AS cnt, key1 FROM memory.ChartAll "
                               "GROUP BY legend ORDER BY key1"));
        // Collects the legends ChartLegends lacks, table by table; a legend added from one table
        // is skipped in the later ones. This loop has to finish before the next one starts, which
        // copies the complete list back into each sort table.
        for (int n = 1; n <= keys.size(); ++n)
            exec(q, QStringLiteral("INSERT INTO memory.ChartLegends (legend, cnt, key1) SELECT legend, 1, key1 FROM memory.ChartSort%1 "
                                   "WHERE legend NOT IN (SELECT legend FROM memory.ChartLegends)").arg(n));
        for (int n = 1; n <= keys.size(); ++n)
            exec(q, QStringLiteral("INSERT INTO memory.ChartSort%1 (QueryType, legend, SecondaryCombined, yaxis, xaxis, key1) SELECT 0, "
                                   "legend, '', 0, 0, key1 FROM memory.ChartLegends WHERE legend NOT IN (SELECT legend FROM memory.ChartSort%1)")
                        .arg(n));
        int points = 0;
        for (int n = 1; n <= keys.size(); ++n) {
            exec(q, QStringLiteral("SELECT legend, yaxis, xaxis, key1 FROM memory.ChartSort%1 ORDER BY key1").arg(n));
            // Reads each row as a chart would have to. No yaxis is negative, as the values are s +
            // d or 0, so points ends up as the number of rows.
            while (q.next())
                points += q.value(1).toDouble() >= 0;
        }
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_RawStatements)->Unit(benchmark::kMillisecond);

} // namespace

// The clock is fixed before any benchmark runs, so that results do not depend on the day of the
// run. The application object comes first because Qt's SQL drivers expect one to exist.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
