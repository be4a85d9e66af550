// Education in bulk on SQLite: two courses added for 20,000 employees (40,000 rows, the review
// rows built, the codes drawn as one block, one transaction) beside raw INSERTs in one
// transaction; and the criteria query over 100,000 education rows with 20,000 employees in Emp
// beside the raw joined SELECT.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "processes/education/EducationBulk.h"
#include "processes/education/EducationFields.h"
#include "shared/TtvnDBISAMTable.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

using namespace EducationBulk;

namespace {

constexpr int Employees = 20000;
constexpr int Courses = 2;
// The held rows take the codes 1 to 100,000. removeNewRows relies on this to tell them from rows
// that a benchmark has added.
constexpr int HeldRows = 100000;
constexpr qint64 FirstCourse = 9701;
// The code counter starts far above HeldRows, so codes drawn for new rows neither meet a held code
// nor escape the cleanup.
constexpr qint64 FirstNewCode = 1000000;

// The benchmarks share these tables and lists, and each of them has to leave Education with only
// the held rows. Members are built in the order they are declared: data must stand before db,
// whose initializer uses it, and the cursors come after both so that they are destroyed first.
struct Data
{
    TestDatabase data{QStringLiteral("sesDBCustom")};
    Engine::Database *db = data.addDatabase(QStringLiteral("DBCustom"));
    std::unique_ptr<Engine::Table> codes, education, staff;
    TtvnDBISAMTable checkKey;
    Engine::MemTable entries, items;
    QList<Employee> employees;

    Data()
    {
        codes = BenchSupport::openTable(db, "TableCode");
        // The commit draws its new codes from this counter row, so it must be there before the
        // first bulk add.
        BenchSupport::appendRow(*codes, {{"Code", EducationCounter}, {"ParameterNumber1", FirstNewCode}});
        staff = BenchSupport::openTable(db, "Staff");
        BenchSupport::insertRows(*db, QStringLiteral("Staff"), {"Code", "FullName"}, Employees,
                                 [](int row) { return QVariantList{row, QStringLiteral("Employee %1").arg(row)}; });
        education = BenchSupport::openTable(db, "Education");
        // Five entries an employee, every tenth without a category.
        BenchSupport::insertRows(*db, QStringLiteral("Education"), {"Code", "StaffCode", "CourseCode", "Category", "Cost"},
                                 HeldRows, [](int row) {
                                     // Row 1 is employee 1 on course 9702 and row 20,001 is
                                     // employee 1 again. As 20,000 divides by both five and ten,
                                     // an employee's five rows share one course, and employees 10,
                                     // 20 and so on have no category in any of theirs. That leaves
                                     // 90,000 rows with "Induction".
                                     return QVariantList{row, (row - 1) % Employees + 1, FirstCourse + row % 5,
                                                         row % 10 == 0 ? QVariant() : QVariant(QStringLiteral("Induction")),
                                                         100.0 + row % 7};
                                 });
        // The rows were inserted through the database and not through these open cursors, so both
        // are refreshed before anything reads from them.
        staff->refresh();
        education->refresh();
        defineEntryTable(entries);
        for (int i = 0; i < Courses; ++i) {
            // The new entry stays open for editing after this call, so the course can be set
            // before post stores it. The two entries get courses 9701 and 9702.
            appendEntry(entries, 0);
            entries.fieldByName(QStringLiteral("CourseCode"))->setValue(FirstCourse + i);
            entries.post();
        }
        // This local list hides the member of the same name, the TableCode cursor, until the end
        // of the constructor.
        QList<qint64> codes;
        for (int code = 1; code <= Employees; ++code)
            codes << code;
        employees = employeesOf(*staff, codes);
        Engine::Query emp;
        emp.setDatabase(db);
        // The three statements run as one script, and the drop lets it start from an empty Emp.
        // Both criteria benchmarks depend on this table, which lists each employee once, so the
        // join neither drops nor doubles an education row.
        emp.setSql(QStringLiteral("drop table if exists memory Emp; create table memory Emp (Code integer); "
                                  "insert into memory Emp select Code from Staff"));
        emp.execSql();
    }
};

Data &data()
{
    static Data made;
    return made;
}

// Restores Education to its held rows after an add. Both adds write codes above 100,000, so one
// comparison finds their rows, and the refresh brings the shared cursor in line with the delete.
void removeNewRows(Data &d)
{
    BenchSupport::runSql(*d.db, QStringLiteral("DELETE FROM Education WHERE Code > %1").arg(HeldRows));
    d.education->refresh();
}

void BM_EducationBulkAdd(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        // The item table is shared with BM_BuildBulkAddItems and is set up again before each
        // build, so a run does not depend on what the last one left in it.
        defineItemPick(d.items);
        BuildBulkAddItems(d.items, d.entries, d.employees, nullptr);
        benchmark::DoNotOptimize(commitAdd({*d.db, *d.education, d.checkKey, *d.codes}, d.items));
        // The cleanup is kept out of the timing, and without it each run would add 40,000 rows
        // more for the next to work against.
        state.PauseTiming();
        removeNewRows(d);
        state.ResumeTiming();
    }
}
// The number of runs is fixed, because the library would otherwise choose it from the measured
// time and the untimed cleanup would be repeated just as often.
BENCHMARK(BM_EducationBulkAdd)->Unit(benchmark::kMillisecond)->Iterations(3);

// Times only the building of the review rows, which BM_EducationBulkAdd also includes; the
// difference between the two is roughly the cost of the commit. Nothing is written to Education,
// so no cleanup follows.
void BM_BuildBulkAddItems(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        defineItemPick(d.items);
        benchmark::DoNotOptimize(BuildBulkAddItems(d.items, d.entries, d.employees, nullptr));
    }
}
BENCHMARK(BM_BuildBulkAddItems)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawEducationInserts(benchmark::State &state)
{
    Data &d = data();
    QSqlDatabase connection = d.db->connection();
    for (auto _ : state) {
        connection.transaction();
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral("INSERT INTO \"Education\" (\"Code\", \"StaffCode\", \"CourseCode\", "
                                      "\"AttendFlag\", \"RequestDate\", \"RequestTime\") VALUES (?, ?, ?, ?, ?, ?)"));
        // The codes run from 5,000,001 to 5,040,000 in each run. They can be used again because
        // the previous run's rows have been deleted by then.
        qint64 next = 5000000;
        for (int employee = 1; employee <= Employees; ++employee)
            for (int course = 0; course < Courses; ++course) {
                // Binding by position overwrites the previous row's values, so the one prepared
                // INSERT is run 40,000 times.
                insert.bindValue(0, ++next);
                insert.bindValue(1, employee);
                insert.bindValue(2, FirstCourse + course);
                insert.bindValue(3, false);
                insert.bindValue(4, QDate(2024, 3, 5));
                insert.bindValue(5, QTime(10, 30));
                insert.exec();
            }
        connection.commit();
        state.PauseTiming();
        removeNewRows(d);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RawEducationInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CriteriaQuery(benchmark::State &state)
{
    Data &d = data();
    Engine::MemTable criteria;
    defineEntryTable(criteria);
    criteria.append();
    criteria.fieldByName(QStringLiteral("Code"))->setValue(CriteriaRow);
    criteria.fieldByName(QStringLiteral("Category"))->setValue(QStringLiteral("Induction"));
    criteria.post();
    // There is one tick for each education field, all off at first. A field needs both its tick
    // and its value in the criteria row, so Category is set above and ticked below.
    QList<bool> ticks(EducationFields::Count, false);
    ticks[1] = true; // Category
    const QString flags = EducationFields::flagsOf(ticks);
    Engine::Query query;
    query.setDatabase(d.db);
    for (auto _ : state) {
        OpenCriteriaQuery(query, criteria, flags);
        int rows = 0;
        // Walking to the end makes the fetching of the rows part of the time, as in the raw
        // SELECT, and not just the opening of the query.
        for (query.first(); !query.eof(); query.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
        query.close();
    }
}
BENCHMARK(BM_CriteriaQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawJoinedSelect(benchmark::State &state)
{
    QSqlDatabase connection = data().db->connection();
    for (auto _ : state) {
        QSqlQuery select(connection);
        // Qt need not keep rows already passed in a forward-only query, so memory use does not
        // grow with the 90,000 rows that match.
        select.setForwardOnly(true);
        select.prepare(QStringLiteral("SELECT ed.* FROM \"Education\" ed JOIN \"memory\".\"Emp\" e ON "
                                      "ed.\"StaffCode\" = e.\"Code\" WHERE ed.\"Category\" = ?"));
        select.bindValue(0, QStringLiteral("Induction"));
        select.exec();
        int rows = 0;
        while (select.next()) {
            // Each value is read from the record, so the comparison includes handing over the
            // column data. A null category equals nothing in SQL, which keeps those 10,000 rows
            // out of the result.
            const QSqlRecord record = select.record();
            for (int i = 0; i < record.count(); ++i)
                benchmark::DoNotOptimize(record.value(i));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_RawJoinedSelect)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
