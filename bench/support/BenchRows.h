#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

class QSqlDatabase;
class QSqlQuery;

namespace benchmark {
class State;
}

namespace Engine {
class Database;
class Table;
struct TableDef;
}

// Plain Qt SQL for the benchmarks' fixtures and their raw sides (nothing of the engine runs), and
// the engine cursor for fixtures that the rules under measure must see as their own rows.
namespace BenchSupport {

// Rows 1..count of `table`, one prepared INSERT, `values(row)` in the order of `columns`.
void insertRows(Engine::Database &database, const QString &table, const QStringList &columns, int count,
                const std::function<QVariantList(int row)> &values);

void runSql(Engine::Database &database, const QString &sql);

// The table's name quoted within the database's schema, as the HR fixture's databases are schemas
// on the server.
QString qualifiedName(const Engine::Database &database, const QString &table);
// The table as plain SQL names it on either back end: schema and stored name quoted.
QString storedName(const Engine::Database &database, const QString &table);
// Runs the prepared query; a failure skips the benchmark with the back end's message.
bool execOrSkip(benchmark::State &state, QSqlQuery &query);
// Runs the SELECT with its one bound value, forward only, and reads every column of every row:
// the row count, or -1 when it failed (the benchmark skipped with the message).
int readEveryValue(benchmark::State &state, const QSqlDatabase &connection, const QString &sql, const QVariant &bound);

// Rows 1..count of the table by qualified name, in one transaction through one prepared INSERT,
// `values(row)` in the order of `columns`; a failed row stops the program. On a server the table
// is analysed after, as its autovacuum would have done long before anyone reads it.
void fillTable(Engine::Database &database, const QString &table, const QStringList &columns, int count,
               const std::function<QVariantList(int row)> &values);

// The table made anew in its declared layout (CREATE, INSERT ... SELECT of the columns it kept,
// DROP, RENAME, its declared indexes made again): what a placed column costs in plain SQL.
void rebuildAsDeclared(Engine::Database &db, const Engine::TableDef &table);

// The catalogue's table, made where it is missing, opened through an engine cursor.
std::unique_ptr<Engine::Table> openTable(Engine::Database *database, const char *name);
// One row appended and posted through the cursor.
void appendRow(Engine::Table &table, const QList<QPair<QString, QVariant>> &values);

// Runs a SELECT through an engine query and reads every column of every row; the row count.
int readEveryColumn(Engine::Database *database, const QString &sql);

// The process's resident memory in MiB (0 where /proc is missing).
double residentMegabytes();

// The main of a benchmark without widgets: a QCoreApplication around Google Benchmark's run.
// atEnd runs after the benchmarks while the application still stands: where a benchmark's
// fixtures (modules, sessions) are freed, before the program's own statics go.
int runBenchmarks(int argc, char **argv, const std::function<void()> &atEnd = {});

} // namespace BenchSupport
