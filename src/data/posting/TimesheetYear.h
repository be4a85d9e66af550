#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Engine {
class DataSet;
class MemTable;
}

namespace Posting {

class RuleContext;

// The periods of an area timesheet year: which months start a period of a length (1, 2, 3, 6 or
// 12 months), the captions of their columns and the "Show Period Range" entries. Any other
// length starts no period.
namespace TimesheetPeriods {

bool isValidLength(int months);
bool startsPeriod(int months, int month);
// The month that starts the period holding the month; the month itself for a length that starts
// no period.
int periodStartOf(int months, int month);
// The column caption of a month's column ("April/May/June " for the quarter starting in April,
// trailing blank kept); a month's own name and a blank for a month that starts no period.
QString caption(int months, int month);
// "Show Period Range": "All" first, then the periods' captions trimmed; empty for 12 months (the
// list is hidden).
QStringList rangeChoices(int months);

} // namespace TimesheetPeriods

// One year of area timesheets held in memory, one row per area (AreaCode, ParentCode, Level, Name,
// Month1..Month12 worked time, Month1Code..Month12Code the stored row or -1, Month1HeadCount..,
// ChangedFlag). Edits roll up and down the area tree; a save writes the changed and the new
// periods into the timesheet table as one unit.
class TimesheetYear
{
public:
    // timesheets: a cursor of the area timesheet table whose writes run no roll-up of their own
    // (the memory copy is rolled up already); areas: the area lookup.
    TimesheetYear(const RuleContext &context, Engine::DataSet &timesheets, Engine::DataSet &areas, int periodMonths);
    ~TimesheetYear();
    TimesheetYear(const TimesheetYear &) = delete;
    TimesheetYear &operator=(const TimesheetYear &) = delete;

    Engine::MemTable &memory() { return *m_memory; }
    int year() const { return m_year; }
    int periodMonths() const { return m_periodMonths; }
    int deepestLevel() const { return m_deepestLevel; }
    bool changed() const { return m_changed; }

    // Empties the memory rows and loads the year: one row per area, the stored periods placed on
    // the month starting their period (a later row of an area and period replaces an earlier).
    void loadYear(int year);
    // Whether the timesheet table holds a row with PeriodStart in the year.
    bool hasRowsIn(int year) const;

    // The current memory row's field ("MonthN" or "MonthNHeadCount") set to the value; a change
    // marks the year changed and is rolled up the area tree.
    void setCell(const QString &field, double value);

    // Writes every changed period and creates the missing periods of every area, as one unit;
    // the new rows' codes are kept in the memory rows, so that a later save writes them again
    // rather than making them anew. Nothing is written when the year is unchanged; a failure
    // writes nothing, leaves the memory as it was and reaches the caller.
    void save();

    // The row filter: the level is not above the one shown and, when the user sees only his
    // areas, the area is one of them.
    static bool rowShown(int level, qint64 area, int shownLevel, const std::optional<QSet<qint64>> &visibleAreas);

    static QString monthField(int month) { return QStringLiteral("Month%1").arg(month); }
    static QString codeField(int month) { return QStringLiteral("Month%1Code").arg(month); }
    static QString headCountField(int month) { return QStringLiteral("Month%1HeadCount").arg(month); }

private:
    const RuleContext &m_context;
    Engine::DataSet &m_timesheets;
    Engine::DataSet &m_areas;
    std::unique_ptr<Engine::MemTable> m_memory;
    int m_periodMonths;
    int m_year = 0;
    int m_deepestLevel = 1;
    bool m_changed = false;
};

} // namespace Posting
