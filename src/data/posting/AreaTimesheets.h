#pragma once

#include <QString>

namespace Engine {
class DataSet;
class Field;
}

namespace Posting {

class RuleContext;

// Area timesheets: a duration per area and period. A change of an area's duration is added to the
// same period of its ancestors and of its chain of first children; a new area gets the periods of
// the nearest area coded below it; a deleted area's durations are taken out of its ancestors.
// Every walk stops after ten areas or at an area met before, so a stored ParentCode cycle ends.
namespace AreaTimesheets {

// The area's ParentCode; 0 for a code below 1, a missing area, a Null parent or a failed read.
qint64 GetParentAreaCode(Engine::DataSet &areas, qint64 areaCode);
// The first area in ParentCode order whose parent is the area; 0 under the same conditions. The
// cursor's order is put back afterwards.
qint64 GetChildAreaCode(Engine::DataSet &areas, qint64 areaCode);

// Adds the amount to the field of the timesheet's current row's ancestors and first-child chain:
// either the timesheet table (rows by AreaCode and PeriodStart, parents from the area lookup) or
// the timesheet screen's copy of one period (a ChangedFlag field marks it; rows carry ParentCode).
// The dataset's filter, position and controls are put back on every path.
void AreaTimesheetRollUp(const RuleContext &context, Engine::DataSet &timesheet, const QString &field, double amount);
void AreaTimesheetAddToParents(const RuleContext &context, Engine::DataSet &timesheet, const QString &field,
                               bool memoryCopy, double amount);
void AreaTimesheetAddToChildren(const RuleContext &context, Engine::DataSet &timesheet, const QString &field,
                                bool memoryCopy, double amount);

// OnChange of a timesheet row's Duration: its hours, then the change rolled up.
void durationChange(const RuleContext &context, Engine::Field &duration);

// The periods of the nearest existing area coded below the new one (within 999), appended to the
// timesheet table for the new area with zero durations.
void AddAreaTimeSheetDefault(const RuleContext &context, qint64 newAreaCode, Engine::DataSet &timesheets);

// Takes the removed area's durations out of the same periods (same PeriodStart and PeriodEnd) of
// the ancestor and every area above it, as one unit; periods without a match are left alone. An
// ancestor of 0 does nothing.
void AreaTimesheetSubtractFromParents(const RuleContext &context, qint64 ancestorCode, qint64 removedCode);

} // namespace AreaTimesheets

} // namespace Posting
