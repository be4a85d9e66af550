#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The rules of the option panel's radio groups, kept apart from the widgets.
namespace ReportOptions {

// The periods of "For Period", numbered as its items.
enum Period { All = 0, ThisWeek, ThisMonth, ThisYear, NextWeek, NextMonth, NextYear };

QString periodItems();     // "All;This Week;...;Next Year"
QString yearChoiceItems(); // "All;Current Calendar Year;..."

struct DateRange
{
    QDate start;
    QDate end;
};
// The first and last day of a period around today; All gives an empty range.
DateRange periodRange(int period, const QDate &today);

// A radio group's layout: 2 columns, 1 when an item is over 12 characters; the height holds
// trunc(items / columns + 0.5) rows of 20 and a margin of 10.
int radioColumns(const QStringList &items);
int radioHeight(const QStringList &items);

} // namespace ReportOptions
