// Remuneration raised for 20,000 employees with two components each, live and keeping the old
// entries: 40,000 current entries expired and 40,000 new ones written in one transaction, with
// the keys drawn and every employee's totals rebuilt, beside raw UPDATEs and INSERTs in one
// transaction, on SQLite.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "data/staffpay/Remuneration.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "processes/remuneration/RemunerationBulk.h"
#include "shared/TtvnDBISAMTable.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace RemunerationBulk;

namespace {

// With Components this makes 40,000 entries, with codes 1 to 40,000. The DELETE in
// BM_CommitToActiveData takes any higher code for a new entry.
constexpr int Employees = 20000;
constexpr int Components = 2;
constexpr qint64 FirstComponent = 9401;
const QDate Effective(2023, 7, 1);

// Remuneration is open twice, as remuneration and as calc. The commit gets both, calc by way of
// the PayCursors, and each cursor keeps its own position.
struct Data
{
    TestDatabase data{QStringLiteral("sesDBCustom")};
    Engine::Database *db = data.addDatabase(QStringLiteral("DBCustom"));
    std::unique_ptr<Engine::Table> codes, remuneration, calc, staff;
    TtvnDBISAMTable checkKey;
    Engine::MemTable items, processed;

    Data()
    {
        codes = BenchSupport::openTable(db, "TableCode");
        for (int i = 0; i < Components; ++i)
            BenchSupport::appendRow(*codes, {{"Code", FirstComponent + i}, {"ParentCode", ComponentList},
                                             {"DescriptionLong", QStringLiteral("Component %1").arg(i + 1)}});
        // The counter is set to 1,000,000, far above the 40,000 codes of the test data, so keys
        // drawn from it do not collide with entries already there.
        BenchSupport::appendRow(*codes, {{"Code", RemunerationCounter}, {"ParameterNumber1", 1000000}});
        staff = BenchSupport::openTable(db, "Staff");
        BenchSupport::insertRows(*db, QStringLiteral("Staff"), {"Code", "FullName"}, Employees, [](int row) {
            return QVariantList{row, QStringLiteral("Employee %1").arg(row)};
        });
        remuneration = BenchSupport::openTable(db, "Remuneration");
        BenchSupport::insertRows(*db, QStringLiteral("Remuneration"),
                                 {"Code", "StaffCode", "ComponentCode", "Amount", "OnCost", "AmountTotal",
                                  "AmountTotalPlusFBT", "FBT", "SuperAmount", "SuperFlag", "EffectiveDate", "Indicator",
                                  "Active"},
                                 Employees * Components, [](int row) {
                                     // Two rows in a row belong to one employee, one for each
                                     // component. Row 3 gives employee 2 / 2 + 1 = 2, component
                                     // 9401 and an amount of 1003; row 4 gives the same employee,
                                     // component 9402 and 1004. Amounts range from 1000 to 1499.
                                     const int staffCode = (row - 1) / Components + 1;
                                     const double amount = 1000 + row % 500;
                                     // On-cost, FBT and super are all zero, so the amount and both
                                     // totals are the same figure.
                                     return QVariantList{row, staffCode, FirstComponent + (row - 1) % Components,
                                                         amount, 0.0, amount, amount, 0.0, 0.0, false, Effective,
                                                         IndicatorCurrent, true};
                                 });
        staff->refresh();
        remuneration->refresh();
        // Opened only after the rows are in, so unlike the two cursors above it needs no refresh.
        calc = std::make_unique<Engine::Table>();
        calc->setDatabase(db);
        calc->setTableName(QStringLiteral("Remuneration"));
        calc->open();
        defineComponentList(items);
        defineResultList(processed);
        items.open();
        processed.open();
        // Only the components may be showing while the list is filled, or the counter row would be
        // read along with them. The filter goes off again because the commit is handed the same
        // cursor.
        codes->setFilter(QStringLiteral("ParentCode = %1").arg(ComponentList));
        codes->setFiltered(true);
        FillRemItems(items, *codes);
        codes->setFiltered(false);
        // Each component is given 10 percent. The raw benchmark writes a flat 1100 instead, which
        // is what 1000 plus 10 percent comes to.
        for (items.first(); !items.eof(); items.next()) {
            items.edit();
            items.fieldByName(QStringLiteral("BasePercent"))->setAsFloat(10);
            items.post();
        }
    }
};

// Shared by the three benchmarks and built on the first call, before a clock is running.
Data &data()
{
    static Data made;
    return made;
}

QList<qint64> everyEmployee()
{
    QList<qint64> staff;
    for (int code = 1; code <= Employees; ++code)
        staff << code;
    return staff;
}

// The old entries expire after today, so that they stay in force and every run finds them again.
Options keepingTheEntries()
{
    // The two dates follow directly on each other, leaving neither a gap nor an overlap. They are
    // counted from today, so the fixture does not go stale as time passes.
    return {true, false, Clock::today().addDays(30), Clock::today().addDays(31)};
}

// Times the working out alone; nothing is committed, and the same processed list is handed in each
// round.
void BM_ProcessRemUpdate(benchmark::State &state)
{
    Data &d = data();
    Engine::Query work;
    work.setDatabase(d.db);
    const QList<qint64> staff = everyEmployee();
    for (auto _ : state)
        benchmark::DoNotOptimize(ProcessRemUpdate(work, d.items, d.processed, staff, *d.staff, keepingTheEntries()));
}
BENCHMARK(BM_ProcessRemUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CommitToActiveData(benchmark::State &state)
{
    Data &d = data();
    Engine::Query work;
    work.setDatabase(d.db);
    const QList<qint64> staff = everyEmployee();
    const StaffPay::PayCursors pay{*d.calc, *d.staff, nullptr};
    for (auto _ : state) {
        state.PauseTiming();
        // The commit works from processed, so the list is made afresh before each round, off the
        // clock and with the same options as the commit gets.
        ProcessRemUpdate(work, d.items, d.processed, staff, *d.staff, keepingTheEntries());
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            CommitToActiveData({*d.db, *d.remuneration, pay, d.checkKey, *d.codes}, d.processed, keepingTheEntries()));
        state.PauseTiming();
        // Takes away what the commit added, everything above code 40,000, and refreshes the cursor
        // because the DELETE went past it. Without this the next round would start with more
        // entries than the last.
        BenchSupport::runSql(*d.db, QStringLiteral("DELETE FROM Remuneration WHERE Code > %1").arg(Employees * Components));
        d.remuneration->refresh();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommitToActiveData)->Unit(benchmark::kMillisecond)->Iterations(3);

// Pairs one UPDATE with one INSERT for each of the 40,000 entries. Amounts and dates are fixed, no
// keys are drawn from the counter and no totals are rebuilt.
void BM_RawUpdatesAndInserts(benchmark::State &state)
{
    QSqlDatabase connection = data().db->connection();
    // Starts above the limit of 4,000,000 in the DELETE below and runs on through the rounds: the
    // first round uses 5,000,001 to 5,040,000, the second begins at 5,040,001.
    qint64 next = 5000000;
    for (auto _ : state) {
        connection.transaction();
        QSqlQuery expire(connection);
        expire.prepare(QStringLiteral("UPDATE \"Remuneration\" SET \"ExpiryDate\" = ? WHERE \"Code\" = ?"));
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral("INSERT INTO \"Remuneration\" (\"Code\", \"StaffCode\", \"ComponentCode\", "
                                      "\"Amount\", \"AmountTotal\", \"EffectiveDate\", \"Indicator\", \"Active\") "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int row = 1; row <= Employees * Components; ++row) {
            expire.bindValue(0, QDate(2026, 6, 30));
            expire.bindValue(1, row);
            expire.exec();
            insert.bindValue(0, ++next);
            // The same arithmetic as in the test data, so each new entry has the employee and
            // component of the one expired beside it.
            insert.bindValue(1, (row - 1) / Components + 1);
            insert.bindValue(2, FirstComponent + (row - 1) % Components);
            insert.bindValue(3, 1100.0);
            insert.bindValue(4, 1100.0);
            insert.bindValue(5, QDate(2026, 7, 1));
            insert.bindValue(6, IndicatorNotCurrent);
            insert.bindValue(7, true);
            insert.exec();
        }
        connection.commit();
        state.PauseTiming();
        QSqlQuery(connection).exec(QStringLiteral("DELETE FROM \"Remuneration\" WHERE \"Code\" > 4000000"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RawUpdatesAndInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
