#pragma once

#include <QDateTime>
#include <QString>

// The program's date routines. Dates are date-time values; bounds are whole days (no time of
// day) except StartWeek and EndWeek, which move the given value by whole days. Routines marked
// "reported" report a failure through CallError under their name and return EmptyDate (as a
// date), an empty text or 0; the others let an impossible date reach the caller as an
// Engine::ConversionError naming it.
namespace TovrinCommon {

// EmptyDate() as a date value: what failed routines return and open bounds hold.
QDateTime EmptyDateValue();
// True when the value is EmptyDate (or invalid).
bool IsEmptyDate(const QDateTime &value);
// The date at midnight.
QDateTime DateOnly(const QDate &date);

// Reported.
QDateTime StartYear(const QDateTime &date);
QDateTime EndYear(const QDateTime &date);
// 1 July that opens and 30 June that closes the financial year holding the date. Reported.
QDateTime StartFinancialYear(const QDateTime &date);
QDateTime EndFinancialYear(const QDateTime &date);
QDateTime StartQuarter(const QDateTime &date);
QDateTime EndQuarter(const QDateTime &date);
// Reported.
QDateTime StartMonth(const QDateTime &date);
QDateTime EndMonth(const QDateTime &date);
// The Sunday on or before, the Saturday on or after; the time of day is kept. Reported.
QDateTime StartWeek(const QDateTime &date);
QDateTime EndWeek(const QDateTime &date);

// Years, months and days from the earlier to the later date, stepped as the calendar runs.
struct CalendarDifference
{
    int years = 0;
    int months = 0;
    int days = 0;
};
CalendarDifference CalendarDiff(const QDate &earlier, const QDate &later);

// "3 Yr 4 Mth"; a from date after the to date gives a span of zero. Reported (empty text).
QString CalculateTimeBetween(const QDateTime &from, const QDateTime &to);
// Years as a number with two decimals, truncated. Reported (0).
double CalculateTimeBetweenNbr(const QDateTime &from, const QDateTime &to);
// Whole years plus one. Reported (0).
int CalculateNextAnniversaryAge(const QDateTime &from, const QDateTime &to);

// Adds count days ("D"), weeks ("W"), months ("M") or years ("Y"); months and years lower the
// day to the resulting month's length and drop the time of day. Any other unit leaves the date.
QDateTime IncDateBy(const QString &unit, int count, const QDateTime &date);
// Day, month or year ("D", "M", "Y") of the date; 0 for any other part text.
int DatePart(const QString &part, const QDateTime &date);

// "JAN" to "DEC" by the first three letters of the trimmed text in any case; 0 otherwise.
int MonthNameToNumber(const QString &text);
QString MonthNumberToName(int month);
// "5-MAR-2024".
QString DateToDMYText(const QDateTime &date);
// Reads day, month name and year separated by "-", today filling the missing parts.
QDate ParseDateText(const QString &text);

} // namespace TovrinCommon

namespace Engine {
class Field;
}

namespace TovrinCommon {

// The active flag of a record with start and finish dates, for today. Reported (false).
bool DateActiveCheck(const QString &startField, const QString &finishField, const QString &flagField,
                     Engine::Field &changed);
// Year, month and day of the date into prefix + "Year", "Month", "Day". Reported.
void WriteYrMthDay(Engine::Field &date, const QString &prefix);

} // namespace TovrinCommon
