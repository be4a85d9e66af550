#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace Engine {
class Database;
}

// Plain Qt SQL for the benchmarks' fixtures and their raw sides: nothing of the engine runs.
namespace BenchSupport {

// Rows 1..count of `table`, one prepared INSERT, `values(row)` in the order of `columns`.
void insertRows(Engine::Database &database, const QString &table, const QStringList &columns, int count,
                const std::function<QVariantList(int row)> &values);

void runSql(Engine::Database &database, const QString &sql);

// The process's resident memory in MiB (0 where /proc is missing).
double residentMegabytes();

// The main of a benchmark without widgets: a QCoreApplication around Google Benchmark's run.
int runBenchmarks(int argc, char **argv);

} // namespace BenchSupport
