// Deleting a code list of 5,000 entries from the code tables window: the plan over the list's
// rows and the deletion as one unit through the window's cursor, beside one raw DELETE ... IN.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "screens/utilities/codetables/CodeTableRules.h"

#include <QSqlQuery>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

using namespace BenchSupport;

// Both benchmarks empty the same code list, so each pass first refills it with the clock stopped.
// The fixture keeps one row for the list itself, made once, and 5,000 entries below it that fill()
// replaces. The first benchmark reads the rows from the open cursor, plans the deletion and
// carries it out through that cursor; the second sends one statement straight to the database.
constexpr int Entries = 5000;
constexpr int List = 900000;

struct Data
{
    TestDatabase data{QStringLiteral("sesBenchCodes")};
    Engine::Database *common = nullptr;
    std::unique_ptr<Engine::Table> codes;

    Data()
    {
        common = data.addDatabase(QStringLiteral("DBCommon"));
        codes = openTable(common, "TableCode");
        appendRow(*codes, {{"Code", List}, {"ParentCode", 0}, {"DescriptionLong", "Big list"}, {"Protected", "AN"}});
    }

    // Clears whatever entries are left, inserts 900001 onwards in one transaction, then refreshes
    // the cursor, which did not see these changes. The list's own row survives because its
    // ParentCode is 0.
    void fill()
    {
        runSql(*common, QStringLiteral("DELETE FROM \"TableCode\" WHERE \"ParentCode\" = %1").arg(List));
        common->startTransaction();
        insertRows(*common, QStringLiteral("TableCode"), {"Code", "ParentCode", "DescriptionLong", "Protected"}, Entries,
                   [](int row) { return QVariantList{List + row, List, QStringLiteral("Entry %1").arg(row), "DMN"}; });
        common->commit();
        codes->refresh();
    }
};

Data &data()
{
    static Data made;
    return made;
}

void BM_DeleteListEntries(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        state.PauseTiming();
        d.fill();
        state.ResumeTiming();
        QList<Catalogue::Protection::TreeRow> rows;
        // The order of the columns matters: the loop below takes code, parent and protection by
        // position.
        const QList<QVariantList> values = d.codes->columnValues(
            {d.codes->fieldByName(QStringLiteral("Code")), d.codes->fieldByName(QStringLiteral("ParentCode")),
             d.codes->fieldByName(QStringLiteral("Protected"))});
        for (const QVariantList &row : values)
            rows.append({row.at(0).toLongLong(), row.at(1).toLongLong(), row.at(2).toString()});
        const CodeTables::SubtreeDeletion plan = CodeTables::planSubtreeDeletion(rows, List, {});
        // The expected count is 5,000 and not 5,001: the entries go but the list's own row must
        // stay, as fill() does not make it again.
        if (CodeTables::deleteRows(*d.codes, plan.rows) != Entries)
            state.SkipWithError("wrong number of rows deleted");
    }
}
// A fixed number of passes, since every one also costs a refill that the clock does not show.
BENCHMARK(BM_DeleteListEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawDeleteIn(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        state.PauseTiming();
        d.fill();
        QStringList codes;
        // Codes run from 900001 to 905000, matching those made by fill(). They are turned to text
        // before the clock starts; joining them into the statement is timed.
        for (int row = 1; row <= Entries; ++row)
            codes << QString::number(List + row);
        state.ResumeTiming();
        runSql(*d.common, QStringLiteral("DELETE FROM \"TableCode\" WHERE \"Code\" IN (") + codes.join(u',') + u')');
    }
}
BENCHMARK(BM_RawDeleteIn)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
