#pragma once

#include <QString>

// The key counters: rows of TableCode.DAT whose Code is the counter code and whose
// ParameterNumber1 holds the last key handed out, one per table numbered by the system.
namespace KeyCounters {

struct Counter
{
    int code;
    const char *table; // the table whose Code it numbers; empty when no table is checked
};

// Every counter, in code order.
const Counter *begin();
const Counter *end();

// The counter of a table (any case, with or without ".DAT"); 0 when the table has none.
int counterOf(const QString &tableName);
// The table a counter numbers; empty for an unknown counter or one without a table.
QString tableOf(int counterCode);
// The counter of the main table of a record kind (2 staff ... 12 positions); 0 when the kind
// has none.
int mainTableCounter(int recordKind);

} // namespace KeyCounters
