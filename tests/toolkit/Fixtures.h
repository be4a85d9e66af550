#pragma once

#include "engine/MemTable.h"

#include <memory>

// Datasets the widget tests stand on.
namespace Fixtures {

// A memory table that counts how often its rows are read from the back end.
class CountingTable : public Engine::MemTable
{
public:
    int fetches = 0;
    int positionedFetches = 0;
    int afterScrolls = 0;
    void resetCounts() { fetches = positionedFetches = afterScrolls = 0; }

protected:
    bool backendFetch(Move move, const QVariant &fromRowId, Engine::RowBuffer &row) override
    {
        ++fetches;
        return MemTable::backendFetch(move, fromRowId, row);
    }
    bool backendFetchAt(int rowNumber, Engine::RowBuffer &row) override
    {
        ++positionedFetches;
        return MemTable::backendFetchAt(rowNumber, row);
    }
    bool backendFetchById(const QVariant &rowId, Engine::RowBuffer &row) override
    {
        ++fetches;
        return MemTable::backendFetchById(rowId, row);
    }
};

// Staff: Code, Name, Active, Start, Amount, Notes, Title (a key of titles()); rows 1..count
// named "Name 1" ...; every third row inactive; Title cycles 1, 2.
std::unique_ptr<CountingTable> staff(int count);
// Titles: Code, DescriptionLong, DescriptionShort: 1 "Mister" "Mr", 2 "Doctor" "Dr".
std::unique_ptr<Engine::MemTable> titles();
// The field dictionary: TableName, FieldName, UserAlias, FieldAlias, MappedField per row.
std::unique_ptr<Engine::MemTable> fieldDictionary(const QList<QStringList> &rows);
// A tree: Code, ParentCode, Name, from (code, parent) pairs.
std::unique_ptr<Engine::MemTable> tree(const QList<QPair<int, int>> &nodes);

} // namespace Fixtures
