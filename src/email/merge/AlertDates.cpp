/*
 * Works out when an automatic date alert falls and which stored dates are worth reading for it.
 * alertDate moves a date by the trigger, and isDue compares the result with today, going through
 * recurringDate first when the alert recurs. candidateDates goes the other way, from the days that
 * count as due back to the stored dates. Its window is wider than needed, so isDue must still
 * decide on each record.
 */
#include "AlertDates.h"

#include "engine/Errors.h"

namespace AlertDates {

namespace {

struct Unit
{
    char letter;
    int days;   // 0: calendar months
    int factor; // 0: the number is ignored
};
// The shift is count * factor * days, so "F" with 2 gives 28 days, while the factor 0 of "O"
// cancels any count.
const Unit units[] = {{'O', 1, 0}, {'D', 1, 1}, {'W', 7, 1}, {'F', 14, 1}, {'M', 0, 1}};

QDate inYear(const QDate &date, int year)
{
    // QDate(2023, 2, 29) would be an invalid date, which compares wrongly with real ones.
    if (date.month() == 2 && date.day() == 29 && !QDate::isLeapYear(year))
        return QDate(year, 2, 28);
    return QDate(year, date.month(), date.day());
}

int monthDay(const QDate &date)
{
    // 5 March becomes 305, so the numbers sort like the calendar; the SQL in dueCondition computes
    // the same value.
    return date.month() * 100 + date.day();
}

// The date whose alert falls on `alert`, near enough: the trigger taken back.
QDate triggerTakenBack(const QDate &alert, const QString &triggerType, int count)
{
    const QString type = triggerType.trimmed().toUpper();
    const bool before = type.size() > 1 && type.at(1) == u'B';
    // Only the direction is flipped: "D" and "DA" become "DB", and "DB" becomes "DA".
    const QString reversed = type.left(1) + (before ? u'A' : u'B');
    return alertDate(QDateTime(alert, QTime(0, 0)), reversed, count).date();
}

// Days either side of the taken-back window: a month end moves a day by up to three, 29 February
// by one more, and a trigger counted in days crosses a leap day more or less every four years.
int spareDays(const QString &triggerType, int count)
{
    constexpr int MonthEndAndLeapDay = 4;
    constexpr int DaysPerLeapDay = 1460;
    const QDate origin(2000, 1, 1);
    const qint64 span = qAbs(origin.daysTo(alertDate(QDateTime(origin, QTime(0, 0)), triggerType, count).date()));
    const bool months = triggerType.trimmed().toUpper().startsWith(u'M');
    // "D" with 3000 spans 3000 days, which gives 4 + 2 + 1 = 7 spare days; a trigger in months
    // gets 4.
    return MonthEndAndLeapDay + (months ? 0 : int(span / DaysPerLeapDay) + 1);
}

QDateTime asDateTime(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    return value.toDateTime();
}

} // namespace

QDateTime alertDate(const QDateTime &date, const QString &triggerType, int count)
{
    const QString type = triggerType.trimmed().toUpper();
    const char letter = type.isEmpty() ? '\0' : type.at(0).toLatin1();
    const int sign = type.size() > 1 && type.at(1) == u'B' ? -1 : 1;
    for (const Unit &unit : units) {
        if (unit.letter != letter)
            continue;
        const int amount = sign * count * unit.factor;
        // addMonths stops at the month's end: one month after 31 January 2023 is 28 February.
        return unit.days ? date.addDays(qint64(amount) * unit.days) : date.addMonths(amount);
    }
    throw Engine::ConversionError(QStringLiteral("Unknown trigger type \"%1\"").arg(triggerType));
}

QDate recurringDate(const QDate &alert, const QDate &today, int ignoreAfter)
{
    // With ignoreAfter 5 and an alert on 30 December, 3 January still gets last month's date,
    // while 10 January gets the one at the end of the new year.
    const QDate thisYear = inYear(alert, today.year());
    const QDate latest = thisYear <= today ? thisYear : inYear(alert, today.year() - 1);
    if (latest >= today.addDays(-ignoreAfter))
        return latest;
    return thisYear >= today ? thisYear : inYear(alert, today.year() + 1);
}

bool isDue(bool recurring, int count, const QVariant &dateValue, const QString &triggerType, const QDate &today,
           int ignoreAfter)
{
    const QDateTime base = asDateTime(dateValue);
    if (dateValue.isNull() || !base.isValid())
        return false;
    const QDateTime alert = alertDate(base, triggerType, count);
    if (recurring) {
        const QDate date = recurringDate(alert.date(), today, ignoreAfter);
        return date <= today && date >= today.addDays(-ignoreAfter);
    }
    // A time of day counts: such a date is reached only on the next day.
    return alert <= QDateTime(today, QTime(0, 0)) && alert >= QDateTime(today.addDays(-ignoreAfter), QTime(0, 0));
}

bool DateWindow::contains(const QDate &date) const
{
    if (everyDate)
        return true;
    if (monthDays.isEmpty())
        return date >= from && date <= to;
    const int day = monthDay(date);
    for (const auto &range : monthDays)
        if (day >= range.first && day <= range.second)
            return true;
    return false;
}

DateWindow candidateDates(bool recurring, int count, const QString &triggerType, const QDate &today, int ignoreAfter)
{
    constexpr int DaysInYear = 365;
    const int spare = spareDays(triggerType, count);
    DateWindow window;
    // For "D" with 10, ignoreAfter 5 and today 20 June, the due days 15 to 20 June go back to 5 to
    // 10 June, and 5 spare days make it 31 May to 15 June. A negative ignoreAfter counts as 0
    // here.
    window.from = triggerTakenBack(today.addDays(-qMax(0, ignoreAfter)), triggerType, count).addDays(-spare);
    window.to = triggerTakenBack(today, triggerType, count).addDays(spare);
    if (!recurring)
        return window;
    if (window.from.daysTo(window.to) >= DaysInYear) {
        window.everyDate = true;
    } else if (window.from.year() == window.to.year()) {
        window.monthDays = {{monthDay(window.from), monthDay(window.to)}};
    } else {
        // 28 December to 6 January becomes 1228 to 1231 and 101 to 106, since a single range from
        // 1228 to 106 would match nothing.
        window.monthDays = {{monthDay(window.from), 1231}, {101, monthDay(window.to)}};
    }
    return window;
}

} // namespace AlertDates
