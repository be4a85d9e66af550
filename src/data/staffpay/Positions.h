#pragma once

// Positions and their assignments: the texts, dates and location of a position reach its
// assignments and their employment entries, a new incumbent moves or makes the assignment's
// employment entry, an assignment's dates reach its entry, its Active flag and the skill
// analysis; the ASCO description and the location descriptions of a position row.

#include "StaffWorkCursors.h"

namespace StaffPay {

// After Description, FamilyDescription or Identifier of the field's position row changed: the
// employment entries of the position's assignments take the text; a new Description also
// renames the position in the tree.
void TPositionChange(const WorkCursors &cursors, const Neighbours &neighbours, Engine::Field &changed);

// After Created or Ceased of the field's position row changed (not while a new position is
// made): assignments start no earlier than the position is created and finish no later than it
// ceases; a cleared Ceased reopens only the assignments that finished on it. Then the position's
// Active follows its dates.
void TPositionDateChange(const WorkCursors &cursors, Engine::Field &changed);

// AscoDescription of the field's row from the ASCO list; an empty or unknown code changes nothing.
void TPositionAscoCodeChange(Engine::DataSet &ascoList, Engine::Field &changed);

// The location's level names and name with its parents into the field's row (cleared for a
// location that does not exist); returns the company of the location's level-1 location, 0 when
// there is none.
qint64 SetLocationDescriptions(Engine::DataSet &locations, Engine::Field &locationField);

// The company of the level-1 location above a location, 0 when there is none.
qint64 companyOfLocation(Engine::DataSet &locations, qint64 locationCode);

// After ContactCode of the field's assignment row changed. The position is the given row (the
// record window's position for its assignments) or, when null, the position work cursor's row
// of the assignment's position, which is then posted.
void TPositionStaffContactCodeChange(const WorkCursors &cursors, const Neighbours &neighbours, Engine::Field &changed,
                                     Engine::DataSet *position);

// After Start or Finish of the field's assignment row changed.
void TPositionStaffStartFinishChange(const WorkCursors &cursors, const Neighbours &neighbours, Engine::Field &changed);

// The skills the assignment's position requires, recomputed for the position's holders ("Edit"
// after the assignment became active, another mode otherwise) and for the assignment's employee
// from his own current positions.
void AssignmentSkillsChange(const WorkCursors &cursors, const Neighbours &neighbours, Engine::DataSet &assignment,
                            const QString &mode);

} // namespace StaffPay
