#pragma once

// The expression tree of a parsed filter, shared by the parser, the evaluator and the SQL
// renderer. Not part of the engine's public interface.

#include "Errors.h"
#include "FilterExpression.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <memory>
#include <vector>

namespace Engine {

// What a node yields. Comparisons are typed at parse time: a literal compared with a field takes
// the field's type, so the evaluator and the renderer never guess.
enum class FilterValueType { Null, Condition, Text, Integer, Float, Boolean, Date, Time, DateTime };

enum class FilterCompare { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

enum class FilterDatePart { Year, Month, Day };

struct FilterExpression::Node
{
    enum class Kind { And, Or, Not, Compare, IsNull, IsNotNull, Like, Field, Literal, Extract, Upper, Lower };

    Kind kind = Kind::Literal;
    FilterValueType type = FilterValueType::Null;
    int position = 0; // 1-based place in the text, for messages

    FilterCompare compare = FilterCompare::Equal; // Compare
    bool negated = false;                         // Like: NOT LIKE
    bool caseInsensitive = false;                 // Compare and Like on text
    FilterDatePart part = FilterDatePart::Year;   // Extract
    QString name;                                 // Field: as the filter spells it (first spelling)
    int fieldNumber = -1;                         // Field: its place in fieldNames()
    FieldType fieldType = FieldType::Unknown;     // Field
    QVariant value;                               // Literal, already of the node's type; invalid = null
    QString pattern;                              // Like: the pattern as the evaluator matches it

    std::vector<std::unique_ptr<Node>> children; // And and Or have two or more
    std::vector<const Node *> testOrder;         // And and Or: the children as the evaluator tests them

    const Node &child(int i) const { return *children[size_t(i)]; }
};

using FilterNodePtr = std::unique_ptr<FilterExpression::Node>;

// Parses the text into a tree; throws FilterError.
FilterNodePtr parseFilterText(const QString &text, const FilterExpression::FieldResolver &fields,
                              bool caseInsensitive, QStringList *fieldNames);

// Fixes the order in which the evaluator takes the tests of each AND and OR (cheapest first).
void planFilterTests(FilterExpression::Node &root);

// Reads fields through exactly one of the two readers; by name, each of the fieldCount fields
// once.
bool evaluateFilterNode(const FilterExpression::Node &node, const FilterExpression::ValueReader *byName,
                        const FilterExpression::IndexedValueReader *byNumber, int fieldCount = 0);

void renderFilterNode(const FilterExpression::Node &node, Backend backend,
                      const FilterExpression::ColumnQuoter &quote, bool codePointOrder, FilterExpression::Sql &out);

// Value conversions shared by the parser (literals) and the evaluator (field values).
FilterValueType filterValueType(FieldType type);
bool isFilterNumeric(FilterValueType type);
bool isFilterTemporal(FilterValueType type);
// Converts a value to the given type; an invalid QVariant when it cannot be converted (or is null).
// A valid result holds exactly: QString, qlonglong, double, bool, QDate, QTime or QDateTime.
QVariant toFilterValue(QVariant value, FilterValueType type);
// Whether the value is already what toFilterValue would make of it (the common case).
bool isFilterValueOf(const QVariant &value, FilterValueType type);

// Reads a value that toFilterValue produced, without a conversion.
template<typename T>
const T &filterRef(const QVariant &value)
{
    Q_ASSERT(value.typeId() == QMetaType::fromType<T>().id());
    return *static_cast<const T *>(value.constData());
}
// The date forms filters are written in: 2024-03-05, 2024-03-05 14:30[:00], 05/03/2024 (day first).
QDateTime parseFilterDateTime(const QString &text);
QTime parseFilterTime(const QString &text);

// "Invalid filter "<text>": <what> at position <n>"
FilterError filterError(const QString &text, int position, const QString &what);

} // namespace Engine
