// Leave-accrual rows in bulk beside plain prepared INSERTs of the same rows in one transaction:
// a new accrual type posted over 20,000 employees (one row each), then every employee's default
// rows over 5,000 employees and 8 types (40,000 rows). The rules also read the rows there are,
// draw the keys and date existing rows, so the ratios are what that costs.

#include "BenchModules.h"
#include "BenchRows.h"

#include "data/modules/CustomTables.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "shared/custom/LeaveAccrualRows.h"

#include <QDate>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using namespace BenchSupport;

constexpr int AllEmployees = 20000;
constexpr int DefaultsEmployees = 5000;
constexpr int Types = 8;

const QStringList AccrualColumns = {"StaffCode",      "Code",         "LeaveCode",  "UnitCode",   "LastUpdateDate",
                                    "InitialAccrued", "InitialAccruedHours", "Accrued", "AccruedHours", "Prorata",
                                    "ProRataHours",   "Total",        "TotalHours", "Taken",      "TakenHours"};

// One folder for both modules with the employees, 8 accrual types, a duration unit and the
// counters of code-list entries (12) and accrual rows (317).
struct Data : BenchModules
{
    int employees = AllEmployees;

    Data()
    {
        custom->startTransaction();
        insertRows(*custom, QStringLiteral("Staff"), {"Code", "Surname"}, AllEmployees,
                   [](int row) { return QVariantList{row, QStringLiteral("Surname%1").arg(row)}; });
        insertRows(*custom, QStringLiteral("TableCode"), {"Code", "ParentCode", "DescriptionLong", "ParameterNumber1"},
                   Types, [](int row) { return QVariantList{100 + row, 365, QStringLiteral("Leave %1").arg(row), 99}; });
        insertRows(*custom, QStringLiteral("TableCode"), {"Code", "ParentCode", "DescriptionLong", "ParameterNumber2"},
                   1, [](int) { return QVariantList{99, 352, QStringLiteral("Days"), 7.6}; });
        insertRows(*custom, QStringLiteral("TableCode"), {"Code", "ParameterNumber1"}, 2,
                   [](int row) { return QVariantList{row == 1 ? 12 : CustomDataShare::LeaveAccrualCounter, 1000}; });
        custom->commit();
        openModules();
    }

    void keepEmployees(int count)
    {
        if (employees == count)
            return;
        QSqlQuery drop(custom->connection());
        drop.prepare(QStringLiteral("DELETE FROM \"Staff\" WHERE \"Code\" > ?"));
        drop.addBindValue(count);
        drop.exec();
        employees = count;
    }

    void emptyAccruals() { runSql(*custom, QStringLiteral("DELETE FROM \"LeaveAccrual\"")); }

    // The same rows as the rules write, through one prepared statement in one transaction.
    void rawInserts(int employeeCount, int typeCount)
    {
        custom->startTransaction();
        const QDate today = QDate::currentDate();
        int code = 0;
        insertRows(*custom, QStringLiteral("LeaveAccrual"), AccrualColumns, employeeCount * typeCount, [&](int row) {
            QVariantList values{(row - 1) / typeCount + 1, ++code, 100 + (row - 1) % typeCount + 1, 99, today};
            for (int i = 0; i < 10; ++i)
                values << 0.0;
            return values;
        });
        custom->commit();
    }
};

Data &data()
{
    static Data made;
    return made;
}

void BM_QAccrualTypeBeforePost(benchmark::State &state)
{
    Data &made = data();
    made.keepEmployees(AllEmployees);
    Engine::DataSet &types = made.customTables->dataSet(QStringLiteral("QAccrualType"));
    types.open();
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        made.emptyAccruals();
        state.ResumeTiming();
        types.append();
        types.fieldByName(QStringLiteral("DescriptionLong"))->setAsString(QStringLiteral("Bench %1").arg(++added));
        types.fieldByName(QStringLiteral("ParameterNumber1"))->setAsInteger(99);
        types.post();
    }
    state.counters["rows"] = double(AllEmployees);
}
BENCHMARK(BM_QAccrualTypeBeforePost)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawTypeInserts(benchmark::State &state)
{
    Data &made = data();
    made.keepEmployees(AllEmployees);
    for (auto _ : state) {
        state.PauseTiming();
        made.emptyAccruals();
        state.ResumeTiming();
        made.rawInserts(AllEmployees, 1);
    }
    state.counters["rows"] = double(AllEmployees);
}
BENCHMARK(BM_RawTypeInserts)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AddEmployeeLeaveAccrualDefaultsAll(benchmark::State &state)
{
    Data &made = data();
    made.keepEmployees(DefaultsEmployees);
    // Only the 8 types of the set-up; the benchmark above added more.
    runSql(*made.custom, QStringLiteral("DELETE FROM \"TableCode\" WHERE \"ParentCode\" = 365 AND \"Code\" > 108"));
    for (auto _ : state) {
        state.PauseTiming();
        made.emptyAccruals();
        state.ResumeTiming();
        made.customTables->AddEmployeeLeaveAccrualDefaultsAll();
    }
    state.counters["rows"] = double(DefaultsEmployees * Types);
}
BENCHMARK(BM_AddEmployeeLeaveAccrualDefaultsAll)->Unit(benchmark::kMillisecond)->Iterations(5);

// A second run meets every row: each is only dated.
void BM_AddEmployeeLeaveAccrualDefaultsAllAgain(benchmark::State &state)
{
    Data &made = data();
    made.keepEmployees(DefaultsEmployees);
    made.customTables->AddEmployeeLeaveAccrualDefaultsAll();
    for (auto _ : state)
        made.customTables->AddEmployeeLeaveAccrualDefaultsAll();
    state.counters["rows"] = double(DefaultsEmployees * Types);
}
BENCHMARK(BM_AddEmployeeLeaveAccrualDefaultsAllAgain)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawDefaultsInserts(benchmark::State &state)
{
    Data &made = data();
    made.keepEmployees(DefaultsEmployees);
    for (auto _ : state) {
        state.PauseTiming();
        made.emptyAccruals();
        state.ResumeTiming();
        made.rawInserts(DefaultsEmployees, Types);
    }
    state.counters["rows"] = double(DefaultsEmployees * Types);
}
BENCHMARK(BM_RawDefaultsInserts)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
