// The library's exports over 20,000 employees beside the plain Qt SQL of the same reads and
// writes: an employee read by its web key, the key list, a manager's staff list and leave
// requests with their code look-ups.

#include "BenchRows.h"
#include "HrFixture.h"

#include "engine/Database.h"
#include "weblib/EmployeeExports.h"
#include "weblib/TDMDLL.h"
#include "weblib/WebUserExports.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace BenchSupport;

// With rows counted from 1, the staff codes run from 100001 to 120000 and the web keys from K1 to
// K20000. The benchmarks work out the codes and keys they ask for from this numbering.
constexpr int Employees = 20000;
// One timed iteration of a look-up or save benchmark makes this many calls. The look-ups ask for
// number i * 19, so they spread from 19 to 19000 and stay inside the 20,000 employees. Raising
// this above 1052 would ask for employees that do not exist.
constexpr int Calls = 1000;
constexpr int Manager = 1;

// The fixture's database with 20,000 more employees, all of them holders of positions below the
// manager's, and the module connected to it.
struct Data
{
    // Members are destroyed in reverse order: the module goes first, then the directory with its
    // ini file, and the fixture with its databases last. Moving the fixture down would take the
    // databases away while the module is still connected.
    HrFixture fixture{QStringLiteral("sesBenchWeb")};
    QTemporaryDir libraryDir;
    std::unique_ptr<TDMDLL> dm;
    // Points into the fixture and is not owned here.
    Engine::Database *database = nullptr;

    Data()
    {
        for (const char *name : {"DBSecurity", "DBCommon", "DBCustom", "DBEmail", "DBPayLink"})
            fixture.createTables(QLatin1String(name));
        database = fixture.database(QStringLiteral("DBCommon"));
        database->startTransaction();
        // Row 19 becomes staff code 100019 with the key K19, so a key look-up and a code look-up
        // for the same number reach the same employee.
        insertRows(*database, QStringLiteral("Staff"), {"Code", "ContactCode", "LinkingKey", "Surname"}, Employees,
                   [](int row) { return QVariantList{100000 + row, 100000 + row, QStringLiteral("K%1").arg(row),
                                                     QStringLiteral("Surname%1").arg(row)}; });
        // The manager holds position 900; 20,000 positions below it have one holder each.
        insertRows(*database, QStringLiteral("Position"), {"Code", "Level", "Level1", "Level2"}, Employees + 1,
                   [](int row) { return row == 1 ? QVariantList{900, 1, 900, QVariant()} : QVariantList{900 + row, 2, 900, 900 + row}; });
        // Position row 1 is the manager's own 900, so the positions below run from 902 to 20901.
        // Holder row 1 therefore takes 902 and row 20000 takes 20901, which leaves no position
        // below the manager without a holder.
        insertRows(*database, QStringLiteral("PositionStaff"), {"Code", "PositionCode", "ContactCode", "Active"}, Employees,
                   [](int row) { return QVariantList{200000 + row, 901 + row, 100000 + row, true}; });
        runSql(*database, QStringLiteral("UPDATE \"Staff\" SET \"PositionCurrentCodes\" = '900' WHERE \"Code\" = 100001"));
        // PostgreSQL does not accept the integer 1 for a boolean column, so the literal depends on
        // the backend.
        runSql(*database, QStringLiteral("INSERT INTO \"WebProfiles\" (\"Code\", \"AccessViewSub\") VALUES (1, %1)")
                              .arg(database->backend() == Engine::Backend::PostgreSQL ? "true" : "1"));
        // Joins the manager, 100001, to profile 1 under the name that BM_GetWebUserEmployees
        // passes.
        runSql(*database, QStringLiteral("INSERT INTO \"WebLogin\" (\"StaffCode\", \"UserName\", \"ProfileCode\") "
                                         "VALUES (100001, 'boss', 1)"));
        runSql(*database, QStringLiteral("INSERT INTO \"TableCode\" (\"Code\", \"ParameterNumber1\") VALUES (365, 900000)"));
        // The rows must be committed before the module connects, as its own connection would not
        // see them otherwise.
        database->commit();
        // On a backend other than PostgreSQL this file is created but stays empty.
        QFile ini(libraryDir.filePath(QStringLiteral("HR_Loc.ini")));
        ini.open(QIODevice::WriteOnly);
        const LocationSettings location = fixture.locationSettings();
        if (fixture.data().isPostgres()) {
            qputenv("PESAF_SERVER_PASSWORD", location.serverPassword.toUtf8());
            ini.write("[Server]\nPort=" + QByteArray::number(location.serverPort) + "\nUser=" + location.serverUser.toUtf8() + "\n");
        }
        // Closing writes out the buffered text, so the settings are on disk before the module gets
        // its target.
        ini.close();
        dm = std::make_unique<TDMDLL>();
        dm->setLibraryDir(libraryDir.path());
        // The target is "database;host" for PostgreSQL and the common directory otherwise.
        const QString target = fixture.data().isPostgres()
                                   ? location.serverDatabase + QLatin1Char(';') + location.RemoteHost
                                   : location.CommonDir;
        dm->SetConnectionText(target);
    }
};

// Freed while the application still exists: after it, the module's connection and its lock file
// would be closed with Qt's SQL layer already gone.
std::unique_ptr<Data> &madeData()
{
    static std::unique_ptr<Data> d;
    return d;
}

// The first benchmark to run builds the data and the others share it. Each benchmark calls this
// before its timing loop, so the build is not measured. The post routine runs when the
// QCoreApplication is destroyed.
Data &data()
{
    if (!madeData()) {
        madeData() = std::make_unique<Data>();
        qAddPostRoutine([] { madeData().reset(); });
    }
    return *madeData();
}

// An iteration is 1000 calls, so the milliseconds reported read directly as microseconds for one
// employee.
void BM_EmployeeGetData(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 1; i <= Calls; ++i)
            benchmark::DoNotOptimize(EmployeeExports::EmployeeGetData(*d.dm, QStringLiteral("netCode~K%1").arg(i * 19)));
    }
}

// The export finds the employee by its web key in any case, as this does; the code read shows
// what an indexed look-up would cost.
void BM_RawKeySearches(benchmark::State &state)
{
    Data &d = data();
    QSqlQuery query(d.database->connection());
    // Prepared once, outside the timing. Qt starts positional binding afresh after each exec, so
    // one query serves all the calls.
    query.prepare(QStringLiteral("SELECT * FROM \"Staff\" WHERE upper(\"LinkingKey\") = upper(?)"));
    for (auto _ : state) {
        for (int i = 1; i <= Calls; ++i) {
            // The small k is deliberate: k19 matches the stored K19 only because both sides go
            // through upper().
            query.addBindValue(QStringLiteral("k%1").arg(i * 19));
            query.exec();
            while (query.next())
                benchmark::DoNotOptimize(query.value(0));
        }
    }
}

void BM_RawIndexedSelects(benchmark::State &state)
{
    Data &d = data();
    QSqlQuery query(d.database->connection());
    query.prepare(QStringLiteral("SELECT * FROM \"Staff\" WHERE \"Code\" = ?"));
    for (auto _ : state) {
        for (int i = 1; i <= Calls; ++i) {
            // These are the employees of the key benchmarks: i = 1 gives code 100019, whose key is
            // K19.
            query.addBindValue(100000 + i * 19);
            query.exec();
            while (query.next())
                benchmark::DoNotOptimize(query.value(0));
        }
    }
}

void BM_RetrieveKeys(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state)
        benchmark::DoNotOptimize(EmployeeExports::RetrieveKeys(*d.dm));
}

// Builds one text of the form K1~100001^K2~100002, in whatever order the database returns the
// rows.
void BM_RawKeySelect(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        QSqlQuery query(d.database->connection());
        query.exec(QStringLiteral("SELECT \"LinkingKey\", \"Code\" FROM \"Staff\""));
        QStringList pairs;
        while (query.next())
            pairs << query.value(0).toString() + QLatin1Char('~') + query.value(1).toString();
        benchmark::DoNotOptimize(pairs.join(QLatin1Char('^')));
    }
}

void BM_GetWebUserEmployees(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state)
        benchmark::DoNotOptimize(WebUserExports::GetWebUserEmployees(*d.dm, QStringLiteral("boss")));
}

// Each position stores its ancestors in the level columns, so the subtree needs no recursion.
// Level above 1 leaves out position 900 itself.
void BM_RawSubtreeQuery(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        QSqlQuery query(d.database->connection());
        query.exec(QStringLiteral("SELECT S.\"Code\" FROM \"Position\" P JOIN \"PositionStaff\" H ON H.\"PositionCode\" = P.\"Code\" "
                                  "JOIN \"Staff\" S ON S.\"ContactCode\" = H.\"ContactCode\" WHERE P.\"Level1\" = 900 AND P.\"Level\" > 1"));
        QStringList codes;
        while (query.next())
            codes << query.value(0).toString();
        benchmark::DoNotOptimize(codes.join(QLatin1Char(',')));
    }
}

void BM_SaveLeaveRequest(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        for (int i = 1; i <= Calls; ++i)
            benchmark::DoNotOptimize(WebUserExports::SaveLeave(
                *d.dm, QStringLiteral("StaffCode^%1~LeaveCode^%2~StartDate^2024-05-01").arg(100000 + i).arg(HrFixture::AnnualLeave),
                false));
    }
}

// Makes the two look-ups, employee and leave type, before each insert. No transaction is opened
// here, so under Qt's default auto-commit each insert is committed alone.
void BM_RawLeaveInserts(benchmark::State &state)
{
    Data &d = data();
    QSqlDatabase connection = d.database->connection();
    QSqlQuery staff(connection), type(connection), insert(connection);
    staff.prepare(QStringLiteral("SELECT \"Code\" FROM \"Staff\" WHERE \"Code\" = ?"));
    type.prepare(QStringLiteral("SELECT \"Code\" FROM \"TableCode\" WHERE \"Code\" = ? AND \"ParentCode\" = 365"));
    insert.prepare(QStringLiteral("INSERT INTO \"Leave\" (\"Code\", \"StaffCode\", \"LeaveCode\", \"StartDate\") VALUES (?, ?, ?, ?)"));
    // Declared outside the loop so that the codes keep rising from 5000001 across iterations.
    qint64 code = 5000000;
    for (auto _ : state) {
        for (int i = 1; i <= Calls; ++i) {
            staff.addBindValue(100000 + i);
            staff.exec();
            type.addBindValue(HrFixture::AnnualLeave);
            type.exec();
            if (!staff.next() || !type.next())
                state.SkipWithError("look-up failed");
            insert.addBindValue(++code);
            insert.addBindValue(100000 + i);
            insert.addBindValue(HrFixture::AnnualLeave);
            insert.addBindValue(QDate(2024, 5, 1));
            insert.exec();
        }
    }
}

BENCHMARK(BM_EmployeeGetData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawKeySearches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawIndexedSelects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RetrieveKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawKeySelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetWebUserEmployees)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSubtreeQuery)->Unit(benchmark::kMillisecond);
// The count is fixed because each iteration adds 1000 leave rows; letting the library choose it
// would time later iterations against a larger table.
BENCHMARK(BM_SaveLeaveRequest)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawLeaveInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
