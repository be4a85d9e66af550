// Reading a 20,000-line quoted employee file into the smart import's work table beside a raw
// loop that splits the same lines at the separator into a vector of string lists.

#include "engine/MemTable.h"
#include "processes/smartimport/ImportReader.h"

#include <QSet>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int Lines = 20000;

// Made on the first call and kept, so both benchmarks read the same text. For i = 1234 the line
// starts 001234,"Surname 1234, Jr",First1234,"234 High Street", since the street number is 1234 %
// 500.
const QStringList &lines()
{
    static const QStringList made = [] {
        QStringList all;
        for (int i = 0; i < Lines; ++i)
            all.append(QStringLiteral("%1,\"Surname %2, Jr\",First%2,\"%3 High Street\",Frankston,VIC,3199,12/4/70,M")
                           .arg(i, 6, 10, QLatin1Char('0'))
                           .arg(i)
                           .arg(i % 500));
        return all;
    }();
    return made;
}

ImportDefinitions::Definition definition()
{
    ImportDefinitions::Definition made;
    made.description = QStringLiteral("Bench");
    made.fixed = false;
    made.separator = QStringLiteral(",");
    made.quoteLetter = QStringLiteral("\"");
    // The names stand in the order of the nine values that lines() writes, so adding a column
    // there means adding one here.
    made.fieldList = QStringLiteral("PayrollKey|0,Surname|0,FirstName|0,@AddressHomeStreet2|0,@AddressHomeSuburb|0,"
                                    "@AddressHomeState|0,@AddressHomePostCode|0,BirthDate|0,Sex|0");
    return made;
}

void BM_ReadIntoWorkTable(benchmark::State &state)
{
    const ImportReader::Plan plan = ImportReader::plan(definition());
    const QSet<QString> held{QStringLiteral("000010"), QStringLiteral("000020")};
    for (auto _ : state) {
        // A new table for each pass, so its creation is part of the measured time and no rows
        // carry over.
        Engine::MemTable table;
        ImportReader::createTable(plan, table);
        const int rows = ImportReader::fill(plan, lines(), table,
                                            [&held](const QString &key) { return held.contains(key); });
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ReadIntoWorkTable)->Unit(benchmark::kMillisecond);

void BM_RawSplit(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<QStringList> rows;
        rows.reserve(Lines);
        // Splitting pays no heed to quotes: the comma inside the quoted surname cuts it in two,
        // which gives ten parts for nine fields.
        for (const QString &line : lines())
            rows.push_back(line.split(QLatin1Char(',')));
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_RawSplit)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
