/*
 * Colours SQL in a Qt document one text block at a time. The constructor prepares one format per
 * token class; Qt then calls highlightBlock, which cuts off a trailing comment, lets the engine
 * split the rest into tokens and looks words up in a fixed keyword set. No state passes from one
 * block to the next.
 */
#include "SqlHighlighter.h"

#include "engine/SqlLexer.h"

#include <QSet>
#include <exception>

namespace ReportEngine {

namespace {

// Built once, on the first call. Entries must be upper case, because isKeyword raises the word
// before looking it up.
const QSet<QString> &keywords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *w : {"SELECT", "DISTINCT", "TOP", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "IS", "NULL",
                              "LIKE", "BETWEEN", "AS", "JOIN", "INNER", "LEFT", "RIGHT", "OUTER", "FULL", "CROSS", "ON",
                              "GROUP", "BY", "HAVING", "ORDER", "ASC", "DESC", "UNION", "ALL", "INTO", "MEMORY",
                              "INSERT", "UPDATE", "DELETE", "SET", "VALUES", "CASE", "WHEN", "THEN", "ELSE", "END",
                              "COUNT", "SUM", "MIN", "MAX", "AVG", "CAST", "EXISTS", "TRUE", "FALSE"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words;
}

} // namespace

SqlHighlighter::SqlHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    m_keyword.setForeground(Qt::darkBlue);
    m_keyword.setFontWeight(QFont::Bold);
    m_quoted.setForeground(Qt::darkRed);
    m_number.setForeground(Qt::darkCyan);
    m_parameter.setForeground(Qt::darkMagenta);
    m_comment.setForeground(Qt::darkGreen);
    m_comment.setFontItalic(true);
}

bool SqlHighlighter::isKeyword(const QString &word)
{
    return keywords().contains(word.toUpper());
}

void SqlHighlighter::highlightBlock(const QString &text)
{
    QString code = text;
    const qsizetype comment = text.indexOf(QLatin1String("--"));
    if (comment >= 0) {
        setFormat(int(comment), int(text.size() - comment), m_comment);
        // Only the end of the line is cut, so token positions still fit the full text: in "SELECT
        // 1 -- x" the comment starts at 9 and "SELECT 1 " goes to the tokenizer.
        code = text.left(comment);
    }
    try {
        for (const Engine::SqlToken &token : Engine::tokenizeSql(code)) {
            const QTextCharFormat *format = nullptr;
            switch (token.kind) {
            case Engine::SqlToken::Word: format = isKeyword(token.text) ? &m_keyword : nullptr; break;
            case Engine::SqlToken::SingleQuoted: format = &m_quoted; break;
            case Engine::SqlToken::Number: format = &m_number; break;
            case Engine::SqlToken::Parameter: format = &m_parameter; break;
            // Other token kinds keep the default look, as format stays null.
            default: break;
            }
            if (format)
                setFormat(token.position, token.length, *format);
        }
    } catch (const std::exception &) {
        // A quote still open at the end of the line: the rest is the quoted text being typed.
        const qsizetype quote = code.indexOf(QLatin1Char('\''));
        if (quote >= 0)
            setFormat(int(quote), int(code.size() - quote), m_quoted);
    }
}

} // namespace ReportEngine
