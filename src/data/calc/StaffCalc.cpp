// The '@' fields of employees and of their history, skills, issues, medical rows, leave and
// remuneration.

#include "CustomDataCalc.h"

#include "CalcSteps.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "platform/Clock.h"

namespace CustomDataCalc {

using namespace CalcSteps;

namespace {

// For the rows that need both guards; a failing step leaves its field and the list goes on.
constexpr Routine Usual{BothGuards, OnFailure::LeaveField, nullptr};
// Lacks the WhenEmpty guard of Usual, so an empty dataset is not held back by it.
constexpr Routine NotWhileStarting{WhileStarting, OnFailure::LeaveField, nullptr};

// Finds the person through the ContactWork cursor, where lookupName uses Contact. Both show
// FullName, so which one a step uses changes the cursor it depends on, not the kind of text.
Step workName(const char *target, const char *code)
{
    return {target, code, Src::ContactWork, "FullName"};
}

Step lookupName(const char *target, const char *code)
{
    return {target, code, Src::Contact, "FullName"};
}

// Goes through CompanyMain, unlike the provider step of TStaffCalcFields, which names Src::Company
// itself.
Step companyName(const char *target, const char *code)
{
    return {target, code, Src::CompanyMain, "Name"};
}

Step listText(const char *target, const char *code, const char *listCursor, unsigned flags = CodeAboveZero)
{
    return {target, code, listCursor, "DescriptionLong", flags};
}

// Only the period of service names an end field, TerminateDate; the age and the time in the
// position pass no end field.
void staffPeriods(Engine::DataSet &staff)
{
    CommonDataCalc::ElapsedTimeAssign(staff, QStringLiteral("BirthDate"), QString(), QStringLiteral("Age"));
    CommonDataCalc::ElapsedTimeAssign(staff, QStringLiteral("HireDate"), QStringLiteral("TerminateDate"),
                                      QStringLiteral("PeriodOfService"));
    CommonDataCalc::ElapsedTimeAssign(staff, QStringLiteral("PositionCommenced"), QString(),
                                      QStringLiteral("PeriodOfPosition"));
}

// "Terminated", nothing once hired, "To Start" before the hire date or without one.
void terminateText(Engine::DataSet &staff)
{
    Engine::Field *flag = field(staff, "TerminateFlag");
    Engine::Field *hire = field(staff, "HireDate");
    Engine::Field *target = field(staff, "@TerminateText");
    // All three fields are required, so a staff cursor that lacks one of them shows no status at
    // all.
    if (!flag || !hire || !target)
        return;
    // The flag is tested first and wins over the dates: a terminated employee with a future hire
    // date still shows "Terminated". Otherwise a hire date of tomorrow gives "To Start", while a
    // hire date of today is no longer ahead and leaves the field unwritten.
    if (flag->asBoolean())
        target->setAsString(QStringLiteral("Terminated"));
    else if (hire->isNull() || Clock::today() < hire->asDate())
        target->setAsString(QStringLiteral("To Start"));
}

void childAge(Engine::DataSet &children)
{
    CommonDataCalc::ElapsedTimeAssign(children, QStringLiteral("BirthDate"), QString(), QStringLiteral("ChildAge"));
}

// A general issue item, else a clothing item of that code.
void issueItem(Engine::DataSet &issue)
{
    Engine::Field *code = field(issue, "ItemCode");
    if (!code || code->asInteger() <= 0)
        return;
    QVariant text;
    // The order of the lists decides when both know the code: the general item is taken and the
    // clothing list is not asked.
    for (const char *list : {"QGenItem", "QClothItem"}) {
        text = CalcSources::lookupValue(QLatin1String(list), QStringLiteral("Code"), {code->asInteger()},
                                        QStringLiteral("DescriptionLong"));
        if (!text.isNull())
            break;
    }
    // A code found in neither list leaves both description fields alone.
    if (text.isNull())
        return;
    // The same text goes under two field names, so steps or screens that read either one see the
    // same item.
    store(issue, "@ItemDescription", text);
    store(issue, "@Description", text);
}

// Pairs the first letter of a stored indicator with the text shown for it.
struct Indicator
{
    QChar letter;
    const char *text;
};
// The letters must stay distinct, because the loop that reads this table does not stop at a match
// and a later entry would overwrite an earlier one. Ailment is kept under L, since A is taken by
// Allergy.
const Indicator MedicalIndicators[] = {{u'A', "Allergy"}, {u'D', "Disability"}, {u'L', "Ailment"}};

void medicalIndicator(Engine::DataSet &medical)
{
    Engine::Field *indicator = field(medical, "Indicator");
    if (!indicator || !field(medical, "@IndicatorDescription"))
        return;
    const QString value = indicator->asString();
    // Only the first character counts, and its case matters: "D" and "D2" both give "Disability",
    // while "d" or an unlisted letter stores nothing.
    for (const Indicator &entry : MedicalIndicators)
        if (value.startsWith(entry.letter))
            store(medical, "@IndicatorDescription", QLatin1String(entry.text));
}

// "Manual" for a manual entry (below 0), nothing before processing, else the process number.
void manualPayrollProcess(Engine::DataSet &leave)
{
    Engine::Field *number = field(leave, "PayrollProcessNbr");
    Engine::Field *target = field(leave, "@ManualPayrollProcess");
    if (!number || !target)
        return;
    // Read signed, since the sign carries the meaning: -1 gives "Manual", 125 gives "125", and 0
    // matches neither branch, so the target is not written.
    const qint64 process = number->asInteger();
    if (process < 0)
        target->setAsString(QStringLiteral("Manual"));
    else if (process > 0)
        target->setAsString(QString::number(process));
}

// Goes from contact to employee: the staff cursor is searched by its ContactCode and its Code is
// returned, the reverse of the name lookups.
void staffOfContact(Engine::DataSet &contact)
{
    Engine::Field *code = field(contact, "Code");
    Engine::Field *target = field(contact, "@StaffCode");
    if (!code || !target)
        return;
    const QVariant staff = code->asInteger() > 0
                               ? CalcSources::lookupValue(QLatin1String(Src::Staff), QStringLiteral("ContactCode"),
                                                          {code->asInteger()}, QStringLiteral("Code"))
                               : QVariant();
    // The target gets a number in every case that reaches this line; 0 stands for a contact who is
    // no employee as well as for a contact code of zero or less.
    target->setAsInteger(staff.isNull() ? 0 : staff.toLongLong());
}

} // namespace

// The periods and the status text are worked out from the staff row itself; only the last two
// steps need another cursor. Those two pass ZeroToo in place of the above-zero condition.
void TStaffCalcFields(Engine::DataSet &staff)
{
    run(staff, Routine{BothGuards, OnFailure::LeaveField, "CustomDataCalc.TStaffCalcFields"},
        {rule(staffPeriods), rule(terminateText), {"@sprProviderName", "sprProvider", Src::Company, "Name", ZeroToo},
         listText("@RemHrsWorkedTypeName", "RemHrsWorkedType", "QCourseDur", ZeroToo)});
}

void TStaffMembershipCalcFields(Engine::DataSet &membership)
{
    run(membership, Routine{WhileStarting, OnFailure::LeaveField, "CustomDataCalc.TStaffMembershipCalcFields2"},
        {rule(contribCombined), listText("@MemberDescription", "MemberCode", "QMembType")});
}

void FContactStaffLookupCalcFields(Engine::DataSet &contact)
{
    run(contact, Routine{WhileStarting, OnFailure::LeaveField, "CustomDataCalc.FContactStaffLookupCalcFields"},
        {rule(staffOfContact)});
}

void TStaffSkillCalcFields(Engine::DataSet &skill)
{
    run(skill, Routine{WhileStarting, OnFailure::LeaveField, "CustomDataCalc.TStaffSkillCalcFields2"},
        {workName("@ReviewByName", "ReviewBy"), listText("@SkillDescription", "SkillCode", "QSkillType")});
}

void TStaffEmploymentCalcFields(Engine::DataSet &employment)
{
    run(employment, NotWhileStarting, {companyName("@CompanyName", "CompanyCode")});
}

// Two contact cursors are used in one row: the facilitator is found through Contact, the people
// who requested and approved the course through ContactWork. The course step combines ZeroToo with
// OpenFirst, where TPositionEducationCalcFields passes OpenFirst alone.
void TStaffEducationCalcFields(Engine::DataSet &education)
{
    run(education, NotWhileStarting,
        {listText("@CourseDescription", "CourseCode", "QCourseSub", ZeroToo | OpenFirst),
         companyName("@CompanyName", "CompanyCode"), rule(durationCombined), rule(contribCombined),
         lookupName("@FacilitatorName", "FacilitatorCode"),
         {"@LocNameWithParents", "LocationCode", Src::Location, "NameWithParents"}, rule(locationLevels),
         workName("@RequestByName", "RequestBy"), workName("@ApprovedByName", "ApprovedBy"),
         rule(SetAreaWithParents)});
}

// OpenFirst is passed alone here and so takes the place of the CodeAboveZero default of listText.
void TStaffPerformanceCalcFields(Engine::DataSet &performance)
{
    run(performance, NotWhileStarting,
        {workName("@PerformedByName", "PerformedBy"), workName("@FollowByName", "FollowBy"),
         listText("@PerformDescription", "PerformCode", "QPerfType", OpenFirst)});
}

// The item is a rule because it may come from either of two lists and fills two fields, which a
// single lookup step does not express.
void TStaffIssueCalcFields(Engine::DataSet &issue)
{
    run(issue, Usual,
        {rule(issueItem), companyName("@SupplierName", "SupplierCode"),
         lookupName("@SupplierContact", "SupplierContactCode")});
}

// Components and indicators are both found in the TableCode cursor. The Indicator code is looked
// up twice, once for its long and once for its short description.
void TStaffRemunerationCalcFields(Engine::DataSet &remuneration)
{
    run(remuneration, Usual,
        {{"@ComponentDescription", "ComponentCode", Src::TableCode, "DescriptionLong"},
         {"@IndicatorDescription", "Indicator", Src::TableCode, "DescriptionLong"},
         {"@IndicatorDescriptionShort", "Indicator", Src::TableCode, "DescriptionShort"}});
}

void TStaffChildrenCalcFields(Engine::DataSet &children)
{
    // Called directly and not through run, so no guard of a Routine applies here and whatever is
    // thrown passes to the caller.
    childAge(children);
}

void TStaffEmergencyConCalcFields(Engine::DataSet &consideration)
{
    run(consideration, Usual, {listText("@TypeDescription", "Type", "QConsider")});
}

void TMedicalCalcFields(Engine::DataSet &medical)
{
    run(medical, Usual, {rule(medicalIndicator)});
}

void TMedicalHistoryCalcFields(Engine::DataSet &medicalHistory)
{
    run(medicalHistory, Usual,
        {rule(contribCombined), workName("@PerformedByName", "PerformedBy"),
         companyName("@PerformedByCompany", "PerformedByCompanyCode"),
         listText("@ActionDescription", "ActionCode", "QMedAction")});
}

// The payroll text is built from the row's own number, so it does not depend on the lookups listed
// before it.
void TStaffLeaveCalcFields(Engine::DataSet &leave)
{
    run(leave, Usual,
        {listText("@LeaveDescription", "LeaveCode", "QAccrualType"),
         listText("@DurationTypeDescription", "DurationType", "QCourseDur", OpenFirst),
         workName("@ApprovedByName", "ApprovedBy"), workName("@TakenEnteredByName", "TakenEnteredBy"),
         rule(contribCombined), rule(manualPayrollProcess)});
}

// Fills the same two targets as the leave routine, but takes the unit from UnitCode where that one
// reads DurationType.
void TStaffLeaveAccrualCalcFields(Engine::DataSet &accrual)
{
    run(accrual, Usual,
        {listText("@LeaveDescription", "LeaveCode", "QAccrualType"),
         listText("@DurationTypeDescription", "UnitCode", "QCourseDur")});
}

void FMedicationCalcFields(Engine::DataSet &)
{
}

// Works without run and its guards, as it only joins two fields of the same row: code 2111 and
// description Chemist give "2111 - Chemist".
void QAscoCalcFields(Engine::DataSet &asco)
{
    Engine::Field *code = field(asco, "Code");
    Engine::Field *description = field(asco, "Description");
    if (code && description)
        store(asco, "@AscoCombined", code->asString() + QStringLiteral(" - ") + description->asString());
}

} // namespace CustomDataCalc
