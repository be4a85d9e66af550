#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The labels of the time axis: calendar intervals of a date column ("M3 Y2004") and bands of time
// elapsed up to an as-of date ("Y35 M4"), written as SQL in the engine's dialect, and the same
// labels read back, stepped and keyed by date in C++.
namespace GraphTime {

// Interval numbers: the items of the x-axis range and the QueryType column.
enum Interval { Day = 0, Week, Month, Quarter, Year, TwoYear, FiveYear, TenYear };
inline constexpr int NotTimeLabel = 10; // QueryType of rows whose legend is no time label

// The parameter that stands for today in the band labels when no as-of expression is given.
inline constexpr const char *TodayParameter = "GraphToday";

// The calendar label of column for the interval; with queryType it is preceded by the interval
// number and " AS QUERYTYPE,".
QString GetDateSQL(const QString &column, int interval, bool queryType = false);
// The band label of the time from column up to asOf (today when empty).
QString GetTimeAsOfSQL(const QString &column, const QString &asOf, bool queryType, int interval);

// The dates of the screen's range; a null date is a picker without a date.
struct DateRange
{
    bool all = true;
    QDate from;
    QDate to;
};
// The range as a condition on column, dates as "yyyy-mm-dd" in double quotes; empty for all dates.
QString GetDateWHERE(const QString &column, const DateRange &range);
// A record active on the as-of date asOf.
QString WhereSourceDateBetween(const QString &startColumn, const QString &endColumn, const QDate &asOf);
QString WhereAdd(const QString &existing, const QString &condition);
QString CheckWhere(const QString &text);
// The chart title's suffix of the interval (" Per Month"); empty outside 0..7.
QString GetHeadingExtra(int interval);

// The day of the month that stands for a week number.
int GetDayFromWeek(int week);
// The sort date of a label: calendar labels when calendar, else age or service bands. The blank
// date (EmptyDate) when the label carries no year.
QDate GetDateKey(const QString &label, bool calendar);
// The day number of EmptyDate as a date: the key of "NO DATE" and "FUTURE".
QDate blankDate();

// One step of the axis: the next label and its sort date.
struct Step
{
    QString label;
    QDate key;
};
// The calendar interval after label (days are walked by the caller); nothing when the label
// cannot be read.
std::optional<Step> nextCalendarLabel(const QString &label, int interval);
// The band before label, walking from older to younger; nothing when it cannot be read or keyed.
std::optional<Step> nextBandLabel(const QString &label, int interval);

} // namespace GraphTime
