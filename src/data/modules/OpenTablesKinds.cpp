/*
 * Holds, for record kinds 1 to 12, the ordered dataset names that KindTables::openSequence walks
 * from front to back. A bare name is looked up in the custom module, one starting with
 * "CustomTables1." in its second module, and one marker entry stands for the step that
 * OpenTablesShared runs. Names are resolved only when a kind is opened, so the compiler can't
 * catch a misspelt one: find() then yields nullptr. The lists are built during static
 * initialisation, CompanyKinds ahead of Sequences because Sequences copies it, so sequence() must
 * not be called from another source file's static initialiser.
 */
#include "OpenTablesKinds.h"

#include <array>
#include <cstddef>

namespace CustomData::OpenTablesKinds {

namespace {

// A marker, not a dataset name. openSequence compares it by pointer, not by text, so a list must
// use this constant: a literal with the same spelling may have another address and would be looked
// up as a dataset. Its place in a list decides when the shared datasets open. Kind 4, for example,
// opens QGenItem, QClothItem and TLocation, then FContactStaff, TPosition, the two work cursors
// and TStaff through the shared step, and TStaffIssue last. Kind 1 has no marker, so it names
// FContactStaff itself.
constexpr const char *Shared = SharedStep;

// Kinds 11 and 12 (locations, positions) open the same tables.
const std::vector<const char *> CompanyKinds = {
    "QSkillType", "QSkillCat", "QSkillType2", "QJobFamily", "QASCO", "QRole", "QLocPolicy", "QPolicyCat",
    "QPolicyTarget", "QCourseSub", "QCourseDur", "QCourseCat",
    //
    "TArea", Shared, "CustomTables1.FLocationWork", "CustomTables1.FLocationPolicyWork",
    "CustomTables1.FPositionWork", "CustomTables1.FPositionSkillWork", "CustomTables1.FPositionStaffWork",
    "CustomTables1.FStaffPositionWork", "CustomTables1.FStaffEmploymentWork", "CustomTables1.FStaffSkillWork",
    "CustomTables1.FStaffWork", "CustomTables1.FAreaGuidelineWork", "TLocation", "TLocationPolicy", "TPosition",
    "FPosition", "TPositionEducation", "TPositionSkill", "TPositionStaff", "TPositionSuccessor",
    "FSuccessorRequired", "TStaffPosition"};

// By kind; entry 0 is empty.
const std::array<std::vector<const char *>, LastKind + 1> Sequences = {{
    {},
    // 1 payroll
    {"TStaff", "FContactStaff"},
    // 2 staff biography
    {"QEmployType", "QClass", "QResidency", "QVisa", "QPassport", "QTermReason", "QBloodType", "QConsider",
     "QContType", "QAllergy", "QAilment", "QInoculatn", "QDisability", "QMedAction", "QCourseDur", "QJobFamily",
     "QRole", "QRemReason", "QIncAction", "CustomTables1.QIncRTW", "QIncComp", "QMedCat", "QPerfType",
     "FMedication", "QFrequencyType", "QReviewedBy", "QSignedBy", "QPrescribedBy", "QMedicationType",
     "QDosageType", "QDosageMethod", "QAccrualType", "QLeaveReason", "QLeaveCategory",
     //
     "CustomTables1.FStaffPerformanceWork", "CustomTables1.FStaffEducationWork",
     "CustomTables1.FStaffLeaveAccrualWork", "CustomTables1.FIncidentActionWork", "CustomTables1.FIncidentRTWWork",
     "CustomTables1.FIncidentCompensationWork", "CustomTables1.FPositionWork", "CustomTables1.FPositionStaffWork",
     "CustomTables1.FStaffLeaveWork", "CustomTables1.FMedicalHistoryWork", "FStaffProcess", "TStaffEmergency",
     "TStaffEmergency2", "TStaffEmergencyCon", "TStaffEmergencyCon2", "TStaffEmergencyCon3", "TStaffChildren",
     "TStaffVisa", "TStaffCitizenship", "TStaffPassport", "TMedical", "TMedical2", "TMedical3", "TInoculation",
     "TMedicalHistory", "TStaffLeaveAccrual", "TStaffLeave", "TStaffPosition", "TLocation", "TPosition", "TStaff",
     "TPrescription", "TArea", Shared},
    // 3 staff knowledge
    {"QCourseSub", "QCourseDur", "QAchieveLev", "QCourseCat", "QTermReason", "QJobFamily", "QPerfType",
     "QMembType", "QSkillType", "QSkillCat", "QSkillType2", "QAchieveMet",
     //
     "TArea", "TLocation", Shared, "TStaffEducation", "TStaffEmployment", "TStaffPerformance", "TStaffMembership",
     "TStaffSkill", "QEdRequestReason", "QEdApprovedReason"},
    // 4 staff issue
    {"QGenItem", "QClothItem",
     //
     "TLocation", Shared, "TStaffIssue"},
    // 5 staff monetary
    {"QRemComp", "QRemInd", "QRemReason", "QRemAwards",
     //
     "TLocation", Shared, "TStaffRemuneration", "QCourseDur", "QFrequencyType"},
    // 6 hazard
    {"QHzdCat", "QHzdCat2", "QHzdCat3", "QHzdCat4", "QHzdPriority", "QHzdRisk", "QHzdAction", "QHzdActCat",
     "QCourseDur",
     //
     Shared, "CustomTables1.FHazardWork", "THazard", "THazardAction", "TIncidentHazard"},
    // 7 incident
    {"CustomTables1.QIncCat", "CustomTables1.QIncCat2", "CustomTables1.QIncCat3", "CustomTables1.QIncCat4",
     "CustomTables1.QIncCat5", "CustomTables1.QIncCat6", "CustomTables1.QIncCat7", "CustomTables1.QIncCat8",
     "CustomTables1.QIncCat9", "QIncBody", "QIncAction", "QIncReason", "QIncActCat", "QIncComp", "QMedAction",
     "QCourseDur", "QAccrualType", "QIncProportionWorked", "QHzdRisk", "CustomTables1.QIncTravelling",
     "CustomTables1.QIncTransportMode", "CustomTables1.QIncRTW", "CustomTables1.QIncRTWStatus",
     "CustomTables1.QIncCompensationStatus", "QEmployType", "QClass",
     //
     Shared, "THazard", "CustomTables1.FHazardWork", "CustomTables1.FStaffPositionWork", "CustomTables1.FStaffWork",
     "CustomTables1.FPositionWork", "CustomTables1.FIncidentCompensationWork", "CustomTables1.FIncidentActionWork",
     "CustomTables1.FMedicalHistoryWork", "CustomTables1.FStaffLeaveWork", "TIncident", "TIncidentEmployee",
     "TIncidentAction", "TIncidentRTW", "TIncidentCompensation", "TStaff", "TStaffLeaveAccrual", "TStaffLeave"},
    // 8 equipment
    {"QEqpCat", "QEqpAction", "QEqpWarrant", "QCourseDur", "QEqpHistCat",
     //
     Shared, "CustomTables1.FEquipmentWork", "TEquipment", "TEquipmentHistory"},
    // 9 committee
    {"QComPos", "QComRole", "QComMeet", "QComAudit", "QComIssue", "QComPrior", "QCourseDur", "QComAudCat",
     "QComIssCat", "QComIssCat2",
     //
     Shared, "CustomTables1.FPositionWork", "CustomTables1.FStaffWork", "CustomTables1.FStaffPositionWork",
     "CustomTables1.FCommitteePositionWork", "CustomTables1.FCommitteeWork", "TStaff", "TCommittee",
     "TCommitteePosition", "TCommitteeMeeting", "TCommitteeAudit", "TCommitteeIssue"},
    // 10 area
    {"QAreContact", "QAreGuide", "QAreTarget", "QAreGdCat", "QCourseDur",
     //
     Shared, "CustomTables1.FAreaWork", "CustomTables1.FAreaWork1", "CustomTables1.FAreaContactWork",
     "CustomTables1.FAreaGuidelineWork", "CustomTables1.FLocationPolicyWork", "TAreaContact", "TAreaContact2",
     "TAreaGuideline", "TAreaTimesheet", "TLocation"},
    // 11 company structure, 12 company positions
    CompanyKinds,
    CompanyKinds,
}};

} // namespace

// The kind is the index itself, which is why Sequences keeps an unused entry 0 and why its entries
// must stay in kind order. The range is tested before the cast, since a negative kind turned into
// size_t would become a huge index. So 4 gives the fourth list after the empty one, while 0, -1
// and 13 give an empty list.
const std::vector<const char *> &sequence(int kind)
{
    // Static because the function returns a reference, which would dangle if it pointed to a local
    // vector. With this empty list the loop in openSequence runs zero times, so OpenTables needs
    // no special case for an unknown kind and still goes on to set the level labels.
    static const std::vector<const char *> none;
    return kind >= FirstKind && kind <= LastKind ? Sequences[std::size_t(kind)] : none;
}

} // namespace CustomData::OpenTablesKinds
