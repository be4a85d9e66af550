// Creating both custom modules (TCustomTables makes TCustomTables1) beside reading, with plain Qt
// SQL, the column lists of the files their table-class datasets stand on, once per dataset:
// creation opens no table but gives each dataset its stored and '@' fields, so the two should stay
// within a small factor of each other.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/Database.h"
#include "engine/Schema.h"
#include "engine/Session.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/Catalogue.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {

struct Data
{
    TestDatabase data{QStringLiteral("sesBench")};
    Engine::Database *custom = nullptr;
    std::unique_ptr<Engine::Session> commonSession;
    std::unique_ptr<TCommonTables> common; // made before the custom modules, as at start-up
    QStringList files; // the table of each table-class dataset of both modules

    Data()
    {
        // One folder holds both databases, as a first start makes them.
        custom = data.addDatabase(QStringLiteral("DBCustom"));
        for (const QString &home : {QStringLiteral("DBCustom"), QStringLiteral("DBCommon")})
            for (const Engine::TableDef *table : Catalogue::tablesOf(home))
                custom->ensureTable(*table);
        commonSession = data.newSession(QStringLiteral("sesDBCommon"));
        commonSession->addDatabase(QStringLiteral("DBCommon"), data.folder());
        common = std::make_unique<TCommonTables>(TCommonTables::Security{});
        TCustomTables module(location());
        if (!module.create())
            qFatal("creation failed");
        for (const DataModule *each : {static_cast<DataModule *>(&module), module.secondModule()})
            for (Engine::DataSet *component : each->components())
                if (auto *table = dynamic_cast<TtvnDBISAMTable *>(component)) {
                    const QString stored = custom->storedTableName(table->tableName());
                    if (!stored.isEmpty())
                        files << stored;
                }
    }

    LocationSettings location() const
    {
        LocationSettings settings;
        settings.CommonDir = data.folder();
        settings.CustomDir = data.folder();
        return settings;
    }
};

Data &data()
{
    static Data made;
    return made;
}

void BM_CreateCustomTables(benchmark::State &state)
{
    Data &made = data();
    for (auto _ : state) {
        TCustomTables module(made.location());
        if (!module.create())
            state.SkipWithError("creation failed");
    }
}
BENCHMARK(BM_CreateCustomTables)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RawColumnLists(benchmark::State &state)
{
    Data &made = data();
    const QSqlDatabase connection = made.custom->connection();
    for (auto _ : state) {
        for (const QString &file : made.files) {
            const QSqlRecord columns = connection.record(file);
            benchmark::DoNotOptimize(columns.count());
        }
    }
}
BENCHMARK(BM_RawColumnLists)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
