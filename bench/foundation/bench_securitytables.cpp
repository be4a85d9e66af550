// The security module's creation on an existing embedded database with 200 users, beside opening
// the same file and reading the primary registration row and every user row with plain Qt SQL.

#include "foundation/SecurityData.h"

#include "ScriptedUiServices.h"
#include "engine/Field.h"
#include "foundation/OptionsStore.h"
#include "shared/TtvnDBISAMTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int userCount = 200;

struct Installation
{
    QTemporaryDir dir;
    QString data() const { return dir.filePath(QStringLiteral("data")); }

    // Builds the database that both benchmarks open. The folders, the location file and the
    // environment settings have to be in place before SecurityTablesCreate runs. The settings are
    // changed through a reference to shared state, so they still hold for the modules created
    // later in the timed loop.
    Installation()
    {
        QDir().mkpath(data());
        QFile location(dir.filePath(QStringLiteral("HR_Loc.ini")));
        location.open(QIODevice::WriteOnly);
        // arg() replaces every %1 at once, so all three entries name the same data folder.
        location.write(QStringLiteral("[Location]\nCommon=%1\nEmail=%1\nDunsvale=%1\n").arg(data()).toUtf8());
        // Closing flushes the text to disk before anything can read the file.
        location.close();
        TSecurityTables::Environment &env = TSecurityTables::environment();
        env.screenSize = [] { return QSize(1024, 768); };
        env.screenDpi = [] { return 96.0; };
        env.locationFolders = {dir.path()};
        env.programVersion = [] { return QStringLiteral("4.2.0.1"); };
        qputenv("PESAF_ADMIN_PASSWORD", "bench-only");
        ScriptedUiServices ui;
        TSecurityTables first;
        // A failure here ends the program, since neither benchmark has anything to measure without
        // the database. The last dialog's text serves as the reason, or an empty string if no
        // dialog was recorded.
        if (!first.SecurityTablesCreate())
            qFatal("creation failed: %s", qPrintable(ui.dialogs.isEmpty() ? QString() : ui.dialogs.last().text));
        TtvnDBISAMTable &users = first.table(QStringLiteral("TcomUser"));
        // Starts at 1, so it appends 199 rows, USER1 to USER199, to the table that creation left.
        for (int i = 1; i < userCount; ++i) {
            users.append();
            users.fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("USER%1").arg(i));
            users.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("U"));
            users.fieldByName(QStringLiteral("HRSecurity"))->setAsString(QString(571, QLatin1Char('Y')));
            users.post();
        }
    }
};

// Built on the first call, by whichever benchmark runs first, and shared until the program ends,
// when QTemporaryDir removes the folder.
Installation &installation()
{
    static Installation shared;
    return shared;
}

void BM_SecurityTablesCreate(benchmark::State &state)
{
    // Called for its effect: the first creation happens here, outside the timed loop, so the
    // iterations meet a database that already exists.
    Installation &install = installation();
    ScriptedUiServices ui;
    for (auto _ : state) {
        TSecurityTables module;
        if (!module.SecurityTablesCreate())
            state.SkipWithError("creation failed");
        benchmark::DoNotOptimize(module.table(QStringLiteral("QUserList")).recordCount());
    }
    Q_UNUSED(install)
}

void BM_RawOpenAndRead(benchmark::State &state)
{
    Installation &install = installation();
    const QString file = install.data() + QStringLiteral("/tables.sqlite");
    int round = 0;
    for (auto _ : state) {
        // Each iteration takes a new connection name, raw1, raw2 and so on, because Qt keeps
        // connections in a registry by name.
        const QString name = QStringLiteral("raw%1").arg(++round);
        {
            // The inner block destroys the queries and the handle before removeDatabase is called;
            // Qt warns that the connection is still in use if any of them is alive then.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            db.open();
            QSqlQuery registration(db);
            registration.exec(QStringLiteral("SELECT * FROM \"Registration\" WHERE \"Product\" = 'HR' AND \"Primary\" = 1"));
            while (registration.next())
                benchmark::DoNotOptimize(registration.value(8));
            QSqlQuery users(db);
            users.exec(QStringLiteral("SELECT * FROM \"User\" ORDER BY \"Code\""));
            int count = 0;
            while (users.next()) {
                benchmark::DoNotOptimize(users.value(0));
                ++count;
            }
            benchmark::DoNotOptimize(count);
        }
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace

BENCHMARK(BM_SecurityTablesCreate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOpenAndRead)->Unit(benchmark::kMillisecond);
