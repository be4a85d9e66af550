/*
 * Checks the syntax of a Pascal-like script and gives the position of the first error, without
 * building a tree or looking at types or whether names exist. check() has Lexer turn the entire
 * text into a token list, then Parser walks that list with one method per grammar rule. Both
 * report trouble through Lexer::fail(), whose exception check() turns into its return value. As
 * all tokens are read first, an unterminated string on the last line is reported ahead of a
 * grammar mistake on the first.
 */
#include "ScriptSyntax.h"

#include <QStringList>

namespace ScriptSyntax {

namespace {

enum class Kind { Word, Number, String, Symbol, End };

// The default kind is End, so a token left as created marks the end of the text. String tokens
// keep their text empty.
struct Token
{
    Kind kind = Kind::End;
    QString text; // words lower-cased
    int line = 1, column = 1;
};

struct Failure
{
    Error error;
};

class Lexer
{
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    QList<Token> tokens()
    {
        QList<Token> result;
        for (;;) {
            skipBlankAndComments();
            Token token;
            token.line = m_line;
            token.column = m_at - m_lineStart + 1;
            if (m_at >= m_text.size()) {
                result.append(token);
                return result;
            }
            const QChar c = m_text.at(m_at);
            if (c.isLetter() || c == u'_') {
                token.kind = Kind::Word;
                token.text = takeWhile([](QChar ch) { return ch.isLetterOrNumber() || ch == u'_'; }).toLower();
            } else if (c.isDigit() || c == u'$') {
                token.kind = Kind::Number;
                auto alphanumeric = [](QChar ch) { return ch.isLetterOrNumber(); };
                token.text = take(1);
                token.text += takeWhile(alphanumeric);
                // A decimal point only before a digit: "1..5" is a range.
                if (m_text.mid(m_at, 1) == QLatin1String(".") && m_at + 1 < m_text.size() && m_text.at(m_at + 1).isDigit()) {
                    token.text += take(1);
                    token.text += takeWhile(alphanumeric);
                }
            } else if (c == u'\'' || c == u'#') {
                token.kind = Kind::String;
                readString(token);
            } else {
                token.kind = Kind::Symbol;
                static const QStringList pairs{QStringLiteral(":="), QStringLiteral("<="), QStringLiteral(">="),
                                               QStringLiteral("<>"), QStringLiteral("..")};
                // Pairs are tried before single characters, otherwise := would split into : and =.
                // At the last character mid() gives one character, which matches no pair.
                const QString two = m_text.mid(m_at, 2);
                token.text = pairs.contains(two) ? take(2) : take(1);
                if (!QStringLiteral(":=<>.,;()[]+-*/^@").contains(token.text.at(0)))
                    fail(token, QStringLiteral("Unknown character '%1'").arg(token.text));
            }
            result.append(token);
        }
    }

    [[noreturn]] static void fail(const Token &at, const QString &message)
    {
        throw Failure{{at.line, at.column, message}};
    }

private:
    template<typename Test>
    QString takeWhile(Test test)
    {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && test(m_text.at(m_at)))
            ++m_at;
        return m_text.mid(start, m_at - start);
    }

    QString take(int count)
    {
        const QString part = m_text.mid(m_at, count);
        m_at += count;
        return part;
    }

    void newLineAt(qsizetype position)
    {
        ++m_line;
        m_lineStart = position + 1;
    }

    void skipBlankAndComments()
    {
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            // Tested before isSpace(), which also accepts a line feed and would skip it uncounted.
            if (c == u'\n') {
                newLineAt(m_at);
                ++m_at;
            } else if (c.isSpace()) {
                ++m_at;
            } else if (m_text.mid(m_at, 2) == QLatin1String("//")) {
                while (m_at < m_text.size() && m_text.at(m_at) != u'\n')
                    ++m_at;
            } else if (c == u'{') {
                skipComment(QStringLiteral("}"));
            } else if (m_text.mid(m_at, 2) == QLatin1String("(*")) {
                skipComment(QStringLiteral("*)"));
            } else {
                return;
            }
        }
    }

    // Comments do not nest: the first closing mark ends one. The start is kept so that an
    // unterminated comment is reported where it opens, not at the end of the text.
    void skipComment(const QString &close)
    {
        Token start{Kind::End, {}, m_line, int(m_at - m_lineStart + 1)};
        const qsizetype end = m_text.indexOf(close, m_at + 1);
        if (end < 0)
            fail(start, QStringLiteral("Unterminated comment"));
        // The jump below passes over the line feeds inside the comment, so they are counted first;
        // otherwise later errors would show too small a line.
        for (qsizetype i = m_at; i < end; ++i) {
            if (m_text.at(i) == u'\n')
                newLineAt(i);
        }
        m_at = end + close.size();
    }

    // Joins adjacent quoted parts and character codes into one token: 'a'#13'b' is a single
    // String. Only the form is checked, and the content is dropped. Errors point to the start of
    // the whole token.
    void readString(Token &token)
    {
        while (m_at < m_text.size()) {
            if (m_text.at(m_at) == u'#') {
                ++m_at;
                if (takeWhile([](QChar ch) { return ch.isLetterOrNumber() || ch == u'$'; }).isEmpty())
                    fail(token, QStringLiteral("Character code expected"));
            } else if (m_text.at(m_at) == u'\'') {
                ++m_at;
                for (;;) {
                    if (m_at >= m_text.size() || m_text.at(m_at) == u'\n')
                        fail(token, QStringLiteral("Unterminated string"));
                    // A doubled quote is a quote within the string. In 'it''s' the quote after t
                    // is followed by another, so both are passed and reading goes on; the one
                    // after s is not, so the string ends.
                    if (m_text.at(m_at++) != u'\'')
                        continue;
                    if (m_at < m_text.size() && m_text.at(m_at) == u'\'') {
                        ++m_at;
                        continue;
                    }
                    break;
                }
            } else {
                return;
            }
        }
    }

    // A reference, not a copy: the script must live until tokens() has returned.
    const QString &m_text;
    qsizetype m_at = 0, m_lineStart = 0;
    int m_line = 1;
};

// Entries must be lower case, because word tokens are. identifier() refuses each word here, so
// adding one makes scripts that use it as a name invalid.
const QStringList reserved{
    QStringLiteral("and"),      QStringLiteral("array"),     QStringLiteral("begin"),  QStringLiteral("case"),
    QStringLiteral("const"),    QStringLiteral("div"),       QStringLiteral("do"),     QStringLiteral("downto"),
    QStringLiteral("else"),     QStringLiteral("end"),       QStringLiteral("except"), QStringLiteral("finally"),
    QStringLiteral("for"),      QStringLiteral("function"),  QStringLiteral("if"),     QStringLiteral("in"),
    QStringLiteral("mod"),      QStringLiteral("nil"),       QStringLiteral("not"),    QStringLiteral("of"),
    QStringLiteral("or"),       QStringLiteral("procedure"), QStringLiteral("program"), QStringLiteral("repeat"),
    QStringLiteral("shl"),      QStringLiteral("shr"),       QStringLiteral("then"),   QStringLiteral("to"),
    QStringLiteral("try"),      QStringLiteral("unit"),      QStringLiteral("until"),  QStringLiteral("uses"),
    QStringLiteral("var"),      QStringLiteral("while"),     QStringLiteral("xor"),    QStringLiteral("out"),
    QStringLiteral("raise"),    QStringLiteral("exit"),      QStringLiteral("break"),  QStringLiteral("continue"),
    QStringLiteral("with"),
};

// Recursive descent over the tokens; the first mismatch is the error.
class Parser
{
public:
    // The list must end with an End token, as Lexer::tokens() provides: next() stays on the last
    // token, so current() has one to return even at the end.
    explicit Parser(QList<Token> tokens) : m_tokens(std::move(tokens)) {}

    void script()
    {
        // After a unit or program heading the main block may be missing: "unit a; end." passes. A
        // script without a heading needs its begin.
        const bool unit = accept("unit") || accept("program");
        if (unit) {
            identifier();
            expect(";");
        }
        if (accept("uses")) {
            identifierList();
            expect(";");
        }
        declarations();
        if (is("begin")) {
            next();
            statements();
        } else if (!unit) {
            expected("'begin'");
        }
        expect("end");
        expect(".");
        if (current().kind != Kind::End)
            expected("end of script");
    }

private:
    const Token &current() const { return m_tokens.at(m_at); }
    bool is(const char *text) const
    {
        const Token &token = current();
        return (token.kind == Kind::Word || token.kind == Kind::Symbol) && token.text == QLatin1String(text);
    }
    void next()
    {
        if (m_at + 1 < m_tokens.size())
            ++m_at;
    }
    bool accept(const char *text)
    {
        if (!is(text))
            return false;
        next();
        return true;
    }
    // Blames the current token, so it must be called before stepping past the one that does not
    // fit.
    [[noreturn]] void expected(const QString &what) const
    {
        const Token &token = current();
        const QString found = token.kind == Kind::End ? QStringLiteral("end of script") : QLatin1Char('\'') + token.text + QLatin1Char('\'');
        Lexer::fail(token, QStringLiteral("%1 expected but %2 found").arg(what, found));
    }
    void expect(const char *text)
    {
        if (!accept(text))
            expected(QLatin1Char('\'') + QLatin1String(text) + QLatin1Char('\''));
    }
    void identifier()
    {
        if (current().kind != Kind::Word || reserved.contains(current().text))
            expected(QStringLiteral("Identifier"));
        next();
    }
    void identifierList()
    {
        do
            identifier();
        while (accept(","));
    }
    // Bounds are full expressions: in "array[0..9] of Integer" the lexer delivers 0, .. and 9
    // separately. Without brackets, "array of Integer" is accepted as well.
    void typeName()
    {
        if (accept("array")) {
            if (accept("[")) {
                expression();
                expect("..");
                expression();
                expect("]");
            }
            expect("of");
        }
        identifier();
        while (accept("."))
            identifier();
    }

    // Returns on the first token that starts no declaration and leaves it to the caller to judge.
    // Within var and const a non-reserved word opens another entry: after "var a: Integer;" a name
    // b continues the list, whereas begin ends it.
    void declarations()
    {
        for (;;) {
            if (accept("var")) {
                do {
                    identifierList();
                    expect(":");
                    typeName();
                    expect(";");
                } while (current().kind == Kind::Word && !reserved.contains(current().text));
            } else if (accept("const")) {
                do {
                    identifier();
                    expect("=");
                    expression();
                    expect(";");
                } while (current().kind == Kind::Word && !reserved.contains(current().text));
            } else if (is("procedure") || is("function")) {
                routine();
            } else {
                return;
            }
        }
    }

    void routine()
    {
        const bool function = is("function");
        next();
        identifier();
        if (accept("(")) {
            if (!is(")")) {
                do {
                    if (!accept("const") && !accept("var"))
                        accept("out");
                    identifierList();
                    expect(":");
                    typeName();
                } while (accept(";"));
            }
            expect(")");
        }
        if (function) {
            expect(":");
            typeName();
        }
        expect(";");
        while (is("var") || is("const"))
            declarations();
        expect("begin");
        statements();
        expect("end");
        expect(";");
    }

    // Semicolons separate statements, and a surplus one yields an empty statement. The closing
    // word is left for the caller, which knows whether end or until is due.
    void statements()
    {
        statement();
        while (accept(";"))
            statement();
    }

    bool endsStatement() const
    {
        return is(";") || is("end") || is("until") || is("else") || is("except") || is("finally")
               || current().kind == Kind::End;
    }

    void statement()
    {
        if (endsStatement())
            return; // the empty statement
        if (accept("begin")) {
            statements();
            expect("end");
        } else if (accept("if")) {
            expression();
            expect("then");
            statement();
            // An else goes to the nearest if, because the inner statement() meets it first. A
            // semicolon before else closes the if: in "begin if a then b; else c end" an empty
            // statement is read in front of the else, and then the expected end is not found.
            if (accept("else"))
                statement();
        } else if (accept("while")) {
            expression();
            expect("do");
            statement();
        } else if (accept("for")) {
            identifier();
            expect(":=");
            expression();
            if (!accept("to"))
                expect("downto");
            expression();
            expect("do");
            statement();
        } else if (accept("repeat")) {
            statements();
            expect("until");
            expression();
        } else if (accept("case")) {
            caseBody();
        } else if (accept("try")) {
            statements();
            if (accept("except") || accept("finally"))
                statements();
            else
                expected(QStringLiteral("'except' or 'finally'"));
            expect("end");
        } else if (accept("raise")) {
            if (!endsStatement())
                expression();
        } else if (accept("exit") || accept("break") || accept("continue")) {
        } else {
            // What remains is a call or the target of an assignment. Without := the caller must
            // find a separator or closing word next, so "a = 1" is refused as a statement.
            designator();
            if (accept(":="))
                expression();
        }
    }

    // In "case n of 1: a; 2..4: b else c end" the semicolon after a starts a new round, b has none
    // and leaves the loop, and else c is read as the default part. A semicolon before else or end
    // is optional, because the loop condition checks for both words.
    void caseBody()
    {
        expression();
        expect("of");
        while (!is("end") && !is("else")) {
            do {
                expression();
                if (accept(".."))
                    expression();
            } while (accept(","));
            expect(":");
            statement();
            if (!accept(";"))
                break;
        }
        if (accept("else"))
            statements();
        expect("end");
    }

    // Takes suffixes in any order and number, as in List.Items[0].Save(1)^. Brackets need at least
    // one index, while call parentheses may be empty.
    void designator()
    {
        identifier();
        for (;;) {
            if (accept(".")) {
                identifier();
            } else if (accept("[")) {
                expressionList("]");
            } else if (accept("(")) {
                if (!accept(")"))
                    expressionList(")");
            } else if (accept("^")) {
            } else {
                return;
            }
        }
    }

    void expressionList(const char *close)
    {
        do
            expression();
        while (accept(","));
        expect(close);
    }

    // Lowest of the precedence levels: comparisons, then + - or xor, then * / div mod and shl shr,
    // then single operands. Nothing is evaluated, so chains like a < b < c pass.
    void expression()
    {
        simpleExpression();
        while (is("=") || is("<>") || is("<") || is(">") || is("<=") || is(">=") || is("in")) {
            next();
            simpleExpression();
        }
    }

    void simpleExpression()
    {
        if (!accept("+"))
            accept("-");
        term();
        while (is("+") || is("-") || is("or") || is("xor")) {
            next();
            term();
        }
    }

    void term()
    {
        factor();
        while (is("*") || is("/") || is("div") || is("mod") || is("and") || is("shl") || is("shr")) {
            next();
            factor();
        }
    }

    void factor()
    {
        const Token &token = current();
        if (token.kind == Kind::Number || token.kind == Kind::String || accept("nil")) {
            // token still refers to the entry it was taken from after accept() moves on. For nil,
            // accept() has stepped already and the kind is Word; a number or string was only
            // looked at and needs next().
            if (token.kind != Kind::Word)
                next();
        } else if (accept("not") || accept("@") || accept("-") || accept("+")) {
            factor();
        } else if (accept("(")) {
            expression();
            expect(")");
        } else if (accept("[")) {
            if (!accept("]")) {
                do {
                    expression();
                    if (accept(".."))
                        expression();
                } while (accept(","));
                expect("]");
            }
        } else {
            designator();
        }
    }

    QList<Token> m_tokens;
    qsizetype m_at = 0;
};

} // namespace

QString Error::text() const
{
    return QStringLiteral("%1 at line %2, column %3").arg(message).arg(line).arg(column);
}

// No value means the script passed. Only Failure is caught; other exceptions go on to the caller.
std::optional<Error> check(const QString &script)
{
    try {
        Parser parser(Lexer(script).tokens());
        parser.script();
        return std::nullopt;
    } catch (const Failure &failure) {
        return failure.error;
    }
}

// The same list that identifier() refuses, so callers see the words a script may not use as names.
const QStringList &reservedWords()
{
    return reserved;
}

} // namespace ScriptSyntax
