#pragma once

#include "TestDatabase.h"

#include "shared/LocationFile.h"

#include <memory>

class TCommonTables;
class TCustomTables;
namespace Engine {
class Database;
class Session;
} // namespace Engine

namespace BenchSupport {

// Where the modules find the data of a benchmark: its folder on SQLite, its server database on
// PostgreSQL.
LocationSettings locationSettings(const TestDatabase &data);

// One database folder holding every table of both homes, as a first start makes it, and the two
// data modules over it once the benchmark has written its rows.
struct BenchModules
{
    TestDatabase data{QStringLiteral("sesBenchSetUp")};
    std::unique_ptr<Engine::Session> commonSession;
    Engine::Database *custom = nullptr;
    std::unique_ptr<TCommonTables> common;
    std::unique_ptr<TCustomTables> customTables;

    BenchModules();
    ~BenchModules();

    // Creates the common and custom modules over the folder (the custom one with every right).
    void openModules();
};

} // namespace BenchSupport
