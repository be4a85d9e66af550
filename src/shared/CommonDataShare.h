#pragma once

#include <QString>

namespace Engine {
class DataSet;
class Table;
}

// Record rules of the common data that both deliverables compile.
namespace CommonDataShare {

// The creation stamp, run from a table's new-record hook: CreatedBy gets the logged-in user's
// code and CreatedByEmployee the linked employee's name when they are known, CreatedWhen the
// time; a table without these fields is left alone.
void StampNewRecord(Engine::DataSet &table);

enum KeyMode { ReadKey = 1, NextKey = 2, SetKey = 3 };

// Reads (mode 1), advances (mode 2) or sets (mode 3) the key counter counterCode in the
// counter dataset (an open dataset over TableCode.DAT). In mode 2 with a table name, the check
// cursor is pointed at that table and codes already in use there are skipped; the counter
// always ends at the key handed out. Result: the key; -1 for a counter without a row or an
// unknown mode; -2 after a failure. Unless silent, failures raise a ShareError whose text
// begins "(C2) ". A locked counter row is waited for through the session's lock retries.
qint64 GetUniqueKey(Engine::Table &checkCursor, Engine::DataSet &counters, qint64 counterCode,
                    const QString &tableName, const QString &databaseName, const QString &sessionName,
                    int mode, qint64 stepOrValue, bool silent);

// Attempts at putting a locked counter row into edit before a draw gives up.
constexpr int CounterEditAttempts = 100;

} // namespace CommonDataShare
