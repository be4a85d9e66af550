// Renders a filter tree as a WHERE condition with '?' placeholders, meaning on each back end what
// the evaluator means in memory: null comparisons are false (also under NOT), text compares by
// code point and case-sensitively unless the filter says otherwise, LIKE has no escape character.

#include "ColumnValues.h"
#include "FilterNode.h"

namespace Engine {

namespace {

using Node = FilterExpression::Node;
using Kind = Node::Kind;

const char *const compareText[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};

// SQLite's LIKE ignores case and is shared by the connection's pragma, so case-sensitive matching
// is done with GLOB: % and _ become * and ?, GLOB's own special characters are bracketed.
QString globPattern(const QString &like)
{
    QString glob;
    glob.reserve(like.size());
    for (const QChar c : like) {
        switch (c.unicode()) {
        case '%':
            glob += QLatin1Char('*');
            break;
        case '_':
            glob += QLatin1Char('?');
            break;
        case '*':
        case '?':
        case '[':
            glob += QLatin1Char('[') + c + QLatin1Char(']');
            break;
        default:
            glob += c;
        }
    }
    return glob;
}

class Renderer
{
public:
    Renderer(Backend backend, const FilterExpression::ColumnQuoter &quote, FilterExpression::Sql &out)
        : m_backend(backend)
        , m_postgres(backend == Backend::PostgreSQL)
        , m_quote(quote)
        , m_out(out)
    {
    }

    void condition(const Node &node)
    {
        switch (node.kind) {
        case Kind::And:
        case Kind::Or:
            junction(node, 0, node.children.size());
            break;
        case Kind::Not:
            // SQL's NOT keeps an unknown unknown; the old engine's NOT of a false null test is true.
            m_out.where += QLatin1String("NOT COALESCE(");
            condition(node.child(0));
            m_out.where += m_postgres ? QLatin1String(", FALSE)") : QLatin1String(", 0)");
            break;
        case Kind::Compare:
            compare(node);
            break;
        case Kind::IsNull:
        case Kind::IsNotNull:
            m_out.where += QLatin1Char('(');
            value(node.child(0));
            m_out.where += node.kind == Kind::IsNull ? QLatin1String(" IS NULL)") : QLatin1String(" IS NOT NULL)");
            break;
        case Kind::Like:
            like(node);
            break;
        default:
            value(node);
        }
    }

private:
    // SQLite refuses expressions nested more than 1000 deep, and it nests "a OR b OR c ..." one
    // level per term: long lists are grouped into a balanced tree of short ones.
    void junction(const Node &node, size_t begin, size_t end)
    {
        constexpr size_t flatTerms = 32;
        const QLatin1String glue = node.kind == Kind::And ? QLatin1String(" AND ") : QLatin1String(" OR ");
        m_out.where += QLatin1Char('(');
        if (end - begin <= flatTerms) {
            for (size_t i = begin; i < end; ++i) {
                if (i > begin)
                    m_out.where += glue;
                condition(*node.children[i]);
            }
        } else {
            const size_t middle = begin + (end - begin) / 2;
            junction(node, begin, middle);
            m_out.where += glue;
            junction(node, middle, end);
        }
        m_out.where += QLatin1Char(')');
    }

    void compare(const Node &node)
    {
        const bool ordering = node.compare != FilterCompare::Equal && node.compare != FilterCompare::NotEqual;
        const bool text = node.child(0).type == FilterValueType::Text;
        m_out.where += QLatin1Char('(');
        operand(node.child(0), node.child(1), node.caseInsensitive);
        // PostgreSQL orders text by the database's locale; the evaluator orders by code point.
        if (m_postgres && text && ordering)
            m_out.where += QLatin1String(" COLLATE \"C\"");
        m_out.where += QLatin1String(compareText[int(node.compare)]);
        operand(node.child(1), node.child(0), node.caseInsensitive);
        m_out.where += QLatin1Char(')');
    }

    // One side of a comparison, written so that the back end compares it as the evaluator does.
    void operand(const Node &node, const Node &other, bool upper)
    {
        if (m_postgres && node.kind == Kind::Literal
            && (node.type == FilterValueType::Float || other.kind == Kind::Literal)) {
            // PostgreSQL types a parameter by its neighbour: beside a bigint 18.5 would become 19,
            // and between two parameters 10 < 9 would compare as text.
            m_out.where += QLatin1String("CAST(");
            caseValue(node, upper);
            m_out.where += QLatin1String(" AS %1)").arg(QLatin1String(postgresType(node.type)));
        } else if (!m_postgres && node.type == FilterValueType::Date && other.type == FilterValueType::DateTime) {
            // SQLite keeps both as ISO text; a date is the timestamp at midnight.
            m_out.where += QLatin1Char('(');
            value(node);
            m_out.where += QLatin1String(" || 'T00:00:00.000')");
        } else {
            caseValue(node, upper);
        }
    }

    static const char *postgresType(FilterValueType type)
    {
        switch (type) {
        case FilterValueType::Integer:
            return "bigint";
        case FilterValueType::Float:
            return "double precision";
        case FilterValueType::Boolean:
            return "boolean";
        case FilterValueType::Date:
            return "date";
        case FilterValueType::Time:
            return "time";
        case FilterValueType::DateTime:
            return "timestamp";
        default:
            return "text";
        }
    }

    void like(const Node &node)
    {
        const Node &pattern = node.child(1);
        m_out.where += node.negated ? QLatin1String("(NOT ") : QLatin1String("(");
        caseValue(node.child(0), node.caseInsensitive);
        if (m_postgres) {
            m_out.where += node.caseInsensitive ? QLatin1String(" LIKE UPPER(?) ESCAPE '')")
                                                : QLatin1String(" LIKE ? ESCAPE '')");
            m_out.parameters.append(pattern.value.toString());
        } else {
            m_out.where += node.caseInsensitive ? QLatin1String(" GLOB UPPER(?))") : QLatin1String(" GLOB ?)");
            m_out.parameters.append(globPattern(pattern.value.toString()));
        }
    }

    void caseValue(const Node &node, bool upper)
    {
        if (!upper) {
            value(node);
            return;
        }
        m_out.where += QLatin1String("UPPER(");
        value(node);
        m_out.where += QLatin1Char(')');
    }

    void value(const Node &node)
    {
        switch (node.kind) {
        case Kind::Field:
            m_out.where += m_quote(node.name);
            break;
        case Kind::Literal:
            m_out.where += QLatin1Char('?');
            m_out.parameters.append(parameter(node));
            break;
        case Kind::Extract:
            extract(node);
            break;
        case Kind::Upper:
        case Kind::Lower:
            m_out.where += node.kind == Kind::Upper ? QLatin1String("UPPER(") : QLatin1String("LOWER(");
            value(node.child(0));
            m_out.where += QLatin1Char(')');
            break;
        default:
            condition(node);
        }
    }

    void extract(const Node &node)
    {
        static const char *const sqliteParts[] = {"%Y", "%m", "%d"};
        static const char *const postgresParts[] = {"YEAR", "MONTH", "DAY"};
        const int part = int(node.part);
        if (m_postgres) {
            m_out.where += QLatin1String("CAST(EXTRACT(%1 FROM ").arg(QLatin1String(postgresParts[part]));
            value(node.child(0));
            m_out.where += QLatin1String(") AS INTEGER)");
        } else {
            m_out.where += QLatin1String("CAST(strftime('%1', ").arg(QLatin1String(sqliteParts[part]));
            value(node.child(0));
            m_out.where += QLatin1String(") AS INTEGER)");
        }
    }

    // A value goes in the form its column stores (Booleans 0/1 and dates as ISO text on SQLite).
    QVariant parameter(const Node &literal) const
    {
        return ColumnValues::toColumn(storedType(literal.type), literal.value, m_backend);
    }

    static FieldType storedType(FilterValueType type)
    {
        switch (type) {
        case FilterValueType::Integer:
            return FieldType::Integer;
        case FilterValueType::Float:
            return FieldType::Float;
        case FilterValueType::Boolean:
            return FieldType::Boolean;
        case FilterValueType::Date:
            return FieldType::Date;
        case FilterValueType::Time:
            return FieldType::Time;
        case FilterValueType::DateTime:
            return FieldType::DateTime;
        default:
            return FieldType::String;
        }
    }

    Backend m_backend;
    bool m_postgres;
    const FilterExpression::ColumnQuoter &m_quote;
    FilterExpression::Sql &m_out;
};

} // namespace

void renderFilterNode(const FilterExpression::Node &node, Backend backend,
                      const FilterExpression::ColumnQuoter &quote, FilterExpression::Sql &out)
{
    Renderer(backend, quote, out).condition(node);
}

} // namespace Engine
