/*
 * Turns typed text into a date by cutting it into runs of ASCII digits, cutting a lone run again
 * by width, and matching the runs to day, month and year in the order the format's letters first
 * appear. Blank text gives a null date, while text that cannot be a date gives no value at all.
 * Today's date is passed in and supplies both the missing year and the century.
 */
#include "TypedDate.h"

#include <QList>

#include <algorithm>
#include <array>
#include <utility>

namespace Toolkit {

namespace {

// The values index the array in typedDate and break ties when partOrder sorts.
enum Part { Day, Month, Year };

// The order of day, month and year in a date format.
std::array<Part, 3> partOrder(const QString &format)
{
    // A letter the format lacks gets the format's length as its position and so sorts last.
    const auto at = [&format](QChar letter) {
        const qsizetype position = format.indexOf(letter);
        return position < 0 ? format.size() : position;
    };
    std::array<std::pair<qsizetype, Part>, 3> found{{{at(u'd'), Day}, {at(u'M'), Month}, {at(u'y'), Year}}};
    std::sort(found.begin(), found.end());
    return {found[0].second, found[1].second, found[2].second};
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'-' || c == u'.' || c.isSpace();
}

// Splits digits-only text by the widths the format's order gives: two for day and month, two or
// four for the year.
QStringList splitDigits(const QString &digits, const std::array<Part, 3> &order)
{
    int yearWidth = 0;
    // Four digits leave the year at width 0: "0103" under dd/MM/yyyy gives 01 and 03, and
    // typedDate supplies the year.
    if (digits.size() == 8)
        yearWidth = 4;
    else if (digits.size() == 6)
        yearWidth = 2;
    else if (digits.size() != 4)
        return {};
    QStringList parts;
    qsizetype position = 0;
    for (Part part : order) {
        const int width = part == Year ? yearWidth : 2;
        if (width == 0)
            continue;
        parts << digits.mid(position, width);
        position += width;
    }
    return parts;
}

int fullYear(const QString &typed, const QDate &today)
{
    const int year = typed.toInt();
    if (typed.size() > 2)
        return year;
    const int thisYear = today.year();
    // With today in 2024, 74 gives 2074 and 75 gives 1975, so the result lies between 49 years
    // back and 50 ahead.
    int candidate = thisYear - thisYear % 100 + year;
    if (candidate > thisYear + 50)
        candidate -= 100;
    else if (candidate <= thisYear - 50)
        candidate += 100;
    return candidate;
}

} // namespace

std::optional<QDate> typedDate(const QString &text, const QString &shortDateFormat, const QDate &today)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDate();
    QStringList parts;
    QString current;
    for (const QChar c : trimmed) {
        if (c.isDigit() && c.unicode() < 128) {
            current += c;
        } else if (isSeparator(c)) {
            if (!current.isEmpty())
                parts << std::exchange(current, QString());
        } else {
            return std::nullopt;
        }
    }
    if (!current.isEmpty())
        parts << current;
    const std::array<Part, 3> order = partOrder(shortDateFormat);
    if (parts.size() == 1)
        parts = splitDigits(parts.first(), order);
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    int values[3] = {0, 0, today.year()};
    int index = 0;
    for (Part part : order) {
        if (part == Year && parts.size() == 2)
            continue;
        const QString &typed = parts.at(index++);
        // The length limit also keeps toInt from overflowing.
        if (typed.size() > (part == Year ? 4 : 2) || (part == Year && typed.size() == 3))
            return std::nullopt;
        values[part] = part == Year ? fullYear(typed, today) : typed.toInt();
    }
    const QDate date(values[Year], values[Month], values[Day]);
    // The limit of 100 refuses four typed digits such as 0024, which fullYear takes as the year
    // 24.
    if (!date.isValid() || values[Year] < 100)
        return std::nullopt;
    return date;
}

} // namespace Toolkit
