#pragma once

// Splits a filter text into tokens. Internal to the filter parser.

#include <QList>
#include <QString>

namespace Engine {

struct FilterToken
{
    enum class Type { End, Name, QuotedName, Text, Number, Operator, OpenParen, CloseParen, Comma, Minus };

    Type type = Type::End;
    QString text;     // names without brackets, texts without quotes and with doubled quotes undone
    int position = 0; // 1-based

    bool isKeyword(const char *word) const
    {
        return type == Type::Name && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
};

// Throws FilterError for a character no token starts with and for unterminated quotes.
QList<FilterToken> tokenizeFilter(const QString &text);

} // namespace Engine
