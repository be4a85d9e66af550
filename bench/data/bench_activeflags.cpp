// Flipping the active flag of 2,000 of 20,000 date-ranged rows: the rule (a filter on the dates,
// then edit and post from the first row until none is left) beside the engine cursor editing and
// posting the same rows by key.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "data/ActiveFlags.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "shared/catalogue/Catalogue.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int RowCount = 20000;
constexpr int Stale = 2000; // every tenth row is active although it finished last year

const QDate Today(2024, 3, 5);

struct Rows
{
    TestDatabase data;
    Engine::Database *custom = nullptr;
    std::unique_ptr<Engine::Table> table;

    Rows()
    {
        custom = data.addDatabase(QStringLiteral("DBCustom"));
        custom->ensureTable(*Catalogue::findTable(QStringLiteral("PositionStaff")));
        table = std::make_unique<Engine::Table>();
        table->setDatabase(custom);
        table->setTableName(QStringLiteral("PositionStaff"));
        table->open();
        custom->startTransaction();
        for (int code = 1; code <= RowCount; ++code) {
            table->append();
            table->fieldByName(QStringLiteral("Code"))->setAsInteger(code);
            table->fieldByName(QStringLiteral("Start"))->setAsDate(Today.addYears(-2));
            if (code % 10 == 0)
                table->fieldByName(QStringLiteral("Finish"))->setAsDate(Today.addYears(-1));
            table->fieldByName(QStringLiteral("Active"))->setAsBoolean(true);
            table->post();
        }
        custom->commit();
    }

    // Puts the stale rows back to active.
    void reset()
    {
        for (int code = 10; code <= RowCount; code += 10)
            flip(code, true);
    }

    void flip(int code, bool active)
    {
        table->locate(QStringLiteral("Code"), code);
        table->edit();
        table->fieldByName(QStringLiteral("Active"))->setAsBoolean(active);
        table->post();
    }
};

Rows &rows()
{
    static Rows made;
    return made;
}

void BM_CheckChangeActiveFlag(benchmark::State &state)
{
    Clock::setFixed(QDateTime(Today, QTime(8, 0)));
    Rows &data = rows();
    for (auto _ : state) {
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
        const int flipped = CommonData::checkChangeActiveFlag(*data.table, QStringLiteral("Start"),
                                                              QStringLiteral("Finish"), QStringLiteral("Active"));
        if (flipped != Stale)
            state.SkipWithError("wrong number of rows flipped");
    }
}
BENCHMARK(BM_CheckChangeActiveFlag)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawEditByKey(benchmark::State &state)
{
    Rows &data = rows();
    for (auto _ : state) {
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
        for (int code = 10; code <= RowCount; code += 10)
            data.flip(code, false);
    }
}
BENCHMARK(BM_RawEditByKey)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
