// The version scripts 4.8.0 to 5.6.0 on a 4.7.1 database of 20,000 employees with five history
// rows each, every item as one unit, beside the same change as set-based SQL in one transaction
// (every changed table rebuilt as declared, as often as the versions rebuild it — each version
// places its own columns and must stand whole — and the walks as UPDATEs and INSERT ... SELECT).
// RenumberDuplicateCodes with 1,000 duplicates in 100,000 rows beside one set-based
// renumbering; 5.5.0's creation stamps beside the bare ALTERs.

#include "BenchRows.h"
#include "UpgradeFixture.h"

#include "admin/upgrade/DeliveredFiles.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionScripts.h"
#include "admin/upgrade/scripts/RenumberDuplicateCodes.h"
#include "admin/upgrade/scripts/ScriptSchemas.h"
#include "engine/Database.h"
#include "engine/TransactionScope.h"
#include "shared/catalogue/Catalogue.h"

#include <benchmark/benchmark.h>

namespace {

// Also the number of contacts, staff rows and IncidentEmployee rows, which share the codes 1 to
// 20000. With 4,000 incidents that makes five employees to an incident.
constexpr int employees = 20000;
constexpr int historyRows = 5;
constexpr int incidents = 4000;
constexpr int users = 200;
constexpr int renumberedRows = 100000;
constexpr int duplicates = 1000;

// Builds the starting point that both BM_LaterItems and BM_RawLaterItems change. The old layout
// has to be in place before the rows go in, and all of them are written in one transaction because
// insertRows opens none.
std::unique_ptr<UpgradeFixture> oldDatabase()
{
    auto data = std::make_unique<UpgradeFixture>();
    data->useLayoutOf({4, 7, 1});
    Engine::Database &db = data->database();
    db.startTransaction();
    BenchSupport::insertRows(db, QStringLiteral("Company"), {"Code", "Name"}, 10,
                             [](int row) { return QVariantList{row, QStringLiteral("Company%1").arg(row)}; });
    // These names differ from the staff names written below ("Old1" against "Name1, Ann"), so the
    // statement that copies staff names to contacts has all 20,000 rows to change. The company
    // code runs from 1 to 10 and so matches a company that exists.
    BenchSupport::insertRows(db, QStringLiteral("Contact"), {"Code", "FullName", "CompanyCode"}, employees, [](int row) {
        return QVariantList{row, QStringLiteral("Old%1").arg(row), row % 10 + 1};
    });
    BenchSupport::insertRows(db, QStringLiteral("Staff"), {"Code", "ContactCode", "Surname", "FirstName", "FullName"}, employees,
                             [](int row) {
                                 return QVariantList{row, row, QStringLiteral("Name%1").arg(row), QStringLiteral("Ann"),
                                                     QStringLiteral("Name%1, Ann").arg(row)};
                             });
    // Five rows in a row belong to one employee: rows 1 to 5 go to staff 1, rows 6 to 10 to staff
    // 2, and row 100000 to staff 20000.
    BenchSupport::insertRows(db, QStringLiteral("Education"), {"Code", "StaffCode", "CourseCode"}, employees * historyRows,
                             [](int row) { return QVariantList{row, (row - 1) / historyRows + 1, row % 40}; });
    BenchSupport::insertRows(db, QStringLiteral("Incident"), {"Code"}, incidents, [](int row) { return QVariantList{row}; });
    // Row 1 goes to incident 2, row 3999 to incident 4000 and row 4000 to incident 1. Since 4,000
    // is even, the rows of one incident are all odd or all even: incident 2 has "Arm" five times,
    // while incident 1 has five empty values, so both the filled and the empty list of body parts
    // occur.
    BenchSupport::insertRows(db, QStringLiteral("IncidentEmployee"), {"Code", "IncidentCode", "ContactCode", "Detail", "BodyParts"},
                             employees, [](int row) {
                                 return QVariantList{row, row % incidents + 1, row, QStringLiteral("Cut hand"),
                                                     row % 2 ? QStringLiteral("Arm") : QString()};
                             });
    // The remainders cover the cases the scripts tell apart: ViewWhich takes 0 to 3, and AreaCode
    // is 0 for every fifth user, so a filter on AreaCode > 0 keeps 160 of the 200.
    BenchSupport::insertRows(db, QStringLiteral("User"), {"Code", "ViewWhich", "AreaFlag", "AreaCode", "HRSecurity"}, users,
                             [](int row) {
                                 return QVariantList{QStringLiteral("USER%1").arg(row), row % 4, row % 3 == 0, row % 5,
                                                     QString(571, QLatin1Char('N'))};
                             });
    db.commit();
    return data;
}

// Times the version scripts alone. Each iteration needs a fresh old database, because the scripts
// leave it changed; building it and opening the upgrade session happen while the clock is paused.
void BM_LaterItems(benchmark::State &state)
{
    std::unique_ptr<UpgradeFixture> data;
    for (auto _ : state) {
        state.PauseTiming();
        // Releases the previous database before the next is built, so two fixtures do not exist at
        // once, and does so outside the timing.
        data.reset();
        data = oldDatabase();
        data->openUpgradeSession();
        Upgrade::loadDeliveredFiles(Custom::UpgradeDatabase());
        state.ResumeTiming();
        // The scripts run in version order, as each expects the layout its predecessor left. A
        // script is committed in its own transaction before the next one starts.
        for (Upgrade::Script script : {UpgradeV4_8_0, UpgradeV4_8_1, UpgradeV4_9_0, UpgradeV4_10_0, UpgradeV4_10_1,
                                       UpgradeV4_10_2, UpgradeV4_10_3, UpgradeV5_0_0, UpgradeV5_1_0, UpgradeV5_5_0,
                                       UpgradeV5_6_0}) {
            Engine::TransactionScope unit(&Custom::UpgradeDatabase());
            script();
            unit.commit();
        }
    }
}

// What the items change, set-based, over the indexes the declarations give the rebuilt tables.
const char *const rawWalks[] = {
    "CREATE INDEX \"IncidentEmployee_Incident\" ON \"IncidentEmployee\" (\"IncidentCode\")",
    "CREATE INDEX \"Staff_Contact\" ON \"Staff\" (\"ContactCode\")",
    "INSERT INTO \"UserAccess\" (\"UserCode\", \"Key\", \"KeyType\") SELECT \"Code\", \"AreaCode\", 2 FROM \"User\" WHERE "
    "\"AreaCode\" > 0",
    "UPDATE \"User\" SET \"ViewWhich\" = CASE \"ViewWhich\" WHEN 1 THEN 2 WHEN 2 THEN 4 WHEN 3 THEN 8 ELSE 1 END, "
    "\"HRSecurity\" = \"HRSecurity\" || 'Y'",
    "UPDATE \"IncidentEmployee\" SET \"DetailPlain\" = \"Detail\"",
    "UPDATE \"Incident\" SET \"Victim\" = (SELECT group_concat(c.\"FullName\", ';') FROM \"IncidentEmployee\" e JOIN "
    "\"Contact\" c ON e.\"ContactCode\" = c.\"Code\" WHERE e.\"IncidentCode\" = \"Incident\".\"Code\")",
    "UPDATE \"Contact\" SET \"FullName\" = s.\"FullName\" FROM \"Staff\" s WHERE s.\"ContactCode\" = \"Contact\".\"Code\" "
    "AND s.\"FullName\" <> \"Contact\".\"FullName\"",
    "UPDATE \"Staff\" SET \"FullName\" = \"Surname\" || ', ' || \"FirstName\"",
    "UPDATE \"Incident\" SET \"VictimCompany\" = (SELECT group_concat(y.\"Name\", ';') FROM \"IncidentEmployee\" e JOIN "
    "\"Contact\" c ON e.\"ContactCode\" = c.\"Code\" JOIN \"Company\" y ON c.\"CompanyCode\" = y.\"Code\" WHERE "
    "e.\"IncidentCode\" = \"Incident\".\"Code\"), \"VictimBodyPart\" = (SELECT group_concat(NULLIF(e.\"BodyParts\", ''), ';') "
    "FROM \"IncidentEmployee\" e WHERE e.\"IncidentCode\" = \"Incident\".\"Code\")",
};

// The tables more than one version rebuilds, and how many do (the others once).
const std::pair<const char *, int> repeatedRebuilds[] = {
    {"Skill", 3}, {"PositionSkill", 3}, {"Incident", 3}, {"Education", 3}, {"rbField", 2}, {"Leave", 2}};

// Names are compared with their case. "Skill" gives 3 and "Leave" gives 2, while a table not in
// the list, such as "Staff", gives 1.
int rebuildsOf(const QString &table)
{
    for (const auto &[name, times] : repeatedRebuilds)
        if (table == QLatin1String(name))
            return times;
    return 1;
}

// The counterpart to BM_LaterItems on the same starting rows, but with one transaction around
// everything instead of one for each version.
void BM_RawLaterItems(benchmark::State &state)
{
    std::unique_ptr<UpgradeFixture> data;
    for (auto _ : state) {
        state.PauseTiming();
        data.reset();
        data = oldDatabase();
        Engine::Database &db = data->database();
        QList<const Engine::TableDef *> rebuilt, made;
        for (const Engine::TableDef &table : Catalogue::tables()) {
            // Takes every table of the custom home and four more by name. Those the old layout
            // already has are rebuilt, the others are created.
            const bool changed = table.database == QLatin1String("DBCustom") || table.name == QLatin1String("rbField")
                || table.name == QLatin1String("User") || table.name == QLatin1String("PLSetting")
                || table.name == QLatin1String("EmailDefault");
            if (changed)
                (db.tableExists(table.name) ? rebuilt : made) << &table;
        }
        state.ResumeTiming();
        db.startTransaction();
        // The rebuilds come before the walks because the walks write columns of the declared
        // layout, such as DetailPlain and VictimCompany. Rebuilding also drops a table's old
        // indexes, so indexes made earlier would be lost.
        for (const Engine::TableDef *table : rebuilt)
            for (int i = rebuildsOf(table->name); i > 0; --i)
                BenchSupport::rebuildAsDeclared(db, *table);
        for (const Engine::TableDef *table : made)
            BenchSupport::runSql(db, QStringLiteral("CREATE TABLE \"%1\" (\"Code\" INTEGER PRIMARY KEY)").arg(table->name));
        for (const char *walk : rawWalks)
            BenchSupport::runSql(db, QString::fromUtf8(walk));
        db.commit();
    }
}

// Makes a table without a primary key, so it accepts repeated codes, and numbers StaffCode
// uniquely from 1 to 100000. Row 1001 gets code 1, row 2000 gets code 1000, and from row 2001 on
// the code equals the row number again, which leaves 100000 as the highest code.
std::unique_ptr<UpgradeFixture> duplicatedCodes()
{
    auto data = std::make_unique<UpgradeFixture>();
    Engine::Database &db = data->database();
    BenchSupport::runSql(db, QStringLiteral("CREATE TABLE \"Dups\" (\"StaffCode\" INTEGER, \"Code\" INTEGER)"));
    db.startTransaction();
    // Rows 1..1000 share their code with rows 1001..2000.
    BenchSupport::insertRows(db, QStringLiteral("Dups"), {"StaffCode", "Code"}, renumberedRows,
                             [](int row) { return QVariantList{row, row > duplicates && row <= 2 * duplicates ? row - duplicates : row}; });
    // The row that goes with the 999 passed to RenumberDuplicateCodes; the plain SQL side writes
    // the highest code into the same row when it is done.
    BenchSupport::insertRows(db, QStringLiteral("TableCode"), {"Code", "ParameterNumber1"}, 1,
                             [](int) { return QVariantList{999, 0}; });
    db.commit();
    return data;
}

// Times the renumbering together with its commit. The duplicates are gone afterwards, so the table
// is built anew, with the clock paused, for each iteration.
void BM_RenumberDuplicateCodes(benchmark::State &state)
{
    std::unique_ptr<UpgradeFixture> data;
    for (auto _ : state) {
        state.PauseTiming();
        data.reset();
        data = duplicatedCodes();
        data->openUpgradeSession();
        state.ResumeTiming();
        Engine::TransactionScope unit(&Custom::UpgradeDatabase());
        Upgrade::RenumberDuplicateCodes(QStringLiteral("Code"), QStringLiteral("Dups"), 999);
        unit.commit();
    }
}

void BM_RawRenumbering(benchmark::State &state)
{
    std::unique_ptr<UpgradeFixture> data;
    for (auto _ : state) {
        state.PauseTiming();
        data.reset();
        data = duplicatedCodes();
        Engine::Database &db = data->database();
        state.ResumeTiming();
        db.startTransaction();
        // The inner ROW_NUMBER counts the rows that share a code, and k > 1 picks all but the
        // first of them. The outer one numbers those from 1 to 1000, and that number is added to
        // the highest code: row 1001 becomes 100001 and row 2000 becomes 101000. Rows keep their
        // insertion order through rowid, as the table has no key of its own.
        BenchSupport::runSql(db, QStringLiteral(
            "UPDATE \"Dups\" SET \"Code\" = (SELECT MAX(\"Code\") FROM \"Dups\") + r.n FROM (SELECT id, ROW_NUMBER() OVER "
            "(ORDER BY id) AS n FROM (SELECT rowid AS id, ROW_NUMBER() OVER (PARTITION BY \"Code\" ORDER BY rowid) AS k "
            "FROM \"Dups\") WHERE k > 1) r WHERE \"Dups\".rowid = r.id"));
        // Must follow the renumbering, so that MAX gives the new highest code, 101000, and not the
        // old 100000.
        BenchSupport::runSql(db, QStringLiteral("UPDATE \"TableCode\" SET \"ParameterNumber1\" = (SELECT MAX(\"Code\") FROM "
                                                "\"Dups\") WHERE \"Code\" = 999"));
        db.commit();
    }
}

// The catalogue's product-folder tables as 5.1.0 left them: no creation stamps yet.
std::unique_ptr<UpgradeFixture> unstampedDatabase()
{
    auto data = std::make_unique<UpgradeFixture>();
    data->useLayoutOf({5, 1, 0});
    return data;
}

// Calls just the step that adds the stamps, not the whole 5.5.0 script, so that it compares with
// the bare ALTERs of BM_RawStampAlters.
void BM_CreationStamps(benchmark::State &state)
{
    std::unique_ptr<UpgradeFixture> data;
    for (auto _ : state) {
        state.PauseTiming();
        data.reset();
        data = unstampedDatabase();
        data->openUpgradeSession();
        state.ResumeTiming();
        Engine::TransactionScope unit(&Custom::UpgradeDatabase());
        Upgrade::addCreationStamps();
        unit.commit();
    }
}

void BM_RawStampAlters(benchmark::State &state)
{
    std::unique_ptr<UpgradeFixture> data;
    for (auto _ : state) {
        state.PauseTiming();
        data.reset();
        data = unstampedDatabase();
        Engine::Database &db = data->database();
        // The tables are chosen while the clock is paused, so the raw side is timed for its ALTER
        // statements and commit only.
        QStringList tables;
        for (const QString &table : db.tableNames()) {
            const Engine::TableDef *declared = Catalogue::findTable(table);
            bool stamped = false;
            // Finding CreatedBy is taken to mean that the table has its stamps; the other two
            // columns are not looked for.
            for (const Engine::ColumnDef &column : db.storedColumns(table))
                stamped = stamped || column.name.compare(QLatin1String("CreatedBy"), Qt::CaseInsensitive) == 0;
            // Keeps tables that the catalogue does not know or that belong to the custom home,
            // provided they take a stamp and have none yet. Adding a column that already exists
            // would be an SQL error.
            if ((!declared || declared->database == QLatin1String("DBCustom")) && Upgrade::takesCreationStamp(table) && !stamped)
                tables << table;
        }
        state.ResumeTiming();
        db.startTransaction();
        // Three ALTERs for each table. In SQLite, ADD COLUMN changes the stored schema without
        // rewriting the rows, so the cost grows with the number of tables and not with their size.
        for (const QString &table : tables)
            for (const char *column : {"\"CreatedBy\" TEXT", "\"CreatedByEmployee\" TEXT", "\"CreatedWhen\" TEXT"})
                BenchSupport::runSql(db, QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2").arg(table, QLatin1String(column)));
        db.commit();
    }
}

} // namespace

// One iteration is fixed because the library would otherwise repeat the loop, with its long
// untimed set-up, until it reached its minimum time. The three repetitions show the spread
// instead.
BENCHMARK(BM_LaterItems)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RawLaterItems)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RenumberDuplicateCodes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RawRenumbering)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_CreationStamps)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RawStampAlters)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char **argv)
{
    // No clean-up function is passed: the databases belong to local pointers in the benchmark
    // functions and are freed when those return, while the application still exists.
    return BenchSupport::runBenchmarks(argc, argv);
}
