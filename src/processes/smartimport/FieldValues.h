#pragma once

#include "engine/Types.h"

#include <QDate>
#include <QString>
#include <QVariant>

// One text value of an outside program's file as the value of a work-table column.
namespace FieldValues {

struct Converted
{
    QVariant value;      // null for an empty value
    bool failed = false; // the text is not a value of the type: nothing is to be written
};

// AssignField: text trimmed; whole and decimal numbers; Booleans by their first letter
// ("Y"/"T" true, else false); dates as day/month/year, whatever the locale.
Converted AssignField(const QString &text, Engine::FieldType type);

// "3/7/05" → 3 July 2005, "3/7/75" → 3 July 1975, "03/07/2005"; an invalid date or another
// shape gives an invalid date.
QDate dayMonthYear(const QString &text);

// The stored value's translation in the columns that carry codes of their own: "Sex" M/F,
// "EmploymentType" F/P/C, "PayrollKey" as trimmed text; other columns keep the value.
QVariant translated(const QString &column, const QVariant &value);

// Whether the column's values are translated at all.
bool translates(const QString &column);

// The widest translation of a column, so that its column can hold it (0: none).
int translationWidth(const QString &column);

} // namespace FieldValues
