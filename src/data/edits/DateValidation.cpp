/*
 * One table of component and field names drives the date checks, and BindDateCompareValidate hooks
 * the validator to each pair it can find. When such a date changes, the validator asks the shared
 * order rule for a message, and an empty message accepts the change. The outcome is also left in
 * the application state, where other code can read it after the event.
 */
#include "DateValidation.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "shared/custom/CustomShare.h"

#include <iterator>

namespace CustomData {

namespace {

// The names are resolved at run time, so a pair that matches no component or field is skipped
// without an error. A row added here is picked up by every loop over the table. Each row guards
// one field; which dates are compared with each other is decided by the rule, not by the order
// here.
const DateOrderField DateOrderFields[] = {
    {"TStaff", "HireDate"},
    {"TStaff", "TerminateDate"},
    {"TStaff", "SmokerFromDate"},
    {"TStaff", "SmokerToDate"},
    {"TStaffEducation", "StartDate"},
    {"TStaffEducation", "FinishDate"},
    {"TStaffEmployment", "FromDate"},
    {"TStaffEmployment", "ToDate"},
    {"TStaffPerformance", "Date"},
    {"TStaffPerformance", "FollowDate"},
    {"TStaffMembership", "JoinedDate"},
    {"TStaffMembership", "ExpiryDate"},
    {"TStaffIssue", "IssueDate"},
    {"TStaffIssue", "ReplaceDate"},
    {"TStaffRemuneration", "EffectiveDate"},
    {"TStaffRemuneration", "ExpiryDate"},
    {"TLocation", "Created"},
    {"TLocation", "Ceased"},
    {"TPosition", "Created"},
    {"TPosition", "Ceased"},
    {"TArea", "Created"},
    {"TArea", "Ceased"},
    {"TPositionStaff", "Start"},
    {"TPositionStaff", "Finish"},
    {"TMedicalHistory", "StartDate"},
    {"TMedicalHistory", "FinishDate"},
    {"THazardAction", "StartDate"},
    {"THazardAction", "FinishDate"},
    {"TEquipmentHistory", "StartDate"},
    {"TEquipmentHistory", "FinishDate"},
    {"TCommitteePosition", "StartDate"},
    {"TCommitteePosition", "FinishDate"},
    {"TCommitteeMeeting", "StartDate"},
    {"TCommitteeMeeting", "FinishDate"},
    {"TCommitteeAudit", "StartDate"},
    {"TCommitteeAudit", "FinishDate"},
    {"TStaffLeave", "StartDate"},
    {"TStaffLeave", "FinishDate"},
    {"THazard", "ReportDate"},
    {"THazard", "CloseDate"},
    {"TEquipment", "PurchaseDate"},
    {"TEquipment", "ReplaceDate"},
    {"TEquipment", "RetireDate"},
    {"TCommitteeIssue", "ReportDate"},
    {"TCommitteeIssue", "RequireDate"},
    {"TCommitteeIssue", "ResolveDate"},
    {"TIncident", "OccurDate"},
    {"TIncident", "CloseDate"},
    {"TIncidentHazard", "OccurDate"},
    {"TIncidentHazard", "CloseDate"},
    {"TIncidentAction", "Date"},
    {"TPrescription", "ReviewDate"},
    {"TPrescription", "StartDate"},
    {"TPrescription", "EndDate"},
    {"TPrescription", "DiscontinuedDate"},
};

} // namespace

const DateOrderField *dateOrderFieldsBegin()
{
    return std::begin(DateOrderFields);
}

const DateOrderField *dateOrderFieldsEnd()
{
    return std::end(DateOrderFields);
}

void DateCompareValidate(Engine::Field &field, Engine::DataSet *positions)
{
    AppState &state = AppState::instance();
    // Reset on each call, so a refusal of an earlier date does not linger.
    state.dateValidationPassed = true;
    QString message;
    try {
        // The rule is chosen by the record kind in the application state, not by the field's
        // dataset, so that kind must match the record being edited.
        CustomShare::ValidateDateOrder(state.currentRecordKind, field, positions, message);
    } catch (...) {
        // A failure of the rule itself is reported and not passed on; the message alone then
        // decides whether the change is refused.
        TovrinCommon::CallError(TovrinCommon::routineErrorText(QStringLiteral("CustomData.DateCompareValidate"),
                                                               TovrinCommon::exceptionMessage(std::current_exception())));
    }
    if (message.isEmpty())
        return;
    TovrinCommon::CallError(QStringLiteral("(C47) ") + message);
    // Cleared after the report and before the throw, because nothing below the throw runs.
    state.dateValidationPassed = false;
    // Leaving by exception is what stops the field from taking the new value; a plain return would
    // accept it.
    throw Engine::Abort();
}

int BindDateCompareValidate(const std::function<Engine::DataSet *(const QString &)> &component,
                            Engine::DataSet *positions)
{
    int bound = 0;
    for (const DateOrderField &guarded : DateOrderFields) {
        Engine::DataSet *dataSet = component(QLatin1String(guarded.table));
        // A missing component gives null here too, so one test covers both cases.
        Engine::Field *field = dataSet ? dataSet->findField(QLatin1String(guarded.field)) : nullptr;
        if (!field)
            continue;
        // The handler keeps the bare positions pointer, so that dataset must outlive the field's
        // use of it. A handler already set on the field is replaced.
        field->onValidate = [positions](Engine::Field &changed) { DateCompareValidate(changed, positions); };
        ++bound;
    }
    return bound;
}

} // namespace CustomData
