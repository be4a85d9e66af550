// A tab-filter change on a child list of 100,000 rows: the handler's filter text set on the
// skill cursor and its count taken, beside the raw COUNT(*) of the same rows with bound values.

#include "TestDatabase.h"

#include "data/filters/TabFilters.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "shared/catalogue/Catalogue.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>
#include <benchmark/benchmark.h>

namespace {

constexpr int Employees = 1000;
constexpr int SkillsEach = 100; // 100,000 rows
constexpr qint64 Employee = 500;
// Each employee's 100 skills are spread evenly over these five, 20 rows to a type. The last one
// contains an apostrophe, so the filter text has to carry a quote inside a value.
const char *const Types[] = {"Driving", "First Aid", "Welding", "Forklift", "O'Brien method"};

struct Rows
{
    // Comes before the cursor so that the database outlives it on destruction.
    TestDatabase data;
    Engine::Database *custom = nullptr;
    std::unique_ptr<Engine::Table> skills;

    Rows()
    {
        custom = data.addDatabase(QStringLiteral("DBCustom"));
        custom->ensureTable(*Catalogue::findTable(QStringLiteral("Skill")));
        skills = std::make_unique<Engine::Table>();
        skills->setDatabase(custom);
        skills->setTableName(QStringLiteral("Skill"));
        skills->open();
        // One transaction spans all 100,000 posts, so they are committed once rather than row by
        // row.
        custom->startTransaction();
        qint64 code = 0;
        for (int staff = 1; staff <= Employees; ++staff)
            for (int n = 0; n < SkillsEach; ++n) {
                skills->append();
                skills->fieldByName(QStringLiteral("Code"))->setAsInteger(++code);
                skills->fieldByName(QStringLiteral("StaffCode"))->setAsInteger(staff);
                skills->fieldByName(QStringLiteral("SkillCode"))->setAsInteger(n % 20);
                skills->fieldByName(QStringLiteral("Type"))->setValue(QString::fromUtf8(Types[n % 5]));
                skills->post();
            }
        custom->commit();
        // Filtering is switched on only after loading. From here on, setting a filter text is
        // enough to narrow the rows.
        skills->setFiltered(true);
    }
};

Rows &rows()
{
    // Built by whichever benchmark runs first. Each calls it ahead of its loop, so loading is not
    // timed.
    static Rows made;
    return made;
}

const CustomData::TabFilterDecl &skillsHandler()
{
    return *CustomData::tabFilterByHandler(QStringLiteral("TFKnowledge.tbcSkillsTabFilterChange"));
}

// Moving between the tabs of two types, as a user clicking along the strip.
void BM_TabFilterChange(benchmark::State &state)
{
    Rows &data = rows();
    const CustomData::TabFilterDecl &decl = skillsHandler();
    // Employee and handler stay the same between tabs, so this part is prepared once outside the
    // loop.
    const QString base = CustomData::tabFilterBase(decl, Employee, 5);
    int tab = 0;
    for (auto _ : state) {
        // Tabs count from 1 and go round 1, 2, 3, 4, 5, 1, while Types counts from 0, hence the
        // tab - 1 below. Each iteration therefore sets a different text from the one before.
        tab = tab % 5 + 1;
        const QString filter =
            CustomData::tabFilterText(decl, base, tab, 2, QString::fromUtf8(Types[tab - 1])).value();
        data.skills->setFilter(filter);
        // Keeps the compiler from discarding the count as an unused result.
        benchmark::DoNotOptimize(data.skills->recordCount());
    }
    state.counters["fields"] = data.skills->fieldCount();
    // The number of iterations is left to the library, so the last tab varies, but every type has
    // 20 rows for this employee.
    state.counters["rows"] = data.skills->recordCount();
}
BENCHMARK(BM_TabFilterChange)->Unit(benchmark::kMillisecond);

void BM_RawTabFilterCount(benchmark::State &state)
{
    Rows &data = rows();
    QSqlQuery query(data.custom->connection());
    // Prepared outside the loop, so the time covers binding, execution and fetching only;
    // BM_RawWindowAndCount below includes preparation.
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM \"Skill\" WHERE \"StaffCode\" = ? AND \"Type\" = ?"));
    int tab = 0;
    for (auto _ : state) {
        tab = tab % 5 + 1;
        query.bindValue(0, Employee);
        query.bindValue(1, QString::fromUtf8(Types[tab - 1]));
        query.exec();
        query.next();
        benchmark::DoNotOptimize(query.value(0).toInt());
    }
}
BENCHMARK(BM_RawTabFilterCount)->Unit(benchmark::kMillisecond);

// What the list needs after the change: the first window of rows in the list's order and the
// count, each statement prepared afresh as the cursor prepares its own.
void BM_RawWindowAndCount(benchmark::State &state)
{
    Rows &data = rows();
    int tab = 0;
    for (auto _ : state) {
        tab = tab % 5 + 1;
        const QString type = QString::fromUtf8(Types[tab - 1]);
        QSqlQuery window(data.custom->connection());
        // Only 20 rows match, so the limit of 64 is not reached and a single window holds the
        // whole list.
        window.prepare(QStringLiteral("SELECT * FROM \"Skill\" WHERE \"StaffCode\" = ? AND \"Type\" = ? "
                                      "ORDER BY \"StaffCode\", \"Code\" LIMIT 64"));
        window.bindValue(0, Employee);
        window.bindValue(1, type);
        window.exec();
        int rows = 0;
        // Stepping to the end makes the query deliver every row of the window, though no value is
        // read.
        while (window.next())
            ++rows;
        QSqlQuery count(data.custom->connection());
        count.prepare(QStringLiteral("SELECT COUNT(*) FROM \"Skill\" WHERE \"StaffCode\" = ? AND \"Type\" = ?"));
        count.bindValue(0, Employee);
        count.bindValue(1, type);
        count.exec();
        count.next();
        // The sum uses both results, 20 + 20 = 40, so neither can be dropped.
        benchmark::DoNotOptimize(rows + count.value(0).toInt());
    }
}
BENCHMARK(BM_RawWindowAndCount)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Created before the benchmarks run, because Qt needs an application object when the first
    // call of rows() loads the database driver.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
