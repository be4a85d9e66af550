// Saving a report of 200 field rows through the report store, beside the raw delete and inserts
// of the same rows in one transaction.
#include "reports/fields/FieldGrid.h"
#include "reports/query/ReportRun.h"
#include "reports/saved/ReportStore.h"

#include "BenchRows.h"
#include "ScriptedUiServices.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Table.h"

#include <QSqlDatabase>
#include <benchmark/benchmark.h>

namespace {

// Both benchmarks write 200 rows to the same ReportFields table of one shared store, under
// different report numbers so that neither disturbs the other's rows. The store holds an open
// cursor on each report table and a field grid set up once from an in-memory source. The saving
// benchmark passes that grid to the report store; the raw one writes matching values by SQL inside
// its own transaction. Setup happens before the timed loops, in the first call of store().
constexpr int FieldCount = 200;
constexpr int Number = 812;

// Members are initialised in the order they are declared: the database must exist before the two
// tables are opened on it, so the order of these lines matters.
struct Store
{
    TestDatabase data{ReportQuery::ReportSession};
    Engine::Database *common = data.addDatabase(ReportQuery::ReportDatabase);
    std::unique_ptr<Engine::Table> reports = BenchSupport::openTable(common, "Report");
    std::unique_ptr<Engine::Table> fields = BenchSupport::openTable(common, "ReportFields");
    Engine::MemTable source;
    ReportFieldGrid grid;

    Store()
    {
        BenchSupport::appendRow(*reports, {{QStringLiteral("Number"), Number}, {QStringLiteral("Name"), QStringLiteral("Bench")}});
        for (int i = 1; i <= FieldCount; ++i)
            source.addField(QStringLiteral("Field%1").arg(i), Engine::FieldType::String, 20);
        source.open();
        grid.GridInitialize(source, {}, {});
        // Each field gets its own number as its order and the criterion = x, the same values the
        // raw benchmark puts in Order, Op1 and Crit1.
        for (int i = 1; i <= FieldCount; ++i)
            grid.SetFieldOptions(QStringLiteral("Field%1").arg(i), i, 0, true, QVariant(), QVariant(), QVariant(),
                                 QStringLiteral("="), QStringLiteral("x"), QString(), QString(), QString());
    }
};

Store &store()
{
    static Store s;
    return s;
}

void BM_SaveReportDefault(benchmark::State &state)
{
    ScriptedUiServices ui;
    Store &s = store();
    // Works on the fixture's cursors by reference, and every pass saves the same report number
    // again.
    ReportSaved::ReportStore reports(*s.reports, *s.fields);
    for (auto _ : state)
        if (!reports.SaveReportDefault(Number, {}, s.grid))
            state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveReportDefault)->Unit(benchmark::kMillisecond);

void BM_RawDeleteAndInserts(benchmark::State &state)
{
    Store &s = store();
    const QString table = BenchSupport::qualifiedName(*s.common, QStringLiteral("ReportFields"));
    for (auto _ : state) {
        QSqlDatabase db = s.common->connection();
        db.transaction();
        // Report 813 keeps these rows apart from those of 812. The first pass finds nothing to
        // delete; each later one removes the 200 rows the pass before it inserted, so the table
        // does not grow.
        BenchSupport::runSql(*s.common, QStringLiteral("DELETE FROM %1 WHERE \"Number\" = %2").arg(table).arg(Number + 1));
        BenchSupport::insertRows(*s.common, QStringLiteral("ReportFields"),
                                 {"Number", "FieldName", "Order", "Display", "Op1", "Crit1"}, FieldCount, [](int row) {
                                     return QVariantList{Number + 1, QStringLiteral("Field%1").arg(row), row, true,
                                                         QStringLiteral("="), QStringLiteral("x")};
                                 });
        db.commit();
    }
}
BENCHMARK(BM_RawDeleteAndInserts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
