// "Create Users Now" for 2,000 employees beside what it cannot do without: a PasswordHash::make
// for each and the raw prepared inserts of the logins in one transaction. Hashing dominates both,
// so the ratio shows what naming, the policy and the saves add.

#include "BenchModules.h"
#include "BenchRows.h"

#include "admin/options/OptionRules.h"
#include "data/modules/CustomTables.h"
#include "data/weblogins/WebLogins.h"
#include "engine/Database.h"
#include "shared/PasswordHash.h"

#include <QSqlDatabase>
#include <benchmark/benchmark.h>

namespace {

constexpr int Employees = 2000;

// Three letters of its own for each row, so that login names differ as in a real staff list (a
// run of one name would measure the numbering of equal names instead).
QString lettersOf(int row)
{
    QString letters;
    for (int n = 0; n < 3; ++n, row /= 26)
        letters.prepend(QChar(u'A' + row % 26));
    return letters.left(1) + letters.mid(1).toLower();
}

BenchSupport::BenchModules &modules()
{
    static BenchSupport::BenchModules made;
    static const bool filled = [] {
        BenchSupport::insertRows(*made.custom, "Staff", {"Code", "ContactCode", "Surname", "FirstName", "FullName"},
                                 Employees, [](int row) {
                                     const QString surname = lettersOf(row) + QStringLiteral("son");
                                     return QVariantList{row, 100000 + row, surname, "Pat", surname + ", Pat"};
                                 });
        // A password policy, so that every login gets a password to hash as in use.
        BenchSupport::insertRows(*made.custom, "WebSettings", {"SettingID", "ValueNumber"}, 1,
                                 [](int) { return QVariantList{"Password-Minimum", 8}; });
        return true;
    }();
    Q_UNUSED(filled)
    return made;
}

void BM_CreateUsersNow(benchmark::State &state)
{
    BenchSupport::BenchModules &made = modules();
    if (!made.customTables)
        made.openModules();
    for (auto _ : state) {
        state.PauseTiming();
        BenchSupport::runSql(*made.custom, "DELETE FROM \"WebLogin\"");
        state.ResumeTiming();
        const Admin::OptionRules::LoginsMade result =
            Admin::OptionRules::CreateMissingWebLogins(WebLogins::cursorsOf(*made.customTables), *made.custom);
        if (result.created != Employees)
            state.SkipWithError("not every login was made");
    }
}
BENCHMARK(BM_CreateUsersNow)->Unit(benchmark::kSecond)->Iterations(1);

void BM_RawHashesAndInserts(benchmark::State &state)
{
    BenchSupport::BenchModules &made = modules();
    for (auto _ : state) {
        state.PauseTiming();
        BenchSupport::runSql(*made.custom, "DELETE FROM \"WebLogin\"");
        state.ResumeTiming();
        QSqlDatabase connection = made.custom->connection();
        connection.transaction();
        BenchSupport::insertRows(*made.custom, "WebLogin", {"StaffCode", "UserName", "Password"}, Employees, [](int row) {
            return QVariantList{row, QStringLiteral("SURPA%1").arg(row), PasswordHash::make(QStringLiteral("PASSWORD%1").arg(row))};
        });
        connection.commit();
    }
}
BENCHMARK(BM_RawHashesAndInserts)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
