// The filter parser: recursive descent over the tokens, typing every comparison as it goes.
//
//   condition  := and { OR and }
//   and        := not { AND not }
//   not        := NOT not | predicate
//   predicate  := operand [ op operand | IS [NOT] NULL | [NOT] LIKE operand ]
//   operand    := '(' condition ')' | text | number | '-' number | TRUE | FALSE | NULL
//               | EXTRACT '(' YEAR|MONTH|DAY FROM operand ')' | UPPER '(' operand ')'
//               | LOWER '(' operand ')' | name | '[' name ']'

#include "Excerpt.h"
#include "FilterLexer.h"
#include "FilterNode.h"
#include "TextRules.h"

namespace Engine {

namespace {

using Node = FilterExpression::Node;
using Kind = Node::Kind;

// Ties an operator's spelling to its enum value. compareOf matches the whole spelling, so "<" is
// never taken for "<=" and the rows may stand in any order.
struct OperatorName
{
    const char *text;
    FilterCompare compare;
};

// The order of FilterCompare itself is not free: the SQL renderer uses the enum's number as an
// index into its own list of operator texts.
constexpr OperatorName operatorNames[] = {
    {"=", FilterCompare::Equal},        {"<>", FilterCompare::NotEqual},
    {"<", FilterCompare::Less},         {"<=", FilterCompare::LessOrEqual},
    {">", FilterCompare::Greater},      {">=", FilterCompare::GreaterOrEqual},
};

struct PartName
{
    const char *text;
    FilterDatePart part;
};

// As with the operators, the renderer indexes its part names by the number of FilterDatePart, so a
// new part needs a row here and one in each of the renderer's lists, in enum order.
constexpr PartName partNames[] = {
    {"YEAR", FilterDatePart::Year},
    {"MONTH", FilterDatePart::Month},
    {"DAY", FilterDatePart::Day},
};

// The words carry their article because they are set into messages such as "cannot compare a date
// with an integer".
QString typeName(FilterValueType type)
{
    switch (type) {
    case FilterValueType::Null:
        return QStringLiteral("NULL");
    case FilterValueType::Condition:
        return QStringLiteral("a condition");
    case FilterValueType::Text:
        return QStringLiteral("text");
    case FilterValueType::Integer:
        return QStringLiteral("an integer");
    case FilterValueType::Float:
        return QStringLiteral("a number");
    case FilterValueType::Boolean:
        return QStringLiteral("a Boolean");
    case FilterValueType::Date:
        return QStringLiteral("a date");
    case FilterValueType::Time:
        return QStringLiteral("a time");
    case FilterValueType::DateTime:
        return QStringLiteral("a timestamp");
    }
    return QString();
}

// Equal types always compare. Different types do so only when both are numeric or both temporal,
// as with an integer field beside 18.5.
bool comparable(FilterValueType a, FilterValueType b)
{
    return a == b || (isFilterNumeric(a) && isFilterNumeric(b)) || (isFilterTemporal(a) && isFilterTemporal(b));
}

FilterNodePtr makeNode(Kind kind, FilterValueType type, int position)
{
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->type = type;
    node->position = position;
    return node;
}

// The value must already have the C++ type that belongs to the node's type: the renderer reads
// text literals through filterRef, which casts without converting. A NULL literal carries an
// invalid QVariant.
FilterNodePtr makeLiteral(const QVariant &value, FilterValueType type, int position)
{
    auto node = makeNode(Kind::Literal, type, position);
    node->value = value;
    return node;
}

// Conditions nest no deeper than this: far beyond any rule or report, well within the stack.
constexpr int maximumNesting = 256;

// Holds a cursor over the tokens. Each parsing method starts at the current token and leaves the
// cursor behind the last one it used; the first error throws and ends the parse. A method may
// return a bare value such as a field: it becomes a condition only where one is required, through
// asCondition. That is why "(Price) > 5" parses although the grammar puts a condition between the
// parentheses.
class Parser
{
public:
    Parser(const QString &text, const FilterExpression::FieldResolver &fields, bool caseInsensitive,
           QStringList *fieldNames)
        : m_text(text)
        , m_fields(fields)
        , m_caseInsensitive(caseInsensitive)
        , m_fieldNames(fieldNames)
        , m_tokens(tokenizeFilter(text))
    {
    }

    FilterNodePtr run()
    {
        // The type of the root is checked before leftover tokens. For a numeric Price, "Price 5"
        // therefore reports that a condition was expected, not that '5' was unexpected.
        FilterNodePtr root = asCondition(condition());
        if (current().type != FilterToken::Type::End)
            fail(current(), QStringLiteral("unexpected '%1'").arg(excerpt(current().text)));
        return root;
    }

private:
    // OR is handled outside AND, so "a AND b OR c" becomes an Or of And(a, b) and c. Without an OR
    // the term passes through unchanged and may still be a plain value.
    FilterNodePtr condition()
    {
        FilterNodePtr left = andTerm();
        while (current().isKeyword("OR")) {
            const int position = take().position;
            left = junction(Kind::Or, std::move(left), andTerm(), position);
        }
        return left;
    }

    FilterNodePtr andTerm()
    {
        FilterNodePtr left = notTerm();
        while (current().isKeyword("AND")) {
            const int position = take().position;
            left = junction(Kind::And, std::move(left), notTerm(), position);
        }
        return left;
    }

    // Counts one level of nesting for as long as it lives.
    class Level
    {
    public:
        explicit Level(Parser &parser) : m_parser(parser)
        {
            // Plain values count as well, since operand() opens a level for each. A value inside
            // 255 pairs of parentheses reaches level 256 and parses; one more pair makes 257 and
            // throws.
            if (++m_parser.m_nesting > maximumNesting)
                m_parser.fail(m_parser.current(), QStringLiteral("conditions nested deeper than %1 levels").arg(maximumNesting));
        }
        ~Level() { --m_parser.m_nesting; }
        Level(const Level &) = delete;
        Level &operator=(const Level &) = delete;

    private:
        Parser &m_parser;
    };

    // The operand is a whole predicate, so "NOT a = 1" negates the comparison. Each NOT recurses
    // and takes a level, which bounds a long run of them too.
    FilterNodePtr notTerm()
    {
        if (!current().isKeyword("NOT"))
            return predicate();
        const Level level(*this);
        const int position = take().position;
        FilterNodePtr operand = asCondition(notTerm());
        // Parentheses leave no node behind, so NOT (NOT x) is reduced as well. With three NOTs the
        // inner two cancel and the outer one wraps x again.
        if (operand->kind == Kind::Not) // NOT NOT x is x, in memory and in SQL
            return std::move(operand->children.front());
        auto node = makeNode(Kind::Not, FilterValueType::Condition, position);
        node->children.push_back(std::move(operand));
        return node;
    }

    // Takes one operator at most. In "1 < 2 < 3" the second "<" is left for the caller, which
    // reports it as unexpected.
    FilterNodePtr predicate()
    {
        FilterNodePtr left = operand();
        const FilterToken &token = current();
        if (token.type == FilterToken::Type::Operator) {
            // The token reference still names the operator after this step, because taking a token
            // moves only the cursor.
            take();
            return comparison(std::move(left), compareOf(token.text), operand(), token.position);
        }
        if (token.isKeyword("IS"))
            return isNull(std::move(left));
        // NOT belongs to the predicate only when LIKE follows it, hence the look one token ahead
        // before anything is consumed.
        if (token.isKeyword("LIKE") || (token.isKeyword("NOT") && peek(1).isKeyword("LIKE")))
            return like(std::move(left));
        return left;
    }

    FilterNodePtr operand()
    {
        const Level level(*this);
        const FilterToken &token = current();
        switch (token.type) {
        case FilterToken::Type::OpenParen: {
            take();
            // The inner result goes back as it is, neither wrapped nor turned into a condition. A
            // parenthesised literal is still a literal and can be converted or serve as a LIKE
            // pattern.
            FilterNodePtr inner = condition();
            expect(FilterToken::Type::CloseParen, QStringLiteral("')'"));
            return inner;
        }
        case FilterToken::Type::Text:
            take();
            return makeLiteral(token.text, FilterValueType::Text, token.position);
        case FilterToken::Type::Number:
            take();
            return number(token.text, token.position);
        case FilterToken::Type::Minus:
            take();
            if (current().type != FilterToken::Type::Number)
                fail(current(), QStringLiteral("expected a number after '-'"));
            // The sign is joined to the digits before conversion, so -9223372036854775808 still
            // fits an integer, while the same digits without the sign do not and become a Float.
            return number(QLatin1Char('-') + take().text, token.position);
        case FilterToken::Type::Name:
            return nameOperand();
        case FilterToken::Type::QuotedName:
            take();
            return field(token.text, token.position);
        case FilterToken::Type::End:
            fail(token, QStringLiteral("unexpected end, expected a value"));
        default:
            fail(token, QStringLiteral("unexpected '%1', expected a value").arg(excerpt(token.text)));
        }
        return nullptr;
    }

    // TRUE, FALSE and NULL are recognised before fields, so a field of such a name must be written
    // in brackets. The function names count only before '(': UPPER without one is looked up as a
    // field.
    FilterNodePtr nameOperand()
    {
        const FilterToken &token = take();
        if (token.isKeyword("TRUE") || token.isKeyword("FALSE"))
            return makeLiteral(token.isKeyword("TRUE"), FilterValueType::Boolean, token.position);
        if (token.isKeyword("NULL"))
            return makeLiteral(QVariant(), FilterValueType::Null, token.position);
        if (current().type != FilterToken::Type::OpenParen)
            return field(token.text, token.position);
        if (token.isKeyword("EXTRACT"))
            return extract(token.position);
        if (token.isKeyword("UPPER") || token.isKeyword("LOWER"))
            return caseFunction(token.isKeyword("UPPER") ? Kind::Upper : Kind::Lower, token.position);
        fail(token, QStringLiteral("unknown function %1").arg(excerpt(token.text)));
        return nullptr;
    }

    FilterNodePtr field(const QString &name, int position)
    {
        // With no resolver set, every name counts as unknown.
        const FieldType type = m_fields ? m_fields(name) : FieldType::Unknown;
        if (type == FieldType::Unknown)
            throw filterError(m_text, position, QStringLiteral("unknown field %1").arg(excerpt(name)));
        // A Null value type marks a field type that filters cannot handle; it is refused here, so
        // a Field node never has the type Null.
        const FilterValueType valueType = filterValueType(type);
        if (valueType == FilterValueType::Null)
            throw filterError(m_text, position, QStringLiteral("field %1 of type %2 cannot be filtered on")
                                                    .arg(name, fieldTypeName(type)));
        auto node = makeNode(Kind::Field, valueType, position);
        node->fieldNumber = fieldNumber(name);
        // The name is taken from the list, not from this spelling. The renderer groups equalities
        // by field name, so "Code = 1 or CODE = 2" still becomes a single IN.
        node->name = m_fieldNames->at(node->fieldNumber);
        node->fieldType = type;
        return node;
    }

    // One entry per field, in the spelling the filter first uses, so that readers see one name.
    int fieldNumber(const QString &name)
    {
        for (int i = 0; i < m_fieldNames->size(); ++i) {
            if (m_fieldNames->at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        // The list is not cleared first: names the caller left in it keep their numbers, and names
        // added before a syntax error remain.
        m_fieldNames->append(name);
        return int(m_fieldNames->size()) - 1;
    }

    // Whatever does not read as a 64-bit integer, be it 18.5 or a whole number that is too large,
    // becomes a Float.
    FilterNodePtr number(const QString &text, int position)
    {
        bool ok = false;
        const qlonglong integer = text.toLongLong(&ok);
        if (ok)
            return makeLiteral(integer, FilterValueType::Integer, position);
        return makeLiteral(text.toDouble(), FilterValueType::Float, position);
    }

    // The caller has already seen the '(' that is taken first, and position is that of the
    // function's name.
    FilterNodePtr extract(int position)
    {
        take(); // (
        const FilterToken &partToken = current();
        const PartName *part = nullptr;
        for (const PartName &candidate : partNames) {
            if (partToken.isKeyword(candidate.text))
                part = &candidate;
        }
        if (!part)
            fail(partToken, QStringLiteral("expected YEAR, MONTH or DAY"));
        take();
        if (!current().isKeyword("FROM"))
            fail(current(), QStringLiteral("expected FROM"));
        take();
        // Literals are converted only by comparison(), so the argument must be temporal as it
        // stands.
        FilterNodePtr argument = operand();
        if (!isFilterTemporal(argument->type))
            throw filterError(m_text, argument->position,
                              QStringLiteral("EXTRACT needs a date, not %1").arg(typeName(argument->type)));
        expect(FilterToken::Type::CloseParen, QStringLiteral("')'"));
        auto node = makeNode(Kind::Extract, FilterValueType::Integer, position);
        node->part = part->part;
        node->children.push_back(std::move(argument));
        return node;
    }

    FilterNodePtr caseFunction(Kind kind, int position)
    {
        take(); // (
        FilterNodePtr argument = operand();
        // This refuses NULL as well as numbers, since nothing is converted to text here.
        if (argument->type != FilterValueType::Text)
            throw filterError(m_text, argument->position,
                              QStringLiteral("%1 needs text, not %2")
                                  .arg(kind == Kind::Upper ? QStringLiteral("UPPER") : QStringLiteral("LOWER"),
                                       typeName(argument->type)));
        expect(FilterToken::Type::CloseParen, QStringLiteral("')'"));
        auto node = makeNode(kind, FilterValueType::Text, position);
        node->children.push_back(std::move(argument));
        return node;
    }

    FilterNodePtr isNull(FilterNodePtr value)
    {
        const int position = take().position; // IS
        bool negated = false;
        if (current().isKeyword("NOT")) {
            take();
            negated = true;
        }
        if (!current().isKeyword("NULL"))
            fail(current(), QStringLiteral("expected NULL"));
        take();
        return nullTest(std::move(value), negated, position);
    }

    // Serves both IS [NOT] NULL and comparisons with NULL. A lone Boolean field is still of type
    // Boolean at this point, so "Active IS NULL" is accepted while "(a = 1) IS NULL" is not.
    FilterNodePtr nullTest(FilterNodePtr value, bool negated, int position)
    {
        if (value->type == FilterValueType::Condition)
            throw filterError(m_text, value->position, QStringLiteral("a condition cannot be NULL"));
        auto node = makeNode(negated ? Kind::IsNotNull : Kind::IsNull, FilterValueType::Condition, position);
        node->children.push_back(std::move(value));
        return node;
    }

    // NOT LIKE is a flag on the node and not a Not around it, because the two treat null
    // differently in the rendered SQL. For a null Name, "Name NOT LIKE 'A%'" stays unknown and
    // drops the row, whereas "NOT Name LIKE 'A%'" is written with IS NOT TRUE and keeps it.
    FilterNodePtr like(FilterNodePtr value)
    {
        bool negated = false;
        if (current().isKeyword("NOT")) {
            take();
            negated = true;
        }
        const int position = take().position; // LIKE
        if (value->type != FilterValueType::Text)
            throw filterError(m_text, value->position,
                              QStringLiteral("LIKE needs text, not %1").arg(typeName(value->type)));
        FilterNodePtr pattern = operand();
        // The pattern must be known when the filter is rendered (SQLite matches it with GLOB).
        if (pattern->kind != Kind::Literal || pattern->type == FilterValueType::Null)
            throw filterError(m_text, pattern->position, QStringLiteral("LIKE needs a quoted pattern"));
        // An unquoted literal is accepted too: LIKE 2024 gets the pattern "2024". Value and type
        // must change together to keep the literal consistent.
        pattern->value = pattern->value.toString();
        pattern->type = FilterValueType::Text;
        auto node = makeNode(Kind::Like, FilterValueType::Condition, position);
        node->negated = negated;
        node->caseInsensitive = m_caseInsensitive;
        // Folded once here, so only the text being matched needs folding later. The pattern child
        // keeps the original case.
        node->pattern = m_caseInsensitive ? TextRules::upper(pattern->value.toString()) : pattern->value.toString();
        node->children.push_back(std::move(value));
        node->children.push_back(std::move(pattern));
        return node;
    }

    // The order of the checks matters. NULL is dealt with first, since it has no type to compare;
    // then conditions are refused; then a literal adopts the type of the other side; only then are
    // the types compared.
    FilterNodePtr comparison(FilterNodePtr left, FilterCompare compare, FilterNodePtr right, int position)
    {
        const bool leftNull = left->type == FilterValueType::Null;
        if (leftNull || right->type == FilterValueType::Null) {
            // "Finish = NULL" and "Finish <> NULL" are the old engine's spelling of IS [NOT] NULL.
            if (compare != FilterCompare::Equal && compare != FilterCompare::NotEqual)
                throw filterError(m_text, position, QStringLiteral("NULL can only be compared with = or <>"));
            return nullTest(leftNull ? std::move(right) : std::move(left), compare == FilterCompare::NotEqual,
                            position);
        }
        if (left->type == FilterValueType::Condition || right->type == FilterValueType::Condition)
            throw filterError(m_text, position, QStringLiteral("a condition cannot be compared"));
        // Conversion needs exactly one literal. With two, neither side sets the type, so both keep
        // their own. The other side need not be a field: EXTRACT and UPPER also lend their type.
        if (left->kind == Kind::Literal && right->kind != Kind::Literal)
            convertLiteral(*left, right->type);
        else if (right->kind == Kind::Literal && left->kind != Kind::Literal)
            convertLiteral(*right, left->type);
        if (!comparable(left->type, right->type))
            throw filterError(m_text, position, QStringLiteral("cannot compare %1 with %2")
                                                    .arg(typeName(left->type), typeName(right->type)));
        auto node = makeNode(Kind::Compare, FilterValueType::Condition, position);
        node->compare = compare;
        // Looking at the left side is enough, as both sides are known to be comparable by now.
        node->caseInsensitive = m_caseInsensitive && left->type == FilterValueType::Text;
        node->children.push_back(std::move(left));
        node->children.push_back(std::move(right));
        return node;
    }

    // A literal beside a field takes the field's type: '2024-03-05' beside a date field is a date.
    void convertLiteral(Node &literal, FilterValueType type)
    {
        // Numbers keep their own type: 18.5 beside an integer field stays a Float, so no fraction
        // is lost before the comparison.
        if (literal.type == type || (isFilterNumeric(literal.type) && isFilterNumeric(type)))
            return;
        const QVariant converted = toFilterValue(literal.value, type);
        if (!converted.isValid())
            throw filterError(m_text, literal.position,
                              QStringLiteral("'%1' is not %2").arg(excerpt(literal.value.toString()), typeName(type)));
        literal.value = converted;
        literal.type = type;
    }

    // "a or b or c" is one node with three children, so that long lists built by the rules
    // ("(Code = 1) or (Code = 2) or ...") do not nest deeply.
    FilterNodePtr junction(Kind kind, FilterNodePtr left, FilterNodePtr right, int position)
    {
        FilterNodePtr node;
        // Only the left side is merged. "(a or b) or c" yields three children, but "a or (b or c)"
        // keeps its inner Or as a child. The merged node keeps the position of its first operator,
        // and testOrder is left empty for planFilterTests.
        if (left->kind == kind) {
            node = std::move(left);
        } else {
            node = makeNode(kind, FilterValueType::Condition, position);
            node->children.push_back(asCondition(std::move(left)));
        }
        node->children.push_back(asCondition(std::move(right)));
        return node;
    }

    // A Boolean value standing alone ("Active", "True") is the condition that it is true.
    FilterNodePtr asCondition(FilterNodePtr node)
    {
        if (node->type == FilterValueType::Condition)
            return node;
        if (node->type != FilterValueType::Boolean)
            throw filterError(m_text, node->position,
                              QStringLiteral("expected a condition, found %1").arg(typeName(node->type)));
        // Read before the call, because arguments are evaluated in no fixed order and the node may
        // already have been moved away.
        const int position = node->position;
        return comparison(std::move(node), FilterCompare::Equal,
                          makeLiteral(true, FilterValueType::Boolean, position), position);
    }

    // Text that is not in the table yields Equal, so the table must cover each operator the lexer
    // produces.
    static FilterCompare compareOf(const QString &text)
    {
        for (const OperatorName &op : operatorNames) {
            if (text == QLatin1String(op.text))
                return op.compare;
        }
        return FilterCompare::Equal;
    }

    const FilterToken &current() const { return m_tokens[m_at]; }
    const FilterToken &peek(int ahead) const { return m_tokens[qMin(m_at + ahead, int(m_tokens.size()) - 1)]; }
    // The cursor stops at the last token, so current() stays valid however often this is called at
    // the end. The list must therefore hold at least one token, and run() expects the last to be
    // End.
    const FilterToken &take()
    {
        const FilterToken &token = m_tokens[m_at];
        if (m_at < m_tokens.size() - 1)
            ++m_at;
        return token;
    }

    void expect(FilterToken::Type type, const QString &what)
    {
        if (current().type != type)
            fail(current(), QStringLiteral("expected %1").arg(what));
        take();
    }

    [[noreturn]] void fail(const FilterToken &token, const QString &what) const
    {
        throw filterError(m_text, token.position, what);
    }

    // The text and the resolver are held by reference and must outlive the parser; parseFilterText
    // uses it only within a single expression.
    const QString &m_text;
    const FilterExpression::FieldResolver &m_fields;
    bool m_caseInsensitive;
    QStringList *m_fieldNames;
    // Never changed after construction, which keeps the references from current() and take() valid
    // while parsing goes on.
    QList<FilterToken> m_tokens;
    int m_at = 0;
    int m_nesting = 0;
};

} // namespace

FilterNodePtr parseFilterText(const QString &text, const FilterExpression::FieldResolver &fields,
                              bool caseInsensitive, QStringList *fieldNames)
{
    return Parser(text, fields, caseInsensitive, fieldNames).run();
}

} // namespace Engine
