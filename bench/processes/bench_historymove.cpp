// 10,000 medical history entries of two types moved into leave history under one leave type,
// in one transaction with the leave keys drawn, beside raw INSERTs and DELETEs of the same rows
// of the same columns in one transaction, on SQLite.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "processes/medical/HistoryMove.h"
#include "shared/TtvnDBISAMTable.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace HistoryMove;

namespace {

constexpr int Entries = 10000;
constexpr int Employees = 100;
// Physio takes the code 9701 and Doctor Visit the one after it. The setup, the mappings and the
// raw INSERT all use these constants, so a changed code stays consistent between them.
constexpr qint64 FirstType = 9701, SickLeave = 9711, Days = 9721;
constexpr qint64 FirstEntry = 1;

// Holds the one database that both benchmarks work on, along with the cursors and work objects the
// move needs. Both expect MedicalHistory full and Leave empty at the start of a run, and restore
// that state themselves after each one. As db is initialized from data, data has to be declared
// first.
struct Data
{
    TestDatabase data{QStringLiteral("sesDBCustom")};
    Engine::Database *db = data.addDatabase(QStringLiteral("DBCustom"));
    std::unique_ptr<Engine::Table> codes, staff, accruals, medical, leave;
    std::unique_ptr<Engine::Table> leaveTypes, durations, actions;
    TtvnDBISAMTable checkKey;
    Engine::Query work;

    // Opens a cursor of its own on TableCode that shows only the children of one parent code, so
    // several lists can stand open on the same table at once. The caller owns the cursor.
    static std::unique_ptr<Engine::Table> list(Engine::Database *db, int parent)
    {
        auto cursor = std::make_unique<Engine::Table>();
        cursor->setDatabase(db);
        cursor->setTableName(QStringLiteral("TableCode"));
        cursor->setFilter(QStringLiteral("ParentCode = %1").arg(parent));
        cursor->setFiltered(true);
        cursor->open();
        return cursor;
    }

    Data()
    {
        codes = BenchSupport::openTable(db, "TableCode");
        // The type codes go in before the filtered lists further down are opened, so each list
        // finds its entries: two medical types, one leave type and one duration type.
        for (const auto &[code, parent, name] :
             {std::tuple{FirstType, MedicalTypeList, "Physio"}, {FirstType + 1, MedicalTypeList, "Doctor Visit"},
              {SickLeave, LeaveTypeList, "Sick Leave"}, {Days, DurationTypeList, "Days"}})
            BenchSupport::appendRow(*codes, {{"Code", code}, {"ParentCode", parent}, {"DescriptionLong", name}});
        // These rows are counters, each with the last number used. LeaveCounter starts at 0, and
        // the leave keys are drawn from it.
        for (const auto &[counter, last] : {std::pair{12, 20000}, {317, 100000}, {int(LeaveCounter), 0}})
            BenchSupport::appendRow(*codes, {{"Code", counter}, {"ParameterNumber1", last}});
        staff = BenchSupport::openTable(db, "Staff");
        BenchSupport::insertRows(*db, QStringLiteral("Staff"), {"Code", "FullName", "ContactCode"}, Employees,
                                 [](int row) { return QVariantList{row, QStringLiteral("Employee %1").arg(row), 0}; });
        accruals = BenchSupport::openTable(db, "LeaveAccrual");
        medical = BenchSupport::openTable(db, "MedicalHistory");
        leave = BenchSupport::openTable(db, "Leave");
        // Only the opening matters here; the cursor is dropped at once, whereas the tables above
        // are kept for the move.
        BenchSupport::openTable(db, "IncidentAction");
        leaveTypes = list(db, LeaveTypeList);
        durations = list(db, DurationTypeList);
        actions = list(db, IncidentActionList);
        work.setDatabase(db);
        fillMedical();
    }

    // Fills MedicalHistory for the first run and again after each one. The codes are 1 to 10,000
    // each time, so the table has to be empty of them when this is called.
    void fillMedical()
    {
        BenchSupport::insertRows(*db, QStringLiteral("MedicalHistory"),
                                 {"Code", "StaffCode", "ActionCode", "StartDate", "Duration", "DurationType", "Reason",
                                  "Results", "Notes"},
                                 Entries, [](int row) {
                                     // Row 7 belongs to employee 8, has type 9702 and starts on 8
                                     // January 2024. The remainders give each of the 100 employees
                                     // 100 entries, each type 5,000, and start dates that begin
                                     // again at 1 January with row 300.
                                     return QVariantList{row, row % Employees + 1, FirstType + row % 2,
                                                         QDate(2024, 1, 1).addDays(row % 300), 1.0,
                                                         QStringLiteral("Days"), QStringLiteral("Back"),
                                                         QStringLiteral("Improving"), QStringLiteral("See again")};
                                 });
    }

    // Groups this object's tables and work objects in the nested form the move takes. The leave
    // type list appears twice, once for the move itself and once in the inner group, and both are
    // the same cursor.
    Cursors cursors()
    {
        return {*db, *leaveTypes, {work, *staff, *accruals, *leaveTypes, {checkKey, *codes}}, *durations, *actions};
    }
};

Data &data()
{
    static Data made;
    return made;
}

// Both medical types lead to the one leave type. The names and codes repeat those put into
// TableCode by the setup, so a change there has to be made here as well.
const QList<Mapping> mappings{{FirstType, QStringLiteral("Physio"), QStringLiteral("Sick Leave"), SickLeave},
                              {FirstType + 1, QStringLiteral("Doctor Visit"), QStringLiteral("Sick Leave"), SickLeave}};

void BM_CommitToActiveData(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        // The second date is the day that the raw benchmark writes as PayrolledDate.
        benchmark::DoNotOptimize(CommitToActiveData(d.cursors(), mappings, {QDate(), QDate(2024, 3, 5)}));
        // The move takes the entries out of MedicalHistory, so without the refill a second run
        // would have nothing to move. Emptying Leave and filling the medical rows again is done
        // off the clock.
        state.PauseTiming();
        BenchSupport::runSql(*d.db, QStringLiteral("DELETE FROM Leave"));
        d.fillMedical();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommitToActiveData)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawInsertsAndDeletes(benchmark::State &state)
{
    Data &d = data();
    QSqlDatabase connection = d.db->connection();
    for (auto _ : state) {
        connection.transaction();
        QSqlQuery read(connection);
        // The loop below reads these columns by number, from 0 for Code to 14 for PerformedBy, so
        // a column added or moved here shifts the numbers used there.
        read.exec(QStringLiteral("SELECT \"Code\", \"StaffCode\", \"Category\", \"StartDate\", \"FinishDate\", "
                                 "\"Duration\", \"DurationType\", \"Cost\", \"Contrib$\", \"Contrib%\", \"Reason\", "
                                 "\"Results\", \"Notes\", \"NotesPlain\", \"PerformedBy\" FROM \"MedicalHistory\""));
        // The same columns as the move writes.
        QSqlQuery insert(connection);
        // There are 29 columns and as many placeholders: twelve with the same values for all rows,
        // then seventeen that are set entry by entry. The binding below follows this order
        // exactly.
        insert.prepare(QStringLiteral(
            "INSERT INTO \"Leave\" (\"ApprovedYes\", \"ApprovedNo\", \"TakenYes\", \"TakenNo\", \"PayrolledFlag\", "
            "\"PayrolledBy\", \"PayrolledDate\", \"PayrolledTime\", \"PayrollProcessNbr\", \"CreatedBy\", "
            "\"CreatedByEmployee\", \"CreatedWhen\", \"Code\", \"StaffCode\", \"LeaveCode\", \"Category\", "
            "\"StartDate\", \"FinishDate\", \"Duration\", \"DurationType\", \"Cost\", \"Contrib$\", \"Contrib%\", "
            "\"Reason\", \"Notes\", \"NotesPlain\", \"ApprovedBy\", \"PayrollKey\", \"IsAction\") "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery remove(connection);
        remove.prepare(QStringLiteral("DELETE FROM \"MedicalHistory\" WHERE \"Code\" = ?"));
        // The time is taken once a run, so all the rows of a run carry the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        // Leave codes start again from 1 in each run, which works because Leave is emptied between
        // runs.
        qint64 next = 0;
        while (read.next()) {
            const QVariantList shared{true, false, true, false, true, QStringLiteral("JSMITH"), QDate(2024, 3, 5),
                                      now.time(), -1, QStringLiteral("JSMITH"), QStringLiteral("John Smith"), now};
            // The position moves on with each bind, so the order of the statements below decides
            // which column a value lands in. The shared values take 0 to 11 and the leave code
            // comes next at 12.
            int at = 0;
            for (const QVariant &value : shared)
                insert.bindValue(at++, value);
            insert.bindValue(at++, ++next);
            insert.bindValue(at++, read.value(1));
            insert.bindValue(at++, SickLeave);
            // Column 6 is passed over: the medical row holds the duration type as the text "Days",
            // while the leave row gets the code 9721, bound right after these four.
            for (int column : {2, 3, 4, 5})
                insert.bindValue(at++, read.value(column));
            insert.bindValue(at++, Days);
            for (int column : {7, 8, 9, 10})
                insert.bindValue(at++, read.value(column));
            // Leave has no separate column here for the results, so they are put in front of the
            // notes with two carriage returns between: "Improving", a blank line, "See again". A
            // null on either side becomes empty text and the separator stays.
            insert.bindValue(at++, read.value(11).toString() + QStringLiteral("\r\r") + read.value(12).toString());
            insert.bindValue(at++, read.value(11).toString() + QStringLiteral("\r\r") + read.value(13).toString());
            insert.bindValue(at++, read.value(14));
            // The key is the letter P and the employee's code, so employee 8 gets P8.
            insert.bindValue(at++, QStringLiteral("P%1").arg(read.value(1).toInt()));
            insert.bindValue(at++, false);
            insert.exec();
            // The entry is deleted by its own code right after its leave row is inserted, which
            // makes one DELETE for each INSERT, 10,000 of both in a run.
            remove.bindValue(0, read.value(0));
            remove.exec();
        }
        connection.commit();
        // The clock stops only after the commit, so writing the transaction out is counted while
        // putting the tables back is not.
        state.PauseTiming();
        BenchSupport::runSql(*d.db, QStringLiteral("DELETE FROM Leave"));
        d.fillMedical();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RawInsertsAndDeletes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
