// Evaluates a filter tree on one row in memory, with the old engine's rules: a comparison with a
// null value is false (only IS NULL is true for it), text compares case-sensitively unless the
// filter is case-insensitive, LIKE knows % and _.

#include "FilterNode.h"
#include "TextRules.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>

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

// A computed or converted value lives in a holder; one left empty costs nothing to drop.
using Holder = std::optional<QVariant>;

const QVariant *held(Holder &holder, QVariant value)
{
    holder.emplace(std::move(value));
    return holder->isValid() ? &*holder : nullptr;
}

// The values of one row read by name, by field number, each made when first read: a row
// reads only the fields its tests reach, and most filters name a few fields. (A filter naming
// more than 64 reads the others at each use.)
class RowValues
{
public:
    RowValues() = default;
    RowValues(const RowValues &) = delete;
    RowValues &operator=(const RowValues &) = delete;
    ~RowValues()
    {
        for (std::uint64_t made = m_made; made; made &= made - 1)
            slot(std::countr_zero(made))->~QVariant();
    }

    void reserve(int count)
    {
        m_count = std::min(count, 64);
        if (m_count > Inline)
            m_spilled.reset(new Storage[size_t(m_count)]);
    }
    bool covers(int number) const { return number >= 0 && number < m_count; }
    QVariant *find(int number) { return m_made & bit(number) ? slot(number) : nullptr; }
    // The value is made in its slot from what the reader returns, with no copy between.
    template<typename Read>
    QVariant &make(int number, const Read &read)
    {
        QVariant *made = new (slot(number)) QVariant(read());
        m_made |= bit(number);
        return *made;
    }

private:
    static constexpr int Inline = 8;
    struct Storage
    {
        alignas(QVariant) unsigned char bytes[sizeof(QVariant)];
    };

    static std::uint64_t bit(int number) { return std::uint64_t(1) << unsigned(number); }
    QVariant *slot(int number)
    {
        Storage &storage = m_spilled ? m_spilled[size_t(number)] : m_inline[size_t(number)];
        return std::launder(reinterpret_cast<QVariant *>(storage.bytes));
    }

    std::array<Storage, Inline> m_inline;
    std::unique_ptr<Storage[]> m_spilled;
    std::uint64_t m_made = 0;
    int m_count = 0;
};

class Evaluator
{
public:
    Evaluator(const FilterExpression::ValueReader *byName, const FilterExpression::IndexedValueReader *byNumber,
              int fieldCount)
        : m_byName(byName)
        , m_byNumber(byNumber)
    {
        if (byName)
            m_values.reserve(fieldCount);
    }

    bool test(const Node &node) const
    {
        switch (node.kind) {
        case Kind::And:
            return std::all_of(node.testOrder.begin(), node.testOrder.end(), [this](const Node *c) { return test(*c); });
        case Kind::Or:
            return std::any_of(node.testOrder.begin(), node.testOrder.end(), [this](const Node *c) { return test(*c); });
        case Kind::Not:
            return !test(node.child(0));
        case Kind::Compare:
            return compare(node);
        case Kind::IsNull:
        case Kind::IsNotNull: {
            Holder holder;
            return (valueRef(node.child(0), holder) != nullptr) == (node.kind == Kind::IsNotNull);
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
        Holder leftHolder, rightHolder;
        const QVariant *a = valueRef(left, leftHolder);
        if (!a)
            return false;
        // A value read in place by number lasts only until the next read: keep it when another
        // follows. (Values read by name stay in their slots for the row.)
        if (m_byNumber && !leftHolder && left.kind != Kind::Literal && right.kind != Kind::Literal)
            a = held(leftHolder, *a);
        const QVariant *b = valueRef(right, rightHolder);
        if (!b)
            return false;
        return holds(node.compare, order(*a, left.type, *b, right.type, node.caseInsensitive));
    }

    bool like(const Node &node) const
    {
        Holder holder;
        const QVariant *text = valueRef(node.child(0), holder);
        if (!text)
            return false;
        const QString &subject = filterRef<QString>(*text);
        if (!node.caseInsensitive)
            return TextRules::likeMatch(subject, node.pattern) != node.negated;
        if (!isAscii(subject))
            return TextRules::likeMatch(TextRules::upper(subject), node.pattern) != node.negated;
        // An ASCII text's capitals in place: no text is made for a row.
        QVarLengthArray<QChar, 128> capitals(subject.size());
        std::transform(subject.begin(), subject.end(), capitals.begin(), [](QChar c) { return QChar(asciiUpper(c.unicode())); });
        return TextRules::likeMatch(QStringView(capitals.data(), capitals.size()), node.pattern) != node.negated;
    }

    // The node's value in its type, or null for a null value. Literals, and field values already
    // of their type, are read in place; only computed or converted values fill the holder.
    const QVariant *valueRef(const Node &node, Holder &holder) const
    {
        switch (node.kind) {
        case Kind::Literal:
            return node.value.isValid() ? &node.value : nullptr;
        case Kind::Field:
            return field(node, holder);
        case Kind::Extract:
            return held(holder, extract(node));
        case Kind::Upper:
        case Kind::Lower: {
            Holder textHolder;
            const QVariant *text = valueRef(node.child(0), textHolder);
            if (!text)
                return nullptr;
            const QString &subject = filterRef<QString>(*text);
            return held(holder, node.kind == Kind::Upper ? TextRules::upper(subject) : TextRules::lower(subject));
        }
        default:
            return nullptr;
        }
    }

    // A field read by name once a row, however often the filter names it. A field's uses all have
    // the field's type, so its converted value serves each.
    const QVariant *field(const Node &node, Holder &holder) const
    {
        if (m_byNumber) {
            const QVariant &stored = (*m_byNumber)(node.fieldNumber);
            return isFilterValueOf(stored, node.type) ? &stored : held(holder, toFilterValue(stored, node.type));
        }
        if (!m_values.covers(node.fieldNumber))
            return held(holder, toFilterValue((*m_byName)(node.name), node.type));
        QVariant *value = m_values.find(node.fieldNumber);
        if (!value) {
            value = &m_values.make(node.fieldNumber, [&] { return (*m_byName)(node.name); });
            if (!isFilterValueOf(*value, node.type))
                *value = toFilterValue(std::move(*value), node.type);
        }
        return value->isValid() ? value : nullptr;
    }

    QVariant extract(const Node &node) const
    {
        Holder holder;
        const QVariant *date = valueRef(node.child(0), holder);
        if (!date)
            return QVariant();
        const QDate day =
            date->typeId() == QMetaType::QDate ? filterRef<QDate>(*date) : filterRef<QDateTime>(*date).date();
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

    const FilterExpression::ValueReader *m_byName;
    const FilterExpression::IndexedValueReader *m_byNumber;
    mutable RowValues m_values;
};

// What a test costs a row, roughly: a field read (a call to the reader, a conversion) outweighs
// a comparison, and a field already read for the row costs nothing more.
struct TestCost
{
    std::uint64_t fields = 0; // which fields the test reads (by number, modulo 64)
    int steps = 0;

    int weight() const { return 4 * std::popcount(fields) + steps; }
};

// Orders the tests of each AND and OR cheapest first: the result is the same in any order (a
// test reads, it never changes anything), and the first false or true ends the walk.
TestCost planTests(Node &node)
{
    TestCost cost;
    if (node.kind == Kind::Field)
        cost.fields = std::uint64_t(1) << (unsigned(node.fieldNumber) % 64);
    cost.steps = node.kind == Kind::Like || node.kind == Kind::Upper || node.kind == Kind::Lower ? 3 : 1;
    std::vector<std::pair<int, const Node *>> weighed;
    for (const auto &child : node.children) {
        const TestCost childCost = planTests(*child);
        cost.fields |= childCost.fields;
        cost.steps += childCost.steps;
        weighed.emplace_back(childCost.weight(), child.get());
    }
    if (node.kind == Kind::And || node.kind == Kind::Or) {
        std::stable_sort(weighed.begin(), weighed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        node.testOrder.clear();
        for (const auto &[weight, child] : weighed)
            node.testOrder.push_back(child);
    }
    return cost;
}

} // namespace

void planFilterTests(FilterExpression::Node &root)
{
    planTests(root);
}

bool evaluateFilterNode(const FilterExpression::Node &node, const FilterExpression::ValueReader *byName,
                        const FilterExpression::IndexedValueReader *byNumber, int fieldCount)
{
    return Evaluator(byName, byNumber, fieldCount).test(node);
}

} // namespace Engine
