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
const Unit units[] = {{'O', 1, 0}, {'D', 1, 1}, {'W', 7, 1}, {'F', 14, 1}, {'M', 0, 1}};

QDate inYear(const QDate &date, int year)
{
    if (date.month() == 2 && date.day() == 29 && !QDate::isLeapYear(year))
        return QDate(year, 2, 28);
    return QDate(year, date.month(), date.day());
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
        return unit.days ? date.addDays(qint64(amount) * unit.days) : date.addMonths(amount);
    }
    throw Engine::ConversionError(QStringLiteral("Unknown trigger type \"%1\"").arg(triggerType));
}

QDate recurringDate(const QDate &alert, const QDate &today, int ignoreAfter)
{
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

} // namespace AlertDates
