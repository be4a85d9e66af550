// Memory tables: appending and posting rows, then walking them with the cursor, beside the same
// work on a plain list of QVariant rows in the same run.

#include "engine/MemTable.h"

#include <QDate>
#include <benchmark/benchmark.h>
#include <vector>

using namespace Engine;

namespace {

// The benchmarks time one set of generated rows in two stores: a memory table reached through its
// fields and cursor, and a vector of QVariant lists. Both sides take their data from the same row
// generator, so differences come from storing and reading, not from the values. The append runs
// build and drop their store inside the timed loop, while the walks and the filter run fill it
// once beforehand. Throughput is reported as rows per second from the row count and the
// iterations.
constexpr int rowCount = 10000;

struct Columns
{
    const char *name;
    FieldType type;
    int size;
};

// The order is shared knowledge: the row generator returns its values in this order, and the raw
// walk reads the currency column as position 3.
constexpr Columns columns[] = {
    {"Code", FieldType::Integer, 0},   {"Surname", FieldType::String, 30}, {"Dept", FieldType::String, 5},
    {"Salary", FieldType::Currency, 0}, {"Start", FieldType::Date, 0},      {"Active", FieldType::Boolean, 0},
};

QVariantList rowValues(int i)
{
    // Row 7, for example, gives 7, "Surname7", "D7", 1007.0, 8 January 2020 and true, since 7 is
    // not a multiple of 3.
    return {qlonglong(i), QStringLiteral("Surname%1").arg(i), QStringLiteral("D%1").arg(i % 40),
            1000.0 + i % 977, QDate(2020, 1, 1).addDays(i % 1500), i % 3 != 0};
}

void makeFields(MemTable &table)
{
    for (const Columns &column : columns)
        table.addField(QLatin1String(column.name), column.type, column.size);
}

void fill(MemTable &table)
{
    // The field pointers are gathered once, so the row loop pays for setting values and not for
    // looking fields up. Field c takes value c, which holds because the fields were added in the
    // order of the columns array.
    QList<Field *> fields;
    for (int c = 0; c < table.fieldCount(); ++c)
        fields << table.field(c);
    for (int i = 0; i < rowCount; ++i) {
        const QVariantList values = rowValues(i);
        table.append();
        for (int c = 0; c < fields.size(); ++c)
            fields[c]->setValue(values[c]);
        table.post();
    }
}

void BM_MemTableAppendPost(benchmark::State &state)
{
    for (auto _ : state) {
        // A new table for every iteration starts the append from empty, and puts its set-up and
        // destruction inside the measured time.
        MemTable table;
        makeFields(table);
        table.open();
        fill(table);
        benchmark::DoNotOptimize(table.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_RawAppend(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<QVariantList> rows;
        for (int i = 0; i < rowCount; ++i)
            rows.push_back(rowValues(i));
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

// Walks every row of a filled table, summing one field.
void walkSalaries(benchmark::State &state, MemTable &table)
{
    makeFields(table);
    table.open();
    fill(table);
    Field *salary = table.fieldByName(QStringLiteral("Salary"));
    for (auto _ : state) {
        qint64 total = 0;
        // The previous iteration leaves the cursor at the end, so first() must bring it back. The
        // salary pointer stays the same throughout and reads whichever row is current.
        for (table.first(); !table.eof(); table.next())
            total += salary->asCurrencyScaled();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_MemTableWalk(benchmark::State &state)
{
    MemTable table;
    walkSalaries(state, table);
}

// The same walk through the conversions every value of a SQL back end passes (the values come
// in the fields' types but are not marked as such).
class ConvertingTable : public MemTable
{
protected:
    bool backendFetch(Move move, const QVariant &fromRowId, RowBuffer &row) override
    {
        const bool found = MemTable::backendFetch(move, fromRowId, row);
        // Cleared after the base class has filled the row, so this is the final state of the flag
        // that the caller sees, whether or not a row was found.
        row.valueForms = false;
        return found;
    }
};

void BM_DataSetWalkConverting(benchmark::State &state)
{
    ConvertingTable table;
    walkSalaries(state, table);
}

void BM_RawWalk(benchmark::State &state)
{
    std::vector<QVariantList> rows;
    for (int i = 0; i < rowCount; ++i)
        rows.push_back(rowValues(i));
    for (auto _ : state) {
        qint64 total = 0;
        for (const QVariantList &row : rows)
            total += qint64(row[3].toDouble() * CurrencyScale);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_MemTableFilteredWalk(benchmark::State &state)
{
    MemTable table;
    makeFields(table);
    table.open();
    fill(table);
    // Of the 10,000 rows 250 have Dept D7, and 83 of those have a number divisible by 3 and so are
    // inactive, leaving 167 matches. The items count below still uses all 10,000 rows, the number
    // the filter has to choose from.
    table.setFilter(QStringLiteral("(Dept = 'D7') and (Active = True)"));
    table.setFiltered(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(table.recordCount());
    state.SetItemsProcessed(state.iterations() * rowCount);
}

} // namespace

BENCHMARK(BM_MemTableAppendPost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemTableWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetWalkConverting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemTableFilteredWalk)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
