// Leave gathered for payroll for 20,000 employees with five entries each, beside the raw SELECT
// and a plain loop building the same items; and a 20,000-item batch committed, beside the raw
// INSERTs and UPDATEs in one transaction, on SQLite.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "processes/leave/LeaveBatches.h"
#include "processes/leave/LeaveToPay.h"
#include "shared/TtvnDBISAMTable.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace LeaveToPay;

namespace {

// Times EntriesEach this makes 100,000 rows in Leave. The employee codes run from 1 to this
// number, and everyEmployee(), batchItems() and the raw INSERTs all count on that.
constexpr int Employees = 20000;
constexpr int EntriesEach = 5;
// The raw SELECT in BM_RawSelectAndLoop spells 9401 out in its text, so a new value for
// AnnualLeave has to be changed there as well.
constexpr qint64 AnnualLeave = 9401, UnitDays = 9402;
const QDate FirstJuly(2024, 7, 1);

// The period ends on 31 July 2024, after the last entry of the test data, which starts on 29 July
// and finishes on the 30th.
LeaveConversion::Conversion conversion()
{
    LeaveConversion::Conversion made;
    made.periodEnd = QDate(2024, 7, 31);
    made.unit = LeaveConversion::Days;
    return made;
}

// The members are built in the order they are declared: db comes from data, and the tables opened
// in the constructor hang on db. They are torn down in reverse, so the tables go before the
// database they read.
struct Data
{
    TestDatabase data{QStringLiteral("sesDBCustom")};
    Engine::Database *db = data.addDatabase(QStringLiteral("DBCustom"));
    std::unique_ptr<Engine::Table> codes, staff, leave, exports;
    TtvnDBISAMTable checkKey;
    Engine::MemTable pick, processed;
    Lookups lookups;

    Data()
    {
        codes = BenchSupport::openTable(db, "TableCode");
        BenchSupport::appendRow(*codes, {{"Code", AnnualLeave}, {"ParentCode", LeaveTypeList}, {"DescriptionLong", "Annual Leave"}});
        BenchSupport::appendRow(*codes, {{"Code", UnitDays}, {"ParentCode", DurationUnitList}, {"DescriptionLong", "Days"}});
        // The counter row lives in the same table as the two lists but is given no ParentCode. It
        // has to be reachable again when codes is handed to CommitPaySummary, which is why the
        // constructor ends with the filter off.
        BenchSupport::appendRow(*codes, {{"Code", LeaveBatches::LeaveCounter}, {"ParameterNumber1", 1000000}});
        staff = BenchSupport::openTable(db, "Staff");
        BenchSupport::insertRows(*db, QStringLiteral("Staff"), {"Code", "FullName"}, Employees, [](int row) {
            return QVariantList{row, QStringLiteral("Employee %1").arg(row)};
        });
        leave = BenchSupport::openTable(db, "Leave");
        BenchSupport::insertRows(*db, QStringLiteral("Leave"),
                                 {"Code", "StaffCode", "LeaveCode", "StartDate", "FinishDate", "Duration", "DurationType",
                                  "ApprovedYes", "TakenYes", "PayrolledFlag"},
                                 Employees * EntriesEach, [](int row) {
                                     // The five entries of an employee start a week apart: rows 1
                                     // to 5 give 1, 8, 15, 22 and 29 July, and row 6 is back at 1
                                     // July for the next employee.
                                     const QDate start = FirstJuly.addDays((row - 1) % EntriesEach * 7);
                                     // Integer division groups the rows by employee: rows 1 to 5
                                     // belong to employee 1, and row 6 gives 5 / 5 + 1 = 2. Each
                                     // entry covers two days, its start and the day after, which
                                     // agrees with the Duration of 2.0.
                                     return QVariantList{row, (row - 1) / EntriesEach + 1, AnnualLeave, start,
                                                         start.addDays(1), 2.0, UnitDays, true, true, false};
                                 });
        exports = BenchSupport::openTable(db, "LeaveExport");
        // The rows of Staff and Leave were inserted through the database and not through these
        // cursors, so the cursors are refreshed before anything reads them.
        staff->refresh();
        leave->refresh();
        definePickList(pick);
        defineProcessed(processed);
        // One cursor serves both lists in turn. The leave types must be showing while the pick
        // list and their names are read; the filter is then switched to the units for unitNames.
        codes->setFilter(QStringLiteral("ParentCode = %1").arg(LeaveTypeList));
        codes->setFiltered(true);
        FillLeaveTypes(pick, *codes, true);
        lookups.leaveTypeNames = namesOf(*codes);
        codes->setFilter(QStringLiteral("ParentCode = %1").arg(DurationUnitList));
        lookups.unitNames = namesOf(*codes);
        codes->setFiltered(false);
        // A borrowed pointer: staff keeps the ownership, and both live as long as this Data.
        lookups.staffWork = staff.get();
    }
};

// The data are built on the first call and then shared by the benchmarks of this program. Each
// benchmark calls this before its timed loop, so the building is not measured; what one benchmark
// changes, the next one sees, hence resetBatch().
Data &data()
{
    static Data made;
    return made;
}

QList<qint64> everyEmployee()
{
    QList<qint64> staff;
    for (int code = 1; code <= Employees; ++code)
        staff << code;
    return staff;
}

// The query and the list of employees are made once, outside the clock. The conversion is made
// anew in each round and counts towards the time, though it only sets two fields.
void BM_ProcessLveToPay(benchmark::State &state)
{
    Data &d = data();
    Engine::Query work;
    work.setDatabase(d.db);
    const QList<qint64> staff = everyEmployee();
    for (auto _ : state)
        benchmark::DoNotOptimize(ProcessLveToPay(work, d.pick, d.processed, staff, d.lookups, conversion(), {}));
}
// Iterations(3) fixes the number of rounds, which the library would otherwise choose by running
// time.
BENCHMARK(BM_ProcessLveToPay)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same selection read raw, and the items built by a plain loop over it.
void BM_RawSelectAndLoop(benchmark::State &state)
{
    QSqlDatabase connection = data().db->connection();
    const LeaveConversion::Conversion made = conversion();
    for (auto _ : state) {
        QSqlQuery select(connection);
        // The test data meet all four conditions as long as no entry is flagged as payrolled, so
        // 100,000 rows come back. The order of the columns is what the value(0) to value(8) reads
        // below rely on.
        select.exec(QStringLiteral("SELECT \"Code\", \"StaffCode\", \"LeaveCode\", \"StartDate\", \"StartTime\", "
                                   "\"FinishDate\", \"FinishTime\", \"Duration\", \"DurationType\" FROM \"Leave\" "
                                   "WHERE \"LeaveCode\" IN (9401) AND \"PayrolledFlag\" = 0 AND \"ApprovedYes\" = 1 "
                                   "AND \"TakenYes\" = 1 ORDER BY \"StaffCode\", \"LeaveCode\""));
        QList<Item> items;
        while (select.next()) {
            const WorkRow row{select.value(0).toLongLong(), select.value(1).toLongLong(), select.value(2).toLongLong(),
                              select.value(3).toDate(),     select.value(4).toTime(),     select.value(5).toDate(),
                              select.value(6).toTime(),     select.value(7).toDouble(),   select.value(8).toLongLong()};
            // AddToLveToPayProcessed returns a list, and the whole list is appended, however many
            // items it holds.
            items << AddToLveToPayProcessed(made, row, QString(), QStringLiteral("Annual Leave"), LeaveConversion::Days);
        }
        benchmark::DoNotOptimize(items.size());
    }
}
BENCHMARK(BM_RawSelectAndLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// A batch of the first entry of every employee.
QList<Item> batchItems()
{
    QList<Item> items;
    for (int staff = 1; staff <= Employees; ++staff) {
        // The code is worked out as in the test data: employee 3 gives 2 * 5 + 1 = 11, the row of
        // that employee's entry starting on 1 July. If EntriesEach or the row layout changes, both
        // places must still agree.
        const WorkRow row{(staff - 1) * EntriesEach + 1, staff, AnnualLeave, FirstJuly, QTime(), FirstJuly.addDays(1),
                          QTime(), 2.0, UnitDays};
        // Taking first() needs a list that is not empty, so the conversion must yield at least one
        // item for a two-day entry.
        Item item = AddToLveToPayProcessed(conversion(), row, QString(), QStringLiteral("Annual Leave"),
                                           LeaveConversion::Days)
                        .first();
        item.sendFlag = true;
        items << item;
    }
    return items;
}

// Puts back what the selection depends on and empties the export table, so that each round commits
// the same batch against the same number of rows. The cursors are refreshed because the SQL went
// past them.
void resetBatch(Data &d)
{
    BenchSupport::runSql(*d.db, QStringLiteral("UPDATE Leave SET PayrolledFlag = False"));
    BenchSupport::runSql(*d.db, QStringLiteral("DELETE FROM LeaveExport"));
    d.leave->refresh();
    d.exports->refresh();
}

void BM_CommitPaySummary(benchmark::State &state)
{
    Data &d = data();
    const QList<Item> items = batchItems();
    for (auto _ : state) {
        const LeaveBatches::CommitResult result = LeaveBatches::CommitPaySummary(
            {*d.db, *d.leave, *d.exports, d.staff.get(), d.checkKey, *d.codes, d.lookups.unitNames, QStringLiteral("BENCH")},
            items);
        benchmark::DoNotOptimize(result.entries);
        // The clock stands still while the batch is undone; only the commit itself is measured.
        state.PauseTiming();
        resetBatch(d);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommitPaySummary)->Unit(benchmark::kMillisecond)->Iterations(3);

// Writes the same 20,000 entries as batchItems() chooses, but with ready-made values. Opening the
// transaction, preparing the two statements and committing all lie inside the timed part.
void BM_RawInsertsAndUpdates(benchmark::State &state)
{
    Data &d = data();
    QSqlDatabase connection = d.db->connection();
    for (auto _ : state) {
        connection.transaction();
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral("INSERT INTO \"LeaveExport\" (\"StaffCode\", \"LeaveID\", \"FullName\", "
                                      "\"LeaveCode\", \"LeaveType\", \"StartDate\", \"FinishDate\", \"Duration\", "
                                      "\"DurationType\", \"ProcessNumber\", \"PayrolledDate\", \"PeriodEndDate\") "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery update(connection);
        update.prepare(QStringLiteral("UPDATE \"Leave\" SET \"PayrolledFlag\" = 1, \"PayrolledBy\" = ?, "
                                      "\"PayrolledDate\" = ?, \"Duration\" = ?, \"DurationHours\" = ?, "
                                      "\"PayrollProcessNbr\" = ? WHERE \"Code\" = ?"));
        for (int staff = 1; staff <= Employees; ++staff) {
            const int entry = (staff - 1) * EntriesEach + 1;
            const QVariantList values{staff, entry, QStringLiteral("Employee %1").arg(staff), AnnualLeave,
                                      QStringLiteral("Annual Leave"), FirstJuly, FirstJuly.addDays(1), 2.0,
                                      QStringLiteral("Days"), 1, FirstJuly, QDate(2024, 7, 31)};
            // Values are bound by position, so the list must keep the order of the columns named
            // in the INSERT.
            for (int i = 0; i < values.size(); ++i)
                insert.bindValue(i, values.at(i));
            insert.exec();
            // The last value is the key for the WHERE clause; the five before it follow the SET
            // list.
            const QVariantList changes{QStringLiteral("BENCH"), QDate(2024, 7, 31), 2.0, 16.0, 1, entry};
            for (int i = 0; i < changes.size(); ++i)
                update.bindValue(i, changes.at(i));
            update.exec();
        }
        connection.commit();
        state.PauseTiming();
        resetBatch(d);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RawInsertsAndUpdates)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
