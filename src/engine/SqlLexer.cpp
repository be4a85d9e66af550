/*
 * Splits a statement into tokens for a parser. The run loop alternates between skipping space and
 * comments and reading one token, both moving the shared position forward, until the text is used
 * up; an end token is then appended. The first character, sometimes with the one after it, decides
 * the kind of token. Quoted text and parameters lose their delimiters, while position and length
 * still describe the source. Only an unterminated quote is refused.
 */
#include "SqlLexer.h"

#include "Errors.h"
#include "Excerpt.h"

namespace Engine {

bool SqlToken::isWord(const char *word) const
{
    return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool SqlToken::isSymbol(const char *symbol) const
{
    return kind == Symbol && text == QLatin1String(symbol);
}

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@');
}

bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('@');
}

// Two-character operators first, so that "<=" is not read as "<" and "=".
const char *const twoCharSymbols[] = {"<>", "<=", ">=", "!=", "||"};

class Lexer
{
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    QList<SqlToken> run()
    {
        QList<SqlToken> tokens;
        while (skipSpaceAndComments()) {
            const int start = m_pos;
            SqlToken token = next();
            // The span is measured in the source, so it can exceed the token's text: 'it''s' has
            // length 7, but its text it's has 4 characters.
            token.position = start;
            token.length = m_pos - start;
            tokens.append(token);
        }
        SqlToken end;
        end.position = int(m_text.size());
        tokens.append(end);
        return tokens;
    }

private:
    // Past the end this gives a null character, which matches no digit, letter or symbol tested
    // for, so callers can look ahead without checking bounds.
    QChar at(int offset = 0) const
    {
        const int i = m_pos + offset;
        return i < m_text.size() ? m_text.at(i) : QChar();
    }

    bool skipSpaceAndComments()
    {
        for (;;) {
            while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
                ++m_pos;
            if (at() == QLatin1Char('-') && at(1) == QLatin1Char('-')) {
                while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char('\n'))
                    ++m_pos;
            } else if (at() == QLatin1Char('/') && at(1) == QLatin1Char('*')) {
                const int close = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                m_pos = close < 0 ? int(m_text.size()) : close + 2;
            } else {
                return m_pos < m_text.size();
            }
        }
    }

    // Each branch consumes at least one character, which is what lets the loop in run end. A
    // number is tested before a symbol so that ".5" is one token, and a colon starts a parameter
    // only before a word start: ":1" becomes the symbol ":" and the number 1.
    SqlToken next()
    {
        SqlToken token;
        const QChar c = at();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            token.kind = c == QLatin1Char('\'') ? SqlToken::SingleQuoted : SqlToken::DoubleQuoted;
            token.text = quoted(c);
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(1).isDigit())) {
            token.kind = SqlToken::Number;
            token.text = number();
        } else if (c == QLatin1Char(':') && isWordStart(at(1))) {
            ++m_pos;
            token.kind = SqlToken::Parameter;
            token.text = word();
        } else if (isWordStart(c)) {
            token.kind = SqlToken::Word;
            token.text = word();
        } else {
            token.kind = SqlToken::Symbol;
            for (const char *symbol : twoCharSymbols) {
                if (m_text.mid(m_pos, 2) == QLatin1String(symbol)) {
                    token.text = QLatin1String(symbol);
                    m_pos += 2;
                    return token;
                }
            }
            token.text = QString(c);
            ++m_pos;
        }
        return token;
    }

    // A doubled quote inside stands for one.
    QString quoted(QChar quote)
    {
        const int start = m_pos;
        QString content;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                throw SqlError(QLatin1String("Unterminated quoted text at position ") + QString::number(start + 1)
                               + QLatin1String(" in statement: ") + excerpt(m_text, start));
            const QChar c = m_text.at(m_pos++);
            if (c == quote) {
                // The closing quote is already consumed here, so at() is the character after it. A
                // second quote there is skipped and one is kept in the content.
                if (at() != quote)
                    return content;
                ++m_pos;
            }
            content.append(c);
        }
    }

    QString number()
    {
        const int start = m_pos;
        while (at().isDigit())
            ++m_pos;
        // The point belongs to the number only when a digit follows: "1.x" gives 1, then the
        // symbol "." and the word x.
        if (at() == QLatin1Char('.') && at(1).isDigit()) {
            ++m_pos;
            while (at().isDigit())
                ++m_pos;
        }
        // An exponent needs a digit, after an optional sign; otherwise the letter is left for the
        // next token, so "2e" gives 2 and the word e. The step of 2 passes the letter and the sign
        // or first digit: in "1.5e-3" it skips "e-", and the loop takes the 3.
        if ((at() == QLatin1Char('e') || at() == QLatin1Char('E'))
            && (at(1).isDigit() || ((at(1) == QLatin1Char('-') || at(1) == QLatin1Char('+')) && at(2).isDigit()))) {
            m_pos += 2;
            while (at().isDigit())
                ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }

    QString word()
    {
        const int start = m_pos;
        while (m_pos < m_text.size() && isWordPart(m_text.at(m_pos)))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // Held by reference, so the text must outlive the lexer; the tokens carry their own strings.
    const QString &m_text;
    int m_pos = 0;
};

} // namespace

QList<SqlToken> tokenizeSql(const QString &text)
{
    return Lexer(text).run();
}

} // namespace Engine
