// Evaluates a filter tree on one row in memory, with the old engine's rules: a comparison with a
// null value is false (only IS NULL is true for it), text compares case-sensitively unless the
// filter is case-insensitive, LIKE knows % and _.

#include "FilterNode.h"

namespace Engine {

namespace {

using Node = FilterExpression::Node;
using Kind = Node::Kind;

template<typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

QDateTime asDateTime(const QVariant &value)
{
    return value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
}

int order(const QVariant &a, FilterValueType typeA, const QVariant &b, FilterValueType typeB, bool caseInsensitive)
{
    switch (typeA) {
    case FilterValueType::Integer:
    case FilterValueType::Float:
        if (typeA == FilterValueType::Integer && typeB == FilterValueType::Integer)
            return threeWay(a.toLongLong(), b.toLongLong());
        return threeWay(a.toDouble(), b.toDouble());
    case FilterValueType::Text:
        if (caseInsensitive)
            return QString::compare(a.toString().toUpper(), b.toString().toUpper());
        return QString::compare(a.toString(), b.toString());
    case FilterValueType::Boolean:
        return threeWay(a.toBool(), b.toBool());
    case FilterValueType::Date:
        if (typeB == FilterValueType::Date)
            return threeWay(a.toDate(), b.toDate());
        return threeWay(asDateTime(a), asDateTime(b));
    case FilterValueType::DateTime:
        return threeWay(asDateTime(a), asDateTime(b));
    case FilterValueType::Time:
        return threeWay(a.toTime(), b.toTime());
    case FilterValueType::Null:
    case FilterValueType::Condition:
        break;
    }
    return 0;
}

bool holds(FilterCompare compare, int order)
{
    switch (compare) {
    case FilterCompare::Equal:
        return order == 0;
    case FilterCompare::NotEqual:
        return order != 0;
    case FilterCompare::Less:
        return order < 0;
    case FilterCompare::LessOrEqual:
        return order <= 0;
    case FilterCompare::Greater:
        return order > 0;
    case FilterCompare::GreaterOrEqual:
        return order >= 0;
    }
    return false;
}

// % matches any run of characters, _ any one character; backtracks to the last %.
bool likeMatch(QStringView text, QStringView pattern)
{
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('_') || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('%')) {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

class Evaluator
{
public:
    explicit Evaluator(const FilterExpression::ValueReader &values)
        : m_values(values)
    {
    }

    bool test(const Node &node) const
    {
        switch (node.kind) {
        case Kind::And:
            return test(node.child(0)) && test(node.child(1));
        case Kind::Or:
            return test(node.child(0)) || test(node.child(1));
        case Kind::Not:
            return !test(node.child(0));
        case Kind::Compare:
            return compare(node);
        case Kind::IsNull:
            return !value(node.child(0)).isValid();
        case Kind::IsNotNull:
            return value(node.child(0)).isValid();
        case Kind::Like:
            return like(node);
        default:
            return false;
        }
    }

private:
    bool compare(const Node &node) const
    {
        const Node &left = node.child(0);
        const Node &right = node.child(1);
        const QVariant a = value(left);
        if (!a.isValid())
            return false;
        const QVariant b = value(right);
        if (!b.isValid())
            return false;
        return holds(node.compare, order(a, left.type, b, right.type, node.caseInsensitive));
    }

    bool like(const Node &node) const
    {
        const QVariant text = value(node.child(0));
        if (!text.isValid())
            return false;
        const QString subject = node.caseInsensitive ? text.toString().toUpper() : text.toString();
        return likeMatch(subject, node.pattern) != node.negated;
    }

    // The node's value in its type; an invalid QVariant is null.
    QVariant value(const Node &node) const
    {
        switch (node.kind) {
        case Kind::Literal:
            return node.value;
        case Kind::Field:
            return toFilterValue(m_values(node.name), node.type);
        case Kind::Extract:
            return extract(node);
        case Kind::Upper:
        case Kind::Lower: {
            const QVariant text = value(node.child(0));
            if (!text.isValid())
                return text;
            return node.kind == Kind::Upper ? text.toString().toUpper() : text.toString().toLower();
        }
        default:
            return QVariant();
        }
    }

    QVariant extract(const Node &node) const
    {
        const QVariant date = value(node.child(0));
        if (!date.isValid())
            return date;
        const QDate day = date.typeId() == QMetaType::QDate ? date.toDate() : date.toDateTime().date();
        switch (node.part) {
        case FilterDatePart::Year:
            return qlonglong(day.year());
        case FilterDatePart::Month:
            return qlonglong(day.month());
        case FilterDatePart::Day:
            return qlonglong(day.day());
        }
        return QVariant();
    }

    const FilterExpression::ValueReader &m_values;
};

} // namespace

bool evaluateFilterNode(const FilterExpression::Node &node, const FilterExpression::ValueReader &values)
{
    return Evaluator(values).test(node);
}

} // namespace Engine
