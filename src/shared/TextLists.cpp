/*
 * Reads and rebuilds lists packed into single strings, and fills in a few small text patterns. Two
 * ways of counting exist side by side: the field routines let every delimiter end a field, while
 * WordCount and WordPosition skip runs of delimiters. Numbers from one family must not be handed
 * to the other. The list routines that look up, replace or insert build on FieldCount,
 * ExtractWordN and FieldPosition, so empty fields keep their places.
 */
#include "TextLists.h"

#include <QStringList>

namespace TovrinCommonShare {

namespace {

bool isDelimiter(QChar c, const QString &delimiters)
{
    return delimiters.contains(c);
}

} // namespace

QString ExtractWordN(int n, const QString &text, const QString &delimiters)
{
    if (n < 1 || text.isEmpty())
        return QString();
    int delimitersMet = 0;
    int fieldStart = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (!isDelimiter(text.at(i), delimiters))
            continue;
        ++delimitersMet;
        // The n-th delimiter closes the n-th field. In "a;;c" with n = 2 that is the one at
        // position 2, where the field also starts, so the result is empty.
        if (delimitersMet == n)
            return text.mid(fieldStart, i - fieldStart);
        fieldStart = i + 1;
    }
    // The last field runs to the end of the text.
    return delimitersMet + 1 == n ? text.mid(fieldStart) : QString();
}

int WordCount(const QString &text, const QString &delimiters)
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool delimiter = isDelimiter(c, delimiters);
        if (!delimiter && !inWord)
            ++count;
        inWord = !delimiter;
    }
    return count;
}

int WordPosition(int n, const QString &text, const QString &delimiters)
{
    int count = 0;
    bool inWord = false;
    for (int i = 0; i < text.size(); ++i) {
        const bool delimiter = isDelimiter(text.at(i), delimiters);
        // The count goes up only at the start of a word, because the tests before it stop the
        // expression elsewhere. An n below 1 is never matched and ends in -1.
        if (!delimiter && !inWord && ++count == n)
            return i;
        inWord = !delimiter;
    }
    return -1;
}

int FieldCount(const QString &text, const QString &delimiters)
{
    if (text.isEmpty())
        return 0;
    int count = 1;
    for (const QChar c : text)
        count += isDelimiter(c, delimiters) ? 1 : 0;
    return count;
}

int FieldPosition(int n, const QString &text, const QString &delimiters)
{
    if (n < 1 || n > FieldCount(text, delimiters))
        return -1;
    int field = 1;
    for (int i = 0; i < text.size() && field < n; ++i) {
        // Field n starts just after delimiter n - 1: in "a;;c" field 3 starts at 3. For an empty
        // last field the result equals the text's length, so it may not be usable as an index.
        if (isDelimiter(text.at(i), delimiters) && ++field == n)
            return i + 1;
    }
    return 0;
}

QString GetWordPosition(const QString &oldWord, const QString &newWord, const QString &list,
                        const QString &delimiters)
{
    QStringList words;
    const int count = FieldCount(list, delimiters);
    for (int i = 1; i <= count; ++i) {
        const QString field = ExtractWordN(i, list, delimiters);
        words << (field == oldWord ? newWord : field);
    }
    // Fields may be split at any delimiter of the set but are always joined with ';', so "a,b"
    // split at ',' comes back as "a;b".
    return words.join(QLatin1Char(';'));
}

QString InsertWordAtPos(const QString &word, const QString &list, int position, QChar delimiter)
{
    const QString trimmedWord = word.trimmed();
    const QString trimmedList = list.trimmed();
    const QString delimiters(delimiter);
    const int count = FieldCount(trimmedList, delimiters);
    // An empty list gives the word alone, whatever the position, with no padding.
    if (count == 0)
        return trimmedWord;
    // Inserting x at position 5 of "a;b" adds 5 - 2 - 1 = 2 padding delimiters and then the word's
    // own, giving "a;b;;;x", where x is field 5.
    if (count < position)
        return trimmedList + QString(position - count - 1, delimiter) + delimiter + trimmedWord;
    if (position <= 1)
        return trimmedWord + delimiter + trimmedList;
    // Position lies between 2 and the field count here, so FieldPosition cannot return -1. The
    // word goes in front of the field that held the position, which moves up by one.
    const int start = FieldPosition(position, trimmedList, delimiters);
    return trimmedList.left(start) + trimmedWord + delimiter + trimmedList.mid(start);
}

// An empty word is found when the list has an empty field, but not in an empty list, which has no
// fields.
bool WordInList(const QString &list, const QString &word)
{
    const QString semicolon(QStringLiteral(";"));
    const int count = FieldCount(list, semicolon);
    for (int i = 1; i <= count; ++i)
        if (ExtractWordN(i, list, semicolon) == word)
            return true;
    return false;
}

QString RemoveChar(const QString &text, const QString &character)
{
    if (character.isEmpty())
        return text;
    QString result = text;
    // Only the first character of the argument counts; any others are ignored.
    return result.remove(character.at(0));
}

// Everything up to and including the token is cut off, and the result runs to the next blank. The
// token must therefore bring its own trailing blank: "FROM " in "select * from staff where" leaves
// "STAFF WHERE" and gives "STAFF". When the token does not occur, nothing is cut and the text's
// first word is returned.
QString WordAfterToken(const QString &text, const QString &token)
{
    QString upper = text.toUpper();
    const int at = upper.indexOf(token);
    if (at > 0)
        upper = upper.mid(at);
    const int first = upper.indexOf(token);
    if (first >= 0 && !token.isEmpty())
        upper.remove(first, token.size());
    const int blank = upper.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : upper.left(blank + 1).trimmed();
}

QString SubstituteUserId(const QString &text, const QString &userCode)
{
    QString result = text;
    return result.replace(QStringLiteral(":UserId"), userCode, Qt::CaseInsensitive);
}

QString ZeroDecimalsFormat(int decimals)
{
    // Zero and negative counts both give "0", without a decimal point.
    return decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
}

} // namespace TovrinCommonShare
