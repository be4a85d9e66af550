#pragma once

// The daily pass that brings every date-ranged flag in line with today: employment entries,
// areas, locations, positions, incumbents, prescriptions, remuneration entries, terminations,
// hazards, incidents, equipment and committee positions. It runs at the first start of a day and
// whenever the processes screen asks for it.

#include <QDate>
#include <QString>

#include <functional>

class TCustomTables;

namespace Engine {
class DataSet;
class Field;
} // namespace Engine

namespace Daily {

// The day the pass last ran as the program found it at start-up (the log-in writes today into
// the options store before the main window exists), or an invalid date for a first start.
QDate lastRunAtStartup();

// Whether the pass is due: forced, or today later than the last run.
bool passDue(const QDate &lastRun, const QDate &today, bool force);

// What the pass works on: the modules' cursors by component name, and the rules it drives.
struct PassContext
{
    std::function<Engine::DataSet *(const QString &component)> dataSet;
    // The employee's current positions, rebuilt from the entry's employee.
    std::function<void(Engine::DataSet &entry)> employmentChange;
    std::function<void(QString &skills, qint64 positionCode)> positionGetSkills;
    std::function<void(const QString &skills, const QString &mode)> positionAssignSkills;
    // The remuneration entry rule, over the calculation cursor filtered to the employee.
    std::function<void(Engine::DataSet &calc, Engine::Field &changed)> remunerationChange;
    std::function<void(Engine::Field &terminateDate)> terminateDateChange;
    // The termination process; it joins the unit the pass runs and raises on failure.
    std::function<void(qint64 staffCode, int mode, const QString &reason, const QDate &date)> terminateProcess;
};

// The context of the live custom data module.
PassContext moduleContext(TCustomTables &module);

// Runs every step; a failing step reports its "(40)" text and the next still runs.
void runPass(const PassContext &context);

// Custom.PreProcessing: the pass over the live modules when it is due, "Processing" in the status
// bar while a forced pass runs. Failures are reported, never raised.
void PreProcessing(bool force);

// Makes PreProcessing the main window's and the processes screen's routine.
void install();

} // namespace Daily
