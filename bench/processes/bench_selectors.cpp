// The employee selector over 20,000 employees: the list filled from the staff table beside a raw
// SELECT read into a vector of rows, and the memory table Emp written from 20,000 ticks beside
// one prepared INSERT per code in one transaction, on SQLite.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "processes/selectors/TFEmployeeSelector.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int Employees = 20000;

// The cursor on Staff is not kept; the selector reads through an Engine::Query and the raw
// benchmarks through the connection.
struct Data
{
    TestDatabase data{QStringLiteral("sesDBCustom")};
    Engine::Database *db = data.addDatabase(QStringLiteral("DBCustom"));

    Data()
    {
        BenchSupport::openTable(db, "Staff");
        BenchSupport::insertRows(*db, QStringLiteral("Staff"), {"Code", "FullName", "TerminateFlag"}, Employees,
                                 [](int row) {
                                     // Shuffles the names so that code order is not name order and
                                     // the sort has work to do: rows 1, 2 and 3 get 07919, 15838
                                     // and 03757. As 7919 shares no factor with 20,000, each
                                     // number from 0 to 19,999 comes up once. The padding to five
                                     // digits makes text order the same as number order.
                                     return QVariantList{row, QStringLiteral("Employee %1").arg((row * 7919) % Employees, 5, 10, QLatin1Char('0')),
                                                         row % 10 == 0};
                                 });
    }
};

Data &data()
{
    static Data made;
    return made;
}

// The selector and its page are made once and filled again in each round, so creating the widgets
// is not measured. No number of iterations is set, so the library chooses it.
void BM_RetrieveSelectedStaff(benchmark::State &state)
{
    Engine::Query work;
    work.setDatabase(data().db);
    TFEmployeeSelector selector;
    QWidget page;
    for (auto _ : state) {
        selector.RetrieveSelectedStaff(QString(), nullptr, &page, work);
        benchmark::DoNotOptimize(selector.memStaffSelector().recordCount());
    }
}
BENCHMARK(BM_RetrieveSelectedStaff)->Unit(benchmark::kMillisecond);

struct StaffRow
{
    qint64 code;
    QString name;
    bool terminated;
};

void BM_RawStaffRows(benchmark::State &state)
{
    QSqlDatabase connection = data().db->connection();
    for (auto _ : state) {
        QSqlQuery query(connection);
        // Has to be set before exec(). Qt then need not keep rows already passed, and the loop
        // below only ever moves forward.
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT \"Code\", \"FullName\", \"TerminateFlag\" FROM \"Staff\" ORDER BY \"FullName\""));
        std::vector<StaffRow> rows;
        while (query.next())
            rows.push_back({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toBool()});
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_RawStaffRows)->Unit(benchmark::kMillisecond);

void BM_FillMemoryEmp(benchmark::State &state)
{
    Engine::Query work;
    work.setDatabase(data().db);
    TFEmployeeSelector selector;
    QWidget page;
    // The list must be filled before GridSelect(true) has rows to tick. Both happen once, outside
    // the clock, so the loop times only the writing of Emp.
    selector.RetrieveSelectedStaff(QString(), nullptr, &page, work);
    selector.GridSelect(true);
    for (auto _ : state)
        selector.FillMemoryEmp(work);
}
BENCHMARK(BM_FillMemoryEmp)->Unit(benchmark::kMillisecond);

void BM_RawEmpInserts(benchmark::State &state)
{
    QSqlDatabase connection = data().db->connection();
    for (auto _ : state) {
        QSqlQuery run(connection);
        // Clears away the table of the round before; on the first round there is none, hence IF
        // EXISTS. Dropping and creating are part of the measured time.
        run.exec(QStringLiteral("DROP TABLE IF EXISTS temp.EmpRaw"));
        run.exec(QStringLiteral("CREATE TEMP TABLE EmpRaw (Code INTEGER)"));
        connection.transaction();
        QSqlQuery insert(connection);
        // Can be prepared only once the table exists, as SQLite compiles the statement against it.
        insert.prepare(QStringLiteral("INSERT INTO temp.EmpRaw VALUES (?)"));
        for (int code = 1; code <= Employees; ++code) {
            insert.bindValue(0, code);
            insert.exec();
        }
        connection.commit();
    }
}
BENCHMARK(BM_RawEmpInserts)->Unit(benchmark::kMillisecond);

} // namespace
