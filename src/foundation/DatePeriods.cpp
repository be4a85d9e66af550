/*
 * Turns a period number into a pair of dates around today and restricts a table to them.
 * periodBounds maps the number to dates, using PeriodBounds for weeks, months and quarters, and
 * SetDatePeriodFilter passes the pair to applyRange or applyFilter. An empty date stands for an
 * open side throughout, and each of the two translates it in its own way. The table's earlier
 * range or filter is not kept for later.
 */
#include "DatePeriods.h"

#include "DateRoutines.h"

#include "engine/Table.h"
#include "platform/Clock.h"
#include "shared/ShareDates.h"

#include <QStringList>

#include <algorithm>
#include <array>

using TovrinCommonShare::DaysInMonth;
using TovrinCommonShare::EncodeDate;

namespace TovrinCommon {

namespace {

// Indexed by period number, so the order must stay that of the DatePeriod enumeration.
const std::array<const char *, PeriodCount> periodNames = {
    "Today Only",  "Future Only", "Today & Future", "Today & Tomorrow", "This Week",       "This Month",
    "This Quarter", "This & Next Week", "This & Next Month", "This & Next Quarter", "Next Week", "Next Month",
    "Next Quarter", "Last Week", "Last Month", "Last Quarter", "All Past"};

// Sunday 8, Monday 2 ... Saturday 1: the week of the periods starts on the Saturday.
int periodWeekday(const QDate &date)
{
    const int weekday = date.dayOfWeek() % 7 + 1; // 1 Sunday ... 7 Saturday
    // PeriodBounds goes back this number less one: Wednesday 15 May 2024 gives 4 and so Sunday 12
    // May, Sunday 12 May gives 8 and so 5 May, and Saturday 11 May gives 1 and stays.
    return weekday == 1 ? 8 : weekday == 7 ? 1 : weekday;
}

// The date in the month count months away, the day lowered to that month's length.
QDateTime monthsAway(const QDate &date, int count)
{
    return IncDateBy(QStringLiteral("M"), count, DateOnly(date));
}

struct Bounds
{
    QDateTime from;
    QDateTime to;
};

Bounds boundsOf(const QString &kind, const QDateTime &date)
{
    Bounds bounds;
    PeriodBounds(bounds.from, bounds.to, kind, 3, date);
    return bounds;
}

Bounds periodBounds(int period, const QDate &today)
{
    const QDateTime day = DateOnly(today);
    const QDateTime open = EmptyDateValue();
    const QString week = QStringLiteral("Week"), month = QStringLiteral("Month"), quarter = QStringLiteral("Quarter");
    switch (period) {
    case TodayOnly: return {day, day};
    case FutureOnly: return {day.addDays(1), open};
    case TodayAndFuture: return {day, open};
    case TodayAndTomorrow: return {day, day.addDays(1)};
    case ThisWeek: return boundsOf(week, day);
    case ThisMonth: return boundsOf(month, day);
    case ThisQuarter: return boundsOf(quarter, day);
    // With selector 2 the end comes from the start already in bounds, not from the date passed.
    // For 15 May 2024 the start is 12 May, the second call gives 19 May, and the last step moves
    // the end to 26 May.
    case ThisAndNextWeek: {
        Bounds bounds;
        PeriodBounds(bounds.from, bounds.to, week, 1, day);
        PeriodBounds(bounds.from, bounds.to, week, 2, day.addDays(7));
        bounds.to = bounds.to.addDays(7);
        return bounds;
    }
    case ThisAndNextMonth: return {boundsOf(month, day).from, boundsOf(month, monthsAway(today, 1)).to};
    // Three months on always falls in the next quarter, even when the day is lowered: 30 November
    // leads to the end of February, and so to an end of 31 March.
    case ThisAndNextQuarter: return {boundsOf(quarter, day).from, boundsOf(quarter, monthsAway(today, 3)).to};
    case NextWeek: return boundsOf(week, day.addDays(7));
    case NextMonth: return boundsOf(month, monthsAway(today, 1));
    case NextQuarter: return boundsOf(quarter, monthsAway(today, 3));
    case LastWeek: return boundsOf(week, day.addDays(-7));
    case LastMonth: return boundsOf(month, monthsAway(today, -1));
    case LastQuarter: return boundsOf(quarter, monthsAway(today, -3));
    case AllPast: return {open, day.addDays(-1)};
    default: return {open, open};
    }
}

QString filterDate(const QDateTime &date)
{
    return date.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The lowest date both back ends store stands for an open start: below every stored date.
QDate rangeStart(const QDateTime &from)
{
    const QDate lowest(1, 1, 1);
    return from.isValid() && from.date() > lowest ? from.date() : lowest;
}

void applyRange(Engine::Table &table, int period, const Bounds &bounds)
{
    if (period == -1) {
        table.cancelRange();
        return;
    }
    const QDate to = IsEmptyDate(bounds.to) ? QDate(2999, 1, 1) : bounds.to.date();
    // One value is given for each side, and the field name plays no part, so the table's current
    // index must begin with the date field.
    table.setRange({rangeStart(bounds.from)}, {to});
}

void applyFilter(Engine::Table &table, int period, const Bounds &bounds, const QString &fieldName)
{
    const QString name = table.fieldByName(fieldName)->fieldName(); // an unknown name is an error
    QStringList terms;
    // For This Month on 15 May 2024 and a field Due, the two terms join to "(Due >= '2024-05-01')
    // and (Due <= '2024-05-31')".
    if (period != -1 && !IsEmptyDate(bounds.from))
        terms << QStringLiteral("(%1 >= '%2')").arg(name, filterDate(bounds.from));
    if (period != -1 && !IsEmptyDate(bounds.to))
        terms << QStringLiteral("(%1 <= '%2')").arg(name, filterDate(bounds.to));
    // Period -1 and numbers without a period of their own end here, and any filter text the table
    // had is cleared as well.
    if (terms.isEmpty()) {
        table.setFiltered(false);
        table.setFilter(QString());
        return;
    }
    table.setFilter(terms.join(QStringLiteral(" and ")));
    table.setFiltered(true);
}

// Holds the table's controls disabled for as long as it lives, whatever path ends the work.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(Engine::DataSet &dataSet) : m_dataSet(dataSet) { m_dataSet.disableControls(); }
    ~ControlsDisabled() { m_dataSet.enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    Engine::DataSet &m_dataSet;
};

} // namespace

QString DatePeriodName(int period)
{
    // The range check comes before the cast, as a negative number would turn into a huge index.
    return period >= 0 && period < PeriodCount ? QString::fromLatin1(periodNames[size_t(period)]) : QString();
}

void PeriodBounds(QDateTime &start, QDateTime &end, const QString &kind, int selector, const QDateTime &date)
{
    const bool wantStart = selector == 1 || selector == 3;
    const bool wantEnd = selector == 2 || selector == 3;
    const QDate day = date.date();
    if (kind == QLatin1String("Week")) {
        // The week keeps the time of day of the date passed in, while month and quarter bounds are
        // cut to the date. The start must be written before the end, which is counted from it.
        if (wantStart)
            start = date.addDays(-(periodWeekday(day) - 1));
        if (wantEnd)
            end = start.addDays(7);
    } else if (kind == QLatin1String("Month")) {
        if (wantStart)
            start = DateOnly(EncodeDate(day.year(), day.month(), 1));
        if (wantEnd)
            end = DateOnly(EncodeDate(day.year(), day.month(), DaysInMonth(day.year(), day.month())));
    } else if (kind == QLatin1String("Quarter")) {
        // Integer division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 = 7,
        // so the quarter runs from 1 July to 30 September.
        const int firstMonth = (day.month() - 1) / 3 * 3 + 1;
        if (wantStart)
            start = DateOnly(EncodeDate(day.year(), firstMonth, 1));
        if (wantEnd)
            end = DateOnly(EncodeDate(day.year(), firstMonth + 2, DaysInMonth(day.year(), firstMonth + 2)));
    }
}

void DatePeriodRange(int period, QDateTime &from, QDateTime &to)
{
    const Bounds bounds = periodBounds(period, Clock::today());
    from = bounds.from;
    to = bounds.to;
}

void SetDatePeriodFilter(Engine::Table &table, int period, const QString &mode, const QString &fieldName)
{
    // Created first, so the controls come back on even when an unknown field name throws further
    // down.
    ControlsDisabled disabled(table);
    const Bounds bounds = periodBounds(period, Clock::today());
    if (mode == QLatin1String("Range"))
        applyRange(table, period, bounds);
    else if (mode == QLatin1String("Filter"))
        applyFilter(table, period, bounds, fieldName);
}

} // namespace TovrinCommon
