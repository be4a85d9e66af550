#pragma once

#include <QString>

class TCustomTables;

namespace Engine {
class DataSet;
}

namespace Posting {

class RuleContext;

// The rules around a new employee's post and the company name on staff records.
namespace StaffPostRules {

// Before the staff row is posted (record kind 2): the new employee's initial review moves to the
// hire date plus bioInitReviewMonths months (day clamped to the month's end), the initial training
// to the hire date, and the first holding's start is marked for the post that follows.
void beforeStaffPost(TCustomTables &module, Engine::DataSet &staff);
// After it: the marked holding starts on the hire date; a changed termination date reaches the
// employee's web login.
void afterStaffPost(TCustomTables &module, Engine::DataSet &staff);

// The first review or training entry of a new employee, when the options ask for one.
void CreateAutoInitReview(TCustomTables &module, qint64 staffCode);
void CreateAutoInitTrain(TCustomTables &module, qint64 staffCode);

// The company's name and registration code on every staff record of the company, as one unit.
void RegistrationChange(const RuleContext &context, qint64 companyCode, const QString &companyName,
                        const QString &registrationCode);

// The work table whose indexes the index screen rebuilds for an index kind, or nullptr.
Engine::DataSet *AssignIndexTable(const RuleContext &context, int indexKind);
// The name of that work table for a record kind ("FStaffWork" for kinds 2-5); empty for none.
QString indexTableOfKind(int kind);

} // namespace StaffPostRules

} // namespace Posting
