/*
 * Cleans up and tests short texts and works out weekdays. The locale's separator is looked up once
 * and then kept, so a later change of locale has no effect here.
 */
#include "StrUtils.h"

#include <QLocale>

namespace StrUtils {

const QString DigitBlankSet = QStringLiteral(" 0123456789");

QChar LocaleDecimalSeparator()
{
    static const QChar separator = [] {
        const QString point = QLocale::system().decimalPoint();
        return point.isEmpty() ? QLatin1Char('.') : point.at(0);
    }();
    return separator;
}

int NumericCleanup(QString &text, QChar decimalSeparator)
{
    static const QString numberCharacters = QStringLiteral("+-0123456789Ee");
    int kept = 0;
    for (const QChar c : std::as_const(text)) {
        // The write position never passes the read position, so no character is overwritten before
        // it is read.
        if (c == decimalSeparator || numberCharacters.contains(c))
            text[kept++] = c;
    }
    for (qsizetype i = kept; i < text.size(); ++i)
        text[i] = QLatin1Char(' ');
    return kept;
}

bool CharsInSet(const QString &text, const QString &set)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!set.contains(c))
            return false;
    }
    return true;
}

bool StrIsNumeric(const QString &text)
{
    return CharsInSet(text, DigitBlankSet);
}

QString RightStr(const QString &text, int count)
{
    // The test matters because QString::right returns the whole text for a negative count.
    return count > 0 ? text.right(count) : QString();
}

int WeekdayNumber(quint16 year, quint16 month, quint16 day)
{
    // January and February count as months 11 and 12 of the year before, which puts the leap day
    // at the year's end. For 1 January 2000, a = 1, y = 1999 and m = 11; the sum is 2512, 2512 % 7
    // = 6, and the result is 7, Saturday.
    const int a = (14 - month) / 12;
    const int y = year - a;
    const int m = month + 12 * a - 2;
    return (day + y + y / 4 - y / 100 + y / 400 + (31 * m) / 12) % 7 + 1;
}

} // namespace StrUtils
