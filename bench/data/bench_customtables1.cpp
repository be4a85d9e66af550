// Creating TCustomTables1 (declarations, handlers, the fields of every stored table) beside reading
// the column lists of the same tables once with plain Qt SQL: creation opens nothing, so describing
// the tables is its whole cost and the two should stay within a small factor of each other.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables1.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "shared/catalogue/Catalogue.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {

// The custom module's datasets that the second module takes over or reads.
class CustomStandIn : public DataModule
{
public:
    CustomStandIn()
        : DataModule(QStringLiteral("TCustomTables"), QStringLiteral("sesDBCustom"), QStringLiteral("DBCustom"))
    {
        static const ComponentDecl decls[] = {{"FContactStaff"}, {"TInoculation"}, {"QAccrualType"}};
        build(decls);
    }
};

struct Data
{
    TestDatabase data{QStringLiteral("sesDBCommon")};
    std::unique_ptr<Engine::Session> customSession;
    Engine::Database *common = nullptr;
    Engine::Database *custom = nullptr;
    std::unique_ptr<TCommonTables> commonTables;
    CustomStandIn standIn;

    Data()
    {
        common = data.addDatabase(QStringLiteral("DBCommon"));
        custom = data.addDatabase(QStringLiteral("DBCustom"));
        for (Engine::Database *database : {common, custom})
            for (const Engine::TableDef *table : Catalogue::tablesOf(database->name()))
                database->ensureTable(*table);
        customSession = data.newSession(QStringLiteral("sesDBCustom"));
        customSession->addDatabase(QStringLiteral("DBCustom"), data.isPostgres() ? QString() : data.folder())->open();
        commonTables = std::make_unique<TCommonTables>(TCommonTables::Security{});
        commonTables->create();
    }

    TCustomTables1::Neighbours neighbours()
    {
        TCustomTables1::Neighbours made;
        made.common = commonTables.get();
        made.custom = &standIn;
        return made;
    }
};

Data &data()
{
    static Data made;
    return made;
}

void BM_CreateCustomTables1(benchmark::State &state)
{
    Data &made = data();
    for (auto _ : state) {
        TCustomTables1 module(made.neighbours());
        benchmark::DoNotOptimize(module.components().size());
    }
}
BENCHMARK(BM_CreateCustomTables1)->Unit(benchmark::kMillisecond)->Iterations(20);

// The column list of each stored table the module declares, once, with plain Qt SQL.
void BM_RawColumnLists(benchmark::State &state)
{
    Data &made = data();
    QList<QPair<Engine::Database *, QString>> tables;
    {
        TCustomTables1 module(made.neighbours());
        QSet<QString> seen;
        for (const Engine::DataSet *component : module.components()) {
            const auto *table = dynamic_cast<const Engine::Table *>(component);
            if (!table || !table->exists())
                continue;
            const QString name = Engine::tableBaseName(table->tableName());
            Engine::Database *database = module.databaseOf(component) == QLatin1String("DBCommon") ? made.common
                                                                                                   : made.custom;
            if (!seen.contains(database->name() + name)) {
                seen.insert(database->name() + name);
                tables.append({database, name});
            }
        }
    }
    for (auto _ : state) {
        for (const auto &[database, name] : tables) {
            const QSqlRecord columns = database->connection().record(name);
            benchmark::DoNotOptimize(columns.count());
        }
    }
    state.counters["tables"] = double(tables.size());
}
BENCHMARK(BM_RawColumnLists)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
