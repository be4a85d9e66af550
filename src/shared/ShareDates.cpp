/*
 * Turns date fields into day numbers and applies the calendar and record rules to them. A missing
 * date becomes the process-wide number behind EmptyDate, so most comparisons are plain arithmetic
 * with a special case for that number. SetEmptyDate has to run before the rules that depend on it,
 * because a changed value applies only to later calls. ShareDateActiveCheck and ShareWriteYrMthDay
 * write to the dataset of the field they are given; the other rules only read or calculate.
 */
#include "ShareDates.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/FieldConversion.h"
#include "platform/Clock.h"

namespace TovrinCommonShare {

namespace {

int g_emptyDate = 0;

// Unlike DateNumber, this keeps a stored day number of exactly 0 as 0 and replaces only null.
double dayNumberOrEmpty(const Engine::Field &field)
{
    if (field.isNull())
        return EmptyDate();
    return Engine::FieldConversion::toDayNumber(field.asDateTime());
}

// A whole number, with no time of day in it.
double todayNumber()
{
    return Engine::FieldConversion::dayZero().daysTo(Clock::today());
}

} // namespace

int EmptyDate()
{
    return g_emptyDate;
}

void SetEmptyDate(int dayNumber)
{
    g_emptyDate = dayNumber;
}

double DateNumber(const Engine::Field &field)
{
    const double value = dayNumberOrEmpty(field);
    return value == 0.0 ? EmptyDate() : value;
}

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : lengths[month - 1];
}

QDate EncodeDate(int year, int month, int day)
{
    // The month needs no test of its own: DaysInMonth gives 0 for one outside 1 to 12, and every
    // day from 1 up exceeds that.
    if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month))
        throw Engine::ConversionError(
            QStringLiteral("Invalid argument to date encode: year %1, month %2, day %3").arg(year).arg(month).arg(day));
    return QDate(year, month, day);
}

quint16 ClampDayOfMonth(quint16 day, quint16 month, quint16 year)
{
    // Day 31 in February 2023 becomes 28. A length of 0 marks an impossible month and must not be
    // used as a limit, or the day would turn into 0.
    const int length = DaysInMonth(year, month);
    return length > 0 && day > length ? quint16(length) : day;
}

bool ShareDateActiveCheck(const QString &startField, const QString &finishField, const QString &flagField,
                          Engine::Field &changed)
{
    Engine::DataSet &dataSet = *changed.dataSet();
    const Engine::Field *start = dataSet.fieldByName(startField);
    const Engine::Field *finish = dataSet.fieldByName(finishField);
    // Both dates start as missing and are read only when the changed field is one of the two. Any
    // other field therefore leaves no limits, and the record counts as active.
    double startDay = EmptyDate();
    double finishDay = EmptyDate();
    if (&changed == start || &changed == finish) {
        startDay = dayNumberOrEmpty(*start);
        finishDay = dayNumberOrEmpty(*finish);
    }
    const double today = todayNumber();
    // A missing start needs no test, because its number lies below today's; that holds only while
    // the empty date is not later than today. A missing finish would fail the comparison for the
    // same reason and so is tested by itself.
    const bool active = today >= startDay && (finishDay == EmptyDate() || today <= finishDay);

    Engine::Field *flag = dataSet.fieldByName(flagField);
    // Only a browsing dataset is switched to editing; one already in an edit or insert stays in
    // it. Posting is left to the caller.
    if (dataSet.state() == Engine::DataSetState::Browse)
        dataSet.edit();
    flag->setAsBoolean(active);
    return flag->asBoolean();
}

void ShareWriteYrMthDay(Engine::Field &date, const QString &prefix)
{
    try {
        Engine::DataSet &dataSet = *date.dataSet();
        const QDate value = date.isNull() ? QDate() : date.asDate();
        const int parts[3] = {value.year(), value.month(), value.day()};
        static const char *const suffixes[3] = {"Year", "Month", "Day"};
        for (int i = 0; i < 3; ++i) {
            Engine::Field *part = dataSet.fieldByName(prefix + QLatin1String(suffixes[i]));
            // A null date gives an invalid QDate, whose parts mean nothing, so the three fields
            // are cleared instead of written.
            if (value.isValid())
                part->setAsInteger(parts[i]);
            else
                part->clear();
        }
    } catch (...) {
        // Nothing is reported here: the caller's record simply keeps what was written so far.
    }
}

bool CheckDateOrder(const Engine::Field &field, const QString &otherField, int mode)
{
    const double own = DateNumber(field);
    const double other = DateNumber(*field.dataSet()->fieldByName(otherField));
    const double empty = EmptyDate();
    // Only a missing other date needs the extra test. A missing own date has the lowest number and
    // cannot be the later one, as long as real dates lie above EmptyDate. Mode 2 mirrors this, and
    // other modes accept any order.
    if (mode == 1)
        return !(own > other && other != empty);
    if (mode == 2)
        return !(own < other && own != empty);
    return true;
}

// Works on the raw day numbers, so EmptyDate plays no part: a null pointer or a null bound simply
// sets no limit on its side.
bool DateWithinRange(const Engine::Field &field, const Engine::Field *lower, const Engine::Field *upper)
{
    if (field.isNull())
        return true;
    const double value = Engine::FieldConversion::toDayNumber(field.asDateTime());
    if (lower && !lower->isNull() && Engine::FieldConversion::toDayNumber(lower->asDateTime()) > value)
        return false;
    if (upper && !upper->isNull() && Engine::FieldConversion::toDayNumber(upper->asDateTime()) < value)
        return false;
    return true;
}

} // namespace TovrinCommonShare
