// A restricted user's visibility over 500 locations, 20,000 employees and 30,000 active
// assignments: Custom.LocationPositionSync type 1 for a user who chose the top location (every
// employee at every position below it) beside the one SQL join it stands for; the first page of
// the employee list under the security filter beside the plain first page; and renaming the
// registered company of every employee beside the plain UPDATE.

#include "BenchModules.h"
#include "BenchRows.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/panels/LocationPositionSync.h"
#include "engine/Database.h"
#include "engine/Table.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using namespace BenchSupport;

// Sets module operations beside hand-written SQL on one shared database. Data seeds the tables,
// opens the modules and describes the restricted user; its sync() empties the way for
// LocationPositionSync, which reaches its data sets through finder(). The restricted page
// benchmarks call sync() before their loops because they depend on the visible staff it collects.
// The two rename benchmarks overwrite company columns in the same Staff table, so those values
// carry over from one to the other.
constexpr int Locations = 500;
constexpr int Positions = 2000;
constexpr int Employees = 20000;
constexpr int Assignments = 30000;
constexpr qint64 Company = 1;
const QString User = QStringLiteral("BENCH");

struct Data : BenchModules
{
    CustomData::SyncUser user;

    Data()
    {
        // Seeding comes before openModules(), so the modules open over full tables.
        fill();
        openModules();
        user.scope.which = 16;
        // Must equal the UserCode of the UserAccess row written in fill(), which holds this user's
        // choice of location.
        user.userCode = User;
        user.linkedContact = 0;
    }

    // Location 1 at the top, 49 below it, 450 below those; positions spread over the locations.
    void fill()
    {
        custom->startTransaction();
        insertRows(*custom, QStringLiteral("Location"), {"Code", "Level", "Level1", "Level2", "Level3", "Name"},
                   Locations, [](int row) {
                       // Row 1 is level 1, rows 2 to 50 are level 2 and rows 51 to 500 are level
                       // 3.
                       const int level = row == 1 ? 1 : row <= 50 ? 2 : 3;
                       // Level2 names the second-level location a row belongs to: itself at level
                       // 2, its parent at level 3, 0 at the top. Rows 51 to 99 go to parents 2 to
                       // 50, and row 100 starts again at 2. Level1 is 1 in every row, which the
                       // raw join relies on.
                       const int second = level == 2 ? row : level == 3 ? (row - 51) % 49 + 2 : 0;
                       return QVariantList{row, level, 1, second, level == 3 ? row : 0,
                                           QStringLiteral("Location %1").arg(row)};
                   });
        insertRows(*custom, QStringLiteral("Position"), {"Code", "LocationCode", "Level", "Level1", "Description", "Active"},
                   Positions, [](int row) {
                       // Position 1 goes to location 2, position 499 to location 500 and position
                       // 500 to location 1, which makes four positions per location.
                       return QVariantList{row, row % Locations + 1, 1, row, QStringLiteral("Position %1").arg(row), true};
                   });
        insertRows(*custom, QStringLiteral("Contact"), {"Code", "Type", "Surname"}, Employees, [](int row) {
            return QVariantList{row, QStringLiteral("HRStaff"), QStringLiteral("Surname%1").arg(row)};
        });
        // Code and ContactCode are the same number, and all employees share one company, so a
        // rename touches all 20,000 rows.
        insertRows(*custom, QStringLiteral("Staff"), {"Code", "ContactCode", "Surname", "CompanyCode"}, Employees,
                   [](int row) { return QVariantList{row, row, QStringLiteral("Surname%1").arg(row), Company}; });
        insertRows(*custom, QStringLiteral("PositionStaff"), {"Code", "ContactCode", "PositionCode", "Active"},
                   Assignments, [](int row) {
                       // Assignment 20001 returns to employee 1, so the first 10,000 employees
                       // have two assignments and the rest one. As 20,000 is a multiple of 2,000,
                       // both assignments name the same position: rows 1 and 20001 each give
                       // position 2.
                       return QVariantList{row, (row - 1) % Employees + 1, row % Positions + 1, true};
                   });
        // Key 1 is the code of the top location seeded above.
        insertRows(*custom, QStringLiteral("UserAccess"), {"UserCode", "Key", "KeyType"}, 1,
                   [](int) { return QVariantList{User, 1, 1}; });
        custom->commit();
    }

    // Looks a name up in the main module, then the second, then the common one; the first match
    // wins and an unknown name gives nullptr. The function keeps a pointer to this object, so it
    // must not outlive it.
    DataRules::DataSetFinder finder() const
    {
        return [this](const QString &name) -> Engine::DataSet * {
            for (DataModule *module : {static_cast<DataModule *>(customTables.get()), customTables->secondModule(),
                                       static_cast<DataModule *>(common.get())})
                if (Engine::DataSet *found = module->component(name))
                    return found;
            return nullptr;
        };
    }

    Engine::DataSet &second(const char *name) const { return customTables->secondModule()->dataSet(QLatin1String(name)); }

    // Closes both lists first, so a repeated run does not start with the lists the previous one
    // left open. The closing is part of the measured time.
    void sync()
    {
        second("memLocation").close();
        second("memStaff").close();
        CustomData::LocationPositionSync(CustomData::SyncStaffLists, finder(), user);
    }
};

Data &data()
{
    static Data made;
    return made;
}

void BM_LocationPositionSync(benchmark::State &state)
{
    Data &made = data();
    for (auto _ : state)
        made.sync();
    // Read after the last run, to be compared with the counter of the same name in the raw join.
    state.counters["staff"] = double(made.second("memStaff").recordCount());
}
BENCHMARK(BM_LocationPositionSync)->Unit(benchmark::kMillisecond)->Iterations(5);

// The staff codes of the active holders of every position at the chosen location and below.
void BM_RawVisibilityJoin(benchmark::State &state)
{
    Data &made = data();
    int count = 0;
    for (auto _ : state) {
        QSqlQuery query(made.custom->connection());
        // Goes from holding to position to location, then to the employee through ContactCode.
        // Level1 = 1 takes in the top location as well as those below it. DISTINCT is needed
        // because 10,000 employees have two assignments: 30,000 joined rows come down to 20,000
        // codes.
        query.exec(QStringLiteral("SELECT DISTINCT s.\"Code\" FROM \"PositionStaff\" ps "
                                  "JOIN \"Position\" p ON p.\"Code\" = ps.\"PositionCode\" "
                                  "JOIN \"Location\" l ON l.\"Code\" = p.\"LocationCode\" "
                                  "JOIN \"Staff\" s ON s.\"ContactCode\" = ps.\"ContactCode\" "
                                  "WHERE l.\"Level1\" = 1 AND ps.\"Active\""));
        // Reset so that the counter reports one run and not the sum of five.
        count = 0;
        while (query.next())
            ++count;
    }
    state.counters["staff"] = count;
}
BENCHMARK(BM_RawVisibilityJoin)->Unit(benchmark::kMillisecond)->Iterations(5);

// The employee list's first page under the restricted user's filter.
void BM_RestrictedFirstPage(benchmark::State &state)
{
    Data &made = data();
    // Fills the visible staff list before timing starts, so the loop measures reading the page and
    // not building the list.
    made.sync();
    Engine::DataSet &staff = made.customTables->dataSet(QStringLiteral("TStaff"));
    for (auto _ : state) {
        // Closing and reopening makes each run pay for the opening too, instead of reading from a
        // cursor that is already placed.
        staff.close();
        staff.open();
        benchmark::DoNotOptimize(staff.rowsAt(1, 100).size());
        benchmark::DoNotOptimize(staff.recordCount());
    }
}
BENCHMARK(BM_RestrictedFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

// The unrestricted baseline: one query for 100 rows in code order and one for the total, matching
// the rowsAt and recordCount calls above.
void BM_RawFirstPage(benchmark::State &state)
{
    Data &made = data();
    for (auto _ : state) {
        QSqlQuery page(made.custom->connection());
        page.exec(QStringLiteral("SELECT * FROM \"Staff\" ORDER BY \"Code\" LIMIT 100"));
        while (page.next())
            benchmark::DoNotOptimize(page.value(0));
        QSqlQuery count(made.custom->connection());
        count.exec(QStringLiteral("SELECT COUNT(*) FROM \"Staff\""));
        // A query starts before its first row, so it has to be advanced before value() can read
        // the count.
        count.next();
        benchmark::DoNotOptimize(count.value(0));
    }
}
BENCHMARK(BM_RawFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same first page and count with the visible codes named in the SQL, as the IN filter names them.
void BM_RawRestrictedFirstPage(benchmark::State &state)
{
    Data &made = data();
    // The codes below are read from memStaff, so the list has to be filled first.
    made.sync();
    QStringList codes;
    Engine::DataSet &visible = made.second("memStaff");
    // One field is requested, so each row holds a single value, the staff code.
    for (const QVariantList &row : visible.columnValues({visible.fieldByName(QStringLiteral("StaffCode"))}))
        codes << QString::number(row.first().toLongLong());
    for (auto _ : state) {
        // Joined inside the loop, so building the long IN text counts towards the time, as does
        // parsing it.
        const QString in = codes.join(u',');
        QSqlQuery page(made.custom->connection());
        page.exec(QStringLiteral("SELECT * FROM \"Staff\" WHERE \"Code\" IN (%1) ORDER BY \"Code\" LIMIT 100").arg(in));
        while (page.next())
            benchmark::DoNotOptimize(page.value(0));
        QSqlQuery count(made.custom->connection());
        count.exec(QStringLiteral("SELECT COUNT(*) FROM \"Staff\" WHERE \"Code\" IN (%1)").arg(in));
        count.next();
        benchmark::DoNotOptimize(count.value(0));
    }
}
BENCHMARK(BM_RawRestrictedFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

// The new name and registration code on every employee of the company.
void BM_RenameEmployees(benchmark::State &state)
{
    Data &made = data();
    int round = 0;
    // The number in the name rises with each run, from "Company 1" to "Company 5", so no call
    // finds its name already stored.
    for (auto _ : state)
        made.customTables->RegistrationChange(Company, QStringLiteral("Company %1").arg(++round), QStringLiteral("RG01"));
}
BENCHMARK(BM_RenameEmployees)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawRenameUpdate(benchmark::State &state)
{
    Data &made = data();
    int round = 0;
    for (auto _ : state) {
        QSqlQuery update(made.custom->connection());
        // One statement covers the whole company. The values are bound in the order of the
        // question marks, and both differ from what the module's benchmark writes.
        update.prepare(QStringLiteral("UPDATE \"Staff\" SET \"CompanyNameBase\" = ?, \"CompanyRegCode\" = ? "
                                      "WHERE \"CompanyCode\" = ?"));
        update.addBindValue(QStringLiteral("Raw %1").arg(++round));
        update.addBindValue(QStringLiteral("RG02"));
        update.addBindValue(Company);
        update.exec();
    }
}
BENCHMARK(BM_RawRenameUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
