/*
 * Connects calculation routines to the datasets of a data module by handler name. bindCalcFields
 * goes through a list of bindings and, for each one with a dataset in the module, registers a
 * handler that runs the binding on whichever dataset it is given. runCalcBinding then calls the
 * main routine and the optional second one, and turns a standard exception into a tagged error
 * report so that it does not reach the code that asked for the calculation. The module must
 * therefore have its dataset components before it is bound.
 */
#include "CustomCalcBindings.h"

#include "ContactCalc.h"
#include "CustomDataCalc.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "foundation/ErrorReport.h"
#include "shared/DataModule.h"

namespace CustomCalc {

namespace {

using namespace CustomDataCalc;

// Each entry holds the handler name, the ';' list of datasets, the routine, an optional second
// routine and the report tag. The handler name must be the one the module looks up, and it need
// not match the routine: FPositionLookupCalcFields runs TPositionCalcFields. A routine may serve
// several entries, as TStaffCalcFields does for TStaff and FStaff, which keeps their tags apart.
// The tag is only text for the report, not a key, so entries may also share one, as TCommittee and
// FCommitteeWork do.
const QList<CalcBinding> Bindings = {
    {"TStaffCalcFields", "TStaff", TStaffCalcFields, nullptr, "(PRG) CustomData.TStaffCalcFields"},
    {"FStaffCalcFields", "FStaff", TStaffCalcFields, nullptr, "(PRG) CustomData.FStaffCalcFields"},
    {"TStaffMembershipCalcFields", "TStaffMembership", TStaffMembershipCalcFields, nullptr,
     "(PRG) CustomData.TStaffMembershipCalcFields"},
    {"FContactStaffCalcFields", "FContactStaff", CommonDataCalc::TcomContactCalcFields, nullptr,
     "(PRG) CustomData.FContactStaffCalcFields"},
    {"FContactStaffLookupCalcFields", "FContactStaffLookup;FContactStaffLookup2",
     CommonDataCalc::TcomContactCalcFields, FContactStaffLookupCalcFields,
     "(PRG) CustomData.FContactStaffLookupCalcFields"},
    {"TPositionCalcFields", "TPosition;FPosition", TPositionCalcFields, nullptr, "(PRG) CustomData.TPositionCalcFields"},
    {"FPositionLookupCalcFields", "FPositionLookup", TPositionCalcFields, nullptr,
     "(PRG) CustomData.FPositionLookupCalcFields"},
    {"TPositionSuccessorCalcFields", "TPositionSuccessor", FPositionSuccessorCalcFields, nullptr,
     "(PRG) CustomData.TPositionSuccessorCalcFields"},
    {"FSuccessorRequiredCalcFields", "FSuccessorRequired", FSuccessorRequiredCalcFields, nullptr,
     "(PRG) CustomData.FSuccessorRequiredCalcFields"},
    {"TPositionStaffCalcFields", "TPositionStaff", TPositionStaffCalcFields, nullptr,
     "(PRG) CustomData.TPositionStaffCalcFields"},
    {"TStaffPositionCalcFields", "TStaffPosition", TStaffPositionCalcFields, nullptr,
     "(PRG) CustomData.TStaffPositionCalcFields"},
    {"TStaffSkillCalcFields", "TStaffSkill", TStaffSkillCalcFields, nullptr, "(PRG) CustomData.TStaffSkillCalcFields"},
    {"TStaffEmploymentCalcFields", "TStaffEmployment;FStaffEmploymentLookup", TStaffEmploymentCalcFields, nullptr,
     "(PRG) CustomData.TStaffEmploymentCalcFields"},
    {"TStaffEducationCalcFields", "TStaffEducation", TStaffEducationCalcFields, nullptr,
     "(PRG) CustomData.TStaffEducationCalcFields"},
    {"TStaffPerformanceCalcFields", "TStaffPerformance", TStaffPerformanceCalcFields, nullptr,
     "(PRG) CustomData.TStaffPerformanceCalcFields"},
    {"QAsco_CalcFields", "QAsco_", QAscoCalcFields, nullptr, "(PRG) CustomData.QAscoCalcFields"},
    {"TLocationCalcFields", "TLocation;FLocationLookup", TLocationCalcFields, nullptr,
     "(PRG) CustomData.TLocationCalcFields"},
    {"TStaffIssueCalcFields", "TStaffIssue", TStaffIssueCalcFields, nullptr, "(PRG) CustomData.TStaffIssueCalcFields"},
    {"TStaffRemunerationCalcFields", "TStaffRemuneration", TStaffRemunerationCalcFields, nullptr,
     "(PRG) CustomData.TStaffRemunerationCalcFields"},
    {"TPositionSkillCalcFields", "TPositionSkill", TPositionSkillCalcFields, nullptr,
     "(PRG) CustomData.TPositionSkillCalcFields"},
    {"TStaffChildrenCalcFields", "TStaffChildren", TStaffChildrenCalcFields, nullptr,
     "(PRG) CustomData.TStaffChildrenCalcFields"},
    {"TMedicalHistoryCalcFields", "TMedicalHistory", TMedicalHistoryCalcFields, nullptr,
     "(PRG) CustomData.TMedicalHistoryCalcFields"},
    {"TStaffLeaveAccrualCalcFields", "TStaffLeaveAccrual", TStaffLeaveAccrualCalcFields, nullptr,
     "(PRG) CustomData.StaffLeaveAccrualCalcFields"},
    {"TStaffLeaveCalcFields", "TStaffLeave", TStaffLeaveCalcFields, nullptr, "(PRG) CustomData.TStaffLeaveCalcFields"},
    // The safety, biography and structure tables; three tags are spelt as the reports carry them.
    {"TStaffEmergencyConCalcFields", "TStaffEmergencyCon", TStaffEmergencyConCalcFields, nullptr, "(PRG) CustomData.TStaffEmergencyConCalcFields"},
    {"TMedicalCalcFields", "TMedical;TMedical2;TMedical3", TMedicalCalcFields, nullptr, "(PRG) CustomData.TMedicalCalcFields"},
    {"THazardCalcFields", "THazard;FHazardLookup", THazardCalcFields, nullptr, "(PRG) CustomData.THazardCalcFields"},
    {"THazardActionCalcFields", "THazardAction", THazardActionCalcFields, nullptr, "(PRG) CustomData.THazardActionCalcFields"},
    {"TEquipmentCalcFields", "TEquipment;FEquipmentLookup", TEquipmentCalcFields, nullptr, "(PRG) CustomData.TEquipmentCalcFields"},
    {"TEquipmentHistoryCalcFields", "TEquipmentHistory", TEquipmentHistoryCalcFields, nullptr, "(PRG) CustomData.TEquipmentHistoryCalcFields"},
    {"TAreaCalcFields", "TArea;FAreaLookup", TAreaCalcFields, nullptr, "(PRG) CustomData.TAreaCalcFields"},
    {"TAreaContactCalcFields", "TAreaContact;TAreaContact2", TAreaContactCalcFields, nullptr, "(PRG) CustomData.TAreaContactCalcFields"},
    {"TAreaGuidelineCalcFields", "TAreaGuideline", TAreaGuidelineCalcFields, nullptr, "(PRG) CustomData.TAreaGuidelineCalcFields"},
    {"TAreaTimesheetCalcFields", "TAreaTimesheet", TAreaTimesheetCalcFields, nullptr, "(PRG) CustomData.TAreaTimesheetCalcFields"},
    {"TCommitteeCalcFields", "TCommittee;FCommitteeLookup", TCommitteeCalcFields, nullptr, "(PRG) CustomData.TCommitteeCalcFields"},
    {"TCommitteePositionCalcFields", "TCommitteePosition", TCommitteePositionCalcFields, nullptr, "(PRG) CustomData.TCommitteePositionCalcFields"},
    {"TCommitteeMeetingCalcFields", "TCommitteeMeeting", TCommitteeMeetingCalcFields, nullptr, "(PRG) CustomData.TCommitteeMeetingCalcFields"},
    {"TCommitteeAuditCalcFields", "TCommitteeAudit", TCommitteeAuditCalcFields, nullptr, "(PRG) CustomData.TCommitteeAuditCalcFields"},
    {"TCommitteeIssueCalcFields", "TCommitteeIssue", TCommitteeIssueCalcFields, nullptr, "(PRG) CustomData.TCommitteeIssueCalcFields"},
    {"TIncidentCalcFields", "TIncident;FIncidentLookup;TIncidentHazard", TIncidentCalcFields, nullptr, "(PRG) CustomData.TIncidentCalcFields"},
    {"TIncidentActionCalcFields", "TIncidentAction", TIncidentActionCalcFields, nullptr, "(PRG) CustomData.TIncidentActionCalcFields"},
    {"TIncidentCompensationCalcFields", "TIncidentCompensation", TIncidentCompensationCalcFields, nullptr, "(PRG) CustomData.TIncidentCompensationCalcFields"},
    {"TIncidentEmployeeCalcFields", "TIncidentEmployee;FIncidentEmployeeLookup", TIncidentEmployeeCalcFields, nullptr, "(PRG) CustomData.TIncidentEmployeeCalcFields"},
    {"TIncidentRTWCalcFields", "TIncidentRTW", TIncidentRTWCalcFields, nullptr, "(PRG) CustomData.TIncidentRTWCalcFields"},
    {"TLocationPolicyCalcFields", "TLocationPolicy", TLocationPolicyCalcFields, nullptr, "(PRG) CustomData.TLocationPolicyCalcFields"},
    {"TPositionEducationCalcFields", "TPositionEducation", TPositionEducationCalcFields, nullptr, "(PRG) CustomData.TStaffEducationCalcFields"},
    {"TPrescriptionCalcFields", "TPrescription", TPrescriptionCalcFields, nullptr, "(PRG) CustomData.TPrescriptionsCalcFields"},
    {"FMedicationCalcFields", "FMedication", FMedicationCalcFields, nullptr, "(PRG) CustomData.TCalcualteMedicationFields"},
    // The second module's work cursors.
    {"FCommitteeWorkCalcFields", "FCommitteeWork", TCommitteeCalcFields, nullptr,
     "(PRG) CustomData.TCommitteeCalcFields"},
    {"FMedicalHistoryWorkCalcFields", "FMedicalHistoryWork", TMedicalHistoryCalcFields, nullptr,
     "(PRG) CustomData.TMedicalHistoryCalcFields"},
};

// One dataset out of the list is enough: a module with only TMedical2 still gets the handler for
// "TMedical;TMedical2;TMedical3". A binding with no dataset here is left out, which lets modules
// with different cursors share one table.
bool moduleHasOne(const DataModule &module, const CalcBinding &binding)
{
    // The names are compared as split, without trimming, so a space after a ';' would become part
    // of the name and the component would not be found.
    const QStringList names = QString::fromLatin1(binding.dataSets).split(QLatin1Char(';'));
    for (const QString &name : names)
        if (module.component(name))
            return true;
    return false;
}

} // namespace

// The reference is to a list built during static initialisation, so it must not be used from
// another source file's static initialisers, which may run earlier.
const QList<CalcBinding> &calcBindings()
{
    return Bindings;
}

// Runs once per calculation with the dataset positioned by the caller. Standard exceptions and
// Engine::Abort end here; anything else thrown passes through to the caller.
void runCalcBinding(const CalcBinding &binding, Engine::DataSet &dataSet)
{
    // Handlers are tried in order, so the one for Abort has to stay ahead of the general one;
    // placed after it, an Abort derived from std::exception would be reported instead of staying
    // silent.
    try {
        binding.routine(dataSet);
        // The second routine runs only if the first returns normally, so an exception in the first
        // skips it. For FContactStaffLookup the first is TcomContactCalcFields, which swallows the
        // failure of a single lookup, so a failed phone still lets the second routine run.
        if (binding.then)
            binding.then(dataSet);
    } catch (const Engine::Abort &) {
        // A silent abort ends the row's calculation without a report.
    } catch (const std::exception &) {
        // The report is the tag, two carriage returns and the message. std::current_exception is
        // valid only inside the handler, so the message has to be taken here.
        TovrinCommon::CallError(QString::fromLatin1(binding.tag) + QStringLiteral("\r\r")
                                + TovrinCommon::exceptionMessage(std::current_exception()));
    }
}

void bindCalcFields(DataModule &module)
{
    bindCalcFields(module, Bindings);
}

// Takes the list as a parameter so that a caller can bind its own set by the same rules. An entry
// gives at most one handler however many of its datasets the module has, because the handler
// receives the dataset as an argument.
void bindCalcFields(DataModule &module, const QList<CalcBinding> &bindings)
{
    for (const CalcBinding &binding : bindings) {
        // Skipped entries register nothing, so the module has no handler under that name from this
        // call.
        if (!moduleHasOne(module, binding))
            continue;
        // The lambda keeps its own copy of the binding, since rows are calculated long after this
        // loop ends and the caller's list may be gone by then; capturing by reference would leave
        // it dangling.
        module.registerHandler(QString::fromLatin1(binding.handler),
                               [binding](Engine::DataSet &dataSet) { runCalcBinding(binding, dataSet); });
    }
}

} // namespace CustomCalc
