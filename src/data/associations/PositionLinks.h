#pragma once

// What keeps a position, its assignments (PositionStaff) and the employment entries made from
// them together: the position's incumbent lists and the employment entries' company.

#include <QString>

#include <functional>

namespace Engine {
class DataSet;
}

namespace PositionLinks {

// Adds ("A"), removes ("D") or renames ("M") the holder of the assignment in the incumbent lists
// of the positions cursor's current row (a position or committee position), left in edit for
// the caller's post. A failure is reported; the caller goes on.
void updateIncumbentFld(const QString &mode, Engine::DataSet &positions, const QString &holderName,
                        qint64 positionStaffCode);

// The employment entry of every assignment of the position (the assignments cursor's rows with
// that PositionCode) gets the company, or no company for 0, and is posted. The assignments'
// filter is put back on every path. Raises, so that a caller's unit of work can roll back.
void setEmploymentCompanies(Engine::DataSet &assignments, Engine::DataSet &employment, qint64 positionCode,
                            qint64 companyCode);

// The same for the handlers that report their own failure; the location is not used.
void staffEmploymentCompanyUpdate(Engine::DataSet &assignments, Engine::DataSet &employment, qint64 locationCode,
                                  qint64 positionCode, qint64 companyCode);

// BeforeDelete of an assignment: with the option posDeleteEmployment (default on) the employment
// entry made from it goes too; otherwise the entry is ended today (unless it has an end) and
// unlinked. The skills the position requires are then recomputed for its holders (skills, when
// given). The holder leaves the position's incumbent lists (positions: the position row, left in
// edit). The deleting flag is set for the run, so that the employment rule leaves the assignment
// alone. Failures are reported; the deletion goes on.
void positionStaffBeforeDelete(Engine::DataSet &assignment, Engine::DataSet &employmentWork,
                               Engine::DataSet *positions, bool &deletingAssignment,
                               const std::function<void(Engine::DataSet &assignment)> &skills = {});

// BeforeDelete of an employment entry: remembers its StaffCode for the after-delete rule and,
// unless an assignment is being deleted, deletes the assignment it was made from. Failures are
// reported under where; the deletion goes on.
void employmentBeforeDelete(Engine::DataSet &employment, Engine::DataSet &assignmentsWork, bool deletingAssignment,
                            qint64 &deletedStaffCode, const QString &where);

} // namespace PositionLinks
