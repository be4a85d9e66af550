#pragma once

// An employee's position summary on the staff row (positions, identifiers, families, start,
// count, position codes and the positions' location names) and the employee's job-position text,
// rebuilt from the employee's current assignments whenever an employment entry is posted or
// deleted; and the copy of the summary into the Previous columns.

#include "StaffWorkCursors.h"

namespace StaffPay {

// The staff codes the employment rules remember between events (module marks): the employee of
// the entry being edited, and of the entry being deleted.
struct EmploymentMarks
{
    qint64 previousStaffCode = 0;
    qint64 deletedStaffCode = 0;
};

// Copies the current row's position summary into its Previous columns, when it holds positions.
void AssignPosLocPrevious(Engine::DataSet &staff);

// Rebuilds the summaries of the entry's employee (after a post, first of the employee the entry
// moved away from; after a delete, of the deleted entry's employee) and their contacts' job
// positions. With SavePreviousPosition set, the summary held so far goes to the Previous
// columns first.
void EmploymentChange(const WorkCursors &cursors, Engine::DataSet &entry, const QString &event,
                      const EmploymentMarks &marks);

// The employee's summary alone.
void RebuildPositionSummary(const WorkCursors &cursors, qint64 staffCode);

// Before an entry is edited: its employee is remembered.
void EmploymentBeforeEdit(Engine::DataSet &entry, EmploymentMarks &marks);
// Before an entry is posted: Active follows its dates for today.
void EmploymentActiveFromDates(Engine::DataSet &entry);

// Joins codes with ';' as far as whole codes fit in the width.
QString joinWhole(const QStringList &codes, int width);

} // namespace StaffPay
