// The dialect's SQL beside plain Qt SQL in the same run: a SELECT ... INTO MEMORY of a join of
// 100,000 leave rows with 20,000 staff rows, read back from the memory table; and the
// translation of a statement of the report generator's size.

#include "BenchBackend.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Session.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Engine;

namespace {

// The code loads a staff table and a leave table into one database, then times three ways of
// copying their join into a memory or temporary table and reading it back, and separately times
// translating a long report statement without running it. A single fixture, built on first use,
// serves all of the benchmarks, so loading stays outside the timed loops. It works on SQLite in a
// temporary directory, or on PostgreSQL when a server is given, so one run covers one back end.
// The copying benchmarks check the number of rows they read against the number of leave rows
// loaded.
constexpr int staffCount = 20000;
constexpr int leaveCount = 100000;

// Two statements in one text: the first fills the memory table, the second reads it back. Every
// leave row refers to an existing staff code and staff codes are unique, so the inner join yields
// exactly one row per leave row, 100,000 in all.
const QString intoMemory = QStringLiteral(
    "SELECT A.'Code', A.'StaffCode', A.'StartDate', A.'Duration', B.'Surname', B.'FirstName'\n"
    "INTO MEMORY LeaveStaff\nFROM 'Leave.DAT' A JOIN 'STAFF.DAT' B ON (A.StaffCode = B.Code);\n"
    "SELECT * FROM MEMORY LeaveStaff");

// Builds the same join in plain SQL for either back end. SQLite gets an ordinary table in the
// schema named memory, which must already exist on the connection; PostgreSQL gets a temporary
// table, created under its bare name and afterwards reached through pg_temp. The columns match
// those of the dialect statement, so both sides copy and read equally wide rows.
QString rawIntoMemory(Backend backend)
{
    const QString target = backend == Backend::SQLite ? QStringLiteral("\"memory\".\"RawLeaveStaff\"")
                                                      : QStringLiteral("pg_temp.\"RawLeaveStaff\"");
    const QString create = backend == Backend::SQLite ? QStringLiteral("CREATE TABLE ")
                                                      : QStringLiteral("CREATE TEMPORARY TABLE ");
    return create + (backend == Backend::SQLite ? target : QStringLiteral("\"RawLeaveStaff\""))
        + QStringLiteral(" AS SELECT \"A\".\"Code\", \"A\".\"StaffCode\", \"A\".\"StartDate\", \"A\".\"Duration\", "
                         "\"B\".\"Surname\", \"B\".\"FirstName\" FROM \"Leave\" \"A\" JOIN \"Staff\" \"B\" "
                         "ON \"A\".\"StaffCode\" = \"B\".\"Code\"");
}

// A report over leave with four joined tables, twenty columns, criteria and a sort order.
const QString reportStatement = QStringLiteral(
    "select A.'StaffCode',A.'Code',A.'LeaveCode',A.'StartDate',A.'FinishDate',A.'Duration',A.'Category',"
    "A.'ApprovedYes',A.'PayrolledFlag',B.'Surname',B.'FirstName',B.'HireDate',B.'BirthDate',B.'EmploymentType',"
    "B.'LocLevelDescription1',C.'DescriptionLong',D.'DescriptionShort',E.'Surname' as Approver__Surname,"
    "CAST(0 AS INTEGER) AS 'calc_Age',CAST(' ' AS CHARACTER(250)) AS 'calc_LeaveDescription'\n"
    "INTO MEMORY memQuery\n"
    "FROM 'Leave.DAT' A LEFT OUTER JOIN 'STAFF.DAT' B ON (A.StaffCode = B.Code) LEFT OUTER JOIN 'TableCode.DAT' C "
    "ON (A.LeaveCode = C.Code) LEFT OUTER JOIN 'TableCode.DAT' D ON (A.DurationType = D.Code) LEFT OUTER JOIN "
    "'STAFF.DAT' E ON (A.ApprovedBy = E.Code)\n"
    "where (UPPER(B.Surname) LIKE 'SM%') or (UPPER(B.Surname) LIKE 'JO%') and (A.StartDate >= '2024-01-01') and "
    "(A.StartDate IS NOT NULL) and (EXTRACT(YEAR FROM B.HireDate) = 2003) and ((A.LeaveCode = 365) or (A.LeaveCode = 366)) "
    "and (A.Duration > 0.5) and (A.ApprovedYes = True) and (B.TerminateFlag = False)\n"
    "order by Surname,StartDate\nTOP 100");

struct Fixture
{
    // Members are destroyed in reverse order, so the session goes before the directory that holds
    // its SQLite files. Declaring dir after session would remove the files while the session still
    // exists.
    QTemporaryDir dir;
    std::unique_ptr<Session> session;
    // A plain pointer obtained from the session, to be used only while the session lives.
    Database *db = nullptr;
    Backend backend = Backend::SQLite;

    Fixture()
    {
        // Without a server the database lives in the temporary directory; with one, the session is
        // opened in remote mode and gets its server settings before the database is added.
        if (!Bench::serverGiven()) {
            session = std::make_unique<Session>(QStringLiteral("sesBench"));
            db = session->addDatabase(QStringLiteral("DBCommon"), dir.path());
        } else {
            backend = Backend::PostgreSQL;
            session = std::make_unique<Session>(QStringLiteral("sesBench"), Session::Mode::Remote);
            session->setServerSettings(Bench::serverSettings());
            db = session->addDatabase(QStringLiteral("DBCommon"));
        }
        db->open();
        // A server keeps its tables between runs, so they are dropped before being created again.
        // The inserts below name no columns, which makes the column order here the order in which
        // their values must be bound.
        DatabaseSql::run(*db, QStringLiteral(
            "DROP TABLE IF EXISTS Leave; DROP TABLE IF EXISTS Staff; DROP TABLE IF EXISTS TableCode;"
            "CREATE TABLE Staff (Code INTEGER, Surname CHAR(30), FirstName CHAR(30), HireDate DATE, BirthDate DATE,"
            " TerminateFlag BOOLEAN, EmploymentType CHAR(20), LocLevelDescription1 CHAR(30), PRIMARY KEY (Code));"
            "CREATE TABLE Leave (StaffCode FLOAT, Code INTEGER, LeaveCode INTEGER, StartDate DATE, FinishDate DATE,"
            " Duration FLOAT, DurationType INTEGER, Category CHAR(30), ApprovedYes BOOLEAN, ApprovedBy INTEGER,"
            " PayrolledFlag BOOLEAN, PRIMARY KEY (StaffCode, Code));"
            "CREATE TABLE TableCode (Code INTEGER, DescriptionShort CHAR(15), DescriptionLong CHAR(30), PRIMARY KEY (Code))"),
            {}, false);
        QSqlDatabase c = db->connection();
        // All 120,000 inserts share one transaction. Otherwise every insert would be committed on
        // its own, which makes loading far slower.
        db->startTransaction();
        QSqlQuery staff(c);
        staff.prepare(QStringLiteral("INSERT INTO \"Staff\" VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDate base(1990, 1, 1);
        for (int i = 1; i <= staffCount; ++i) {
            // addBindValue fills the placeholders from left to right, and exec() starts the count
            // again for the next row. Adding or moving a column means changing the placeholders
            // and these calls together.
            staff.addBindValue(i);
            staff.addBindValue(QStringLiteral("Surname%1").arg(i));
            staff.addBindValue(QStringLiteral("First%1").arg(i % 300));
            staff.addBindValue(base.addDays(i % 9000).toString(Qt::ISODate));
            // Birth dates run backwards from the base date and hire dates forwards: staff 1 is
            // hired on 2 January 1990 and born on 31 December 1989.
            staff.addBindValue(base.addDays(-(i % 15000)).toString(Qt::ISODate));
            staff.addBindValue(i % 10 == 0);
            staff.addBindValue(QStringLiteral("Type%1").arg(i % 5));
            staff.addBindValue(QStringLiteral("Location%1").arg(i % 20));
            staff.exec();
        }
        QSqlQuery leave(c);
        leave.prepare(QStringLiteral("INSERT INTO \"Leave\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= leaveCount; ++i) {
            // Leave 1 belongs to staff 2, and leave 20,000 wraps round to staff 1, so each of the
            // 20,000 staff has five leave rows. The value is bound as a double because StaffCode
            // is FLOAT in this table, although Code in Staff is an integer.
            leave.addBindValue(double(i % staffCount + 1));
            leave.addBindValue(i);
            leave.addBindValue(365 + i % 3);
            leave.addBindValue(QDate(2024, 1, 1).addDays(i % 360).toString(Qt::ISODate));
            leave.addBindValue(QDate(2024, 1, 3).addDays(i % 360).toString(Qt::ISODate));
            // Durations cycle through 0 to 3.5 in steps of a half.
            leave.addBindValue(0.5 * (i % 8));
            leave.addBindValue(350 + i % 2);
            leave.addBindValue(QStringLiteral("Category%1").arg(i % 7));
            leave.addBindValue(i % 2 == 0);
            leave.addBindValue(i % staffCount + 1);
            leave.addBindValue(false);
            leave.exec();
        }
        db->commit();
        // Gives the PostgreSQL planner statistics for the freshly loaded tables, so that its plan
        // for the join does not depend on whether autovacuum has got to them yet.
        if (backend == Backend::PostgreSQL)
            QSqlQuery(c).exec(QStringLiteral("ANALYZE"));
    }
};

Fixture &fixture()
{
    // Built on the first call and reused afterwards. Each benchmark calls this before its loop, so
    // the loading is not part of any measured time.
    static Fixture f;
    return f;
}

void BM_IntoMemoryDialect(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        // One call runs both statements, and its result carries the rows of the final SELECT. No
        // drop is issued here between iterations, although the name of the memory table stays the
        // same.
        const SqlRunResult result = DatabaseSql::run(*f.db, intoMemory, {}, true);
        // A run with the wrong number of rows is reported as an error and its loop ends, so a
        // broken join cannot pass for a fast one.
        if (result.rows.size() != leaveCount)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(result.rows.data());
    }
}

void BM_IntoMemoryRaw(benchmark::State &state)
{
    Fixture &f = fixture();
    QSqlDatabase c = f.db->connection();
    const QString target = f.backend == Backend::SQLite ? QStringLiteral("\"memory\".\"RawLeaveStaff\"")
                                                        : QStringLiteral("pg_temp.\"RawLeaveStaff\"");
    for (auto _ : state) {
        QSqlQuery query(c);
        // Rows are read once from first to last, so Qt need not cache them for moving backwards.
        query.setForwardOnly(true);
        // The table from the previous iteration is still on this connection and would make the
        // CREATE fail. The drop is part of the timed work.
        query.exec(QStringLiteral("DROP TABLE IF EXISTS ") + target);
        if (!query.exec(rawIntoMemory(f.backend)))
            state.SkipWithError(qPrintable(query.lastError().text()));
        query.exec(QStringLiteral("SELECT * FROM ") + target);
        QList<QList<QVariant>> rows;
        const int columns = query.record().count();
        while (query.next()) {
            // Every value is copied into a list of rows, so this side also ends up holding the
            // whole result in memory as the dialect run does.
            QList<QVariant> row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << query.value(i);
            rows << row;
        }
        if (rows.size() != leaveCount)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows.data());
    }
}

// The same through a Query, as screens and reports read it: open, then every field of every row
// read by the dataset's navigation.
void BM_IntoMemoryQuery(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        // A new Query in each iteration, so translating, running and opening are all timed along
        // with the walk.
        Query query;
        query.setDatabase(f.db);
        query.setSql(intoMemory);
        query.open();
        // Collected after open(), when the result's fields exist, and then reused for every row
        // without looking them up again.
        QList<Field *> fields;
        for (int i = 0; i < query.fieldCount(); ++i)
            fields << query.field(i);
        int rows = 0;
        for (query.first(); !query.eof(); query.next()) {
            for (Field *field : std::as_const(fields))
                benchmark::DoNotOptimize(field->value());
            ++rows;
        }
        if (rows != leaveCount)
            state.SkipWithError("wrong row count");
    }
}

void BM_TranslateReportStatement(benchmark::State &state)
{
    Fixture &f = fixture();
    // The same schema object is passed to the call before the loop and to those within it, so what
    // it has read from the catalogue can serve the timed calls.
    const std::unique_ptr<ConnectionSchema> schema = DatabaseSql::schemaOf(*f.db);
    const SqlTranslator &translator = DatabaseSql::translator(f.backend);
    translator.translate(reportStatement, *schema); // reads the catalogue once
    for (auto _ : state)
        benchmark::DoNotOptimize(translator.translate(reportStatement, *schema));
}

} // namespace

BENCHMARK(BM_IntoMemoryDialect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntoMemoryRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntoMemoryQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslateReportStatement)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Created before any benchmark runs, because Qt needs an application object to load its SQL
    // driver plugins. This is why the program has its own main instead of the library's.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
