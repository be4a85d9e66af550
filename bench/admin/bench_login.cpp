// One log-in attempt among 2,000 users (lookup, hash check, group copy skipped, rights and
// settings loaded, the user's row written) beside the bare hash check it is built on.

#include "admin/login/ConfirmIdPassword.h"

#include "ScriptedUiServices.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "shared/PasswordHash.h"
#include "shared/catalogue/Catalogue.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sodium.h>

namespace {

// Builds a security database once for each call of the log-in benchmark, then times attempts by
// one user whose hash is shared by all the rows. The two benchmarks meet in storedHash(), so both
// verify the same hash and their difference is what the log-in adds. An attempt leaves a mark in
// the user's row, which is cleared off the clock before the next.
constexpr int userCount = 2000;

const QString &storedHash()
{
    // Made once, on first use: hashing is slow by design, and a hash for each of the 2,000 rows
    // would dominate the set-up.
    static const QString hash = PasswordHash::make(QStringLiteral("SECRET"));
    return hash;
}

struct Users
{
    // Declared first and so destroyed last: the tables below are gone before the database they are
    // open on.
    TestDatabase data{QStringLiteral("sesBench")};
    Engine::Database *db = nullptr;
    Engine::Table users;
    Engine::Table lookup;
    Engine::Table registration;

    Users()
    {
        db = data.addDatabase(QStringLiteral("DBSecurity"));
        for (const char *name : {"User", "Registration"})
            db->ensureTable(*Catalogue::findTable(QLatin1String(name)));
        for (Engine::Table *table : {&users, &lookup, &registration}) {
            table->setDatabase(db);
            // users and lookup are two cursors on the same table, so a search through one does not
            // move the other.
            table->setTableName(table == &registration ? QStringLiteral("Registration") : QStringLiteral("User"));
            table->open();
        }
        const QString rights = Rights::all(true);
        db->startTransaction();
        for (int i = 0; i < userCount; ++i) {
            users.append();
            // Padded to four digits: 0 gives USER0000 and 1500 gives USER1500, the code the
            // benchmark logs in with.
            users.fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("USER%1").arg(i, 4, 10, QLatin1Char('0')));
            users.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("U"));
            users.fieldByName(QStringLiteral("Password"))->setAsString(storedHash());
            users.fieldByName(QStringLiteral("ParentCode"))->setAsString(QStringLiteral(" none"));
            users.fieldByName(QStringLiteral("HRSecurity"))->setAsString(rights);
            users.post();
        }
        db->commit();
    }
};

void BM_LoginAmong2000Users(benchmark::State &state)
{
    ScriptedUiServices ui;
    AdministrationServices::CustomProductSettings();
    Users fixture;
    const QString code = QStringLiteral("USER1500");
    for (auto _ : state) {
        Admin::ConfirmIdPassword login({fixture.users, fixture.lookup, fixture.registration}, QStringLiteral("PC1"));
        // The stored hash is of SECRET in capitals, so this succeeds only if the attempt ignores
        // the case of what is typed.
        if (!login.attempt(code, QStringLiteral("secret")))
            state.SkipWithError("log-in refused");
        state.PauseTiming();
        fixture.users.edit(); // the session the attempt opened, closed for the next round
        fixture.users.fieldByName(QStringLiteral("HRMachineId"))->clear();
        fixture.users.post();
        state.ResumeTiming();
    }
}

void BM_RawHashVerify(benchmark::State &state)
{
    if (sodium_init() < 0)
        state.SkipWithError("libsodium did not start");
    // Converted outside the loop. libsodium wants the hash as a zero-terminated string, which
    // constData() gives, but takes the password with its length.
    const QByteArray hash = storedHash().toLatin1();
    const QByteArray password("SECRET");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            crypto_pwhash_str_verify(hash.constData(), password.constData(), quint64(password.size())));
}

} // namespace

BENCHMARK(BM_LoginAmong2000Users)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawHashVerify)->Unit(benchmark::kMillisecond);

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
