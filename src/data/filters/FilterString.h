#pragma once

#include "engine/Types.h"

#include <QList>
#include <QString>

// The filter-string language of the lists' edited filter: conditions separated by ';', each of
// nine '^'-separated parts (field, type letter, caption, case flag, operator, value, conjunction,
// second operator, second value), and how it becomes a table filter and a readable text. The
// stored format has no escape, so a value may hold neither ';' nor '^'.
namespace CustomData {

struct FilterCondition
{
    QString fieldName;
    QString typeLetter;
    QString caption;
    bool caseSensitive = false;
    QString op1;
    QString value1;
    QString conjunction; // "AND", "OR" or empty
    QString op2;         // empty: no second comparison
    QString value2;
};

// The conditions of a filter string, parts taken by position (missing parts are empty).
QList<FilterCondition> splitFilterString(const QString &text);
// The filter editor's OK: every condition with a first operator, the operators cut to three
// characters and trimmed, "^^" closing a condition without a second comparison.
QString joinFilterString(const QList<FilterCondition> &conditions);

// One comparison: the expression part (" LIKE 'SM%'"), its readable form (" begins with 'SM'")
// and whether the field name goes in front (not for a day, month or year comparison, whose
// expression names the field itself). A value that its type cannot take throws a
// ConversionError naming it.
struct FilterPart
{
    QString expression;
    QString readable;
    bool fieldFirst = true;
};
FilterPart BuildFilterCondition(const QString &typeLetter, const QString &op, const QString &value,
                                const QString &fieldName);

// The whole filter string as a table filter and a readable text; throws as above.
struct ParsedFilter
{
    QString expression;
    QString readable;
};
ParsedFilter ParseFilterString(const QString &text);

// Why the editor refuses a value for a type letter (a separator of the format, not a number, not
// a date, not a yes or no), empty when it takes it.
QString filterValueProblem(const QString &typeLetter, const QString &value);

// A four-digit year for a typed one: two digits get "20" in front up to 50, "19" above.
QString fullYearText(const QString &year);

} // namespace CustomData

namespace CustomData {

// The type letter of a field type: "A" text, "N" small and plain integers, "B" Boolean, "F" float,
// "E" currency, "D" date, "M" memo, "G" graphic, "A" for any other type.
QString fieldTypeLetter(Engine::FieldType type);

} // namespace CustomData
