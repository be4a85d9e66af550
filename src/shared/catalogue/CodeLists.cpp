/*
 * Holds the code lists as constant data and answers lookups in it. The list number ties the data
 * together: cursors, data columns, parameter captions and delivered entries each carry the number
 * of their list. Lookups walk the data from the start; those for one item return the first match
 * or nullptr, those for a whole list gather the matches in the order of the data. descriptionRow
 * joins a list with its captions into one row of values, and listFilter writes the condition that
 * selects rows by list number. The data is constant, so returned pointers stay valid and belong to
 * this code.
 */
#include "CodeLists.h"

namespace Catalogue {

namespace {

// Fourteen characters, one for each name of parameterColumns() in the same order, so a flag text
// must keep that length. List 351 has Y at positions 2, 3, 5 and 13, which are ParameterString1,
// ParameterString2, ParameterNumber2 and ParameterLogic1, the same four columns that have captions
// for it below.
constexpr const char *NoParameters = "NNNNNNNNNNNNNN";

// number, Table.DAT name, what the entries are, ParameterFlag, KeyField
const QList<CodeList> lists = {
    // Contacts, companies and addresses.
    {30, "Title", "titles", NoParameters, ""},
    {35, "Sex", "sexes", NoParameters, "Code"},
    {40, "Marital", "marital statuses", NoParameters, ""},
    {45, "AddrType", "address types of contacts and employees", NoParameters, "Type"},
    {46, "PhoneType", "phone types of contacts and employees", NoParameters, "Type"},
    {48, "ContactCat", "contact categories", NoParameters, ""},
    {50, "AddrTypeC", "address types of companies, locations and the registration row", NoParameters, ""},
    {51, "PhoneTypeC", "phone types of companies, locations and the registration row", NoParameters, ""},
    {53, "CompanyCat", "company categories", NoParameters, ""},
    {60, "MiscTable", "the contacts' free list", NoParameters, ""},
    // Employee identity and medical lists.
    {233, "ASCO", "occupation classification entries", NoParameters, ""},
    {321, "Visa", "visa types", NoParameters, ""},
    {322, "Passport", "passports", NoParameters, ""},
    {323, "EmployType", "employment types", NoParameters, "Code"},
    {325, "Class", "employee classes", NoParameters, "Code"},
    {327, "Residency", "residency statuses", NoParameters, "Code"},
    {330, "Prescript", "(description row only; its header counts prescription keys)", NoParameters, ""},
    {331, "MedType", "medications", NoParameters, "Code"},
    {333, "Method", "dosage methods", NoParameters, "Code"},
    {334, "FreqType", "dosage frequencies", NoParameters, "Code"},
    {335, "DosageType", "dosage types", NoParameters, "Code"},
    {341, "BloodType", "blood types", NoParameters, "Code"},
    {342, "Consider", "emergency consideration types", NoParameters, "Code"},
    {343, "ContType", "emergency contact types", NoParameters, "Code"},
    {344, "Allergy", "allergies", NoParameters, "Code"},
    {345, "Ailment", "ailments", NoParameters, "Code"},
    {346, "Inoculatn", "inoculations", NoParameters, "Code"},
    {347, "Disability", "disabilities", NoParameters, ""},
    {348, "MedAction", "medical history actions", NoParameters, "Code"},
    {349, "MedCat", "medical history categories", NoParameters, "Code"},
    // Education, leave, skills, issues, remuneration and structure.
    {351, "CourseSubj", "courses", "NYYNYNNNNNNNYN", "Code"},
    {352, "CourseDur", "duration units", "NNNNYNNNNNNNYN", "Code"},
    {353, "AchieveLev", "achievement levels", NoParameters, "Code"},
    {354, "CourseCat", "course categories", NoParameters, "Code"},
    {361, "TermReason", "termination reasons", NoParameters, ""},
    {362, "JobFamily", "job families", NoParameters, "Code"},
    {365, "LeaveTypes", "leave types (accrual types)", "NYNNNNNNNNNNYN", "Code"},
    {366, "LeaveCategory", "leave categories", NoParameters, "Code"},
    {367, "LeaveReason", "leave reasons", NoParameters, "Code"},
    {371, "PerfType", "performance review types", NoParameters, "Code"},
    {381, "MembType", "membership types", NoParameters, "Code"},
    {391, "SkillType", "skills", "NYYNNNNNNNNNNN", "Code"},
    {392, "AchieveMet", "skill achievement methods", NoParameters, "Code"},
    {393, "SkillCat", "skill categories", NoParameters, ""},
    {394, "SkillType2", "skill types", NoParameters, ""},
    {401, "GenItem", "general issue items", NoParameters, "Code"},
    {411, "ClothItem", "clothing issue items", NoParameters, "Code"},
    {421, "RemComp", "remuneration components", "NNNNNNNNNNNNYN", "Code"},
    {423, "RemInd", "remuneration indicators", NoParameters, "Code"},
    {425, "RemReason", "remuneration change reasons", NoParameters, "Code"},
    {426, "RemAwards", "awards", NoParameters, "Code"},
    {455, "LocPolicy", "group of the policy lists", NoParameters, ""},
    {456, "PolType", "policy types", NoParameters, "Code"},
    {457, "PolCat", "policy categories", NoParameters, "Code"},
    {458, "PolTarget", "policy targets", NoParameters, "Code"},
    {521, "Role", "incumbent roles", NoParameters, "Code"},
    {898, "EdRequestReason", "reasons for requesting a course", NoParameters, "Code"},
    {899, "EdApproveReason", "reasons for approving a course", NoParameters, "Code"},
    // Safety.
    {820, "OHSCounter", "key counters of the safety tables", "NNNYNNNNNNNNNN", ""},
    {849, "HzdPrty", "hazard priorities", NoParameters, "Code"},
    {850, "HzdCat", "hazard categories", NoParameters, "Code"},
    {851, "HzdAction", "hazard actions", NoParameters, "Code"},
    {852, "HzdCat2", "hazard categories 2", NoParameters, "Code"},
    {853, "HzdCat3", "hazard categories 3", NoParameters, "Code"},
    {854, "HzdActCat", "hazard action categories", NoParameters, "Code"},
    {855, "IncCat", "incident categories", NoParameters, "Code"},
    {856, "IncBody", "body parts", NoParameters, "Code"},
    {857, "IncAction", "incident actions", "NYYNNNNNNNNNNN", "Code"},
    {858, "IncReason", "incident action reasons", NoParameters, "Code"},
    {859, "IncComp", "compensation actions", NoParameters, "Code"},
    {860, "IncCat2", "incident categories 2", NoParameters, "Code"},
    {861, "IncCat3", "incident categories 3", NoParameters, "Code"},
    {862, "IncCat4", "incident categories 4", NoParameters, "Code"},
    {863, "IncCat5", "incident categories 5", NoParameters, "Code"},
    {864, "IncActCat", "incident action categories", NoParameters, "Code"},
    {865, "EqpCat", "equipment categories", NoParameters, "Code"},
    {866, "EqpAction", "equipment history actions", NoParameters, "Code"},
    {867, "EqpWarrant", "warranty types", NoParameters, "Code"},
    {868, "EqpHistCat", "equipment history categories", NoParameters, "Code"},
    {870, "ComPos", "committee position types", NoParameters, "Code"},
    {871, "ComRole", "committee roles", NoParameters, "Code"},
    {872, "ComMeet", "meeting types", NoParameters, "Code"},
    {873, "ComAudit", "audit types", NoParameters, "Code"},
    {874, "ComIssue", "issue types", NoParameters, "Code"},
    {875, "ComPrior", "issue priorities", NoParameters, "Code"},
    {876, "ComAudCat", "audit categories", NoParameters, "Code"},
    {877, "ComAudIss", "issue categories 1", NoParameters, "Code"},
    {878, "ComAudIss2", "issue categories 2", NoParameters, "Code"},
    {880, "AreContact", "area contact types", NoParameters, "Code"},
    {881, "AreGuide", "guideline types", NoParameters, "Code"},
    {882, "AreTarget", "guideline targets", NoParameters, "Code"},
    {883, "AreGdCat", "guideline categories", NoParameters, "Code"},
    {890, "HzdRisk", "risk levels", NoParameters, "Code"},
    {891, "HzdCat4", "hazard category 4", NoParameters, "Code"},
    {892, "IncCat6", "incident categories 6", NoParameters, "Code"},
    {893, "IncCat7", "incident categories 7", NoParameters, "Code"},
    {894, "IncCat8", "incident categories 8", NoParameters, "Code"},
    {895, "IncCat9", "incident categories 9", NoParameters, "Code"},
    {896, "PropWorked", "proportions of the day worked", NoParameters, "Code"},
    {900, "IncTravelling", "travelling destinations", NoParameters, "Code"},
    {901, "IncTransportMode", "transport modes", NoParameters, "Code"},
    {902, "IncRWTAction", "return-to-work action types", NoParameters, "Code"},
    {903, "IncRWTStatus", "return-to-work statuses", NoParameters, "Code"},
    {904, "IncCompStatus", "compensation statuses", NoParameters, "Code"},
};

// The columns named here for a list are those its flag text marks with Y, so the two must be
// changed together. List 365, for example, has Y at positions 2 and 13 and captions for
// ParameterString1 and ParameterLogic1. Lists that use NoParameters have no caption. Texts that
// begin with ^ are handed on unchanged by descriptionRow; nothing here resolves them.
const QList<ParameterCaption> captions = {
    {351, "ParameterString1", "Category"},    {351, "ParameterString2", "Duration Type"},
    {351, "ParameterNumber2", "Duration"},    {351, "ParameterLogic1", "Web Visible?"},
    {352, "ParameterNumber2", "Hours Per:"},  {352, "ParameterLogic1", "Default:"},
    {365, "ParameterString1", "^576"},        {365, "ParameterLogic1", "Web Visible?"},
    {391, "ParameterString1", "^1139"},       {391, "ParameterString2", "Type"},
    {421, "ParameterLogic1", "Inc in Super Calc?"},
    {857, "ParameterString1", "^525"},        {857, "ParameterString2", "^498"},
    {820, "ParameterNumber1", "Count"},
};

// The database belongs to the cursor and not to the list: QCourseDur pairs list 352 with DBCommon,
// while QCourseDur1 pairs the same list with DBCustom. Code that needs the database of a list must
// therefore go through one of its cursors.
constexpr const char *Common = "DBCommon";
constexpr const char *Custom = "DBCustom";
constexpr ListOrder ByLong = ListOrder::ByDescriptionLong;
// Used by four cursors only: FMedication, QDosageMethod, QFrequencyType and QDosageType. List 331
// is declared in both orders, by code through FMedication and by long description through
// QMedicationType.
constexpr ListOrder ByCode = ListOrder::ByCode;
// A list can have cursors in more than one module: list 35 has QcomSex in TCommonTables and
// QGender in TCustomTables.
constexpr const char *CommonModule = "TCommonTables";
constexpr const char *CustomModule = "TCustomTables";
constexpr const char *SecondModule = "TCustomTables1";

// Cursor names must differ in more than case, since codeListCursor returns the first match and a
// later duplicate would never be found by name. List numbers may repeat: 35, 331 and 352 have two
// cursors each. Lists 330, 455 and 820 have none, so cursorsOfList gives an empty result for them.
// Nothing checks the numbers against the lists above; a cursor with an unknown number would still
// be found, but codeList would answer nullptr for its list.
const QList<CodeListCursor> cursors = {
    {"QcomTitle", 30, Common, ByLong, CommonModule},       {"QcomSex", 35, Common, ByLong, CommonModule},
    {"QcomMarital", 40, Common, ByLong, CommonModule},     {"QcomAddress", 45, Common, ByLong, CommonModule},
    {"QcomPhone", 46, Common, ByLong, CommonModule},       {"QcomCategory", 48, Common, ByLong, CommonModule},
    {"QcomAddressC", 50, Common, ByLong, CommonModule},    {"QcomPhoneC", 51, Common, ByLong, CommonModule},
    {"QcomCategoryC", 53, Common, ByLong, CommonModule},   {"QcomContMisc", 60, Common, ByLong, CommonModule},

    {"QGender", 35, Common, ByLong, CustomModule},         {"QASCO", 233, Common, ByLong, CustomModule},
    {"QVisa", 321, Common, ByLong, CustomModule},          {"QPassport", 322, Common, ByLong, CustomModule},
    {"QEmployType", 323, Common, ByLong, CustomModule},    {"QClass", 325, Common, ByLong, CustomModule},
    {"QResidency", 327, Common, ByLong, CustomModule},     {"QMedicationType", 331, Custom, ByLong, CustomModule},
    {"FMedication", 331, Custom, ByCode, CustomModule},    {"QDosageMethod", 333, Custom, ByCode, CustomModule},
    {"QFrequencyType", 334, Custom, ByCode, CustomModule}, {"QDosageType", 335, Custom, ByCode, CustomModule},
    {"QBloodType", 341, Common, ByLong, CustomModule},     {"QConsider", 342, Common, ByLong, CustomModule},
    {"QContType", 343, Common, ByLong, CustomModule},      {"QAllergy", 344, Common, ByLong, CustomModule},
    {"QAilment", 345, Common, ByLong, CustomModule},       {"QInoculatn", 346, Common, ByLong, CustomModule},
    {"QDisability", 347, Common, ByLong, CustomModule},    {"QMedAction", 348, Common, ByLong, CustomModule},
    {"QMedCat", 349, Common, ByLong, CustomModule},

    {"QCourseSub", 351, Common, ByLong, CustomModule},     {"QCourseDur", 352, Common, ByLong, CustomModule},
    {"QCourseDur1", 352, Custom, ByLong, CustomModule},    {"QAchieveLev", 353, Common, ByLong, CustomModule},
    {"QCourseCat", 354, Common, ByLong, CustomModule},     {"QTermReason", 361, Common, ByLong, CustomModule},
    {"QJobFamily", 362, Common, ByLong, CustomModule},     {"QAccrualType", 365, Common, ByLong, CustomModule},
    {"QLeaveCategory", 366, Common, ByLong, CustomModule}, {"QLeaveReason", 367, Common, ByLong, CustomModule},
    {"QPerfType", 371, Common, ByLong, CustomModule},      {"QMembType", 381, Common, ByLong, CustomModule},
    {"QSkillType", 391, Common, ByLong, CustomModule},     {"QAchieveMet", 392, Common, ByLong, CustomModule},
    {"QSkillCat", 393, Common, ByLong, CustomModule},      {"QSkillType2", 394, Common, ByLong, CustomModule},
    {"QGenItem", 401, Common, ByLong, CustomModule},       {"QClothItem", 411, Common, ByLong, CustomModule},
    {"QRemComp", 421, Common, ByLong, CustomModule},       {"QRemInd", 423, Common, ByLong, CustomModule},
    {"QRemReason", 425, Common, ByLong, CustomModule},     {"QRemAwards", 426, Common, ByLong, CustomModule},
    {"QLocPolicy", 456, Common, ByLong, CustomModule},     {"QPolicyCat", 457, Common, ByLong, CustomModule},
    {"QPolicyTarget", 458, Common, ByLong, CustomModule},  {"QRole", 521, Common, ByLong, CustomModule},
    {"QEdRequestReason", 898, Custom, ByLong, CustomModule},
    {"QEdApprovedReason", 899, Custom, ByLong, CustomModule},

    {"QHzdPriority", 849, Common, ByLong, CustomModule},   {"QHzdCat", 850, Common, ByLong, CustomModule},
    {"QHzdAction", 851, Common, ByLong, CustomModule},     {"QHzdCat2", 852, Common, ByLong, CustomModule},
    {"QHzdCat3", 853, Common, ByLong, CustomModule},       {"QHzdActCat", 854, Common, ByLong, CustomModule},
    {"QIncCat", 855, Common, ByLong, SecondModule},        {"QIncBody", 856, Common, ByLong, CustomModule},
    {"QIncAction", 857, Common, ByLong, CustomModule},     {"QIncReason", 858, Common, ByLong, CustomModule},
    {"QIncComp", 859, Common, ByLong, CustomModule},       {"QIncCat2", 860, Common, ByLong, SecondModule},
    {"QIncCat3", 861, Common, ByLong, SecondModule},       {"QIncCat4", 862, Common, ByLong, SecondModule},
    {"QIncCat5", 863, Common, ByLong, SecondModule},       {"QIncActCat", 864, Common, ByLong, CustomModule},
    {"QEqpCat", 865, Common, ByLong, CustomModule},        {"QEqpAction", 866, Common, ByLong, CustomModule},
    {"QEqpWarrant", 867, Common, ByLong, CustomModule},    {"QEqpHistCat", 868, Common, ByLong, CustomModule},
    {"QComPos", 870, Common, ByLong, CustomModule},        {"QComRole", 871, Common, ByLong, CustomModule},
    {"QComMeet", 872, Common, ByLong, CustomModule},       {"QComAudit", 873, Common, ByLong, CustomModule},
    {"QComIssue", 874, Common, ByLong, CustomModule},      {"QComPrior", 875, Common, ByLong, CustomModule},
    {"QComAudCat", 876, Common, ByLong, CustomModule},     {"QComIssCat", 877, Common, ByLong, CustomModule},
    {"QComIssCat2", 878, Common, ByLong, CustomModule},    {"QAreContact", 880, Common, ByLong, CustomModule},
    {"QAreGuide", 881, Common, ByLong, CustomModule},      {"QAreTarget", 882, Common, ByLong, CustomModule},
    {"QAreGdCat", 883, Common, ByLong, CustomModule},      {"QHzdRisk", 890, Common, ByLong, CustomModule},
    {"QHzdCat4", 891, Common, ByLong, CustomModule},       {"QIncCat6", 892, Common, ByLong, SecondModule},
    {"QIncCat7", 893, Common, ByLong, SecondModule},       {"QIncCat8", 894, Common, ByLong, SecondModule},
    {"QIncCat9", 895, Common, ByLong, SecondModule},
    {"QIncProportionWorked", 896, Common, ByLong, CustomModule},
    {"QIncTravelling", 900, Custom, ByLong, SecondModule},
    {"QIncTransportMode", 901, Custom, ByLong, SecondModule},
    {"QIncRTW", 902, Custom, ByLong, SecondModule},        {"QIncRTWStatus", 903, Custom, ByLong, SecondModule},
    {"QIncCompensationStatus", 904, Custom, ByLong, SecondModule},
};

// The form in which an entry is stored belongs to the column and not to the list.
// Leave.DurationType keeps entries of list 352 by code, while Education.DurationType keeps entries
// of the same list by long text. Code that reads or writes such a value has to look at the
// column's own row.
constexpr Storage Code = Storage::ByCode;
constexpr Storage Long = Storage::ByLongText;
// Used by three columns: Staff.Title, Staff.RemAward and IncidentEmployee.BodyPartsShort.
// Contact.Title takes the long text of list 30 where Staff.Title takes the short one, so the same
// title can stand as different texts in the two tables.
constexpr Storage Short = Storage::ByShortText;

const QList<CodeListColumn> columns = {
    {"Contact.Title", 30, Long}, {"Staff.Title", 30, Short},
    {"Contact.Sex", 35, Long}, {"Staff.Sex", 35, Long},
    {"Contact.MaritalStatus", 40, Long}, {"Staff.MaritalStatus", 40, Long},
    {"Contact.SetAddress1", 45, Code}, {"Contact.SetAddress2", 45, Code}, {"Staff.SetAddress1", 45, Code},
    {"Address.Type", 45, Code}, {"Staff.SetAddress2", 45, Code}, {"Emergency.SetAddressType", 45, Code},
    {"Contact.SetPhone1", 46, Code}, {"Contact.SetPhone2", 46, Code}, {"Staff.SetPhone1", 46, Code},
    {"Phone.Type", 46, Code}, {"Staff.SetPhone2", 46, Code}, {"Emergency.SetPhoneType", 46, Code},
    {"Contact.Category", 48, Long},
    {"Company.SetAddress1", 50, Code}, {"Company.SetAddress2", 50, Code}, {"Location.SetAddress1", 50, Code},
    {"Address.Type", 50, Code}, {"Location.SetAddress2", 50, Code}, {"Registration.SetAddress1", 50, Code},
    {"Company.SetPhone1", 51, Code}, {"Company.SetPhone2", 51, Code}, {"Location.SetPhone1", 51, Code},
    {"Phone.Type", 51, Code}, {"Location.SetPhone2", 51, Code}, {"Registration.SetPhone1", 51, Code},
    {"Company.Category", 53, Long},
    {"Contact.UserTable", 60, Long},
    {"Visa.Type", 321, Long}, {"Passport.Name", 322, Long},
    {"Staff.EmploymentType", 323, Long}, {"IncidentEmployee.EmploymentType", 323, Long},
    {"Staff.Class", 325, Long}, {"IncidentEmployee.Class", 325, Long},
    {"Staff.ResidencyStatus", 327, Long},
    {"Prescription.MedicationCode", 331, Code}, {"Prescription.Method", 333, Long},
    {"Prescription.FrequencyType", 334, Long}, {"Prescription.DosageType", 335, Long},
    {"Staff.BloodType", 341, Long},
    {"EmergencyConsideration.Type", 342, Code}, {"Staff.SetConsiderType1", 342, Code},
    {"Staff.SetConsiderType2", 342, Code}, {"Staff.SetConsiderType3", 342, Code},
    {"Emergency.Type", 343, Code}, {"Staff.SetEmergencyType1", 343, Code}, {"Staff.SetEmergencyType2", 343, Code},
    {"Medical.Type", 344, Long}, {"Medical.Type", 345, Long}, {"Inoculation.Type", 346, Long},
    {"Medical.Type", 347, Long},
    {"MedicalHistory.ActionCode", 348, Code}, {"MedicalHistory.Category", 349, Long},
    {"Education.CourseCode", 351, Code}, {"PositionEducation.CourseCode", 351, Code},
    {"Education.DurationType", 352, Long}, {"PositionEducation.DurationType", 352, Long},
    {"MedicalHistory.DurationType", 352, Long}, {"HazardAction.DurationType", 352, Long},
    {"IncidentAction.DurationType", 352, Long}, {"EquipmentHistory.DurationType", 352, Long},
    {"CommitteeMeeting.DurationType", 352, Long}, {"CommitteeAudit.DurationType", 352, Long},
    {"Equipment.WarrantyPeriod", 352, Long},
    {"Leave.DurationType", 352, Code}, {"LeaveAccrual.UnitCode", 352, Code},
    {"AreaTimesheet.DurationType", 352, Code},
    {"Staff.RemHrsWorkedType", 352, Code}, {"IncidentEmployee.RemHrsWorkedType", 352, Code},
    {"IncidentAction.LostTimeType", 352, Code}, {"IncidentRTW.LostTimeType", 352, Code},
    {"IncidentRTW.SuitableDutiesDurationType", 352, Code},
    {"Education.AchieveLevel", 353, Long},
    {"Education.Category", 354, Long}, {"PositionEducation.Category", 354, Long},
    {"Staff.TerminateReason", 361, Long}, {"Employment.Reason", 361, Long},
    {"Staff.PositionFamily", 362, Long}, {"Employment.PositionFamily", 362, Long},
    {"Position.FamilyDescription", 362, Long},
    {"Leave.LeaveCode", 365, Code}, {"LeaveAccrual.LeaveCode", 365, Code}, {"LeaveExport.LeaveCode", 365, Code},
    {"Leave.Category", 366, Long},
    {"Leave.ApprovedReason", 367, Long}, {"Leave.TakenEnteredReason", 367, Long},
    {"Performance.PerformCode", 371, Code}, {"Membership.MemberCode", 381, Code},
    {"Skill.SkillCode", 391, Code}, {"PositionSkill.SkillCode", 391, Code},
    {"Skill.AchieveMethod", 392, Long},
    {"Skill.Category", 393, Long}, {"PositionSkill.Category", 393, Long},
    {"Skill.Type", 394, Long}, {"PositionSkill.Type", 394, Long},
    {"Issue.ItemCode", 401, Code}, {"Issue.ItemCode", 411, Code},
    {"Remuneration.ComponentCode", 421, Code}, {"Remuneration.Indicator", 423, Code},
    {"Remuneration.Reason", 425, Long}, {"Staff.RemAward", 426, Short},
    {"LocationPolicy.Type", 456, Long}, {"LocationPolicy.Category", 457, Long},
    {"LocationPolicy.Target", 458, Long}, {"PositionStaff.Role", 521, Long},
    {"Education.RequestReason", 898, Long}, {"Education.ApprovedReason", 899, Long},

    {"Hazard.Priority", 849, Long}, {"Hazard.Category", 850, Long}, {"HazardAction.ActionCode", 851, Code},
    {"Hazard.Category2", 852, Long}, {"Hazard.Category3", 853, Long}, {"HazardAction.Category", 854, Long},
    {"Incident.Category", 855, Long},
    {"IncidentEmployee.BodyParts", 856, Long}, {"IncidentEmployee.BodyPartsShort", 856, Short},
    {"IncidentAction.ActionCode", 857, Code}, {"IncidentAction.Type", 858, Long},
    {"IncidentCompensation.ActionCode", 859, Code},
    {"Incident.Category2", 860, Long}, {"Incident.Category3", 861, Long}, {"Incident.Category4", 862, Long},
    {"Incident.Category5", 863, Long}, {"IncidentAction.Category", 864, Long},
    {"Equipment.Category", 865, Long}, {"EquipmentHistory.ActionCode", 866, Code},
    {"Equipment.WarrantyType", 867, Long}, {"EquipmentHistory.Category", 868, Long},
    {"CommitteePosition.Type", 870, Long}, {"CommitteePosition.Role", 871, Long},
    {"CommitteeMeeting.Type", 872, Long}, {"CommitteeAudit.Type", 873, Long}, {"CommitteeIssue.Type", 874, Long},
    {"CommitteeIssue.Priority", 875, Long}, {"CommitteeAudit.Category", 876, Long},
    {"CommitteeIssue.Category", 877, Long}, {"CommitteeIssue.Category2", 878, Long},
    {"AreaContact.ContactType", 880, Code}, {"Area.SetContactType1", 880, Code},
    {"Area.SetContactType2", 880, Code},
    {"AreaGuideline.Type", 881, Long}, {"AreaGuideline.Target", 882, Long}, {"AreaGuideline.Category", 883, Long},
    {"Hazard.Risk", 890, Long}, {"Incident.Risk", 890, Long}, {"Hazard.Category4", 891, Long},
    {"Incident.Category6", 892, Long}, {"Incident.Category7", 893, Long}, {"Incident.Category8", 894, Long},
    {"Incident.Category9", 895, Long}, {"IncidentEmployee.ProportionWorked", 896, Long},
    {"IncidentEmployee.TravellingFrom", 900, Long}, {"IncidentEmployee.TravellingTo", 900, Long},
    {"IncidentEmployee.TravellingMode", 901, Long}, {"IncidentRTW.ActionCode", 902, Code},
    {"IncidentRTW.Status", 903, Long}, {"IncidentCompensation.Status", 904, Long},
};

// Compares whole names without regard to case and cuts nothing off. Unlike the table lookups of
// the catalogue, "Title.DAT" does not match the list "Title", and "Staff.DAT.Title" does not match
// the column "Staff.Title", so callers must pass names without an extension.
bool sameName(const char *a, const QString &b)
{
    return b.compare(QLatin1String(a), Qt::CaseInsensitive) == 0;
}

} // namespace

const QList<DeliveredEntry> &deliveredEntries()
{
    // The second value of each row is the list number; only lists 45, 46, 50, 51 and 423 have
    // rows. The first values differ across all the lists, not just within one, and a new row
    // should keep that. As a local static this list is built on the first call, so it is complete
    // even for a caller that runs during start-up.
    static const QList<DeliveredEntry> entries = {
        {100, 45, "Business", "Business Address"}, {101, 45, "Home", "Home Address"},
        {105, 46, "Business", "Business Phone"},   {106, 46, "Home", "Home Phone"},
        {107, 46, "Mobile", "Mobile Phone"},       {110, 50, "Physical", "Physical Address"},
        {111, 50, "Postal", "Postal Address"},     {115, 51, "Switch", "Switchboard"},
        {116, 51, "Fax", "Fax"},                   {1059, 423, "Current", "Current"},
        {1060, 423, "NotCurrent", "Not Current"},
    };
    return entries;
}

// These four hand out the constants themselves, not copies, so the address of an element stays
// valid. The constants are built during static initialisation, whose order between source files is
// not fixed. A static initialiser in another file must therefore not call these functions or the
// lookups below, as it may run before the data exists.
const QList<CodeList> &codeLists() { return lists; }
const QList<CodeListCursor> &codeListCursors() { return cursors; }
const QList<CodeListColumn> &codeListColumns() { return columns; }
const QList<ParameterCaption> &parameterCaptions() { return captions; }

const CodeList *codeList(int number)
{
    // The lists are grouped by subject and not sorted by number (898 and 899 stand before 820), so
    // a binary search would miss entries. A number that is not declared, such as 869, ends in
    // nullptr, which callers have to expect.
    for (const CodeList &list : lists) {
        if (list.number == number)
            return &list;
    }
    return nullptr;
}

const CodeList *codeList(const QString &name)
{
    // Whole names are compared, so "HzdCat" finds list 850 and does not stop at "HzdCat2" or
    // "HzdCat3", which are lists of their own.
    for (const CodeList &list : lists) {
        if (sameName(list.name, name))
            return &list;
    }
    return nullptr;
}

const CodeListCursor *codeListCursor(const QString &name)
{
    // A name leads to exactly one combination of list, database, order and module. A list number
    // does not, which is why code that depends on the database or the order should start from the
    // cursor's name.
    for (const CodeListCursor &cursor : cursors) {
        if (sameName(cursor.name, name))
            return &cursor;
    }
    return nullptr;
}

QList<const CodeListCursor *> cursorsOfList(int number)
{
    QList<const CodeListCursor *> result;
    // The matches keep the order of the declarations: for list 331 QMedicationType comes before
    // FMedication, so a caller that takes just the first gets the cursor ordered by long
    // description. Reordering the rows would change that choice.
    for (const CodeListCursor &cursor : cursors) {
        if (cursor.list == number)
            result.append(&cursor);
    }
    return result;
}

const CodeListColumn *listColumn(const QString &qualifiedColumn)
{
    // Only the first list of a column is given: "medical.type" leads to list 344, not to 345 or
    // 347. Code that has to tell these apart must start from the list and ask columnsOfList, or
    // know the kind of row from elsewhere.
    for (const CodeListColumn &column : columns) {
        if (sameName(column.column, qualifiedColumn))
            return &column;
    }
    return nullptr;
}

QList<const CodeListColumn *> columnsOfList(int number)
{
    QList<const CodeListColumn *> result;
    // One result can mix storage forms. For list 352 it holds nine columns kept by long text and
    // eight kept by code, so a caller that changes an entry everywhere must look at the storage of
    // each column in turn. Lists that no column refers to, such as 233, give an empty result.
    for (const CodeListColumn &column : columns) {
        if (column.list == number)
            result.append(&column);
    }
    return result;
}

const QStringList &parameterColumns()
{
    // Two things depend on this order: the positions in the flag texts and the places in
    // descriptionRow, where the captions follow three leading values. ParameterLogic1 is the 13th
    // name, so it is character 13 of a flag text and index 15 of the row. Adding, removing or
    // moving a name shifts both, and the flag texts of the lists must then be changed with it.
    static const QStringList names = {
        "ParameterShortString1", "ParameterString1", "ParameterString2", "ParameterNumber1", "ParameterNumber2",
        "ParameterNumber3",      "ParameterDollar1", "ParameterDollar2", "ParameterDollar3", "ParameterGraphic",
        "ParameterDate1",        "ParameterDate2",   "ParameterLogic1",  "ParameterLogic2",
    };
    return names;
}

// Gives 18 values: number, name, flag text, fourteen captions and the key field. They carry no
// column names, so whoever uses the row must count in the same order. For list 352 index 7 holds
// "Hours Per:" (ParameterNumber2), index 15 holds "Default:" (ParameterLogic1), the other twelve
// captions are empty and index 17 holds "Code".
QVariantList descriptionRow(const CodeList &list)
{
    QVariantList row{list.number, QString::fromLatin1(list.name), QString::fromLatin1(list.parameterFlag)};
    for (const QString &column : parameterColumns()) {
        // Stays empty when the list has no caption for the column and is appended all the same;
        // leaving it out would move the later captions and the key field one place forward.
        QString text;
        for (const ParameterCaption &caption : captions) {
            // This comparison respects case, unlike sameName, so the column names in captions must
            // be spelled exactly as in parameterColumns(). There is no early exit: of two captions
            // for the same list and column the later would win.
            if (caption.list == list.number && column == QLatin1String(caption.column))
                text = QString::fromLatin1(caption.caption);
        }
        row.append(text);
    }
    row.append(QString::fromLatin1(list.keyField));
    return row;
}

QString listFilter(int number)
{
    // For 45 this gives "ParentCode = 45". The number goes in as plain digits, without quotes or
    // grouping, and is not checked against the declared lists, so an unknown number still gives a
    // well-formed condition.
    return QStringLiteral("ParentCode = %1").arg(number);
}

} // namespace Catalogue
