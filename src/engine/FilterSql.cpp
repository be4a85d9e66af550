// Renders a filter tree as a WHERE condition with '?' placeholders, meaning on each back end what
// the evaluator means in memory: null comparisons are false (also under NOT), text compares by
// code point and case-sensitively unless the filter says otherwise, LIKE has no escape character.
// A caseless equality or prefix on a field is also written as the back end's caseless index
// answers it (a sieve ANDed before the exact test), when every row the exact test takes passes
// the sieve.

#include "ColumnValues.h"
#include "FilterNode.h"
#include "TextRules.h"

#include <QHash>

#include <algorithm>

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
    Renderer(Backend backend, const FilterExpression::ColumnQuoter &quote, bool codePointOrder, FilterExpression::Sql &out)
        : m_backend(backend)
        , m_postgres(backend == Backend::PostgreSQL)
        , m_codePointOrder(codePointOrder || backend == Backend::SQLite)
        , m_quote(quote)
        , m_out(out)
    {
    }

    void condition(const Node &node)
    {
        const Level level(*this);
        switch (node.kind) {
        case Kind::And:
        case Kind::Or: {
            const std::vector<Term> terms = termsOf(node);
            junction(node.kind, terms, 0, terms.size());
            break;
        }
        case Kind::Not:
            // SQL's NOT keeps an unknown unknown; the old engine's NOT of a false null test is true.
            m_out.where += QLatin1Char('(');
            condition(node.child(0));
            m_out.where += QLatin1String(" IS NOT TRUE)");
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
    // SQLite's parser takes only a few dozen levels of nesting: a deeper filter is an EngineError
    // here, and the dataset evaluates it in memory instead.
    static constexpr int sqliteNesting = 12;

    class Level
    {
    public:
        explicit Level(Renderer &renderer) : m_renderer(renderer)
        {
            if (++m_renderer.m_nesting > sqliteNesting && !m_renderer.m_postgres)
                throw EngineError(QStringLiteral("The filter is nested too deeply for SQLite's parser"));
        }
        ~Level() { --m_renderer.m_nesting; }
        Level(const Level &) = delete;
        Level &operator=(const Level &) = delete;

    private:
        Renderer &m_renderer;
    };

    // One term of an AND or OR: a condition, or the tests of one field against several values
    // that an OR joins, written as one IN.
    struct Term
    {
        const Node *node = nullptr;
        std::vector<const Node *> equalities;
    };

    // The field and the value of "field = value", or null.
    static const Node *equalityField(const Node &node, const Node **literal)
    {
        if (node.kind != Kind::Compare || node.compare != FilterCompare::Equal)
            return nullptr;
        const Node &a = node.child(0), &b = node.child(1);
        if (a.kind == Kind::Field && b.kind == Kind::Literal) {
            *literal = &b;
            return &a;
        }
        if (b.kind == Kind::Field && a.kind == Kind::Literal) {
            *literal = &a;
            return &b;
        }
        return nullptr;
    }

    // The rules build key lists as "(Code = 1) or (Code = 2) or ...": each run of such tests on
    // one field becomes "Code IN (?, ?, ...)", which the back ends answer from an index.
    static std::vector<Term> termsOf(const Node &node)
    {
        std::vector<Term> terms;
        QHash<QString, size_t> byField;
        for (const auto &child : node.children) {
            const Node *literal = nullptr;
            const Node *field = node.kind == Kind::Or ? equalityField(*child, &literal) : nullptr;
            if (!field) {
                terms.push_back(Term{child.get(), {}});
                continue;
            }
            const QString key = field->name + QLatin1Char('\n') + QString::number(int(literal->type))
                + (child->caseInsensitive ? QLatin1String("\ni") : QLatin1String("\nc"));
            const auto it = byField.constFind(key);
            if (it == byField.constEnd()) {
                byField.insert(key, terms.size());
                terms.push_back(Term{child.get(), {child.get()}});
            } else {
                terms[*it].equalities.push_back(child.get());
            }
        }
        return terms;
    }

    // SQLite refuses expressions nested more than 1000 deep, and it nests "a OR b OR c ..." one
    // level per term: long lists are grouped into a balanced tree of short ones.
    void junction(Kind kind, const std::vector<Term> &terms, size_t begin, size_t end)
    {
        constexpr size_t flatTerms = 32;
        const QLatin1String glue = kind == Kind::And ? QLatin1String(" AND ") : QLatin1String(" OR ");
        m_out.where += QLatin1Char('(');
        if (end - begin <= flatTerms) {
            for (size_t i = begin; i < end; ++i) {
                if (i > begin)
                    m_out.where += glue;
                term(terms[i]);
            }
        } else {
            const Level level(*this);
            const size_t middle = begin + (end - begin) / 2;
            junction(kind, terms, begin, middle);
            m_out.where += glue;
            junction(kind, terms, middle, end);
        }
        m_out.where += QLatin1Char(')');
    }

    void term(const Term &term)
    {
        if (term.equalities.size() < 2) {
            condition(*term.node);
            return;
        }
        const Node *literal = nullptr;
        const Node &field = *equalityField(*term.node, &literal);
        const bool upper = term.node->caseInsensitive;
        m_out.where += QLatin1Char('(');
        caseValue(field, upper);
        m_out.where += QLatin1String(" IN (");
        for (size_t i = 0; i < term.equalities.size(); ++i) {
            if (i > 0)
                m_out.where += QLatin1String(", ");
            equalityField(*term.equalities[i], &literal);
            operand(*literal, field, upper);
        }
        m_out.where += QLatin1String("))");
    }

    void compare(const Node &node)
    {
        const bool ordering = node.compare != FilterCompare::Equal && node.compare != FilterCompare::NotEqual;
        const bool text = node.child(0).type == FilterValueType::Text;
        const Node *literal = nullptr;
        const Node *field = node.caseInsensitive && text ? equalityField(node, &literal) : nullptr;
        if (field && literal->value.isValid()) {
            const QString key = TextRules::upper(filterRef<QString>(literal->value));
            if (sieveable(key, false)) {
                m_out.where += QLatin1Char('(');
                sieve(*field, key, false);
                m_out.where += QLatin1String(" AND (");
                operand(node.child(0), node.child(1), true);
                m_out.where += QLatin1String(compareText[int(node.compare)]);
                operand(node.child(1), node.child(0), true);
                m_out.where += QLatin1String("))");
                return;
            }
        }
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

    // The pattern goes as the evaluator matches it, already folded when the filter ignores case.
    void like(const Node &node)
    {
        const QString &pattern = node.pattern;
        if (pattern.contains(QChar(0))) {
            likeWithNul(node);
            return;
        }
        // A pattern that starts with text and goes on with a wildcard is a prefix.
        const auto wildcard = std::find_if(pattern.begin(), pattern.end(),
                                           [](QChar c) { return c == QLatin1Char('%') || c == QLatin1Char('_'); });
        const QString prefix = pattern.left(wildcard - pattern.begin());
        const Node &subject = node.child(0);
        const bool sieved = node.caseInsensitive && !node.negated && subject.kind == Kind::Field
            && subject.type == FilterValueType::Text && wildcard != pattern.end() && sieveable(prefix, true);
        if (sieved) {
            m_out.where += QLatin1Char('(');
            sieve(subject, prefix, true);
            m_out.where += QLatin1String(" AND ");
        }
        if (!m_postgres)
            likeOnSqlite(node, prefix, wildcard == pattern.end() - 1 && *wildcard == QLatin1Char('%'));
        else
            likeOnPostgres(node);
        if (sieved)
            m_out.where += QLatin1Char(')');
    }

    void likeOnPostgres(const Node &node)
    {
        const QString &pattern = node.pattern;
        m_out.where += node.negated ? QLatin1String("(NOT ") : QLatin1String("(");
        caseValue(node.child(0), node.caseInsensitive);
        m_out.where += QLatin1String(" LIKE ? ESCAPE '')");
        m_out.parameters.append(pattern);
    }

    // Whether the caseless index finds every text whose capitals are key (or begin with it): the
    // index folds ASCII letters only, so the key must be ASCII and hold no capital that a
    // character beyond ASCII also becomes (ß is SS, ı is I, ﬁ is FI, ſ is S). A prefix must not
    // end in one that such a character starts with a mark after it (ǰ is J and a caron), and
    // keeps to letters, digits and spaces, whose order is the same in every collation's first
    // level.
    static bool sieveable(const QString &key, bool prefix)
    {
        if (key.isEmpty() || key.size() > 200)
            return false;
        for (const QChar c : key) {
            const char16_t u = c.unicode();
            if (u < 0x20 || u > 0x7d || u == u'S' || u == u'I' || u == u'F')
                return false;
            if (prefix && !c.isLetterOrNumber() && u != u' ')
                return false;
        }
        return !prefix || !QStringView(u"AHJTWY").contains(key.back());
    }

    // The index's own test of the field against the key (in capitals): an equality, or the
    // range of texts that begin with it.
    void sieve(const Node &field, const QString &key, bool prefix)
    {
        const QString lowered = key.toLower(); // ASCII: the same in every mapping
        QString column = m_quote(field.name);
        if (m_postgres)
            column = QLatin1String("lower(") + column + QLatin1Char(')');
        const QLatin1String collate = m_postgres ? QLatin1String("") : QLatin1String(" COLLATE NOCASE");
        if (!prefix) {
            m_out.where += QLatin1Char('(') + column + QLatin1String(" = ?") + collate + QLatin1Char(')');
            m_out.parameters.append(lowered);
        } else if (m_codePointOrder) {
            QString beyond = lowered;
            beyond.back() = QChar(beyond.back().unicode() + 1);
            m_out.where += QLatin1Char('(') + column + QLatin1String(" >= ?") + collate + QLatin1String(" AND ") + column
                + QLatin1String(" < ?") + collate + QLatin1Char(')');
            m_out.parameters << lowered << beyond;
        } else {
            // A language's order may place a text beyond a range of its first letters; LIKE's
            // test does not depend on it.
            m_out.where += QLatin1Char('(') + column + QLatin1String(" LIKE ? ESCAPE '')");
            m_out.parameters.append(lowered + QLatin1Char('%'));
        }
    }

    // GLOB sees a text only up to its first NUL: a text holding one goes to the engine's own
    // matcher, which takes it whole; the others keep GLOB. A text that matches begins with the
    // pattern's prefix, and so does its part before a NUL: GLOB's test of the prefix goes first
    // and settles most rows alone, and for a pattern that is a prefix and % it is the whole test.
    void likeOnSqlite(const Node &node, const QString &prefix, bool prefixOnly)
    {
        const qsizetype whereStart = m_out.where.size();
        const qsizetype parametersStart = m_out.parameters.size();
        caseValue(node.child(0), node.caseInsensitive);
        const QString text = m_out.where.mid(whereStart);
        const QList<QVariant> textParameters = m_out.parameters.mid(parametersStart);
        m_out.where.truncate(whereStart);
        m_out.parameters.resize(parametersStart);
        const auto operand = [&] {
            m_out.where += text;
            m_out.parameters += textParameters;
        };
        m_out.where += node.negated ? QLatin1String("(NOT (") : QLatin1String("((");
        if (!prefix.isEmpty()) {
            operand();
            m_out.where += QLatin1String(" GLOB ? AND ");
            m_out.parameters.append(globPattern(prefix) + QLatin1Char('*'));
        }
        if (prefixOnly && !prefix.isEmpty()) {
            m_out.where += QLatin1String("(instr(");
            operand();
            m_out.where += QLatin1String(", char(0)) = 0 OR ps_like(");
        } else {
            m_out.where += QLatin1String("((");
            operand();
            m_out.where += QLatin1String(" GLOB ? AND instr(");
            m_out.parameters.append(globPattern(node.pattern));
            operand();
            m_out.where += QLatin1String(", char(0)) = 0) OR (instr(");
            operand();
            m_out.where += QLatin1String(", char(0)) > 0 AND ps_like(");
        }
        operand();
        m_out.where += prefixOnly && !prefix.isEmpty() ? QLatin1String(", ?))))") : QLatin1String(", ?)))))");
        m_out.parameters.append(node.pattern);
    }

    // SQLite's GLOB ends a pattern at a NUL: the engine's own matcher takes it whole. PostgreSQL
    // keeps no NUL in a text, so such a pattern matches no stored text there.
    void likeWithNul(const Node &node)
    {
        if (m_postgres) {
            if (!node.negated) {
                m_out.where += QLatin1String("FALSE");
                return;
            }
            m_out.where += QLatin1Char('(');
            value(node.child(0));
            m_out.where += QLatin1String(" IS NOT NULL)");
            return;
        }
        m_out.where += node.negated ? QLatin1String("(NOT ps_like(") : QLatin1String("(ps_like(");
        caseValue(node.child(0), node.caseInsensitive);
        m_out.where += QLatin1String(", ?))");
        m_out.parameters.append(node.pattern);
    }

    void caseValue(const Node &node, bool upper)
    {
        if (upper)
            folded(node, true);
        else
            value(node);
    }

    // UPPER or LOWER with the engine's case mapping: SQLite's connections have it as upper()
    // and lower(), PostgreSQL gets it spelled out.
    void folded(const Node &node, bool upper)
    {
        const qsizetype start = m_out.where.size();
        value(node);
        if (m_postgres) {
            const QString operand = m_out.where.mid(start);
            m_out.where.truncate(start);
            m_out.where += upper ? TextRules::postgresUpper(operand) : TextRules::postgresLower(operand);
        } else {
            m_out.where.insert(start, upper ? QLatin1String("upper(") : QLatin1String("lower("));
            m_out.where += QLatin1Char(')');
        }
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
        case Kind::Lower: {
            const Level level(*this);
            folded(node.child(0), node.kind == Kind::Upper);
            break;
        }
        default:
            condition(node);
        }
    }

    void extract(const Node &node)
    {
        const Level level(*this);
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
        if (literal.type == FilterValueType::Text && filterRef<QString>(literal.value).isNull())
            return QString(QLatin1String(""));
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
    bool m_codePointOrder; // the back end orders text by code point: a prefix is a range
    const FilterExpression::ColumnQuoter &m_quote;
    FilterExpression::Sql &m_out;
    int m_nesting = 0;
};

} // namespace

void renderFilterNode(const FilterExpression::Node &node, Backend backend,
                      const FilterExpression::ColumnQuoter &quote, bool codePointOrder, FilterExpression::Sql &out)
{
    Renderer(backend, quote, codePointOrder, out).condition(node);
}

} // namespace Engine
