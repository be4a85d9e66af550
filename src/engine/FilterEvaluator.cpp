// Evaluates a filter tree on one row in memory, with the old engine's rules: a comparison with a
// null value is false (only IS NULL is true for it), text compares case-sensitively unless the
// filter is case-insensitive, LIKE knows % and _.

#include "FilterNode.h"
#include "TextRules.h"

#include <QVarLengthArray>

#include <algorithm>

namespace Engine {

namespace {

using Node = FilterExpression::Node;
using Kind = Node::Kind;

template<typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Values here come from toFilterValue or a typed literal, so each holds exactly its type.
QDateTime asDateTime(const QVariant &value, FilterValueType type)
{
    return type == FilterValueType::Date ? QDateTime(filterRef<QDate>(value), QTime(0, 0))
                                         : filterRef<QDateTime>(value);
}

double asDouble(const QVariant &value, FilterValueType type)
{
    return type == FilterValueType::Integer ? double(filterRef<qlonglong>(value)) : filterRef<double>(value);
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t asciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// Capitals of ASCII texts compared without making them: the common case of names and codes.
int caselessOrder(const QString &a, const QString &b)
{
    if (!isAscii(a) || !isAscii(b))
        return TextRules::compare(TextRules::upper(a), TextRules::upper(b));
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = asciiUpper(a[i].unicode()), y = asciiUpper(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return threeWay(a.size(), b.size());
}

int order(const QVariant &a, FilterValueType typeA, const QVariant &b, FilterValueType typeB, bool caseInsensitive)
{
    switch (typeA) {
    case FilterValueType::Integer:
    case FilterValueType::Float:
        if (typeA == FilterValueType::Integer && typeB == FilterValueType::Integer)
            return threeWay(filterRef<qlonglong>(a), filterRef<qlonglong>(b));
        return threeWay(asDouble(a, typeA), asDouble(b, typeB));
    case FilterValueType::Text:
        if (caseInsensitive)
            return caselessOrder(filterRef<QString>(a), filterRef<QString>(b));
        return TextRules::compare(filterRef<QString>(a), filterRef<QString>(b));
    case FilterValueType::Boolean:
        return threeWay(filterRef<bool>(a), filterRef<bool>(b));
    case FilterValueType::Date:
    case FilterValueType::DateTime:
        if (typeA == FilterValueType::Date && typeB == FilterValueType::Date)
            return threeWay(filterRef<QDate>(a), filterRef<QDate>(b));
        return threeWay(asDateTime(a, typeA), asDateTime(b, typeB));
    case FilterValueType::Time:
        return threeWay(filterRef<QTime>(a), filterRef<QTime>(b));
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

class Evaluator
{
public:
    Evaluator(const FilterExpression::ValueReader *byName, const FilterExpression::IndexedValueReader *byNumber,
              int fieldCount)
        : m_byName(byName)
        , m_byNumber(byNumber)
    {
        if (byName) {
            m_read.resize(fieldCount);
            std::fill(m_read.begin(), m_read.end(), false);
            m_values.resize(fieldCount);
        }
    }

    bool test(const Node &node) const
    {
        switch (node.kind) {
        case Kind::And:
            return std::all_of(node.children.begin(), node.children.end(), [this](const auto &c) { return test(*c); });
        case Kind::Or:
            return std::any_of(node.children.begin(), node.children.end(), [this](const auto &c) { return test(*c); });
        case Kind::Not:
            return !test(node.child(0));
        case Kind::Compare:
            return compare(node);
        case Kind::IsNull:
        case Kind::IsNotNull: {
            QVariant holder;
            return valueRef(node.child(0), holder).isValid() == (node.kind == Kind::IsNotNull);
        }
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
        QVariant leftHolder, rightHolder;
        const QVariant *a = &valueRef(left, leftHolder);
        if (!a->isValid())
            return false;
        // A value read in place lasts only until the next read: keep it when another follows.
        if (a != &leftHolder && left.kind != Kind::Literal && right.kind != Kind::Literal) {
            leftHolder = *a;
            a = &leftHolder;
        }
        const QVariant &b = valueRef(right, rightHolder);
        if (!b.isValid())
            return false;
        return holds(node.compare, order(*a, left.type, b, right.type, node.caseInsensitive));
    }

    bool like(const Node &node) const
    {
        QVariant holder;
        const QVariant &text = valueRef(node.child(0), holder);
        if (!text.isValid())
            return false;
        const QString &subject = filterRef<QString>(text);
        if (!node.caseInsensitive)
            return TextRules::likeMatch(subject, node.pattern) != node.negated;
        if (!isAscii(subject))
            return TextRules::likeMatch(TextRules::upper(subject), node.pattern) != node.negated;
        // An ASCII text's capitals in place: no text is made for a row.
        QVarLengthArray<QChar, 128> capitals(subject.size());
        std::transform(subject.begin(), subject.end(), capitals.begin(), [](QChar c) { return QChar(asciiUpper(c.unicode())); });
        return TextRules::likeMatch(QStringView(capitals.data(), capitals.size()), node.pattern) != node.negated;
    }

    // Literals, and field values already of their type, are read in place; only computed or
    // converted values need the holder.
    const QVariant &valueRef(const Node &node, QVariant &holder) const
    {
        if (node.kind == Kind::Literal)
            return node.value;
        if (node.kind == Kind::Field && m_byNumber) {
            const QVariant &stored = (*m_byNumber)(node.fieldNumber);
            if (isFilterValueOf(stored, node.type))
                return stored;
            holder = toFilterValue(stored, node.type);
            return holder;
        }
        if (node.kind == Kind::Field && node.fieldNumber >= 0 && node.fieldNumber < m_values.size())
            return byName(node);
        holder = value(node);
        return holder;
    }

    // The node's value in its type; an invalid QVariant is null.
    QVariant value(const Node &node) const
    {
        switch (node.kind) {
        case Kind::Literal:
            return node.value;
        case Kind::Field:
            if (m_byNumber)
                return toFilterValue((*m_byNumber)(node.fieldNumber), node.type);
            if (node.fieldNumber >= 0 && node.fieldNumber < m_values.size())
                return byName(node);
            return toFilterValue((*m_byName)(node.name), node.type);
        case Kind::Extract:
            return extract(node);
        case Kind::Upper:
        case Kind::Lower: {
            QVariant holder;
            const QVariant &text = valueRef(node.child(0), holder);
            if (!text.isValid())
                return text;
            const QString &subject = filterRef<QString>(text);
            return node.kind == Kind::Upper ? TextRules::upper(subject) : TextRules::lower(subject);
        }
        default:
            return QVariant();
        }
    }

    QVariant extract(const Node &node) const
    {
        QVariant holder;
        const QVariant &date = valueRef(node.child(0), holder);
        if (!date.isValid())
            return date;
        const QDate day =
            date.typeId() == QMetaType::QDate ? filterRef<QDate>(date) : filterRef<QDateTime>(date).date();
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

    // A field read by name once a row, however often the filter names it. A field's uses all have
    // the field's type, so its converted value serves each.
    const QVariant &byName(const Node &node) const
    {
        const int number = node.fieldNumber;
        if (!m_read[number]) {
            m_values[number] = toFilterValue((*m_byName)(node.name), node.type);
            m_read[number] = true;
        }
        return m_values[number];
    }

    const FilterExpression::ValueReader *m_byName;
    const FilterExpression::IndexedValueReader *m_byNumber;
    mutable QVarLengthArray<bool, 16> m_read;
    mutable QVarLengthArray<QVariant, 16> m_values;
};

} // namespace

bool evaluateFilterNode(const FilterExpression::Node &node, const FilterExpression::ValueReader *byName,
                        const FilterExpression::IndexedValueReader *byNumber, int fieldCount)
{
    return Evaluator(byName, byNumber, fieldCount).test(node);
}

} // namespace Engine
