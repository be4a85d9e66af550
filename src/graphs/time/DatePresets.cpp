/*
 * Finds the row for a tag in a table. The row names a function that moves today into the wanted
 * period and two functions that give that period's first and last moment. Current and previous
 * periods share the same pair of bounds and differ just in the reference day.
 */
#include "DatePresets.h"

#include "foundation/DateRoutines.h"

namespace GraphTime {
namespace {

using Bound = QDateTime (*)(const QDateTime &);

struct Preset
{
    int tag;
    Bound start;
    Bound end;
    QDate (*reference)(const QDate &today); // the day whose period it is
};

QDate sameDay(const QDate &today) { return today; }
QDate yearBack(const QDate &today) { return today.addDays(-365); }
QDate weekBack(const QDate &today) { return today.addDays(-7); }
// addMonths shortens the day where the target month lacks it: 31 March gives 28 or 29 February,
// still inside the previous month.
QDate monthBack(const QDate &today) { return today.addMonths(-1); }
// The first of the month three months back: January to March give October of the year before.
QDate quarterBack(const QDate &today) { return QDate(today.year(), today.month(), 1).addMonths(-3); }

const Preset presets[] = {
    {1, TovrinCommon::StartFinancialYear, TovrinCommon::EndFinancialYear, sameDay},
    {2, TovrinCommon::StartYear, TovrinCommon::EndYear, sameDay},
    {3, TovrinCommon::StartQuarter, TovrinCommon::EndQuarter, sameDay},
    {4, TovrinCommon::StartMonth, TovrinCommon::EndMonth, sameDay},
    {5, TovrinCommon::StartWeek, TovrinCommon::EndWeek, sameDay},
    {11, TovrinCommon::StartFinancialYear, TovrinCommon::EndFinancialYear, yearBack},
    {12, TovrinCommon::StartYear, TovrinCommon::EndYear, yearBack},
    {13, TovrinCommon::StartQuarter, TovrinCommon::EndQuarter, quarterBack},
    {14, TovrinCommon::StartMonth, TovrinCommon::EndMonth, monthBack},
    {15, TovrinCommon::StartWeek, TovrinCommon::EndWeek, weekBack},
};

} // namespace

std::optional<Period> presetDates(int tag, const QDate &today)
{
    for (const Preset &preset : presets) {
        if (preset.tag != tag)
            continue;
        // The bounds work on QDateTime, so the reference day is converted first and the time part
        // dropped again from both results.
        const QDateTime day = TovrinCommon::DateOnly(preset.reference(today));
        return Period{preset.start(day).date(), preset.end(day).date()};
    }
    return std::nullopt;
}

} // namespace GraphTime
