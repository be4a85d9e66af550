/*
 * Supplies the option captions as semicolon-separated text, turns a chosen period into its first
 * and last day, and sizes a radio group to fit its captions.
 */
#include "OptionChoices.h"

#include "foundation/DateRoutines.h"

#include <algorithm>

namespace ReportOptions {

QString periodItems()
{
    return QStringLiteral("All;This Week;This Month;This Year;Next Week;Next Month;Next Year");
}

QString yearChoiceItems()
{
    return QStringLiteral(
        "All;Current Calendar Year;Current Financial Year;Previous Calendar Year;Previous Financial Year");
}

DateRange periodRange(int period, const QDate &today)
{
    using namespace TovrinCommon;
    const QDateTime now = DateOnly(today);
    const auto range = [](const QDateTime &start, const QDateTime &end) { return DateRange{start.date(), end.date()}; };
    switch (period) {
    case ThisWeek:
        return range(StartWeek(now), EndWeek(now));
    case ThisMonth:
        return range(StartMonth(now), EndMonth(now));
    case ThisYear:
        return range(StartYear(now), EndYear(now));
    case NextWeek:
        return range(StartWeek(now.addDays(7)), EndWeek(now).addDays(7));
    case NextMonth: {
        // Counted from the first of the month, so a 31 January leads to 1 February and no short
        // month gets in the way.
        const QDateTime next = DateOnly(QDate(today.year(), today.month(), 1).addMonths(1));
        return range(StartMonth(next), EndMonth(next));
    }
    case NextYear: {
        const QDateTime next = DateOnly(QDate(today.year() + 1, 1, 1));
        return range(StartYear(next), EndYear(next));
    }
    default:
        // Any other period gives a default-built range.
        return {};
    }
}

int radioColumns(const QStringList &items)
{
    // One caption of 13 or more characters puts the whole group in a single column.
    return std::any_of(items.begin(), items.end(), [](const QString &item) { return item.size() > 12; }) ? 1 : 2;
}

int radioHeight(const QStringList &items)
{
    // Rounds half rows up: five short items in two columns make 3 rows and a height of 70.
    return int(double(items.size()) / radioColumns(items) + 0.5) * 20 + 10;
}

} // namespace ReportOptions
