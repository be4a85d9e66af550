#pragma once

#include <QString>

// How the related tables of a data set join its base table (alias A).
namespace ReportCustom {

// The ON condition of the table (".DAT" cut in any case) at the 1-based position of the query's
// table list: L is its alias letter, P the letter of the table before it. Empty when the data
// set has no rule for the table.
QString JoinConditionGet(int dataSet, const QString &tableName, int position);

// The table that must be joined just before the given one; empty for none.
QString JoinTableSubstitute(int dataSet, const QString &tableName);

// The alias letter of the 0-based position in the table list: A, B, C ...
QChar aliasLetter(int position);

} // namespace ReportCustom
