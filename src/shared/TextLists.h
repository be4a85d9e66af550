#pragma once

#include <QString>

// The list encodings the system keeps inside single strings: ';' lists, '^' parts, '|' widths,
// ',' colours and the rest. A delimiter set is given as a string of its characters.
namespace TovrinCommonShare {

// The n-th field between delimiters (1-based). Every delimiter counts, so empty fields keep
// their place: "a;;c" gives "a", "", "c" and then "". n < 1 gives an empty text.
QString ExtractWordN(int n, const QString &text, const QString &delimiters);

// Number of words: maximal runs of characters outside the set (consecutive, leading and
// trailing delimiters start or end no word).
int WordCount(const QString &text, const QString &delimiters);

// 0-based position of the first character of word number n (counted as WordCount does), -1
// when there is no such word.
int WordPosition(int n, const QString &text, const QString &delimiters);

// Number of fields as ExtractWordN reads them: every delimiter ends one, so "a;;c" has three
// and ";a" two; an empty text has none. Walks over a list read fields 1 to this number, so
// that an empty field does not cost the list its last items.
int FieldCount(const QString &text, const QString &delimiters);
// 0-based position of the first character of field number n, -1 when there is no such field.
int FieldPosition(int n, const QString &text, const QString &delimiters);

// The list rebuilt with ';' between its words, each word equal to oldWord replaced by newWord.
QString GetWordPosition(const QString &oldWord, const QString &newWord, const QString &list,
                        const QString &delimiters);

// The list with word inserted as word number position (1-based), the list padded with
// delimiters when it is shorter.
QString InsertWordAtPos(const QString &word, const QString &list, int position, QChar delimiter);

// True when one of the ';' words of the list equals the word (case-sensitive).
bool WordInList(const QString &list, const QString &word);

// The text without every occurrence of the character.
QString RemoveChar(const QString &text, const QString &character);

// The word that follows the (upper-case) token, upper-cased; it must be followed by a blank.
QString WordAfterToken(const QString &text, const QString &token);

// The text with every ":UserId" (any case) replaced by the user code.
QString SubstituteUserId(const QString &text, const QString &userCode);

// "0", "0.0", "0.00" ... for the number of decimals.
QString ZeroDecimalsFormat(int decimals);

} // namespace TovrinCommonShare
