#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

// The dates of the automatic date alerts: a record's alert date from its date column and the
// definition's trigger type ("O" on the day, "D" days, "W" weeks, "F" fortnights, "M" months;
// a second letter "B" before the date, any other after) and number of units.
namespace AlertDates {

// Throws Engine::ConversionError for a unit letter it does not know.
QDateTime alertDate(const QDateTime &date, const QString &triggerType, int units);

// This year's date of a recurring alert on `today`: the latest anniversary not after today when
// it lies within `ignoreAfter` days (a day on which no mail went out is made up for late), the
// next one otherwise. 29 February falls on 28 February in other years.
QDate recurringDate(const QDate &alert, const QDate &today, int ignoreAfter);

// Whether the alert of a record with this date value is due today: from its date for
// `ignoreAfter` days.
bool isDue(bool recurring, int units, const QVariant &dateValue, const QString &triggerType, const QDate &today,
           int ignoreAfter);

// The stored dates a pass selects before isDue decides: every date that can be due today lies
// inside, with a few days to spare for month ends, 29 February and the leap days a long trigger
// spans.
struct DateWindow
{
    bool everyDate = false; // the window spans a year
    QDate from, to;         // not recurring: the days from .. to, both included
    // Recurring: month * 100 + day, each range inclusive (two when the window spans new year).
    QList<std::pair<int, int>> monthDays;

    bool contains(const QDate &date) const;
};

// Throws Engine::ConversionError for a unit letter it does not know.
DateWindow candidateDates(bool recurring, int units, const QString &triggerType, const QDate &today, int ignoreAfter);

} // namespace AlertDates
