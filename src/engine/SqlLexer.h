#pragma once

#include <QList>
#include <QString>

namespace Engine {

// One token of a statement in the system's SQL dialect.
struct SqlToken
{
    enum Kind { Word, SingleQuoted, DoubleQuoted, Number, Parameter, Symbol, End };
    Kind kind = End;
    QString text;  // unquoted content for quoted tokens, name without ':' for parameters
    int position = 0; // offset in the statement text
    int length = 0;

    bool isWord(const char *word) const;
    bool isSymbol(const char *symbol) const;
};

// Splits a text into tokens; comments ("--" to the end of the line, "/* */") are dropped and a
// final End token closes the list. An unterminated quote is an SqlError quoting the text.
QList<SqlToken> tokenizeSql(const QString &text);

} // namespace Engine
