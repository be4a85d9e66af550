#pragma once

#include "platform/SystemFolders.h"

#include <QString>

// Small routines on the program's texts: the decimal separator, the clean-up of a typed number,
// character-set tests, the right end of a text and the weekday rule.
namespace StrUtils {

// The first character of the system locale's decimal separator ("." when it gives none), read
// once.
QChar LocaleDecimalSeparator();

// The blank and the digits.
extern const QString DigitBlankSet;

// Moves the separator, "+", "-", the digits, "E" and "e" to the front in their order and blanks
// the rest, so the length stays; returns the number kept. "1,234.50 $" becomes "1234.50   ".
int NumericCleanup(QString &text, QChar decimalSeparator = LocaleDecimalSeparator());

// True when the text is not empty and every character is one of the set's.
bool CharsInSet(const QString &text, const QString &set);
// Digits and blanks only, at least one character.
bool StrIsNumeric(const QString &text);
// The last count characters.
QString RightStr(const QString &text, int count);

// Day of the week by the Gregorian rule: 1 Sunday ... 7 Saturday.
int WeekdayNumber(quint16 year, quint16 month, quint16 day);

} // namespace StrUtils
