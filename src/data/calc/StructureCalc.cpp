// The '@' fields of the structure tables: areas, committees, locations and positions with their
// organisation-chart boxes, successors and holdings.

#include "CustomDataCalc.h"

#include "CalcSteps.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "platform/AppState.h"

#include <QRegularExpression>

#include <algorithm>

namespace CustomDataCalc {

using namespace CalcSteps;

namespace {

// For the area, committee and position skill routines: both guards, and a failing step does not
// stop those after it.
constexpr Routine Usual{BothGuards, OnFailure::LeaveField, nullptr};
// Waits for the start of the program but sets no WhenEmpty guard.
constexpr Routine NotWhileStarting{WhileStarting, OnFailure::LeaveField, nullptr};

Step contactName(const char *target, const char *code)
{
    return {target, code, Src::Contact, "FullName"};
}

// Uses the Company cursor, while the helper of the same name among the employee routines uses
// CompanyMain; the two are local to their files and not interchangeable.
Step companyName(const char *target, const char *code)
{
    return {target, code, Src::Company, "Name"};
}

// Fixes the second argument to "Name", which gives a function that takes only the dataset, as rule
// needs.
void areaOrgBox(Engine::DataSet &dataSet)
{
    fixedOrgBox(dataSet, "Name");
}

// "Active" or "Inactive" where the cursor carries a calculated Status (the area lookup cursor).
void activeStatus(Engine::DataSet &area)
{
    Engine::Field *status = field(area, "Status");
    Engine::Field *active = field(area, "Active");
    // The isCalculated test keeps this from overwriting a Status that is stored in the table,
    // since these routines must not write data fields.
    if (status && active && status->isCalculated())
        status->setAsString(active->asBoolean() ? QStringLiteral("Active") : QStringLiteral("Inactive"));
}

// The area's parent; 0 when the row has no area or the area is not found.
void timesheetParent(Engine::DataSet &timesheet)
{
    // Unlike most lookups here, this one writes 0 when there is nothing to find, so the target
    // always holds a number after a lookup that did not fail.
    Engine::Field *target = field(timesheet, "@ParentCode");
    if (!target)
        return;
    Engine::Field *area = field(timesheet, "AreaCode");
    if (!area || area->asInteger() <= 0) {
        target->setAsInteger(0);
        return;
    }
    const QVariant parent = CalcSources::lookupValue(QLatin1String(Src::Area), QStringLiteral("Code"),
                                                     {area->asInteger()}, QStringLiteral("ParentCode"));
    target->setAsInteger(parent.isNull() ? 0 : parent.toLongLong());
}

// Turns the level number into the name kept for it in the application state.
void locationLevelName(Engine::DataSet &location)
{
    Engine::Field *target = field(location, "@LevelName");
    Engine::Field *level = field(location, "Level");
    if (!target || !level)
        return;
    const qint64 depth = level->asInteger();
    // Levels count from 1 and the names from 0, so level 3 takes the entry at index 2. A level
    // outside 1 to 10 leaves the field unwritten and never reaches the list.
    if (depth >= 1 && depth <= 10)
        target->setAsString(AppState::instance().locationLevelNames.at(std::size_t(depth - 1)));
}

// Returns an empty text both for a code of zero or less and for a location that is not found, so
// callers need to test only for emptiness.
QString locationName(qint64 code)
{
    if (code <= 0)
        return {};
    return CalcSources::lookupValue(QLatin1String(Src::Location), QStringLiteral("Code"), {code},
                                    QStringLiteral("Name"))
        .toString();
}

// Clerk with Head Office gives "Clerk - Head Office"; without a location it is "Clerk", with no
// dangling dash.
QString withLocation(const QString &description, const QString &location)
{
    return location.isEmpty() ? description : description + QStringLiteral(" - ") + location;
}

void positionLocation(Engine::DataSet &position)
{
    Engine::Field *code = field(position, "LocationCode");
    Engine::Field *description = field(position, "Description");
    Engine::Field *posLocDesc = field(position, "@PosLocDesc");
    Engine::Field *name = field(position, "@LocationName");
    // One of the two targets is enough, and with neither the lookup is saved. A row with no
    // location code leaves both fields alone, so the bare description appears only when a code is
    // present but yields no name.
    if (!code || !description || !(posLocDesc || name) || code->asInteger() <= 0)
        return;
    // Looked up once and used for both fields, so they always agree.
    const QString location = locationName(code->asInteger());
    if (name)
        name->setAsString(location);
    if (posLocDesc)
        posLocDesc->setAsString(withLocation(description->asString(), location));
}

// Builds the same kind of text as positionLocation, but for the parent position, which is another
// row and must be looked up before its location can be.
void parentPositionLocation(Engine::DataSet &position)
{
    Engine::Field *target = field(position, "@ParentPosLocDesc");
    Engine::Field *parent = field(position, "ParentCode");
    if (!target || !parent || parent->asInteger() <= 0)
        return;
    // Both values come from one search and are returned in the order they are named: the
    // description at index 0 and the location code at index 1.
    const QVariantList found = CalcSources::lookup(QLatin1String(Src::Position), QStringLiteral("Code"),
                                                   {parent->asInteger()}, QStringLiteral("Description;LocationCode"));
    // Nothing was found for the parent code; the indexes read below need a filled list.
    if (found.isEmpty())
        return;
    target->setAsString(withLocation(found.at(0).toString(), locationName(found.at(1).toLongLong())));
}

// One box per position: the description over the incumbents, as wide as the widest of them, and
// every box as wide as the widest met in the session so far.
void positionOrgBox(Engine::DataSet &position)
{
    Engine::Field *incumbents = field(position, "IncumbentNamesCurrent");
    // Returning here also keeps the names of other datasets from widening the shared box width.
    if (!incumbents || !isScreenTable(position))
        return;
    const Engine::Field *descriptionField = field(position, "Description");
    const QString description = descriptionField ? descriptionField->asString() : QString();
    // The pair of carriage return and line feed must come first in the pattern; otherwise each
    // pair would split twice and leave a blank entry between names. A semicolon separates names
    // too.
    QStringList names = incumbents->asString().split(QRegularExpression(QStringLiteral("\r\n|\r|\n|;")));
    // Doubled or trailing separators leave blank entries, which would add empty lines and height
    // to the box.
    names.removeAll(QString());
    // Seven units a character plus a margin of 10, and at least 140: a description of 18
    // characters needs 136 and gets 140, one of 20 gets 150.
    int width = std::max(140, int(7 * description.size() + 10));
    // Each name added below brings its own line break in front, so the text does not end in one
    // when there are names.
    QString details = description + QLatin1Char('\r');
    for (const QString &name : std::as_const(names)) {
        width = std::max(width, int(7 * name.size() + 10));
        details += QStringLiteral("\r\n") + name;
    }
    // A reference into the application state, so the assignment below is what carries the maximum
    // from row to row. It only grows here: after a box of 185, a later one that needs 150 also
    // gets 185. Rows calculated before keep their narrower value until they are calculated again.
    int &widest = AppState::instance().positionOrgWidth;
    widest = std::max(widest, width);
    store(position, "@OrgDetails", details);
    // A base of 50 plus 10 for each incumbent left after the blanks are removed: three names give
    // 80.
    store(position, "@OrgHeightField", 50 + 10 * int(names.size()));
    store(position, "@OrgWidthField", widest);
}

// True only when both the position and the location cursor exist and are active; a cursor that is
// not found counts as closed.
bool positionSourcesOpen()
{
    const auto open = [](const char *name) {
        const Engine::DataSet *source = CalcSources::find(QLatin1String(name));
        return source && source->isActive();
    };
    return open(Src::Position) && open(Src::Location);
}

void positionRoutine(Engine::DataSet &position)
{
    // Leaves every field of the position unwritten, the chart box included, although the box needs
    // no lookup.
    if (!positionSourcesOpen())
        return;
    // Each of the two runs in a try block of its own, so a failure in the first does not cost the
    // second. The exceptions stop here and never reach the EndRoutine setting of
    // TPositionCalcFields.
    for (auto step : {positionLocation, parentPositionLocation}) {
        try {
            step(position);
        } catch (...) {
            // That field stays empty.
        }
    }
    // No guards are needed again, because TPositionCalcFields has applied its own before calling
    // this rule. LeaveField applies to these three steps, though the outer routine would end on a
    // failure.
    run(position, Routine{NoGuards, OnFailure::LeaveField, nullptr},
        {{"@AuthorityName", "AuthorityCode", Src::Contact, "FullName"}, rule(directParent), rule(positionOrgBox)});
}

// The skill a successor has against what the position requires, and the gaps.
QString pairText(double number, double percent)
{
    // Number and percentage are shown only as a pair: 2 and 80 give "2/80%", while 2 and 0 give an
    // empty text.
    if (number == 0 || percent == 0)
        return {};
    return numberText(number) + QLatin1Char('/') + numberText(percent) + QLatin1Char('%');
}

// Leaves the field unwritten for zero, so a grid shows a blank there and not a 0.
void storeNonZero(Engine::DataSet &dataSet, const char *name, double value)
{
    if (value != 0)
        store(dataSet, name, value);
}

// Finds the employee's code by contact. A contact who is not an employee gives 0, because a null
// result converts to 0, and callers test for above zero.
qint64 staffOfContact(qint64 contact)
{
    if (contact <= 0)
        return 0;
    return CalcSources::lookupValue(QLatin1String(Src::Staff), QStringLiteral("ContactCode"), {contact},
                                    QStringLiteral("Code"))
        .toLongLong();
}

// Compares what the position requires in one skill with what the successor has achieved. The
// requirement comes from this row, the successor from the current row of another cursor, and the
// achievement from the staff skill cursor; the gap is the difference, never below zero.
void successorRequirement(Engine::DataSet &required)
{
    Engine::Field *requiredNbr = field(required, "RequiredNbr");
    Engine::Field *requiredPercent = field(required, "RequiredPercent");
    Engine::Field *skill = field(required, "SkillCode");
    if (!requiredNbr || !requiredPercent || !skill)
        return;
    const double needed = requiredNbr->asFloat();
    const double neededPercent = requiredPercent->asFloat();
    double attained = 0;
    double attainedPercent = 0;
    // The person is not part of this dataset: the result depends on the row at which
    // TPositionSuccessor stands, so the same requirement can show other figures once that cursor
    // has moved. If it is not found, inactive or empty, the attained figures stay 0 and the whole
    // requirement is the gap.
    const Engine::DataSet *successor = CalcSources::find(QStringLiteral("TPositionSuccessor"));
    const Engine::Field *contact = successor && successor->isActive() && !successor->isEmpty()
                                       ? successor->findField(QStringLiteral("ContactCode"))
                                       : nullptr;
    const qint64 staff = contact ? staffOfContact(contact->asInteger()) : 0;
    if (staff > 0 && skill->asInteger() > 0) {
        // The key has two parts, and the values must follow the order of the field names: staff
        // first, then skill.
        const QVariantList found = CalcSources::lookup(QLatin1String(Src::StaffSkill), QStringLiteral("StaffCode;SkillCode"),
                                                       {staff, skill->asInteger()},
                                                       QStringLiteral("AchieveCurrent;AchievePercent"));
        // An employee without this skill is treated like one who has achieved nothing, and no
        // failure is raised.
        if (!found.isEmpty()) {
            attained = found.at(0).toDouble();
            attainedPercent = found.at(1).toDouble();
        }
    }
    storeNonZero(required, "@AttainedNbr", attained);
    storeNonZero(required, "@AttainedPercent", attainedPercent);
    // The combined texts are stored even when empty, while the single figures above and below are
    // left out at zero.
    store(required, "@RequiredCombined", pairText(needed, neededPercent));
    store(required, "@AttainedCombined", pairText(attained, attainedPercent));
    // Going beyond the requirement is not a negative gap: 3 needed and 5 attained gives 0, 3
    // needed and 2 attained gives 1.
    const double gap = std::max(0.0, needed - attained);
    const double gapPercent = std::max(0.0, neededPercent - attainedPercent);
    // Needs a gap in both figures: 3/80% required against 2/50% attained gives "1/30%". If the
    // percentages are equal this text is empty, and the missing 1 shows only in the number field
    // below.
    store(required, "@GapCombined", pairText(gap, gapPercent));
    storeNonZero(required, "@GapNbr", gap);
    storeNonZero(required, "@GapPercent", gapPercent);
    // Stands last, with LeaveField of its own, so a failing skill lookup costs only the
    // description and not the figures already stored.
    run(required, Routine{NoGuards, OnFailure::LeaveField, nullptr},
        {{"@SkillDescription", "SkillCode", "QSkillType", "DescriptionLong"}});
}

// Shared by the successor and the position staff rows; TStaffPositionCalcFields spells out the
// same lookup because it adds ZeroToo.
Step holderName()
{
    return {"@comNameCombined", "ContactCode", Src::ContactMain, "FullName"};
}

} // namespace

// ---- Areas and committees --------------------------------------------------------------------

// The area cursors' "@LocationName" and "@ParentPosLocDesc" are declared but stay empty.
void TAreaCalcFields(Engine::DataSet &area)
{
    // The status rule can stay in the list for all area cursors, as it does nothing where Status
    // is missing or not calculated.
    run(area, Usual, {rule(directParent), rule(areaOrgBox), rule(activeStatus)});
}

void TAreaContactCalcFields(Engine::DataSet &areaContact)
{
    run(areaContact, Usual,
        {{"@ContactTypeDescription", "ContactType", Src::TableCode, "DescriptionLong"},
         contactName("@ContactName", "ContactCode"), rule(SetAreaWithParents)});
}

void TAreaGuidelineCalcFields(Engine::DataSet &guideline)
{
    // Uses the same single guard as SetAreaWithParents, so the area names are filled here while
    // the program starts too; Usual would hold them back.
    run(guideline, Routine{WhenEmpty, OnFailure::LeaveField, nullptr}, {rule(SetAreaWithParents)});
}

void TAreaTimesheetCalcFields(Engine::DataSet &timesheet)
{
    // No guard is set, so the parent rule is free to write its 0 even where a guard would have
    // stopped the row. The area names are still subject to the WhenEmpty guard inside
    // SetAreaWithParents.
    run(timesheet, Routine{NoGuards, OnFailure::LeaveField, nullptr},
        {{"@DurationTypeDescription", "DurationType", "QCourseDur", "DescriptionLong"}, rule(timesheetParent),
         rule(SetAreaWithParents)});
}

void TCommitteeCalcFields(Engine::DataSet &committee)
{
    run(committee, Usual, {rule(areaOrgBox), rule(SetAreaWithParents)});
}

void TCommitteePositionCalcFields(Engine::DataSet &committeePosition)
{
    // The two rules at the end are routines with their own settings: the committee name waits for
    // the start of the program by itself, while the area names do so only because of the guards
    // given here.
    run(committeePosition, Usual,
        {contactName("@IncumbentName", "Incumbent"), companyName("@IncumbentCompany", "IncumbentCompanyCode"),
         rule(SetCommitteeWithParents), rule(SetAreaWithParents)});
}

void TCommitteeMeetingCalcFields(Engine::DataSet &meeting)
{
    run(meeting, Usual, {rule(durationCombined), rule(SetCommitteeWithParents)});
}

void TCommitteeAuditCalcFields(Engine::DataSet &audit)
{
    run(audit, Usual,
        {rule(contribCombined), contactName("@PerformByName", "PerformBy"),
         contactName("@FollowUpByName", "FollowUpBy"), companyName("@PerformCompanyName", "CompanyCode"),
         rule(SetAreaWithParents), rule(SetCommitteeWithParents)});
}

void TCommitteeIssueCalcFields(Engine::DataSet &issue)
{
    run(issue, Usual,
        {contactName("@ReportByName", "ReportBy"), contactName("@ActionByName", "ActionBy"),
         companyName("@ReportByCompany", "ReportByCompanyCode"),
         companyName("@ActionByCompany", "ActionByCompanyCode"), rule(SetCommitteeWithParents)});
}

// ---- Locations and positions -----------------------------------------------------------------

void TLocationCalcFields(Engine::DataSet &location)
{
    // The level name is read from the application state and not from a cursor.
    run(location, NotWhileStarting, {rule(locationLevelName), rule(directParent), rule(areaOrgBox)});
}

void TLocationPolicyCalcFields(Engine::DataSet &policy)
{
    // Passes straight on; the guards and failure handling are those set inside the shared routine.
    SetLocationWithParents(policy);
}

void TPositionCalcFields(Engine::DataSet &position)
{
    // The whole work is a single rule, so EndRoutine concerns only what escapes positionRoutine,
    // which handles the failures of its own steps. The guard here is the only one a position row
    // meets.
    run(position, Routine{WhileStarting, OnFailure::EndRoutine, "CustomDataCalc.TPositionCalcFields6"},
        {rule(positionRoutine)});
}

void FSuccessorRequiredCalcFields(Engine::DataSet &required)
{
    // Ends on a failure because the figures build on each other: if the staff or skill lookup
    // fails, no gap is worked out from attained values that were never read.
    run(required, Routine{WhileStarting, OnFailure::EndRoutine, "CustomDataCalc.FSuccessorRequiredCalcFields2"},
        {rule(successorRequirement)});
}

void FPositionSuccessorCalcFields(Engine::DataSet &successor)
{
    run(successor, Routine{WhileStarting, OnFailure::LeaveField, "CustomDataCalc.FPositionSuccessorCalcFields2"},
        {holderName(), {"@PositionDescription", "PositionCode", Src::Position, "Description"}});
}

void TPositionStaffCalcFields(Engine::DataSet &positionStaff)
{
    // The position step combines ZeroToo with OpenFirst, while the holder step keeps the default
    // flags. The location rule adds the WhenEmpty guard that is not set here.
    run(positionStaff, Routine{WhileStarting, OnFailure::LeaveField, "CustomDataCalc.TPositionStaffCalcFields2"},
        {holderName(), {"@PositionDescription", "PositionCode", Src::Position, "Description", ZeroToo | OpenFirst},
         rule(SetLocationWithParents)});
}

void TStaffPositionCalcFields(Engine::DataSet &positionStaff)
{
    // All three lookups pass ZeroToo, unlike the similar steps for successors. Description and
    // identifier come from the same position but through two separate steps, so one can be filled
    // when the other is not.
    run(positionStaff, NotWhileStarting,
        {{"@comNameCombined", "ContactCode", Src::ContactMain, "FullName", ZeroToo},
         {"@PositionDescription", "PositionCode", Src::Position, "Description", ZeroToo},
         {"@PositionId", "PositionCode", Src::Position, "Identifier", ZeroToo}});
}

void TPositionSkillCalcFields(Engine::DataSet &positionSkill)
{
    run(positionSkill, Usual,
        {{"@SkillDescription", "SkillCode", "QSkillType", "DescriptionLong"},
         {"@PositionDescription", "PositionCode", Src::Position, "Description"}});
}

} // namespace CustomDataCalc
