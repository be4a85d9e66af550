#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <array>

// The leave-to-payroll wizard's arithmetic: durations between units with the wizard's own
// working week, the working days of a span and the working time of a span. No widgets.
namespace LeaveConversion {

// The unit names the conversions know; any other name is an unknown unit.
static inline const QString Hours = QStringLiteral("Hours");
static inline const QString Days = QStringLiteral("Days");
static inline const QString Weeks = QStringLiteral("Weeks");
static inline const QString Months = QStringLiteral("Months");
static inline const QString Years = QStringLiteral("Years");

// 52 / 12 weeks a month.
inline constexpr double WeeksPerMonth = 4.3333333333333333;

// A value between two units with h hours a day and d days a week. Equal names and an unknown
// target leave it unchanged; an unknown source gives 0 (unchanged towards "Hours").
double ConvertDuration(const QString &target, const QString &source, double value, double hoursPerDay,
                       double daysPerWeek);

// Which days count as working days: "All", "Mon To Fri Only", or the ticked days (Sunday first).
struct WorkingDays
{
    bool all = false;
    bool monToFri = true;
    std::array<bool, 7> flags{false, true, true, true, true, true, false};

    // The days from start to finish, both included, that count; 0 when finish is before start.
    int GetWorkingDays(const QDate &start, const QDate &finish) const;
};

// The day boxes after one of them changed: "All" and "Mon To Fri Only" follow them, and the
// days a week (7 for all, 5 for exactly Monday to Friday, else the ticked count).
struct DayBoxes
{
    bool all = false;
    bool monToFri = false;
    double daysPerWeek = 0;
};
DayBoxes DayBoxesChanged(const std::array<bool, 7> &flags);

// Page 1's conversion choices.
struct Conversion
{
    QDate periodEnd;
    QString unit = Hours;
    double hoursPerDay = 8;
    double daysPerWeek = 5;
    bool split = true;
    WorkingDays days;
    bool useWorkHours = false;
    QTime workStart{9, 0};
    QTime workEnd{17, 0};
    bool useLunch = false;
    QTime lunchStart{13, 0};
    QTime lunchEnd{14, 0};

    double convert(const QString &target, const QString &source, double value) const
    {
        return ConvertDuration(target, source, value, hoursPerDay, daysPerWeek);
    }
};

// The working time of a span in the calculation unit: working days times hours a day, less the
// part-day deduction of a late start; never above `converted` (the whole entry's duration in
// the calculation unit) and never below 0.
double CalcLeaveDuration(const Conversion &conversion, double converted, const QDate &startDate,
                         const QDate &finishDate, const QTime &startTime, const QTime &finishTime);

} // namespace LeaveConversion
