#pragma once

#include "engine/Types.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The comparison operators users pick when they filter a list or a report, and the test of one
// value against an operator and a ';' list of criteria.
namespace TovrinCommon {

// Fills the pick list for a field type letter ("A" text, "M" memo, "N" integer, "B" boolean,
// "F" float, "E" currency, "D" date, "T" time, "G" picture). Each item is the operator code in
// ten columns followed by its caption.
void AssignValidOperators(QStringList &items, const QString &typeLetter);

// True when the value passes the operator (the first three characters of the item, trimmed)
// against any of the criteria; "<>" passes when the value equals none of them. Numbers are read
// after the numeric clean-up, dates in the short date format, Booleans as TRUE/YES. The day,
// month and year operators are for SQL conditions and match nothing here. Errors (a criterion
// that is not a number) are reported under "CompareVariables" and give the result reached.
bool CompareVariables(const QString &criteria, const QString &operatorText, Engine::FieldType dataType,
                      bool caseSensitive, const QVariant &value);

} // namespace TovrinCommon
