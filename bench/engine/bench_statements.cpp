// One statement of the system's SQL run many times, beside plain Qt SQL running the same
// prepared statement: a prepared Query inserting 5,000 rows of eight columns in one transaction,
// one Query per run of the same text (as rules that make a query for each lookup do), and a
// one-row SELECT by key run 5,000 times.

#include "BenchBackend.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Query.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace Engine;

namespace {

// The benchmarks time many small executions of one statement, through the engine's Query and
// through QSqlQuery, on each back end that is available. A fixture per back end owns the database
// with its single table and is made when a benchmark first asks for it. Insert runs empty the
// table with the clock stopped before each iteration; select runs fill it once and then look up
// every key. Registration happens at run time in main, because the set of back ends depends on
// whether a server was given. The fixtures are released there too, before the application object
// goes.
constexpr int Rows = 5000;

const QString CreateTable = QStringLiteral(
    "CREATE TABLE Accrual (Code INTEGER, StaffCode INTEGER, LeaveCode INTEGER, UnitCode INTEGER, "
    "LastUpdateDate DATE, Accrued FLOAT, Taken FLOAT, Note CHAR(20), PRIMARY KEY (Code))");
// Six parameters for eight columns: Accrued and Taken are the literal 0.
const QString InsertText = QStringLiteral(
    "INSERT INTO Accrual (Code, StaffCode, LeaveCode, UnitCode, LastUpdateDate, Accrued, Taken, Note) "
    "VALUES (:Code, :Staff, :Leave, :Unit, :Today, 0, 0, :Note)");
// The names are quoted because PostgreSQL would otherwise fold them to lower case and not find
// them. Placeholders are numbered without the two literals, so Note, the eighth column, is
// position 5.
const QString RawInsert = QStringLiteral(
    "INSERT INTO \"Accrual\" (\"Code\", \"StaffCode\", \"LeaveCode\", \"UnitCode\", \"LastUpdateDate\", \"Accrued\", "
    "\"Taken\", \"Note\") VALUES (?, ?, ?, ?, ?, 0, 0, ?)");
const QString SelectText = QStringLiteral("SELECT StaffCode, LeaveCode FROM Accrual WHERE Code = :Code");
const QString RawSelect = QStringLiteral("SELECT \"StaffCode\", \"LeaveCode\" FROM \"Accrual\" WHERE \"Code\" = ?");

struct Fixture
{
    Bench::BenchDatabase data;

    // The table is dropped first because a server may still hold it from an earlier run, in which
    // case the CREATE would fail.
    explicit Fixture(Backend backend)
        : data(backend, QStringLiteral("DBCustom"))
    {
        DatabaseSql::run(*data.database(), QStringLiteral("DROP TABLE IF EXISTS Accrual"), {}, false);
        DatabaseSql::run(*data.database(), CreateTable, {}, false);
    }

    // The insert runs use the keys 1 to 5,000 in every iteration, so rows left in the table would
    // violate the primary key.
    void empty() { DatabaseSql::run(*data.database(), QStringLiteral("DELETE FROM Accrual"), {}, false); }
};

std::map<Backend, std::unique_ptr<Fixture>> fixtures;

Fixture &fixture(Backend backend)
{
    // The first call for a back end adds a null entry and then fills it. Later calls find the same
    // fixture, so all benchmarks of a back end work on one table.
    auto &made = fixtures[backend];
    if (!made)
        made = std::make_unique<Fixture>(backend);
    return *made;
}

void label(benchmark::State &state, const Fixture &f)
{
    state.SetLabel(f.data.serverSyncLabel().toStdString());
    state.counters["rows"] = Rows;
}

// Gives the six parameters for one row: row 17 gets staff 3 and leave code 101. The raw insert run
// repeats these formulas by position, so a change here must be made there as well for the two to
// stay comparable.
void setRow(Query &query, int row, const QDate &today)
{
    query.setParam(QStringLiteral("Code"), row);
    query.setParam(QStringLiteral("Staff"), row / 8 + 1);
    query.setParam(QStringLiteral("Leave"), 100 + row % 8);
    query.setParam(QStringLiteral("Unit"), 99);
    query.setParam(QStringLiteral("Today"), today);
    query.setParam(QStringLiteral("Note"), QStringLiteral("Row %1").arg(row));
}

void BM_PreparedQueryInserts(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        // The clock is stopped while the rows of the last iteration are deleted, so only inserting
        // is measured.
        state.PauseTiming();
        f.empty();
        state.ResumeTiming();
        // Making and preparing the Query is timed, but happens once per 5,000 rows, so its share
        // of each row is small.
        Query insert;
        insert.setDatabase(f.data.database());
        insert.setSql(InsertText);
        insert.prepare();
        f.data.database()->startTransaction();
        for (int row = 1; row <= Rows; ++row) {
            setRow(insert, row, today);
            insert.execSql();
        }
        f.data.database()->commit();
    }
    label(state, f);
}

// A new Query for every row: the text is translated each time, the back end's statement is kept.
void BM_QueryPerRowInserts(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        state.PauseTiming();
        f.empty();
        state.ResumeTiming();
        f.data.database()->startTransaction();
        for (int row = 1; row <= Rows; ++row) {
            // The Query is made and destroyed within the row loop, so its own set-up counts 5,000
            // times per iteration. There is no explicit prepare(): the text is set, then the
            // parameters, then it runs.
            Query insert;
            insert.setDatabase(f.data.database());
            insert.setSql(InsertText);
            setRow(insert, row, today);
            insert.execSql();
        }
        f.data.database()->commit();
    }
    label(state, f);
}

void BM_RawInserts(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    QSqlDatabase raw = f.data.raw();
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        state.PauseTiming();
        f.empty();
        state.ResumeTiming();
        // The transaction is opened on the raw connection itself, the one the statement below is
        // prepared on, so all rows are committed together as in the Query runs.
        raw.transaction();
        QSqlQuery insert(raw);
        insert.prepare(RawInsert);
        for (int row = 1; row <= Rows; ++row) {
            insert.bindValue(0, row);
            insert.bindValue(1, row / 8 + 1);
            insert.bindValue(2, 100 + row % 8);
            insert.bindValue(3, 99);
            insert.bindValue(4, today);
            insert.bindValue(5, QStringLiteral("Row %1").arg(row));
            insert.exec();
        }
        raw.commit();
    }
    label(state, f);
}

void fill(Fixture &f)
{
    // Whatever an earlier benchmark left behind is removed first, so the table holds exactly the
    // keys 1 to 5,000. It is called before the timed loops, so its cost is not measured.
    f.empty();
    Query insert;
    insert.setDatabase(f.data.database());
    insert.setSql(InsertText);
    insert.prepare();
    f.data.database()->startTransaction();
    for (int row = 1; row <= Rows; ++row) {
        setRow(insert, row, QDate::currentDate());
        insert.execSql();
    }
    f.data.database()->commit();
}

void BM_PreparedQuerySelects(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    fill(f);
    Query select;
    select.setDatabase(f.data.database());
    select.setSql(SelectText);
    // Prepared once, outside the loop; what is timed is setting the key, opening, reading and
    // closing.
    select.prepare();
    for (auto _ : state) {
        // Leave codes cycle through 100 to 107 and each occurs 625 times, so one pass adds up to
        // 517,500. The raw run arrives at the same sum when every key is found.
        qint64 sum = 0;
        for (int row = 1; row <= Rows; ++row) {
            select.setParam(QStringLiteral("Code"), row);
            select.open();
            sum += select.fieldValue(QStringLiteral("LeaveCode")).toLongLong();
            // Closed before the next key is set, so that each open() runs the statement with the
            // new value.
            select.close();
        }
        benchmark::DoNotOptimize(sum);
    }
    label(state, f);
}

void BM_RawSelects(benchmark::State &state, Backend backend)
{
    Fixture &f = fixture(backend);
    fill(f);
    QSqlQuery select(f.data.raw());
    select.setForwardOnly(true);
    select.prepare(RawSelect);
    for (auto _ : state) {
        qint64 sum = 0;
        for (int row = 1; row <= Rows; ++row) {
            select.bindValue(0, row);
            select.exec();
            // A fresh result stands before its first row, so next() must succeed before a value is
            // read. Position 1 is LeaveCode, the second column selected.
            if (select.next())
                sum += select.value(1).toLongLong();
            // Releases the result but keeps the statement prepared for the next key.
            select.finish();
        }
        benchmark::DoNotOptimize(sum);
    }
    label(state, f);
}

using Body = void (*)(benchmark::State &, Backend);

void registerBenchmarks()
{
    QList<Backend> backends = {Backend::SQLite};
    if (Bench::serverGiven())
        backends << Backend::PostgreSQL;
    for (const Backend backend : backends) {
        const std::string suffix = std::string("/") + Bench::backendName(backend);
        // The first pair spells out its type so that the compiler can deduce the type of the whole
        // list; the bare braces after it convert to that type.
        for (const auto &[name, body] : {std::pair<const char *, Body>{"BM_PreparedQueryInserts", BM_PreparedQueryInserts},
                                         {"BM_QueryPerRowInserts", BM_QueryPerRowInserts},
                                         {"BM_RawInserts", BM_RawInserts},
                                         {"BM_PreparedQuerySelects", BM_PreparedQuerySelects},
                                         {"BM_RawSelects", BM_RawSelects}})
            benchmark::RegisterBenchmark((name + suffix).c_str(), body, backend)->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The map is global and would otherwise be destroyed after main returns, when the application
    // object is gone. Clearing it here closes the databases while Qt is still fully alive.
    fixtures.clear();
    return 0;
}
