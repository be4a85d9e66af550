/*
 * Works out how much of a leave entry falls inside a span, in whatever unit the user calculates
 * with. CalcLeaveDuration counts working days, turns them into hours, takes off a part-day
 * deduction and passes the result through ConvertDuration, which looks up one factor in a five by
 * five table. All functions are pure, so they can be called in any order.
 */
#include "LeaveConversion.h"

#include <QStringList>

#include <cmath>

namespace LeaveConversion {

namespace {

const QStringList UnitNames{Hours, Days, Weeks, Months, Years};

// One cell of the conversion table: constant x h^hours x d^days.
struct Factor
{
    // The exponents are 1, 0 or -1 for multiply, ignore or divide. Two weeks to hours at 8 hours
    // and 5 days is 2 x 1 x 8 x 5 = 80.
    double constant;
    int hours;
    int days;
};

// Rows: the target unit, columns: the source unit, both in UnitNames' order.
constexpr Factor Table[5][5] = {
    {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {WeeksPerMonth, 1, 1}, {52, 1, 1}},
    {{1, -1, 0}, {1, 0, 0}, {1, 0, 1}, {52.0 / 12.0, 0, 1}, {52, 0, 1}},
    {{1, -1, -1}, {1, 0, -1}, {1, 0, 0}, {WeeksPerMonth, 0, 0}, {52, 0, 0}},
    {{12.0 / 52.0, -1, -1}, {12.0 / 52.0, 0, -1}, {12.0 / 52.0, 0, 0}, {1, 0, 0}, {12, 0, 0}},
    {{1.0 / 52.0, -1, -1}, {1.0 / 52.0, 0, -1}, {1.0 / 52.0, 0, 0}, {1.0 / 12.0, 0, 0}, {1, 0, 0}},
};

// Zero hours a day or days a week with a negative exponent gives infinity or NaN, which becomes 0
// here.
double finite(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

double ConvertDuration(const QString &target, const QString &source, double value, double hoursPerDay,
                       double daysPerWeek)
{
    if (target == source)
        return value;
    const int row = int(UnitNames.indexOf(target));
    if (row < 0)
        return value;
    const int column = int(UnitNames.indexOf(source));
    if (column < 0)
        return target == Hours ? value : 0;
    const Factor &factor = Table[row][column];
    return finite(value * factor.constant * std::pow(hoursPerDay, factor.hours) * std::pow(daysPerWeek, factor.days));
}

int WorkingDays::GetWorkingDays(const QDate &start, const QDate &finish) const
{
    if (!start.isValid() || !finish.isValid())
        return 0;
    const qint64 span = start.daysTo(finish);
    if (span < 0)
        return 0;
    int count = 0;
    for (qint64 i = 0; i <= span; ++i) {
        // Qt numbers Sunday 7, so the modulo moves it to slot 0 of the Sunday-first flags.
        const int weekday = start.addDays(i).dayOfWeek(); // 1 Monday .. 7 Sunday
        if (all)
            ++count;
        else if (monToFri)
            count += weekday <= 5 ? 1 : 0;
        else
            count += flags[weekday % 7] ? 1 : 0;
    }
    return count;
}

DayBoxes DayBoxesChanged(const std::array<bool, 7> &flags)
{
    int ticked = 0;
    for (bool on : flags)
        ticked += on ? 1 : 0;
    // Both weekend days must be clear and all five weekdays set; Monday to Thursday alone yields 4
    // days a week.
    bool weekdays = !flags[0] && !flags[6];
    for (int day = 1; day <= 5; ++day)
        weekdays = weekdays && flags[day];
    DayBoxes boxes;
    boxes.all = ticked == 7;
    boxes.monToFri = weekdays;
    boxes.daysPerWeek = boxes.all ? 7 : weekdays ? 5 : ticked;
    return boxes;
}

namespace {

double hoursOf(const QTime &time)
{
    return time.isValid() ? time.hour() + time.minute() / 60.0 : 0;
}

} // namespace

double CalcLeaveDuration(const Conversion &conversion, double converted, const QDate &startDate,
                         const QDate &finishDate, const QTime &startTime, const QTime &finishTime)
{
    const double h = conversion.hoursPerDay;
    double deduction = 0;
    if (conversion.useWorkHours && startTime.isValid() && startTime.hour() > 9) {
        deduction = h - (hoursOf(finishTime) - hoursOf(startTime));
        if (conversion.useLunch)
            deduction += hoursOf(conversion.lunchEnd) - hoursOf(conversion.lunchStart);
        // A span longer than the daily hours would make the deduction negative and add time.
        deduction = std::max(deduction, 0.0);
    }
    const double hours = conversion.days.GetWorkingDays(startDate, finishDate) * h - deduction;
    const double result = conversion.convert(conversion.unit, Hours, hours);
    return std::max(std::min(result, converted), 0.0);
}

} // namespace LeaveConversion
