// Two version scripts on their own. 4.6.0 on 20,000 employees (the pay columns placed at 125 to
// 159, their starting values and the full names rebuilt) beside the same change as plain SQL:
// the changed tables rebuilt once and set-based UPDATEs, in one transaction. 4.2.0 for 500 users
// with old keyed passwords beside 500 PasswordHash::make calls, the part that costs.

#include "BenchRows.h"
#include "UpgradeFixture.h"

#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionScripts.h"
#include "engine/Database.h"
#include "engine/TransactionScope.h"
#include "shared/PasswordHash.h"
#include "shared/Scramblers.h"
#include "shared/catalogue/Catalogue.h"

#include <benchmark/benchmark.h>

namespace {

// Each script runs against a freshly built database in the layout of an earlier version, because a
// script changes the layout and cannot be timed twice on the same data. Building and opening the
// upgrade session happen off the clock; the script and its commit are timed. The raw counterparts
// start from the same rows or the same passwords, so each pair can be compared directly.
constexpr int employees = 20000;
constexpr int users = 500;

std::unique_ptr<UpgradeFixture> staffDatabase()
{
    auto data = std::make_unique<UpgradeFixture>();
    data->useLayoutOf({4, 5, 2});
    Engine::Database &db = data->database();
    db.startTransaction();
    BenchSupport::insertRows(db, QStringLiteral("Staff"), {"Code", "Surname", "FirstName", "Title"}, employees, [](int row) {
        // Rows count from 1 and mix the cases of the full name: row 1 has no title, row 3 has both
        // parts, row 7 has neither first name nor title, and row 21 has a title but no first name.
        return QVariantList{row, QStringLiteral("Surname%1").arg(row), row % 7 ? QVariant(QStringLiteral("Ann")) : QVariant(),
                            row % 3 ? QVariant() : QVariant(QStringLiteral("Dr"))};
    });
    db.commit();
    return data;
}

void BM_V4_6_0(benchmark::State &state)
{
    std::unique_ptr<UpgradeFixture> data;
    for (auto _ : state) {
        state.PauseTiming();
        // Frees the old fixture before the next is built; assigning alone would keep both alive
        // while the new one fills.
        data.reset();
        data = staffDatabase();
        data->openUpgradeSession();
        state.ResumeTiming();
        // UpgradeDatabase() takes no argument, so the session must have been opened on this
        // fixture first.
        Engine::TransactionScope unit(&Custom::UpgradeDatabase());
        UpgradeV4_6_0();
        unit.commit();
    }
}

// Run in this order after the tables are rebuilt, since they fill columns of the new layout. In
// SQL, joining text to NULL gives NULL, hence the COALESCE and CASE tests: row 3 becomes
// "Surname3, Ann Dr", row 7 just "Surname7" and row 21 "Surname21 Dr".
const char *const rawStatements[] = {
    "UPDATE \"Staff\" SET \"FullName\" = CASE WHEN COALESCE(\"Surname\", '') = '' THEN COALESCE(\"FirstName\", '') "
    "WHEN COALESCE(\"FirstName\", '') = '' THEN \"Surname\" ELSE \"Surname\" || ', ' || \"FirstName\" END || "
    "CASE WHEN COALESCE(\"Title\", '') = '' THEN '' ELSE ' ' || \"Title\" END",
    "UPDATE \"Staff\" SET \"payAustralianResident\" = 1, \"payAboriginal\" = 0, \"sprTFNSupplied\" = 0, "
    "\"payBankActive1\" = 0, \"payBankActive2\" = 0, \"payBankActive3\" = 0",
    "UPDATE \"Education\" SET \"Score\" = 0",
    "CREATE TABLE \"PayrollUpdate\" (\"Id\" INTEGER PRIMARY KEY AUTOINCREMENT, \"StaffCode\" INTEGER NOT NULL, "
    "\"Flag\" INTEGER NOT NULL, \"Created\" TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP, \"ErrorMsg\" TEXT)",
};

void BM_RawV4_6_0(benchmark::State &state)
{
    std::unique_ptr<UpgradeFixture> data;
    for (auto _ : state) {
        state.PauseTiming();
        data.reset();
        data = staffDatabase();
        Engine::Database &db = data->database();
        state.ResumeTiming();
        db.startTransaction();
        for (const char *table : {"Staff", "User", "rbItem", "Education"})
            BenchSupport::rebuildAsDeclared(db, *Catalogue::findTable(QLatin1String(table)));
        for (const char *statement : rawStatements)
            BenchSupport::runSql(db, QString::fromUtf8(statement));
        db.commit();
    }
}

QString keyed(const QString &code)
{
    // The user's code is the key and the text is changed in place: USER1 holds PASSUSER1 keyed
    // with USER1, so no two rows store the same password.
    QString text = QStringLiteral("PASS") + code;
    StrUtils::KeyedXorCrypt(text, code);
    return text;
}

void BM_V4_2_0(benchmark::State &state)
{
    std::unique_ptr<UpgradeFixture> data;
    for (auto _ : state) {
        state.PauseTiming();
        data.reset();
        // Rebuilt for each pass, as the script must find the old keyed passwords and not the
        // result of an earlier run.
        data = std::make_unique<UpgradeFixture>();
        data->useLayoutOf({4, 1, 0});
        Engine::Database &db = data->database();
        db.startTransaction();
        BenchSupport::insertRows(db, QStringLiteral("User"), {"Code", "Password", "Type"}, users, [](int row) {
            const QString code = QStringLiteral("USER%1").arg(row);
            return QVariantList{code, keyed(code), QStringLiteral("U")};
        });
        db.commit();
        data->openUpgradeSession();
        state.ResumeTiming();
        Engine::TransactionScope unit(&Custom::UpgradeDatabase());
        UpgradeV4_2_0();
        unit.commit();
    }
}

void BM_PasswordHashes(benchmark::State &state)
{
    for (auto _ : state)
        for (int row = 1; row <= users; ++row)
            benchmark::DoNotOptimize(PasswordHash::make(QStringLiteral("PASSUSER%1").arg(row)));
}

} // namespace

// One iteration for each build of the database; the three repetitions show the spread instead.
BENCHMARK(BM_V4_6_0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RawV4_6_0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_V4_2_0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PasswordHashes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
