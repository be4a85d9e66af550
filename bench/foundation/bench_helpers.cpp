// The report row test and the linked-row delete, each beside the plain work in the same run:
// CompareVariables over 20,000 text and 20,000 currency values with a three-value criterion beside
// a C++ loop comparing the same values, and AssociatedRecordCount deleting 5,000 of 20,000 rows
// beside the table cursor deleting them by key.

#include "foundation/DataSetHelpers.h"
#include "foundation/FilterOperators.h"

#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/Table.h"

#include <QApplication>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <vector>

using Engine::FieldType;

namespace {

constexpr int valueCount = 20000;
constexpr int rowCount = 20000;
constexpr int deleteCount = 5000;

const QStringList surnames{"Smith", "Jones", "Brown", "Taylor", "Wilson", "Nguyen", "Patel", "Kelly"};

// Every third value is a bare surname and the others end in a digit from 0 to 6: i = 0 gives
// Smith, 1 gives Jones1, 7 gives Kelly0 and 24 gives Smith again. An equality test for Smith,
// Jones or Brown that ignores case therefore passes where i % 24 is 0, 9 or 18, which is 2,500 of
// the 20,000 values.
std::vector<QVariant> textValues()
{
    std::vector<QVariant> values;
    for (int i = 0; i < valueCount; ++i)
        values.emplace_back(surnames.at(i % surnames.size()) + (i % 3 == 0 ? QString() : QString::number(i % 7)));
    return values;
}

std::vector<QVariant> currencyValues()
{
    std::vector<QVariant> values;
    for (int i = 0; i < valueCount; ++i)
        values.emplace_back((i % 2000) * 0.75);
    return values;
}

// The values and both strings are made before the loop, so an iteration times the 20,000 calls and
// not their preparation.
void BM_CompareVariablesText(benchmark::State &state)
{
    const std::vector<QVariant> values = textValues();
    const QString criteria = QStringLiteral("smith;jones;brown"), op = QStringLiteral("=         Equal");
    for (auto _ : state) {
        int passed = 0;
        for (const QVariant &value : values)
            passed += TovrinCommon::CompareVariables(criteria, op, FieldType::String, false, value);
        benchmark::DoNotOptimize(passed);
    }
}

// The same test written directly: the criteria split once, each value upper-cased and compared.
void BM_RawCompareText(benchmark::State &state)
{
    const std::vector<QVariant> values = textValues();
    for (auto _ : state) {
        // The split is timed but paid once per 20,000 values, whereas CompareVariables is handed
        // the unsplit text on every call.
        const QStringList criteria = QStringLiteral("smith;jones;brown").toUpper().split(QLatin1Char(';'));
        int passed = 0;
        for (const QVariant &value : values)
            passed += criteria.contains(value.toString().toUpper());
        benchmark::DoNotOptimize(passed);
    }
}

// The criteria arrive as text with a currency sign and a thousands separator, while
// BM_RawCompareCurrency starts from the finished numbers 100, 250.5 and 1000.25.
void BM_CompareVariablesCurrency(benchmark::State &state)
{
    const std::vector<QVariant> values = currencyValues();
    const QString criteria = QStringLiteral("$100.00;250.50;1,000.25"), op = QStringLiteral(">=        Greater or Eq");
    for (auto _ : state) {
        int passed = 0;
        for (const QVariant &value : values)
            passed += TovrinCommon::CompareVariables(criteria, op, FieldType::Currency, false, value);
        benchmark::DoNotOptimize(passed);
    }
}

void BM_RawCompareCurrency(benchmark::State &state)
{
    const std::vector<QVariant> values = currencyValues();
    for (auto _ : state) {
        const double criteria[] = {100.0, 250.5, 1000.25};
        int passed = 0;
        for (const QVariant &value : values) {
            const double v = value.toDouble();
            // One met criterion is enough, so the lowest, 100, decides the result. The first
            // comparison settles 18,660 values; only the other 1,340 go through all three.
            passed += v >= criteria[0] || v >= criteria[1] || v >= criteria[2];
        }
        benchmark::DoNotOptimize(passed);
    }
}

struct LeaveData
{
    TestDatabase data{QStringLiteral("sesBench")};
    // The initialiser calls data, so data has to stay declared above this member.
    Engine::Database *db = data.addDatabase(QStringLiteral("DBCommon"));
    QString keys;

    LeaveData()
    {
        Engine::TableDef def;
        def.database = QStringLiteral("DBCommon");
        def.name = QStringLiteral("Leave");
        def.columns = {Engine::columnDef("Code", FieldType::Integer), Engine::columnDef("StaffCode", FieldType::Integer),
                       Engine::columnDef("Kind", FieldType::String, 20)};
        def.indexes = {{QString(), {"Code"}, Engine::IndexOption::Primary}};
        db->ensureTable(def);
        QStringList list;
        // Codes 4, 8, 12 and so on up to 20,000. Because deleteCount * 4 equals rowCount, every
        // key has a row; raising deleteCount alone would list codes that fill() never writes.
        for (int i = 1; i <= deleteCount; ++i)
            list << QString::number(i * 4);
        keys = list.join(QLatin1Char(';'));
    }

    // Puts the table back to codes 1 to 20,000, whatever the last delete left. It has to be
    // emptied first because the same codes are appended on each call and Code is the primary key.
    // One transaction covers all the posts, so they are committed together.
    void fill()
    {
        Engine::Table leave;
        leave.setDatabase(db);
        leave.setTableName("Leave");
        leave.emptyTable();
        leave.open();
        db->startTransaction();
        for (int i = 1; i <= rowCount; ++i) {
            leave.append();
            leave.fieldByName("Code")->setAsInteger(i);
            leave.fieldByName("StaffCode")->setAsInteger(i % 500);
            leave.fieldByName("Kind")->setAsString("Annual");
            leave.post();
        }
        db->commit();
    }
};

// Deleting uses up the rows, so each iteration refills and reopens the table while the clock is
// stopped. The table object is destroyed at the end of the loop body, after timing has resumed, so
// that cost is counted here and in BM_CursorDeleteByKey alike.
void BM_AssociatedRecordCountDelete(benchmark::State &state)
{
    LeaveData leave;
    for (auto _ : state) {
        state.PauseTiming();
        leave.fill();
        Engine::Table table;
        table.setDatabase(leave.db);
        table.setTableName("Leave");
        table.open();
        state.ResumeTiming();
        const int deleted = TovrinCommon::AssociatedRecordCount(leave.keys, "Code", table, "Delete");
        // A wrong count marks the run as failed, so that a delete which did less work is not
        // reported as a fast one.
        if (deleted != deleteCount)
            state.SkipWithError("not every row was deleted");
    }
}

// The cursor deleting the same rows by key, in one transaction.
void BM_CursorDeleteByKey(benchmark::State &state)
{
    LeaveData leave;
    for (auto _ : state) {
        state.PauseTiming();
        leave.fill();
        Engine::Table table;
        table.setDatabase(leave.db);
        table.setTableName("Leave");
        table.open();
        state.ResumeTiming();
        // Both ends of the transaction lie in the timed part, so the cost of the commit is
        // included.
        leave.db->startTransaction();
        for (int i = 1; i <= deleteCount; ++i) {
            if (table.findKey({i * 4}))
                table.deleteRecord();
        }
        leave.db->commit();
    }
}

} // namespace

BENCHMARK(BM_CompareVariablesText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCompareText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareVariablesCurrency)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCompareCurrency)->Unit(benchmark::kMillisecond);
// A fixed single iteration stops the library from choosing a count of its own, each step of which
// would need another 20,000-row refill. Each of the three repetitions calls the function again and
// builds a new LeaveData.
BENCHMARK(BM_AssociatedRecordCountDelete)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_CursorDeleteByKey)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
