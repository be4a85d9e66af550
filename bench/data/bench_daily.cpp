// The daily pass over 20,000 employees with nothing to change (their employment entries,
// incumbents, prescriptions and remuneration entries all agree with today) beside the raw COUNTs
// of its eleven filters and a raw SELECT of the prescriptions it reads.

#include "BenchModules.h"
#include "BenchRows.h"

#include "data/daily/PreProcessing.h"
#include "data/modules/CustomTables.h"
#include "engine/Database.h"
#include "platform/Clock.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

using namespace BenchSupport;

// Times the whole pass against hand-written queries over the same seeded rows. Both benchmarks
// call data(), whose first call seeds the tables, opens the modules and fixes the clock. The pass
// then works through a context taken from the modules, while the raw side goes straight to the
// connection. Both must see the same day, because a row counts as stale only in relation to Today.
constexpr int Employees = 20000;
// Feeds the seeded start dates, the fixed clock and the raw :d value; changing the day anywhere
// else would let the two sides disagree.
const QDate Today(2024, 3, 5);

struct Data : BenchModules
{
    Data()
    {
        // Gives 2021-03-05, well before Today, as ISO text, whose alphabetical order is also date
        // order.
        const QString since = Today.addYears(-3).toString(Qt::ISODate);
        custom->startTransaction();
        // With no TerminateDate and a false flag, neither half of the raw Staff condition matches.
        insertRows(*custom, QStringLiteral("Staff"), {"Code", "Surname", "HireDate", "TerminateFlag"}, Employees,
                   [&](int row) { return QVariantList{row, QStringLiteral("Surname%1").arg(row), since, false}; });
        // PositionStaffCode equals the row number and is above zero, so the raw Employment filter
        // cannot pass over these entries for lacking an incumbent.
        insertRows(*custom, QStringLiteral("Employment"), {"Code", "StaffCode", "PositionStaffCode", "FromDate", "Active"},
                   Employees, [&](int row) { return QVariantList{row, row, row, since, true}; });
        insertRows(*custom, QStringLiteral("PositionStaff"), {"Code", "PositionCode", "Start", "Active"}, Employees,
                   [&](int row) { return QVariantList{row, 1 + row % 50, since, true}; });
        insertRows(*custom, QStringLiteral("Prescription"), {"Code", "StaffCode", "StartDate", "ActiveFlag"}, Employees,
                   [&](int row) { return QVariantList{row, row, since, true}; });
        insertRows(*custom, QStringLiteral("Remuneration"), {"Code", "StaffCode", "EffectiveDate", "Active"}, Employees,
                   [&](int row) { return QVariantList{row, row, since, true}; });
        custom->commit();
        openModules();
        // Code that asks Clock gets the day the raw queries bind, whatever day the benchmark runs.
        Clock::setFixed(QDateTime(Today, QTime(8, 0)));
    }
};

Data &data()
{
    // Built on the first call, which comes before a timing loop, so seeding is not measured.
    static Data made;
    return made;
}

void BM_PassNothingToChange(benchmark::State &state)
{
    Data &d = data();
    const Daily::PassContext context = Daily::moduleContext(*d.customTables);
    // Nothing is reset between runs: the rows already agree with Today, so a pass leaves the next
    // one the same work.
    for (auto _ : state)
        Daily::runPass(context);
}
BENCHMARK(BM_PassNothingToChange)->Unit(benchmark::kMillisecond)->Iterations(3);

// The stale-flag condition of a step written by hand, for SQLite's stored forms.
QString stale(const char *start, const char *active, const char *finish)
{
    // Matches a row inside its dates with flag 0, or outside them with flag 1. A start of
    // 2021-03-05 with no finish is inside on 2024-03-05, so flag 1 is not counted and flag 0 would
    // be. A finish equal to :d is still inside. The outer parentheses let Employment put another
    // condition in front with AND.
    return QStringLiteral("((\"%1\" <= :d AND (\"%3\" >= :d OR \"%3\" IS NULL) AND \"%2\" = 0) OR "
                          "((\"%1\" > :d OR (\"%3\" < :d AND \"%3\" IS NOT NULL)) AND \"%2\" = 1))")
        .arg(QLatin1String(start), QLatin1String(active), QLatin1String(finish));
}

void BM_RawCounts(benchmark::State &state)
{
    Data &d = data();
    const QStringList counts = {
        QStringLiteral("SELECT COUNT(*) FROM \"Employment\" WHERE \"PositionStaffCode\" > 0 AND ")
            + stale("FromDate", "Active", "ToDate"),
        QStringLiteral("SELECT COUNT(*) FROM \"Area\" WHERE ") + stale("Created", "Active", "Ceased"),
        QStringLiteral("SELECT COUNT(*) FROM \"Location\" WHERE ") + stale("Created", "Active", "Ceased"),
        QStringLiteral("SELECT COUNT(*) FROM \"Position\" WHERE ") + stale("Created", "Active", "Ceased"),
        QStringLiteral("SELECT COUNT(*) FROM \"PositionStaff\" WHERE ") + stale("Start", "Active", "Finish"),
        QStringLiteral("SELECT COUNT(*) FROM \"Remuneration\" WHERE ") + stale("EffectiveDate", "Active", "ExpiryDate"),
        QStringLiteral("SELECT COUNT(*) FROM \"Staff\" WHERE (\"TerminateDate\" < :d AND \"TerminateFlag\" = 0) OR "
                       "((\"TerminateDate\" >= :d OR \"TerminateDate\" IS NULL) AND \"TerminateFlag\" = 1)"),
        QStringLiteral("SELECT COUNT(*) FROM \"Hazard\" WHERE ") + stale("ReportDate", "Active", "CloseDate"),
        QStringLiteral("SELECT COUNT(*) FROM \"Incident\" WHERE ") + stale("OccurDate", "Active", "CloseDate"),
        QStringLiteral("SELECT COUNT(*) FROM \"Equipment\" WHERE ") + stale("PurchaseDate", "Active", "RetireDate"),
        QStringLiteral("SELECT COUNT(*) FROM \"CommitteePosition\" WHERE ") + stale("StartDate", "Active", "FinishDate"),
    };
    for (auto _ : state) {
        qint64 total = 0;
        for (const QString &text : counts) {
            QSqlQuery count(d.custom->connection());
            // Preparing happens inside the loop, so its cost belongs to the measured time.
            count.prepare(text);
            count.bindValue(QStringLiteral(":d"), Today.toString(Qt::ISODate));
            count.exec();
            if (count.next())
                total += count.value(0).toLongLong();
        }
        QSqlQuery prescriptions(d.custom->connection());
        prescriptions.exec(QStringLiteral(
            "SELECT \"Code\", \"StartDate\", \"EndDate\", \"DiscontinuedDate\", \"ActiveFlag\" FROM \"Prescription\""));
        // Rows are stepped through without converting their values.
        while (prescriptions.next())
            ++total;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_RawCounts)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
