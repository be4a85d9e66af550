#pragma once

#include "engine/Types.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The WHERE conditions of a listing report's criteria, written in the system's SQL dialect with
// every value a bound parameter.
namespace ReportQuery {

// The parameters of one statement: ":c1", ":c2" ... in the order they are taken.
class Parameters
{
public:
    // The placeholder of a new parameter holding the value.
    QString add(const QVariant &value);
    const QVariantMap &values() const { return m_values; }

private:
    QVariantMap m_values;
};

// ConstructSQLCriteria: one operator and its ';' list of values on a column (already qualified
// with its alias) of the given type. A number or day-month-year value that does not read as a
// number is an Engine::EngineError naming the field and the value.
QString ConstructSQLCriteria(const QString &values, const QString &op, bool caseSensitive, const QString &column,
                             Engine::FieldType type, const QString &fieldName, Parameters &parameters);

// One stored criterion as the statement sees it.
struct SqlCriterion
{
    QString column;    // as written in SQL ("A.'Surname'", "calc_Age")
    QString fieldName; // as the user knows it, for messages
    Engine::FieldType type = Engine::FieldType::String;
    bool calculated = false; // goes into the second statement of a two-pass run
    QString op1, value1, andOr, op2, value2;
    bool caseSensitive = false;
};

// ConstructSQLFilter: the conditions on table columns and on calculated columns, each "where
// (...)" followed by " and (...)" per criterion; empty when there is none.
struct SqlFilter
{
    QString tables;
    QString calculated;
};
SqlFilter ConstructSQLFilter(const QList<SqlCriterion> &criteria, Parameters &tableParameters,
                             Parameters &calculatedParameters);

// ";"-separated values; one empty value when the text is empty.
QStringList criterionValues(const QString &text);

} // namespace ReportQuery
