/*
 * Narrows a SELECT to one record by finding the select item that yields the key column and
 * appending a WHERE on its source column. The scan splits the select list into items and goes on
 * past FROM, looking for anything that would make an appended WHERE wrong. Each shape it cannot
 * handle gives an empty text, not an error.
 */
#include "MergeRestriction.h"

#include "engine/Errors.h"
#include "engine/SqlLexer.h"

namespace MergeRestriction {

namespace {

using Engine::SqlToken;

// A WHERE added at the end would come after such a clause, or be a second one: "... ORDER BY Name
// WHERE ..." is no valid statement.
bool isClauseOfItsOwn(const SqlToken &token)
{
    for (const char *word : {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "TOP", "INTO", "LIMIT"})
        if (token.isWord(word))
            return true;
    return false;
}

QString lastName(const QString &reference)
{
    // "c.Code" gives "Code"; without a dot lastIndexOf is -1, so the text is taken from 0, the
    // whole of it.
    return reference.mid(reference.lastIndexOf(u'.') + 1);
}

// The text of the column reference the select item names `keyColumn` by, or empty.
QString keyExpression(const QString &sql, const QList<SqlToken> &item, const QString &keyColumn)
{
    if (item.isEmpty())
        return QString();
    // One past the last token of the expression itself; AS and the name after it stay outside.
    qsizetype end = item.size();
    QString name;
    for (qsizetype i = 0; i < item.size(); ++i)
        if (item.at(i).isWord("AS")) {
            end = i;
            name = i + 1 < item.size() ? item.at(i + 1).text : QString();
            break;
        }
    // Names, quoted names and dots pass; a function call, arithmetic or "*" is no plain column, so
    // the item is turned down.
    for (qsizetype i = 0; i < end; ++i) {
        const SqlToken &token = item.at(i);
        const bool part = token.kind == SqlToken::Word || token.kind == SqlToken::DoubleQuoted;
        if (!(part || token.isSymbol(".")) || (part && token.text == QLatin1String("*")))
            return QString();
    }
    if (end == 0)
        return QString();
    if (name.isEmpty())
        name = lastName(item.at(end - 1).text);
    if (name.compare(keyColumn, Qt::CaseInsensitive) != 0)
        return QString();
    // Cut from the statement, which keeps the spelling: in "SELECT c.Code AS Id FROM T" the
    // reference runs from 7 to 13, so 6 characters, "c.Code".
    const int from = item.first().position;
    const int to = item.at(end - 1).position + item.at(end - 1).length;
    return sql.mid(from, to - from);
}

} // namespace

QString restrictToRecord(const QString &sql, const QString &keyColumn)
{
    QList<SqlToken> tokens;
    try {
        tokens = Engine::tokenizeSql(sql);
    } catch (const Engine::EngineError &) {
        return QString();
    }
    if (tokens.isEmpty() || !tokens.first().isWord("SELECT"))
        return QString();
    int depth = 0;
    QList<QList<SqlToken>> items(1);
    bool inSelectList = true;
    for (qsizetype i = 1; i < tokens.size() && tokens.at(i).kind != SqlToken::End; ++i) {
        const SqlToken &token = tokens.at(i);
        if (token.isSymbol("("))
            ++depth;
        else if (token.isSymbol(")"))
            --depth;
        // Bracketed tokens join the item unexamined, so a comma, FROM or WHERE inside a subquery
        // does not count. The closing bracket is tested by itself because depth is back at 0 by
        // then.
        if (depth > 0 || token.isSymbol(")")) {
            if (inSelectList)
                items.last() << token;
            continue;
        }
        if (token.kind == SqlToken::Word && isClauseOfItsOwn(token))
            return QString();
        // Text added after the semicolon would fall outside the statement.
        if (token.isSymbol(";"))
            return QString();
        if (!inSelectList)
            continue;
        // DISTINCT directly after SELECT belongs to no item and is dropped from the first.
        if (token.isWord("FROM"))
            inSelectList = false;
        else if (token.isSymbol(","))
            items.append(QList<SqlToken>());
        else if (!(items.size() == 1 && items.last().isEmpty() && token.isWord("DISTINCT")))
            items.last() << token;
    }
    if (inSelectList)
        return QString();
    // The first matching item wins.
    for (const QList<SqlToken> &item : items) {
        const QString expression = keyExpression(sql, item, keyColumn);
        if (!expression.isEmpty())
            return sql.trimmed() + QStringLiteral(" WHERE ") + expression + QStringLiteral(" = :") + KeyParameter;
    }
    return QString();
}

} // namespace MergeRestriction
