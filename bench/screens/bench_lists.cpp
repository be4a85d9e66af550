// The list commands over 20,000 employees, each beside the plain SQL doing the same work: a
// stored filter applied by the list's filter routine with the record count beside the raw COUNT
// of the same WHERE, a sort by "idxSort1" and its first page beside ORDER BY ... LIMIT, a footer
// Sum beside the raw SUM, and a sort index made the way the index editor makes it, once it has
// shown the table's indexes, beside a raw CREATE INDEX.

#include "TestDatabase.h"

#include "data/dictionary/RelatedTables.h"
#include "data/filters/FilterString.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/OptionsStore.h"
#include "screens/main/GridFilters.h"
#include "shared/MemIniFile.h"
#include "shared/catalogue/Catalogue.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/DataSource.h"
#include "toolkit/GridFooter.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <benchmark/benchmark.h>

namespace {

// Times the application's list operations against hand-written SQL on the same rows and
// connection. One seeded table and its open cursor are made by the first benchmark that asks for
// them, before its loop, and shared by the rest, so loading the rows is not timed. Index, filter
// and open state therefore carry over from one benchmark to the next: the cursor benchmarks put an
// index name or filter state in place before looping, and the two that build indexes close the
// cursor first and reopen it at the end.
constexpr int Employees = 20000;
constexpr int Page = 64;
// Picked by code % 8, so each name gets 2,500 rows. The lower-case smithers matters: a
// case-sensitive match on Sm takes Smith and Smart but leaves it out, while a case-insensitive
// sort puts it right after Smith.
const char *const Surnames[] = {"Smith", "smithers", "Brown", "Nguyen", "O'Brien", "Taylor", "Smart", "Jones"};
const QString StoredFilter = QStringLiteral("Surname^A^Surname^False^A..^Sm^^^;BirthYear^N^Born^False^>^1970^^^");
// For whole years >= 1971 picks the same rows as > 1970, so the text differs from StoredFilter
// while the result does not.
const QString SameRowsFilter = QStringLiteral("Surname^A^Surname^False^A..^Sm^^^;BirthYear^N^Born^False^>=^1971^^^");

struct Rows
{
    TestDatabase data;
    Engine::Database *custom = nullptr;
    std::unique_ptr<Engine::Table> staff;

    Rows()
    {
        custom = data.addDatabase(QStringLiteral("DBCustom"));
        custom->ensureTable(*Catalogue::findTable(QStringLiteral("Staff")));
        staff = std::make_unique<Engine::Table>();
        staff->setDatabase(custom);
        staff->setTableName(QStringLiteral("Staff"));
        staff->open();
        // One transaction around the load spares a commit for each of the 20,000 posts.
        custom->startTransaction();
        for (int code = 1; code <= Employees; ++code) {
            staff->append();
            staff->fieldByName(QStringLiteral("Code"))->setAsInteger(code);
            staff->fieldByName(QStringLiteral("Surname"))->setAsString(QString::fromUtf8(Surnames[code % 8]));
            // 997 and 8 share no factor, so a surname and first name pair returns only after 7,976
            // codes: codes 1 and 7977 are both smithers F1. The sort key is therefore not unique.
            staff->fieldByName(QStringLiteral("FirstName"))->setAsString(QStringLiteral("F%1").arg(code % 997));
            staff->fieldByName(QStringLiteral("BirthYear"))->setAsInteger(1940 + code % 60);
            staff->post();
        }
        custom->commit();
        // Made after the load, so the index is built once over finished rows instead of being
        // updated by each post.
        CommonData::modifyIndex(*custom, QStringLiteral("Staff"), QStringLiteral("Surname;FirstName"),
                                QStringLiteral("idxSort1"));
        staff->close();
        staff->open();
    }
};

// The local static is built on the first call. The benchmark library may call a function several
// times while it settles the iteration count, and those calls reuse the same rows.
Rows &rows()
{
    static Rows made;
    return made;
}

void BM_StoredFilterCount(benchmark::State &state)
{
    Rows &data = rows();
    data.staff->setIndexName(QString());
    data.staff->setName(QStringLiteral("TStaff"));
    // Two stored filters of the same rows, taken in turn: each pass applies a filter other
    // than the one in force, as a user choosing a list's stored filter does.
    MemIniFile &settings = OptionsStore::UserIni();
    const QString sections[] = {QStringLiteral("SelectGrid2_2"), QStringLiteral("dxDBGrid1_20")};
    settings.writeString(sections[0], QStringLiteral("FilterString"), StoredFilter);
    settings.writeString(sections[1], QStringLiteral("FilterString"), SameRowsFilter);
    int turn = 0;
    for (auto _ : state) {
        // turn flips before it is used, so the passes take sections 1, 0, 1, 0 and so on, and no
        // section is applied twice running.
        MainLists::AssignGridFilter(9, true, sections[turn ^= 1], nullptr, data.staff.get());
        benchmark::DoNotOptimize(data.staff->recordCount());
    }
    // Read before the call with 0 below, while the filter of the last pass is still the one
    // applied.
    state.counters["rows"] = data.staff->recordCount();
    MainLists::AssignGridFilter(0, true, sections[0], nullptr, data.staff.get());
    settings.clear();
}
BENCHMARK(BM_StoredFilterCount)->Unit(benchmark::kMillisecond);

void BM_RawFilterCount(benchmark::State &state)
{
    Rows &data = rows();
    // The case-sensitive match each back end has.
    const bool sqlite = data.custom->backend() == Engine::Backend::SQLite;
    // SQLite's LIKE ignores ASCII case by default and would count smithers too. GLOB respects case
    // but writes its wildcard as *, hence the two patterns bound below.
    const QString match = sqlite ? QStringLiteral("GLOB") : QStringLiteral("LIKE");
    for (auto _ : state) {
        QSqlQuery query(data.custom->connection());
        // The count is 2,331: every 120 codes hold 14 matches, so 166 full runs give 2,324, and
        // the last 80 codes add 7.
        query.prepare(QStringLiteral("SELECT COUNT(*) FROM \"Staff\" WHERE \"Surname\" %1 ? AND \"BirthYear\" > ?").arg(match));
        query.bindValue(0, sqlite ? QStringLiteral("Sm*") : QStringLiteral("Sm%"));
        query.bindValue(1, 1970);
        if (!query.exec() || !query.next())
            state.SkipWithError(query.lastError().text().toUtf8().constData());
        benchmark::DoNotOptimize(query.value(0).toInt());
    }
}
BENCHMARK(BM_RawFilterCount)->Unit(benchmark::kMillisecond);

void BM_SortFirstPage(benchmark::State &state)
{
    Rows &data = rows();
    data.staff->setFiltered(false);
    for (auto _ : state) {
        // Taking the index off first makes the next line a real change of order in each pass;
        // otherwise later passes would set the name already in force.
        data.staff->setIndexName(QString());
        data.staff->setIndexName(QStringLiteral("idxSort1"));
        int read = 0;
        // Only a non-empty surname raises read. The seeded ones all are, so the loop ends after 64
        // rows, with one more next() after the last of them.
        for (data.staff->first(); !data.staff->eof() && read < Page; data.staff->next())
            read += data.staff->fieldByName(QStringLiteral("Surname"))->asString().size() > 0;
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_SortFirstPage)->Unit(benchmark::kMillisecond);

void BM_RawSortFirstPage(benchmark::State &state)
{
    Rows &data = rows();
    // The order the case-insensitive index serves on each back end.
    const QString order = data.custom->backend() == Engine::Backend::SQLite
                              ? QStringLiteral("\"Surname\" COLLATE NOCASE, \"FirstName\" COLLATE NOCASE")
                              : QStringLiteral("lower(\"Surname\") NULLS FIRST, lower(\"FirstName\") NULLS FIRST");
    for (auto _ : state) {
        QSqlQuery query(data.custom->connection());
        query.prepare(QStringLiteral("SELECT * FROM \"Staff\" ORDER BY %1 LIMIT %2").arg(order).arg(Page));
        if (!query.exec())
            state.SkipWithError(query.lastError().text().toUtf8().constData());
        int read = 0;
        while (query.next())
            read += query.value(QStringLiteral("Surname")).toString().size() > 0;
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_RawSortFirstPage)->Unit(benchmark::kMillisecond);

void BM_FooterSum(benchmark::State &state)
{
    Rows &data = rows();
    data.staff->setIndexName(QString());
    // Declared before the grid, so the grid is destroyed first and does not outlive its source.
    Toolkit::DataSource source(data.staff.get());
    Toolkit::DataGrid grid;
    grid.setDataSource(&source);
    Toolkit::GridColumn column;
    column.fieldName = QStringLiteral("BirthYear");
    column.summary = Toolkit::SummaryKind::Sum;
    grid.setColumns({column});
    grid.setFooterVisible(true);
    for (auto _ : state) {
        // Each sum reads the list afresh, as after the list's rows have changed.
        grid.model()->fetcher().invalidate();
        grid.footer()->recalculate();
        benchmark::DoNotOptimize(grid.footer()->summaryText(0));
    }
}
BENCHMARK(BM_FooterSum)->Unit(benchmark::kMillisecond);

void BM_RawSum(benchmark::State &state)
{
    Rows &data = rows();
    for (auto _ : state) {
        QSqlQuery query(data.custom->connection());
        // Over the seeded years this is 39,389,620: 333 full cycles of 60 codes at 118,170 each,
        // plus 39,010 for the last 20 codes.
        if (!query.exec(QStringLiteral("SELECT SUM(\"BirthYear\") FROM \"Staff\"")) || !query.next())
            state.SkipWithError(query.lastError().text().toUtf8().constData());
        benchmark::DoNotOptimize(query.value(0).toLongLong());
    }
}
BENCHMARK(BM_RawSum)->Unit(benchmark::kMillisecond);

void BM_IndexByEditor(benchmark::State &state)
{
    Rows &data = rows();
    data.staff->close();
    for (auto _ : state) {
        // The editor has read the table's indexes when it showed the index being changed.
        state.PauseTiming();
        // Read again in each pass, since the modifyIndex calls of the pass before came after the
        // last reading.
        benchmark::DoNotOptimize(MainLists::sortIndexes(*data.staff));
        state.ResumeTiming();
        CommonData::modifyIndex(*data.custom, QStringLiteral("Staff"), QStringLiteral("Surname;BirthYear"),
                                QStringLiteral("idxSort2"));
        state.PauseTiming();
        CommonData::modifyIndex(*data.custom, QStringLiteral("Staff"), QString(), QStringLiteral("idxSort2"));
        state.ResumeTiming();
    }
    data.staff->open();
}
BENCHMARK(BM_IndexByEditor)->Unit(benchmark::kMillisecond);

void BM_RawCreateIndex(benchmark::State &state)
{
    Rows &data = rows();
    data.staff->close();
    QSqlQuery query(data.custom->connection());
    // Only the text column needs its case folded. The columns are those BM_IndexByEditor names for
    // idxSort2.
    const QString columns = data.custom->backend() == Engine::Backend::SQLite
                                ? QStringLiteral("\"Surname\" COLLATE NOCASE, \"BirthYear\"")
                                : QStringLiteral("lower(\"Surname\") NULLS FIRST, \"BirthYear\" NULLS FIRST");
    for (auto _ : state) {
        if (!query.exec(QStringLiteral("CREATE INDEX \"bench_raw\" ON \"Staff\" (%1)").arg(columns)))
            state.SkipWithError(query.lastError().text().toUtf8().constData());
        state.PauseTiming();
        // CREATE INDEX fails on a name already taken, so the index has to go before the next pass,
        // off the clock.
        query.exec(QStringLiteral("DROP INDEX \"bench_raw\""));
        state.ResumeTiming();
    }
    data.staff->open();
}
BENCHMARK(BM_RawCreateIndex)->Unit(benchmark::kMillisecond);

} // namespace
