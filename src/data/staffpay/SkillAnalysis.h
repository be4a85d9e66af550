#pragma once

// The skill analysis of employees' skill rows: what the employee's current active positions
// require of a skill (the largest number and percentage) and the gap between requirement and
// achievement, kept up to date when an achievement, a position's requirement or an employee's
// positions change. Free routines over the work cursors they are handed; the custom data
// module's handlers forward to them.

#include <QString>
#include <QtGlobal>

namespace Engine {
class DataSet;
class Field;
} // namespace Engine

namespace StaffPay {

struct SkillCursors
{
    Engine::DataSet &positions;      // FPositionWork
    Engine::DataSet &positionSkills; // FPositionSkillWork
    Engine::DataSet &staff;          // FStaffWork
    Engine::DataSet &staffSkills;    // FStaffSkillWork
};

// A requirement of a skill: a number and a percentage.
struct Requirement
{
    qint64 number = 0;
    qint64 percent = 0;
};

// Raises the running maxima by the requirements for the skill of the employee's current active
// positions, the excluded position apart (0 excludes none). An item of the employee's position
// list that is not a number counts as no position.
void CalculateSkillAnalysis(const SkillCursors &cursors, qint64 staffCode, qint64 skillCode, Requirement &largest,
                            qint64 excludedPosition);

// Recomputes the required and gap columns of the skill rows for the skill of the position's
// holders (of the one employee when staffCode is 1 or more): their other active positions'
// requirements and at least the one given for the position. An employee without a row for the
// skill gets none; a failure for one employee is passed over. Nothing for a skill of 0 or below.
void SkillChange(const SkillCursors &cursors, qint64 staffCode, qint64 positionCode, Requirement required,
                 qint64 skillCode);

// Adds the skills the position requires to a ';' separated list of skill codes, each once.
void PositionGetSkills(const SkillCursors &cursors, QString &list, qint64 positionCode);

// Recomputes every listed skill for the holders of every position that requires it: an active
// position counts with its requirement, an inactive one not at all. The mode ("Edit" after an
// assignment became active, anything else otherwise) no longer changes the figures; the
// employee whose assignment changed is recomputed by RecalculateEmployeeSkills.
void PositionAssignSkills(const SkillCursors &cursors, const QString &list, const QString &mode);

// Recomputes the employee's skill rows for the listed skills from the employee's current active
// positions (an employee who no longer holds a position is no holder of it).
void RecalculateEmployeeSkills(const SkillCursors &cursors, qint64 staffCode, const QString &list);

// The derived columns of the field's skill row after StaffCode, SkillCode, AchieveCurrent or
// AchievePercent changed.
void TStaffSkillAchieveChange(const SkillCursors &cursors, Engine::Field &changed);

// The items of a ';' list read as codes (an item that is not a number reads 0).
QList<qint64> codesOf(const QString &list);

} // namespace StaffPay
