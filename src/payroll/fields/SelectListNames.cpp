/*
 * Finds the column names a SQL statement's outermost select list yields, without parsing its
 * expressions. The text is first cut into a flat token list in which each token carries its
 * parenthesis depth. One pass then looks for the SELECT at depth zero, splits what follows at the
 * commas of that depth until FROM, INTO or UNION, and reduces each piece to one name. Nothing is
 * kept between calls.
 */
#include "SelectListNames.h"

#include <QChar>

namespace SelectListNames {

namespace {

// One token of the statement at the depth of parentheses it stands at.
struct Token
{
    QString text;
    int depth = 0;
    bool word = false;   // a plain identifier or key word
    bool quoted = false; // "name", [name] or `name`
};

// The search starts after the opening quote at `from`. A quote left open runs to the last
// character, so the tokenizer stops there instead of reading past the end.
int closingQuote(const QString &text, int from, QChar quote)
{
    for (int i = from + 1; i < text.size(); ++i) {
        if (text.at(i) != quote)
            continue;
        // A bracketed name ends at its first closing bracket; the other quotes can be doubled
        // inside.
        if (quote != u']' && i + 1 < text.size() && text.at(i + 1) == quote) {
            ++i; // a doubled quote stands for one
            continue;
        }
        return i;
    }
    return int(text.size()) - 1;
}

QList<Token> tokenize(const QString &sql)
{
    QList<Token> tokens;
    int depth = 0;
    // The loop header does not advance i, so a new branch must move it or the loop hangs.
    for (int i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && sql.mid(i, 2) == QLatin1String("--")) {
            const int end = sql.indexOf(u'\n', i);
            i = end < 0 ? int(sql.size()) : end + 1;
        } else if (c == u'/' && sql.mid(i, 2) == QLatin1String("/*")) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? int(sql.size()) : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const int end = closingQuote(sql, i, close);
            const QString inner = sql.mid(i + 1, end - i - 1);
            // A string literal keeps its apostrophes and gets neither flag, so it cannot pass for
            // a name. Quoted identifiers lose their quotes: "a""b" becomes a"b.
            tokens.append({c == u'\'' ? sql.mid(i, end - i + 1) : QString(inner).replace(QString(2, close), close), depth,
                           false, c != u'\''});
            i = end + 1;
        } else if (c == u'(') {
            // Both parentheses carry the outer depth: in f(a), the f and the parentheses are at 0
            // and a is at 1.
            tokens.append({QStringLiteral("("), depth++});
            ++i;
        } else if (c == u')') {
            depth = qMax(0, depth - 1);
            tokens.append({QStringLiteral(")"), depth});
            ++i;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@') {
            int end = i;
            while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == u'_' || sql.at(end) == u'$'
                                        || sql.at(end) == u'#' || sql.at(end) == u'@'))
                ++end;
            tokens.append({sql.mid(i, end - i), depth, true});
            i = end;
        } else {
            tokens.append({QString(c), depth});
            ++i;
        }
    }
    return tokens;
}

// Quoted text is not a word, so a column called "from" does not end the list.
bool isWord(const Token &token, const char *word)
{
    return token.word && token.depth == 0 && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isName(const Token &token)
{
    return (token.word && !token.text.at(0).isDigit()) || token.quoted;
}

// The name one select-list item gives its column.
QString nameOfItem(const QList<Token> &item)
{
    if (item.isEmpty())
        return {};
    // Searching from the back lets the last AS win. The AS in cast(x as int) is at depth 1 and
    // does not match.
    for (qsizetype i = item.size() - 2; i >= 0; --i) {
        if (isWord(item.at(i), "AS") && isName(item.at(i + 1)))
            return item.at(i + 1).text;
    }
    const Token &last = item.last();
    // A dotted column ("e.EMPNO") is named by its last part; an expression followed by a name
    // ("coalesce(a,b) X") by that name.
    if (isName(last)) {
        if (item.size() == 1)
            return last.text;
        const Token &before = item.at(item.size() - 2);
        const bool dotted = before.text == QLatin1String(".");
        const bool aliased = before.word || before.quoted || before.text == QLatin1String(")")
                             || before.text.startsWith(u'\'');
        if (dotted || aliased)
            return last.text;
    }
    // Unnamed expressions are named by their tokens run together: a + b gives a+b, count( * )
    // gives count(*).
    QString whole;
    for (const Token &token : item)
        whole += token.text;
    return whole;
}

} // namespace

Result of(const QString &statement, int limit)
{
    const QList<Token> tokens = tokenize(statement);
    Result result;
    qsizetype at = 0;
    while (at < tokens.size() && !isWord(tokens.at(at), "SELECT"))
        ++at;
    if (at == tokens.size())
        return result;
    result.found = true;
    ++at;
    while (at < tokens.size() && (isWord(tokens.at(at), "DISTINCT") || isWord(tokens.at(at), "ALL")))
        ++at;
    // One empty item stands ready, so a list without commas works too.
    QList<QList<Token>> items(1);
    for (; at < tokens.size(); ++at) {
        const Token &token = tokens.at(at);
        if (isWord(token, "FROM") || isWord(token, "INTO") || isWord(token, "UNION"))
            break;
        if (token.depth == 0 && token.text == QLatin1String(","))
            items.append(QList<Token>());
        else
            items.last().append(token);
        // With limit 2, the second comma of "a,b,c" opens a third item and the result has found
        // set but no names.
        if (items.size() > limit)
            return {{}, true};
    }
    for (const QList<Token> &item : std::as_const(items)) {
        const QString name = nameOfItem(item).trimmed();
        if (!name.isEmpty())
            result.names << name;
    }
    return result;
}

} // namespace SelectListNames
