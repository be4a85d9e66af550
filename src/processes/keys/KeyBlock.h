#pragma once

#include <QList>
#include <QString>

namespace Engine {
class DataSet;
class Database;
class Table;
}

// Keys of the new rows of a bulk process, drawn from their counter before its transaction starts
// (the counter row must be seen by other programs at once).
namespace KeyBlock {

// What a key draw needs: the database the rows go to, the check-key cursor and the counters.
struct Source
{
    Engine::Database &database;
    Engine::Table &checkKey;
    Engine::DataSet &counters;
};

// count keys of the counter, a block at a time (one counter write per block, not per row); a key
// some row of the table already holds is passed over and made up by the next block. Throws
// EngineError naming the counter when none can be drawn.
QList<qint64> draw(const Source &source, int counter, const QString &tableName, int count);

// The program's check-key cursor and counters, from the common module; null while it is not made.
struct ProgramCursors
{
    Engine::Table *checkKey = nullptr;
    Engine::DataSet *counters = nullptr;
};
ProgramCursors programCursors();

} // namespace KeyBlock
