/*
 * Works out period bounds, spans, shifts and text forms of dates. Nearly every routine takes its
 * QDate from dateOf, which throws on an invalid value; inside reported() that becomes a message
 * and a fallback result, elsewhere it reaches the caller. New dates are built with EncodeDate, and
 * month lengths come from DaysInMonth. The three CalculateTime and anniversary routines share
 * spanOf, which orders the dates before CalendarDiff counts them.
 */
#include "DateRoutines.h"

#include "ErrorReport.h"

#include "engine/Errors.h"
#include "engine/FieldConversion.h"
#include "platform/Clock.h"
#include "shared/ShareDates.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

using TovrinCommonShare::ClampDayOfMonth;
using TovrinCommonShare::DaysInMonth;
using TovrinCommonShare::EncodeDate;

namespace TovrinCommon {

namespace {

// Index 0 is month 1. The names stay in upper case because MonthNameToNumber compares them with
// upper-cased text.
const std::array<const char *, 12> monthNames = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

QDate dateOf(const QDateTime &value)
{
    if (!value.isValid())
        throw Engine::ConversionError(QStringLiteral("An empty value is not a date"));
    return value.date();
}

// Runs a reported routine: a failure is reported under its name and gives the fallback.
template<typename Result, typename Body>
Result reported(const char *routine, Result fallback, Body body)
{
    // The assignment in the lambda happens only when body returns, so a throw leaves the fallback
    // in place.
    Result result = fallback;
    Guarded(QStringLiteral("TovrinCommon.") + QLatin1String(routine), [&] { result = body(); });
    return result;
}

// 1 = Sunday ... 7 = Saturday.
int weekday(const QDate &date)
{
    // Qt counts Monday as 1 and Sunday as 7: Sunday gives 7 % 7 + 1 = 1, Saturday 6 + 1 = 7.
    return date.dayOfWeek() % 7 + 1;
}

// Integer division finds the quarter: August gives (8 - 1) / 3 * 3 + 1 = 7, so 1 July.
QDate firstOfQuarter(const QDate &date)
{
    return EncodeDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1);
}

// The date moved by whole months, the day lowered to the month's length.
QDate addMonthsClamped(const QDate &date, int count)
{
    // The month may leave 1 to 12 in either direction. March 2024 less 13 months gives -10, which
    // the second loop turns into month 2 of 2023. The day is lowered only after that, against the
    // final month and year.
    int month = date.month() + count;
    int year = date.year();
    while (month > 12) {
        month -= 12;
        ++year;
    }
    while (month < 1) {
        month += 12;
        --year;
    }
    return EncodeDate(year, month, std::min(date.day(), DaysInMonth(year, month)));
}

// The later of the two runs from the earlier: a from date after the to date spans nothing.
CalendarDifference spanOf(const QDateTime &from, const QDateTime &to)
{
    const QDate end = dateOf(to);
    // Using end for both sides makes CalendarDiff return zeros, and keeps it from seeing reversed
    // dates.
    const QDate start = from > to ? end : dateOf(from);
    return CalendarDiff(start, end);
}

// Leaves value untouched when the word is not a number; ParseDateText relies on this to keep
// today's part.
bool readInteger(const QString &word, int &value)
{
    bool ok = false;
    const int number = word.trimmed().toInt(&ok);
    if (ok)
        value = number;
    return ok;
}

} // namespace

QDateTime EmptyDateValue()
{
    return Engine::FieldConversion::fromDayNumber(TovrinCommonShare::EmptyDate());
}

bool IsEmptyDate(const QDateTime &value)
{
    return !value.isValid() || value == EmptyDateValue();
}

QDateTime DateOnly(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

QDateTime StartYear(const QDateTime &date)
{
    return reported("StartYear", EmptyDateValue(), [&] { return DateOnly(EncodeDate(dateOf(date).year(), 1, 1)); });
}

QDateTime EndYear(const QDateTime &date)
{
    return reported("EndYear", EmptyDateValue(), [&] { return DateOnly(EncodeDate(dateOf(date).year(), 12, 31)); });
}

QDateTime StartFinancialYear(const QDateTime &date)
{
    return reported("StartFinancialYear", EmptyDateValue(), [&] {
        const QDate day = dateOf(date);
        // The financial year starts in July: March 2024 gives 1 July 2023, August 2024 gives 1
        // July 2024.
        return DateOnly(EncodeDate(day.month() >= 7 ? day.year() : day.year() - 1, 7, 1));
    });
}

QDateTime EndFinancialYear(const QDateTime &date)
{
    return reported("EndFinancialYear", EmptyDateValue(), [&] {
        const QDate day = dateOf(date);
        // The same split at July: March 2024 closes on 30 June 2024, August 2024 on 30 June 2025.
        return DateOnly(EncodeDate(day.month() >= 7 ? day.year() + 1 : day.year(), 6, 30));
    });
}

QDateTime StartQuarter(const QDateTime &date)
{
    return DateOnly(firstOfQuarter(dateOf(date)));
}

QDateTime EndQuarter(const QDateTime &date)
{
    const QDate day = dateOf(date);
    // May gives (5 - 1) / 3 * 3 + 3 = 6, the last month of its quarter.
    const int lastMonth = (day.month() - 1) / 3 * 3 + 3;
    return DateOnly(EncodeDate(day.year(), lastMonth, DaysInMonth(day.year(), lastMonth)));
}

QDateTime StartMonth(const QDateTime &date)
{
    return reported("StartMonth", EmptyDateValue(), [&] {
        const QDate day = dateOf(date);
        return DateOnly(EncodeDate(day.year(), day.month(), 1));
    });
}

QDateTime EndMonth(const QDateTime &date)
{
    return reported("EndMonth", EmptyDateValue(), [&] {
        const QDate day = dateOf(date);
        return DateOnly(EncodeDate(day.year(), day.month(), DaysInMonth(day.year(), day.month())));
    });
}

QDateTime StartWeek(const QDateTime &date)
{
    // A Wednesday is weekday 4 and moves back 3 days to Sunday; a Sunday moves by 0.
    return reported("StartWeek", EmptyDateValue(), [&] { return date.addDays(-(weekday(dateOf(date)) - 1)); });
}

QDateTime EndWeek(const QDateTime &date)
{
    return reported("EndWeek", EmptyDateValue(), [&] { return date.addDays(7 - weekday(dateOf(date))); });
}

// Subtracts part by part and borrows where a part would go negative. 20 October 2023 to 10
// February 2024 starts as 1 year, becomes 0 years and 12 - 8 = 4 months, then 3 months and 31 - 10
// = 21 days. The dates must come in order: 10 May to 5 May of one year would give -1 years and 11
// months.
CalendarDifference CalendarDiff(const QDate &earlier, const QDate &later)
{
    CalendarDifference diff;
    diff.years = later.year() - earlier.year();
    if (later.month() < earlier.month()) {
        diff.months = 12;
        --diff.years;
    }
    diff.months += later.month() - earlier.month();
    if (later.day() < earlier.day()) {
        // The borrowed month has the length of the earlier date's month, not of the one before the
        // later date.
        diff.days = DaysInMonth(earlier.year(), earlier.month());
        if (diff.months > 0) {
            --diff.months;
        } else {
            // No month is left to borrow from, so a year is opened: 20 May 2023 to 10 May 2024
            // gives 0 years and 11 months.
            --diff.years;
            diff.months = 11;
        }
    }
    diff.days += later.day() - earlier.day();
    return diff;
}

QString CalculateTimeBetween(const QDateTime &from, const QDateTime &to)
{
    return reported("CalculateTimeBetween", QString(), [&] {
        const CalendarDifference diff = spanOf(from, to);
        return QStringLiteral("%1 Yr %2 Mth").arg(diff.years).arg(diff.months);
    });
}

// Adds to the whole years the days since the last anniversary, both ends counted, as a share of
// that year's length. 1 January 2023 to 1 July 2024 is 1 year plus 183 / 366, so 1.5. Reversed
// dates give one day and no years, which truncates to 0.
double CalculateTimeBetweenNbr(const QDateTime &from, const QDateTime &to)
{
    return reported("CalculateTimeBetweenNbr", 0.0, [&] {
        const QDateTime start = from > to ? to : from;
        const int years = spanOf(from, to).years;
        const QDate startDay = dateOf(start);
        const int year = startDay.year() + years;
        // A start on 29 February has no matching day in a common year, so the day goes through
        // ClampDayOfMonth.
        const QDate anniversaryDay = EncodeDate(year, startDay.month(), ClampDayOfMonth(startDay.day(), startDay.month(), year));
        const QDate endDay = dateOf(to);
        const auto inYears = [](const QDate &day) { return day.year() >= 1 && day.year() <= 9999; };
        // Outside the years 1 to 9999 no days are counted and the whole years stand alone.
        const double days = inYears(anniversaryDay) && inYears(endDay) ? std::abs(anniversaryDay.daysTo(endDay)) + 1 : 0;
        const double yearLength = TovrinCommonShare::IsLeapYear(year) ? 366 : 365;
        // The small allowance keeps an exact hundredth from truncating one below itself.
        return std::floor((days / yearLength + years) * 100 + 1e-9) / 100;
    });
}

int CalculateNextAnniversaryAge(const QDateTime &from, const QDateTime &to)
{
    // Counts the anniversary as reached on its own day: from 10 May 2000, 9 May 2024 gives 24 and
    // 10 May 2024 gives 25.
    return reported("CalculateNextAnniversaryAge", 0, [&] { return spanOf(from, to).years + 1; });
}

// Units match in upper case only. Days and weeks keep the time of day; an unknown unit returns
// even an invalid value as it came.
QDateTime IncDateBy(const QString &unit, int count, const QDateTime &date)
{
    if (unit == QLatin1String("D") || unit == QLatin1String("W")) {
        dateOf(date); // an empty value is no date to move
        // The widening to 64 bits keeps a large week count from overflowing when multiplied by 7.
        return date.addDays(unit == QLatin1String("W") ? 7 * qint64(count) : count);
    }
    if (unit == QLatin1String("M"))
        return DateOnly(addMonthsClamped(dateOf(date), count));
    if (unit == QLatin1String("Y"))
        return DateOnly(addMonthsClamped(dateOf(date), 12 * count));
    return date;
}

int DatePart(const QString &part, const QDateTime &date)
{
    if (part == QLatin1String("D"))
        return dateOf(date).day();
    if (part == QLatin1String("M"))
        return dateOf(date).month();
    if (part == QLatin1String("Y"))
        return dateOf(date).year();
    return 0;
}

// "March" and " mar " both become "MAR"; text shorter than three letters finds no match.
int MonthNameToNumber(const QString &text)
{
    const QString name = text.trimmed().toUpper().left(3);
    for (size_t i = 0; i < monthNames.size(); ++i) {
        if (name == QLatin1String(monthNames[i]))
            return int(i) + 1;
    }
    return 0;
}

QString MonthNumberToName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromLatin1(monthNames[size_t(month - 1)]) : QString();
}

QString DateToDMYText(const QDateTime &date)
{
    const QDate day = dateOf(date);
    return QStringLiteral("%1-%2-%3").arg(day.day()).arg(MonthNumberToName(day.month())).arg(day.year(), 4, 10, QLatin1Char('0'));
}

// The number of words decides their meaning: one is the year, two are month and year, and from
// three on the first is the day, the second the month and the last the year. "MAR-24" is therefore
// today's day in March 2024, and an empty text is today.
QDate ParseDateText(const QString &text)
{
    const QStringList words = text.toUpper().split(QLatin1Char('-'), Qt::SkipEmptyParts);
    const qsizetype count = words.size();
    const QDate today = Clock::today();

    int day = today.day();
    if (count >= 3)
        readInteger(words.at(0), day);
    if (day <= 0)
        day = 1;

    int month = today.month();
    const QString monthWord = count == 2 ? words.at(0) : count >= 3 ? words.at(1) : QString();
    // A blank month word keeps the current month; one that is no month name, such as "3", gives 0
    // and is refused below.
    if (!monthWord.trimmed().isEmpty())
        month = MonthNameToNumber(monthWord.left(3));

    int year = today.year();
    if (count >= 1)
        readInteger(words.last(), year);
    // Two-digit years split at 50: 49 becomes 2049 and 50 becomes 1950.
    if (year >= 0 && year < 100)
        year += year >= 50 ? 1900 : 2000;

    if (month == 0)
        throw Engine::ConversionError(QStringLiteral("'%1' is not a valid date").arg(text));
    // A day past the month's end is lowered rather than refused, so 31-APR becomes 30 April.
    return EncodeDate(year, month, std::min(day, DaysInMonth(year, month)));
}

bool DateActiveCheck(const QString &startField, const QString &finishField, const QString &flagField,
                     Engine::Field &changed)
{
    return reported("DateActiveCheck", false, [&] {
        return TovrinCommonShare::ShareDateActiveCheck(startField, finishField, flagField, changed);
    });
}

void WriteYrMthDay(Engine::Field &date, const QString &prefix)
{
    Guarded(QStringLiteral("TovrinCommon.WriteYrMthDay"), [&] { TovrinCommonShare::ShareWriteYrMthDay(date, prefix); });
}

} // namespace TovrinCommon
