#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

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

} // namespace AlertDates
