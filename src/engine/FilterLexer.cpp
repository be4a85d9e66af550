/*
 * Cuts filter text into tokens, closing the list with an End token. The main loop skips white
 * space and then picks a reader by the next character; each reader starts with m_at on its first
 * character and leaves it just past its last. Offsets are 0-based inside, while tokens and errors
 * carry 1-based positions, hence the added ones. Keywords come out as ordinary names, and a minus
 * sign is a token of its own, never part of a number.
 */
#include "FilterLexer.h"

#include "FilterNode.h"

namespace Engine {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('$')
        || c == QLatin1Char('#');
}

// Digits count only after the first character, so "A2" is one name while "2A" is an error raised
// by the number reader.
bool isNamePart(QChar c)
{
    return isNameStart(c) || c.isDigit();
}

class Lexer
{
public:
    explicit Lexer(const QString &text)
        : m_text(text)
    {
    }

    QList<FilterToken> run()
    {
        QList<FilterToken> tokens;
        for (;;) {
            while (m_at < m_text.size() && m_text[m_at].isSpace())
                ++m_at;
            if (m_at >= m_text.size())
                break;
            tokens.append(next());
        }
        // Placed one past the last character: for "A =" the End token has position 4.
        tokens.append(FilterToken{FilterToken::Type::End, QString(), int(m_text.size()) + 1});
        return tokens;
    }

private:
    FilterToken next()
    {
        const int start = m_at;
        const QChar c = m_text[m_at];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return quoted(c);
        if (c == QLatin1Char('['))
            return bracketed();
        // A point starts a number only before a digit: ".5" is one token, but a lone point falls
        // through to punctuation and throws.
        if (c.isDigit() || (c == QLatin1Char('.') && peek(1).isDigit()))
            return number();
        if (isNameStart(c)) {
            while (m_at < m_text.size() && isNamePart(m_text[m_at]))
                ++m_at;
            return make(FilterToken::Type::Name, m_text.mid(start, m_at - start), start);
        }
        return punctuation(start);
    }

    FilterToken punctuation(int start)
    {
        // Tried before the single characters, or "<=" would come out as "<" and then "=".
        static const QString twoCharOperators[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        for (const QString &op : twoCharOperators) {
            if (QStringView(m_text).mid(m_at, 2) == op) {
                m_at += 2;
                return make(FilterToken::Type::Operator, op, start);
            }
        }
        const QChar c = m_text[m_at++];
        switch (c.unicode()) {
        case '=':
        case '<':
        case '>':
            return make(FilterToken::Type::Operator, QString(c), start);
        case '(':
            return make(FilterToken::Type::OpenParen, QString(c), start);
        case ')':
            return make(FilterToken::Type::CloseParen, QString(c), start);
        case ',':
            return make(FilterToken::Type::Comma, QString(c), start);
        case '-':
            return make(FilterToken::Type::Minus, QString(c), start);
        default:
            throw filterError(m_text, start + 1, QStringLiteral("unexpected character '%1'").arg(characterAt(start)));
        }
    }

    // Quotes inside are doubled: 'O''Brien'.
    // Both quotes delimit text in filters: type = "HROther".
    FilterToken quoted(QChar quote)
    {
        const int start = m_at++;
        QString value(QLatin1String("")); // '' is the empty text, never a null that binds as NULL
        for (;;) {
            if (m_at >= m_text.size())
                throw filterError(m_text, start + 1, QStringLiteral("unterminated text"));
            const QChar c = m_text[m_at++];
            if (c == quote) {
                // In 'O''Brien' the quote after O is followed by another, so one is kept and the
                // second skipped; the quote after n has no twin and ends the text. The other kind
                // of quote is plain content and needs no doubling.
                if (peek(0) != quote)
                    break;
                ++m_at;
            }
            value.append(c);
        }
        return make(FilterToken::Type::Text, value, start);
    }

    FilterToken bracketed()
    {
        const int start = m_at;
        // The first closing bracket ends the name, so a name cannot contain one. Inner spaces stay
        // and outer ones go: "[ Start Date ]" gives "Start Date".
        const int close = m_text.indexOf(QLatin1Char(']'), m_at);
        if (close < 0)
            throw filterError(m_text, start + 1, QStringLiteral("unterminated name"));
        m_at = close + 1;
        const QString name = m_text.mid(start + 1, close - start - 1).trimmed();
        if (name.isEmpty())
            throw filterError(m_text, start + 1, QStringLiteral("empty name"));
        return make(FilterToken::Type::QuotedName, name, start);
    }

    FilterToken number()
    {
        const int start = m_at;
        while (peek(0).isDigit())
            ++m_at;
        // The point is taken only with a digit behind it. For ".5" the loop above takes nothing
        // and this branch reads it all; for "5." the number is 5 and the point is then refused as
        // punctuation.
        if (peek(0) == QLatin1Char('.') && peek(1).isDigit()) {
            ++m_at;
            while (peek(0).isDigit())
                ++m_at;
        }
        // Stops "12abc" from passing as a number and a name; the error points at the a, position
        // 3. Exponents such as "1e5" are refused here too.
        if (isNameStart(peek(0)))
            throw filterError(m_text, m_at + 1, QStringLiteral("unexpected character '%1'").arg(characterAt(m_at)));
        return make(FilterToken::Type::Number, m_text.mid(start, m_at - start), start);
    }

    // The whole character at the position, both halves of a pair beyond U+FFFF.
    QString characterAt(int at) const
    {
        const bool pair = m_text[at].isHighSurrogate() && at + 1 < m_text.size() && m_text[at + 1].isLowSurrogate();
        return m_text.mid(at, pair ? 2 : 1);
    }

    // Past the end this gives a null character, which is no digit, name start or quote, so the
    // callers' loops and tests stop there without a bounds check.
    QChar peek(int ahead) const
    {
        const int i = m_at + ahead;
        return i < m_text.size() ? m_text[i] : QChar();
    }

    static FilterToken make(FilterToken::Type type, const QString &text, int start)
    {
        return FilterToken{type, text, start + 1};
    }

    // A reference, so the text must outlive the lexer; tokenizeFilter uses the lexer within a
    // single expression.
    const QString &m_text;
    int m_at = 0;
};

} // namespace

QList<FilterToken> tokenizeFilter(const QString &text)
{
    return Lexer(text).run();
}

} // namespace Engine
