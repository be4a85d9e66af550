#pragma once

#include <QDateTime>
#include <QString>

namespace Engine {
class Table;
}

// The named periods relative to today with which a table is restricted to a date range.
namespace TovrinCommon {

// Period numbers, as the contact window lists them; -1 removes the restriction.
enum DatePeriod {
    TodayOnly, FutureOnly, TodayAndFuture, TodayAndTomorrow, ThisWeek, ThisMonth, ThisQuarter,
    ThisAndNextWeek, ThisAndNextMonth, ThisAndNextQuarter, NextWeek, NextMonth, NextQuarter,
    LastWeek, LastMonth, LastQuarter, AllPast, PeriodCount
};
// "Today Only" ... "All Past", by period number.
QString DatePeriodName(int period);

// The bounds of the "Week", "Month" or "Quarter" holding the date; selector 1 writes the start,
// 2 the end, 3 both. The week runs from a Sunday over eight days (a Saturday starts on itself, a
// Sunday on the Sunday before) and its end is 7 days after the start the argument holds, so
// selector 2 adds 7 to the start it is given. An unknown kind writes nothing.
void PeriodBounds(QDateTime &start, QDateTime &end, const QString &kind, int selector, const QDateTime &date);

// From and To of a period for today; an open bound is EmptyDate.
void DatePeriodRange(int period, QDateTime &from, QDateTime &to);

// Restricts the table to the period on the date field: "Range" sets a range on its current
// index (an open end becomes 1 January 2999), "Filter" writes a filter of the field against
// 'yyyy-mm-dd' bounds, leaving an open bound out (both open: filtering off). Period -1 removes
// the restriction; any other mode changes nothing. The table's controls are disabled meanwhile.
void SetDatePeriodFilter(Engine::Table &table, int period, const QString &mode, const QString &fieldName);

} // namespace TovrinCommon
