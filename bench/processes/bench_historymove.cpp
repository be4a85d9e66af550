// 10,000 medical history entries of two types moved into leave history under one leave type,
// in one transaction with the leave keys drawn, beside raw INSERTs and DELETEs of the same rows
// in one transaction, on SQLite.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "processes/medical/HistoryMove.h"
#include "shared/TtvnDBISAMTable.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace HistoryMove;

namespace {

constexpr int Entries = 10000;
constexpr int Employees = 100;
constexpr qint64 FirstType = 9701, SickLeave = 9711, Days = 9721;
constexpr qint64 FirstEntry = 1;

struct Data
{
    TestDatabase data{QStringLiteral("sesDBCustom")};
    Engine::Database *db = data.addDatabase(QStringLiteral("DBCustom"));
    std::unique_ptr<Engine::Table> codes, staff, accruals, medical, leave;
    std::unique_ptr<Engine::Table> leaveTypes, durations, actions;
    TtvnDBISAMTable checkKey;
    Engine::Query work;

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
        for (const auto &[code, parent, name] :
             {std::tuple{FirstType, MedicalTypeList, "Physio"}, {FirstType + 1, MedicalTypeList, "Doctor Visit"},
              {SickLeave, LeaveTypeList, "Sick Leave"}, {Days, DurationTypeList, "Days"}})
            BenchSupport::appendRow(*codes, {{"Code", code}, {"ParentCode", parent}, {"DescriptionLong", name}});
        for (const auto &[counter, last] : {std::pair{12, 20000}, {317, 100000}, {int(LeaveCounter), 0}})
            BenchSupport::appendRow(*codes, {{"Code", counter}, {"ParameterNumber1", last}});
        staff = BenchSupport::openTable(db, "Staff");
        BenchSupport::insertRows(*db, QStringLiteral("Staff"), {"Code", "FullName", "ContactCode"}, Employees,
                                 [](int row) { return QVariantList{row, QStringLiteral("Employee %1").arg(row), 0}; });
        accruals = BenchSupport::openTable(db, "LeaveAccrual");
        medical = BenchSupport::openTable(db, "MedicalHistory");
        leave = BenchSupport::openTable(db, "Leave");
        BenchSupport::openTable(db, "IncidentAction");
        leaveTypes = list(db, LeaveTypeList);
        durations = list(db, DurationTypeList);
        actions = list(db, IncidentActionList);
        work.setDatabase(db);
        fillMedical();
    }

    void fillMedical()
    {
        BenchSupport::insertRows(*db, QStringLiteral("MedicalHistory"),
                                 {"Code", "StaffCode", "ActionCode", "StartDate", "Duration", "DurationType", "Reason",
                                  "Results", "Notes"},
                                 Entries, [](int row) {
                                     return QVariantList{row, row % Employees + 1, FirstType + row % 2,
                                                         QDate(2024, 1, 1).addDays(row % 300), 1.0,
                                                         QStringLiteral("Days"), QStringLiteral("Back"),
                                                         QStringLiteral("Improving"), QStringLiteral("See again")};
                                 });
    }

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

const QList<Mapping> mappings{{FirstType, QStringLiteral("Physio"), QStringLiteral("Sick Leave"), SickLeave},
                              {FirstType + 1, QStringLiteral("Doctor Visit"), QStringLiteral("Sick Leave"), SickLeave}};

void BM_CommitToActiveData(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CommitToActiveData(d.cursors(), mappings, {QDate(), QDate(2024, 3, 5)}));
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
        read.exec(QStringLiteral("SELECT \"Code\", \"StaffCode\", \"StartDate\", \"Duration\", \"Reason\", \"Results\", "
                                 "\"Notes\" FROM \"MedicalHistory\""));
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral("INSERT INTO \"Leave\" (\"Code\", \"StaffCode\", \"LeaveCode\", \"StartDate\", "
                                      "\"Duration\", \"DurationType\", \"Reason\", \"Notes\", \"ApprovedYes\", "
                                      "\"TakenYes\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery remove(connection);
        remove.prepare(QStringLiteral("DELETE FROM \"MedicalHistory\" WHERE \"Code\" = ?"));
        qint64 next = 0;
        while (read.next()) {
            insert.bindValue(0, ++next);
            insert.bindValue(1, read.value(1));
            insert.bindValue(2, SickLeave);
            insert.bindValue(3, read.value(2));
            insert.bindValue(4, read.value(3));
            insert.bindValue(5, Days);
            insert.bindValue(6, read.value(4));
            insert.bindValue(7, read.value(5).toString() + QStringLiteral("\r\r") + read.value(6).toString());
            insert.bindValue(8, true);
            insert.bindValue(9, true);
            insert.exec();
            remove.bindValue(0, read.value(0));
            remove.exec();
        }
        connection.commit();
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
