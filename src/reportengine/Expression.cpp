/*
 * Compiles the text of a report expression into a tree of nodes and evaluates that tree against
 * fields and functions. Parser reads one token ahead and has one method for each level of
 * precedence, from or (loosest) down to single values; each calls the next tighter one and wraps
 * the results in nodes. Expression::parse keeps the finished tree, and evaluate walks it through
 * evaluateNode, asking the resolver for fields and the registered functions for calls. Syntax
 * errors, unknown functions and wrong argument counts surface as ReportError while parsing, so
 * evaluation relies on a well-formed tree.
 */
#include "Expression.h"

#include "ReportError.h"

#include <QList>
#include <cmath>

namespace ReportEngine {

// The type decides which members count: value for a Constant, pipeline and name for a Name,
// function and children for a Call. A Unary node has exactly one child and a Binary node two, left
// before right; evaluateNode reads them without checking.
struct Expression::Node
{
    enum class Type { Constant, Name, Call, Unary, Binary };
    Type type = Type::Constant;
    QVariant value;
    QString pipeline;
    QString name; // field, function or operator
    // Points into the function registry and is not owned by the node.
    const ReportFunction *function = nullptr;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

using Node = Expression::Node;

// For Text and bracketed names, text holds the content without its delimiters. The position is
// zero-based.
struct Token
{
    enum class Type { End, Number, Text, Name, Symbol };
    Type type = Type::End;
    QString text;
    int position = 0;
};

// Recursive descent over a single current token, m_token. Each parse method starts with the first
// token of its construct as the current one and leaves the first token after it.
class Parser
{
public:
    // Loads the first token, so a bad first character already throws from the constructor.
    explicit Parser(const QString &text)
        : m_text(text)
    {
        advance();
    }

    // Input left over after a full expression is an error, so 1 2 fails at the 2 instead of
    // yielding 1.
    std::unique_ptr<Node> parseAll()
    {
        auto node = parseOr();
        if (m_token.type != Token::Type::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(m_token.text));
        return node;
    }

private:
    // Reports the start of the current token, counted from one for the reader.
    [[noreturn]] void fail(const QString &what) const
    {
        throw ReportError(QStringLiteral("Expression \"%1\": %2 at position %3")
                              .arg(m_text, what).arg(m_token.position + 1));
    }

    // Operator words are ordinary Name tokens, matched without regard to case, so AND and and are
    // the same.
    bool isWord(const char *word) const
    {
        return m_token.type == Token::Type::Name && m_token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char *symbol) const
    {
        return m_token.type == Token::Type::Symbol && m_token.text == QLatin1String(symbol);
    }

    // Replaces m_token with the next token and moves m_pos past it. At the end of the text the
    // token stays of type End with an empty text, and further calls change nothing.
    void advance()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
        m_token = Token{};
        // Set before scanning so that an error raised below points at the start of the broken
        // token.
        m_token.position = m_pos;
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text.at(m_pos);
        // A number has to begin with a digit. A leading minus is a separate symbol that parseUnary
        // handles.
        if (c.isDigit()) {
            int end = m_pos;
            while (end < m_text.size() && (m_text.at(end).isDigit() || m_text.at(end) == QLatin1Char('.')))
                ++end;
            m_token = {Token::Type::Number, m_text.mid(m_pos, end - m_pos), m_pos};
            m_pos = end;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            int i = m_pos + 1;
            for (;;) {
                if (i >= m_text.size())
                    fail(QStringLiteral("text not closed"));
                // A doubled quote stands for one quote character, so 'it''s' yields it's; a single
                // one ends the text.
                if (m_text.at(i) == c) {
                    if (i + 1 < m_text.size() && m_text.at(i + 1) == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                value += m_text.at(i++);
            }
            m_token = {Token::Type::Text, value, m_pos};
            m_pos = i + 1;
        } else if (c == QLatin1Char('[')) {
            // Brackets allow names with spaces and other characters that a bare name cannot hold.
            const int end = m_text.indexOf(QLatin1Char(']'), m_pos);
            if (end < 0)
                fail(QStringLiteral("name not closed"));
            m_token = {Token::Type::Name, m_text.mid(m_pos + 1, end - m_pos - 1), m_pos};
            m_pos = end + 1;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            // The dot belongs to the name here; parsePrimary splits it later.
            int end = m_pos;
            while (end < m_text.size()
                   && (m_text.at(end).isLetterOrNumber() || m_text.at(end) == QLatin1Char('_') || m_text.at(end) == QLatin1Char('.')))
                ++end;
            m_token = {Token::Type::Name, m_text.mid(m_pos, end - m_pos), m_pos};
            m_pos = end;
        } else {
            // Two characters are tried first, or <= would be read as < followed by =.
            static const QStringList twoChar{"<>", "<=", ">="};
            const QString two = m_text.mid(m_pos, 2);
            const QString symbol = twoChar.contains(two) ? two : QString(c);
            if (!QStringLiteral("+-*/=<>(),").contains(symbol.at(0)))
                fail(QStringLiteral("unexpected \"%1\"").arg(symbol));
            m_token = {Token::Type::Symbol, symbol, m_pos};
            m_pos += int(symbol.size());
        }
    }

    static std::unique_ptr<Node> binary(const QString &op, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    {
        auto node = std::make_unique<Node>();
        node->type = Node::Type::Binary;
        node->name = op;
        node->children.push_back(std::move(left));
        node->children.push_back(std::move(right));
        return node;
    }

    // Bounds the nesting so that a malformed template cannot exhaust the stack.
    struct Depth
    {
        explicit Depth(Parser &parser)
            : m_parser(parser)
        {
            // Every recursive path passes through parseOr, parseNot or parseUnary, which each
            // count one level. A pair of parentheses passes through all three, so 65 pairs around
            // a value reach 198 and parse, while 66 would need 201 and fail.
            if (++m_parser.m_depth > maxDepth)
                m_parser.fail(QStringLiteral("nested too deeply"));
        }
        ~Depth() { --m_parser.m_depth; }
        Parser &m_parser;
    };
    static constexpr int maxDepth = 200;

    // The loop makes the operator left-associative: each new node takes the tree so far as its
    // left child. parseAnd, parseAdditive and parseMultiplicative work the same way.
    std::unique_ptr<Node> parseOr()
    {
        const Depth depth(*this);
        auto left = parseAnd();
        while (isWord("or")) {
            advance();
            left = binary(QStringLiteral("or"), std::move(left), parseAnd());
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isWord("and")) {
            advance();
            left = binary(QStringLiteral("and"), std::move(left), parseNot());
        }
        return left;
    }

    // Binds looser than a comparison, so not a = b means not (a = b). Recursing into itself allows
    // not not a.
    std::unique_ptr<Node> parseNot()
    {
        const Depth depth(*this);
        if (isWord("not")) {
            advance();
            auto node = std::make_unique<Node>();
            node->type = Node::Type::Unary;
            node->name = QStringLiteral("not");
            node->children.push_back(parseNot());
            return node;
        }
        return parseComparison();
    }

    // Takes at most one comparison. In a < b < c the second < is left over and is reported as
    // unexpected by the caller.
    std::unique_ptr<Node> parseComparison()
    {
        auto left = parseAdditive();
        static const QStringList comparisons{"=", "<>", "<", "<=", ">", ">="};
        if (m_token.type == Token::Type::Symbol && comparisons.contains(m_token.text)) {
            // Copied because advance overwrites m_token.
            const QString op = m_token.text;
            advance();
            left = binary(op, std::move(left), parseAdditive());
        }
        return left;
    }

    // Grouping from the left matters for subtraction: 10 - 4 - 3 becomes (10 - 4) - 3, which is 3.
    std::unique_ptr<Node> parseAdditive()
    {
        auto left = parseMultiplicative();
        while (isSymbol("+") || isSymbol("-")) {
            const QString op = m_token.text;
            advance();
            left = binary(op, std::move(left), parseMultiplicative());
        }
        return left;
    }

    // Called for each operand of parseAdditive, so 2 + 3 * 4 reaches the plus with 3 * 4 already
    // combined and gives 14.
    std::unique_ptr<Node> parseMultiplicative()
    {
        auto left = parseUnary();
        while (isSymbol("*") || isSymbol("/") || isWord("div") || isWord("mod")) {
            // Lower case because arithmetic compares the operator exactly; DIV would otherwise
            // match nothing and yield null.
            const QString op = m_token.text.toLower();
            advance();
            left = binary(op, std::move(left), parseUnary());
        }
        return left;
    }

    // Binds tighter than multiplication, and since parseMultiplicative reads its right operand
    // here too, 2 * -3 needs no parentheses.
    std::unique_ptr<Node> parseUnary()
    {
        const Depth depth(*this);
        if (isSymbol("-")) {
            advance();
            auto node = std::make_unique<Node>();
            node->type = Node::Type::Unary;
            node->name = QStringLiteral("-");
            node->children.push_back(parseUnary());
            return node;
        }
        return parsePrimary();
    }

    std::unique_ptr<Node> parsePrimary()
    {
        // A new node is a Constant by default, so the literal branches only set the value.
        auto node = std::make_unique<Node>();
        if (m_token.type == Token::Type::Number) {
            // The decimal point decides the type: 2 becomes a 64-bit integer and 2.0 a double,
            // which arithmetic later uses to choose between integer and floating-point results.
            node->value = m_token.text.contains(QLatin1Char('.')) ? QVariant(m_token.text.toDouble())
                                                                  : QVariant(m_token.text.toLongLong());
            advance();
            return node;
        }
        if (m_token.type == Token::Type::Text) {
            node->value = m_token.text;
            advance();
            return node;
        }
        if (isSymbol("(")) {
            advance();
            // Parentheses leave no node of their own; the grouping lives in the shape of the tree.
            auto inner = parseOr();
            expect(")");
            return inner;
        }
        if (m_token.type != Token::Type::Name)
            fail(m_token.type == Token::Type::End ? QStringLiteral("unexpected end") : QStringLiteral("unexpected \"%1\"").arg(m_token.text));
        const QString name = m_token.text;
        advance();
        // Tested before functions and fields, so these two words are constants whatever else
        // carries the name.
        if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            node->value = name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            return node;
        }
        if (isSymbol("("))
            return parseCall(name);
        // A function without arguments may be written without parentheses (CurrentDate, Now).
        if (const ReportFunction *function = FunctionRegistry::instance().find(name); function && function->minArguments == 0) {
            // This test comes before the field case, so a function that needs no arguments wins
            // over a field of the same name.
            node->type = Node::Type::Call;
            node->name = name;
            node->function = function;
            return node;
        }
        node->type = Node::Type::Name;
        // Only the first dot separates: a.b.c gives the pipeline a and the name b.c. Without a dot
        // the pipeline stays empty, and a dot in first place stays part of the name.
        const int dot = int(name.indexOf(QLatin1Char('.')));
        if (dot > 0) {
            node->pipeline = name.left(dot);
            node->name = name.mid(dot + 1);
        } else {
            node->name = name;
        }
        return node;
    }

    // Entered with the opening parenthesis as the current token. Looking the function up and
    // checking the argument count here means that evaluateNode can call it without either test.
    std::unique_ptr<Node> parseCall(const QString &name)
    {
        auto node = std::make_unique<Node>();
        node->type = Node::Type::Call;
        node->name = name;
        node->function = FunctionRegistry::instance().find(name);
        if (!node->function)
            fail(QStringLiteral("the function \"%1\" is not known").arg(name));
        advance(); // (
        // An empty list is accepted at this point; the count check below decides whether the
        // function allows it.
        if (!isSymbol(")")) {
            for (;;) {
                node->children.push_back(parseOr());
                if (!isSymbol(","))
                    break;
                advance();
            }
        }
        expect(")");
        const int count = int(node->children.size());
        if (count < node->function->minArguments || count > node->function->maxArguments)
            fail(QStringLiteral("the function \"%1\" takes %2 argument(s), not %3")
                     .arg(node->function->name).arg(node->function->minArguments).arg(count));
        return node;
    }

    void expect(const char *symbol)
    {
        if (!isSymbol(symbol))
            fail(QStringLiteral("\"%1\" expected").arg(QLatin1String(symbol)));
        advance();
    }

    QString m_text;
    int m_pos = 0;
    int m_depth = 0;
    Token m_token;
};

// Booleans and numeric texts do not count as numbers here, which sends them to text comparison
// and, for +, to joining.
bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

// Returns a negative, zero or positive result by the first rule that fits: both numbers, a date on
// the left, then text. Text comparison is case-sensitive and goes character by character, so '10'
// sorts before 9. A null has an empty text, so it equals '' but not 0.
int compare(const QVariant &a, const QVariant &b)
{
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.metaType().id() == QMetaType::QDate || a.metaType().id() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString());
}

// With two integers, +, - and * stay in 64-bit integers, while / gives a double: 7 / 2 is 3.5, 7
// div 2 is 3 and 7 mod 2 is 1. Division by zero yields null rather than an error.
QVariant arithmetic(const QString &op, const QVariant &a, const QVariant &b)
{
    // One operand that is not a number is enough to make + join texts: 'No. ' + 5 gives No. 5.
    if (op == QLatin1String("+") && (!isNumber(a) || !isNumber(b)))
        return a.toString() + b.toString();
    const bool integers = a.metaType().id() != QMetaType::Double && b.metaType().id() != QMetaType::Double;
    const double x = a.toDouble();
    const double y = b.toDouble();
    if (op == QLatin1String("+"))
        return integers ? QVariant(a.toLongLong() + b.toLongLong()) : QVariant(x + y);
    if (op == QLatin1String("-"))
        return integers ? QVariant(a.toLongLong() - b.toLongLong()) : QVariant(x - y);
    if (op == QLatin1String("*"))
        return integers ? QVariant(a.toLongLong() * b.toLongLong()) : QVariant(x * y);
    if (op == QLatin1String("/"))
        return y == 0.0 ? QVariant() : QVariant(x / y);
    if (op == QLatin1String("div"))
        return b.toLongLong() == 0 ? QVariant() : QVariant(a.toLongLong() / b.toLongLong());
    if (op == QLatin1String("mod"))
        return b.toLongLong() == 0 ? QVariant() : QVariant(a.toLongLong() % b.toLongLong());
    return QVariant();
}

// Evaluates children before their parent and recurses once per level of the tree. Nothing is
// cached, so each evaluation asks the resolver again.
QVariant evaluateNode(const Node &node, const Expression::Resolver &resolver, const FunctionContext &context)
{
    switch (node.type) {
    case Node::Type::Constant:
        return node.value;
    case Node::Type::Name:
        // Without a resolver every field is null, which still allows expressions of constants and
        // functions.
        return resolver ? resolver(node.pipeline, node.name) : QVariant();
    case Node::Type::Call: {
        QVariantList arguments;
        // All arguments are evaluated before the call, including those the function may not use.
        for (const auto &child : node.children)
            arguments << evaluateNode(*child, resolver, context);
        return node.function->call(arguments, context);
    }
    case Node::Type::Unary: {
        const QVariant operand = evaluateNode(*node.children.front(), resolver, context);
        if (node.name == QLatin1String("not"))
            return !operand.toBool();
        return operand.metaType().id() == QMetaType::Double ? QVariant(-operand.toDouble()) : QVariant(-operand.toLongLong());
    }
    case Node::Type::Binary: {
        const QVariant left = evaluateNode(*node.children.at(0), resolver, context);
        // The right side is skipped once the left decides the result, so in x <> 0 and 10 / x > 1
        // the division is not evaluated when x is 0.
        if (node.name == QLatin1String("and") && !left.toBool())
            return false;
        if (node.name == QLatin1String("or") && left.toBool())
            return true;
        const QVariant right = evaluateNode(*node.children.at(1), resolver, context);
        if (node.name == QLatin1String("and") || node.name == QLatin1String("or"))
            return right.toBool();
        static const QStringList comparisons{"=", "<>", "<", "<=", ">", ">="};
        const int index = int(comparisons.indexOf(node.name));
        if (index >= 0) {
            const int c = compare(left, right);
            // The entries must keep the order of the comparisons list above, since its index picks
            // the result.
            const bool results[] = {c == 0, c != 0, c < 0, c <= 0, c > 0, c >= 0};
            return results[index];
        }
        return arithmetic(node.name, left, right);
    }
    }
    return QVariant();
}

} // namespace

// A default Expression has no tree and evaluates to null. These members are defaulted here, after
// Node is defined, because destroying the tree needs the complete type.
Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression &&) noexcept = default;
Expression &Expression::operator=(Expression &&) noexcept = default;

// Throws ReportError if the text cannot be parsed, so a returned Expression has a tree. Empty text
// is an error too: parsePrimary meets the end at once and reports it.
Expression Expression::parse(const QString &text)
{
    Expression expression;
    expression.m_text = text;
    Parser parser(text);
    expression.m_root = parser.parseAll();
    return expression;
}

QVariant Expression::evaluate(const Resolver &resolver, const FunctionContext &context) const
{
    return m_root ? evaluateNode(*m_root, resolver, context) : QVariant();
}

} // namespace ReportEngine
