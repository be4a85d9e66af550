// Opening the tables of the staff biography (kind 2) and incident (kind 7) record windows over
// 20,000 employees, beside plain first-page queries of the same tables: the opening reads each
// cursor's first page, so the two should stay within a small factor of each other. The memory the
// first opening takes is reported as "MB".

#include "BenchModules.h"
#include "BenchRows.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "platform/AppState.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using namespace BenchSupport;

constexpr int Employees = 20000;

// One database folder for both modules, as a first start makes it, with 20,000 employees and
// their contacts, holdings and leave, and a tenth as many incidents.
struct Data : BenchModules
{

    Data()
    {
        fill();
        openModules();
    }

    void fill()
    {
        custom->startTransaction();
        insertRows(*custom, QStringLiteral("Contact"), {"Code", "Type", "Surname", "FirstName"}, Employees,
                   [](int row) {
                       return QVariantList{row, QStringLiteral("HRStaff"), QStringLiteral("Surname%1").arg(row),
                                           QStringLiteral("First%1").arg(row % 97)};
                   });
        insertRows(*custom, QStringLiteral("Staff"), {"Code", "ContactCode", "Surname", "FirstName", "PositionCode"},
                   Employees, [](int row) {
                       return QVariantList{row, row, QStringLiteral("Surname%1").arg(row),
                                           QStringLiteral("First%1").arg(row % 97), row % 200 + 1};
                   });
        insertRows(*custom, QStringLiteral("Position"), {"Code", "ParentCode", "Description"}, 200, [](int row) {
            return QVariantList{row, row == 1 ? 0 : (row - 1) / 10 + 1, QStringLiteral("Position %1").arg(row)};
        });
        insertRows(*custom, QStringLiteral("PositionStaff"), {"Code", "StaffCode", "PositionCode"}, Employees,
                   [](int row) { return QVariantList{row, row, row % 200 + 1}; });
        insertRows(*custom, QStringLiteral("Leave"), {"Code", "StaffCode"}, Employees,
                   [](int row) { return QVariantList{row, row}; });
        insertRows(*custom, QStringLiteral("Incident"), {"Code", "Description"}, Employees / 10,
                   [](int row) { return QVariantList{row, QStringLiteral("Incident %1").arg(row)}; });
        insertRows(*custom, QStringLiteral("IncidentEmployee"), {"Code", "IncidentCode", "ContactCode"}, Employees / 10,
                   [](int row) { return QVariantList{row, row, row}; });
        insertRows(*custom, QStringLiteral("TableCode"), {"Code", "ParentCode", "DescriptionLong"}, 2000, [](int row) {
            return QVariantList{100000 + row, 320 + row % 600, QStringLiteral("Entry %1").arg(row)};
        });
        custom->commit();
    }

    QList<Engine::DataSet *> everyComponent() const
    {
        QList<Engine::DataSet *> all;
        for (DataModule *module : DataModule::modules())
            if (module != common.get())
                for (Engine::DataSet *component : module->components())
                    all << component;
        return all;
    }

    void closeEverything()
    {
        for (Engine::DataSet *component : everyComponent())
            component->close();
        AppState::instance().kindTablesOpened.fill(false);
    }

    // The stored tables the kind opened, one entry per open cursor.
    QStringList openedTables()
    {
        QStringList tables;
        for (Engine::DataSet *component : everyComponent())
            if (auto *table = dynamic_cast<Engine::Table *>(component); table && table->isActive())
                tables << Engine::tableBaseName(table->tableName());
        return tables;
    }
};

Data &data()
{
    static Data made;
    return made;
}

// The first opening of a kind's tables: every cursor closed before each run.
void BM_OpenTablesScreen(benchmark::State &state)
{
    Data &made = data();
    const int kind = int(state.range(0));
    double megabytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        made.closeEverything();
        const double before = residentMegabytes();
        state.ResumeTiming();
        made.customTables->OpenTables(QStringLiteral("Screen"), kind);
        state.PauseTiming();
        megabytes = std::max(megabytes, residentMegabytes() - before);
        state.ResumeTiming();
    }
    state.counters["MB"] = megabytes;
    state.counters["cursors"] = double(made.openedTables().size());
}
BENCHMARK(BM_OpenTablesScreen)->Arg(2)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first page of each table the kind opened, read with plain Qt SQL.
void BM_RawFirstPages(benchmark::State &state)
{
    Data &made = data();
    made.closeEverything();
    made.customTables->OpenTables(QStringLiteral("Screen"), int(state.range(0)));
    const QStringList tables = made.openedTables();
    for (auto _ : state) {
        for (const QString &table : tables) {
            QSqlQuery page(made.custom->connection());
            page.exec(QStringLiteral("SELECT * FROM \"%1\" LIMIT 100").arg(table));
            while (page.next())
                benchmark::DoNotOptimize(page.value(0));
        }
    }
    state.counters["cursors"] = double(tables.size());
}
BENCHMARK(BM_RawFirstPages)->Arg(2)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
