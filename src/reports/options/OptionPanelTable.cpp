// The option panels by report number: which groups each report's panel gets and what each
// choice writes into the field grid.
#include "OptionPanels.h"

namespace ReportOptions {

namespace {

// Builds an action that writes a criterion on one field, of the form "op1 value1", optionally
// joined by andOr to "op2 value2". With the last three arguments left out the second half stays
// empty. A value in braces such as "{today}" is stored as it stands and is worked out by expand()
// only when the choice is clicked, so the table can be built once and still follow the date.
FieldAction set(const char *field, const char *op1, const char *value1, const char *andOr = "", const char *op2 = "",
                const char *value2 = "")
{
    return {ActionKind::Set, QLatin1String(field), QLatin1String(op1), QLatin1String(value1), QLatin1String(andOr),
            QLatin1String(op2), QLatin1String(value2)};
}

// Builds an action that empties a field's criterion. Only the kind and field are filled in,
// because apply() passes empty operators and values itself for this kind.
FieldAction clear(const char *field)
{
    FieldAction a;
    a.kind = ActionKind::Clear;
    a.field = QLatin1String(field);
    return a;
}

// Aliases has the form "table:field;field|table:field" and supplies the captions; clickList names
// the fields to group by, and when it is empty the alias fields are used. Both must have the same
// order and length, as item i stands for name i - 1 after the leading "None". Report 712, for
// instance, takes its second caption from Indicator but groups by @IndicatorDescription. With
// levels set, the context's level captions and fields are appended after these.
GroupDef groupBy(int number, const char *aliases, int defaultItem, const char *clickList = "", bool levels = true)
{
    GroupDef g;
    g.number = number;
    g.kind = GroupKind::GroupBy;
    g.caption = QStringLiteral("Group By");
    g.aliases = QLatin1String(aliases);
    g.defaultItem = defaultItem;
    g.clickList = QLatin1String(clickList);
    g.levels = levels;
    return g;
}

// Choice i holds the actions for the i-th ';' item, so the two lists must keep the same order.
// Actions touch only the fields they name, so each choice must also clear whatever a sibling
// choice may have set; otherwise the earlier criterion would stay in the grid.
GroupDef plain(int number, const char *caption, const char *items, int defaultItem, QList<ChoiceActions> choices)
{
    GroupDef g;
    g.number = number;
    g.caption = QLatin1String(caption);
    g.items = QLatin1String(items);
    g.defaultItem = defaultItem;
    g.choices = std::move(choices);
    return g;
}

// Base for the groups whose choices are not listed in the table: choicesOf() derives them from the
// kind and writes them all to this one field.
GroupDef onField(GroupKind kind, int number, const char *field, const char *caption = "For Period",
                 int defaultItem = 0)
{
    GroupDef g;
    g.kind = kind;
    g.number = number;
    g.caption = QLatin1String(caption);
    g.field = QLatin1String(field);
    g.defaultItem = defaultItem;
    return g;
}

// Uses the fixed number 2, so the group placed beside it in a panel has to take another number;
// those panels use 1. Item 1 is the default, so the panel opens on the active records and not on
// "All".
GroupDef active(const char *table, bool only = true)
{
    GroupDef g = onField(GroupKind::Active, 2, "Active", "", 1);
    g.aliases = QLatin1String(table) + QStringLiteral(":Active");
    // {1} is replaced by the caption of the table's Active field; if that caption were "Current",
    // the items would read "All" and "Current Only".
    g.items = only ? QStringLiteral("All;{1} Only") : QStringLiteral("All;{1}");
    return g;
}

// Number 99 stays clear of the 1 and 2 used by the other groups, so a period can stand next to
// both, as in report 6204.
GroupDef period(const char *field)
{
    return onField(GroupKind::Period, 99, field);
}

// Keeps the default "For Period" caption; the item labels come from buildPanel() and the matching
// criteria from choicesOf().
GroupDef expiry(int number)
{
    return onField(GroupKind::Expiry, number, "ExpiryDate");
}

// The caption is left empty here because buildPanel() overwrites it with the caption of
// Issue.dat's Type field.
GroupDef issueType()
{
    GroupDef g = onField(GroupKind::IssueType, 1, "Type", "");
    g.aliases = QStringLiteral("Issue.dat:Type");
    return g;
}

// With levelsFlag set, buildPanel() adds no "Group By" group of its own for the levels. Report 451
// sets it while its only group has levels off, so that panel offers no level grouping.
PanelDef panel(QList<int> reports, QList<GroupDef> groups, bool levelsFlag = false, QList<PlacedDef> placed = {})
{
    return {std::move(reports), std::move(groups), levelsFlag, std::move(placed)};
}

QList<PanelDef> buildTable()
{
    // Makes the choices for an "All" item followed by one "field = value" item for each value. The
    // values "1", "5", "10", "20" give five choices, matching the five items of report 535, whose
    // first one clears the criterion.
    const auto criteria = [](const char *field, QList<const char *> values) {
        QList<ChoiceActions> choices{{clear(field)}};
        for (const char *value : values)
            choices << ChoiceActions{set(field, "=", value)};
        return choices;
    };
    GroupDef sortOrGroup = groupBy(2, "Staff.dat:FullName;BirthDate", 1);
    sortOrGroup.caption = QStringLiteral("Sort or Group By");
    // Items 1 and 2, full name and birth date, only sort the report; from item 3 on, the level
    // items group it as usual.
    sortOrGroup.sortItems = 2;
    // The aliases are empty, so the captions come from items below, and the click list has to
    // follow their order: item 3, "Action", groups by the third name, @ActionDescription.
    GroupDef hazardGroup = groupBy(1, "", 1, "@HazardDescription;Category;@ActionDescription;Priority;@AreaWithParents");
    hazardGroup.items = QStringLiteral("Hazard;Category;Action;Priority;Area");
    // Shows the levels alone. applyGroup() declines this kind, which sends the click on to the
    // grouping by level fields in applyClick().
    GroupDef indicatorLevels;
    indicatorLevels.number = 2;
    indicatorLevels.kind = GroupKind::LevelsOnly;
    indicatorLevels.caption = QStringLiteral("Group By");
    // Choices for the leave status items, where a single flag is in force at a time. The order of
    // the status names must follow the aliases of leaveStatusGroup, because {1} to {5} are
    // numbered by those.
    const QList<ChoiceActions> leaveStatus = [] {
        const QList<const char *> status = {"ApprovedYes", "ApprovedNo", "TakenYes", "TakenNo", "PayrolledFlag"};
        ChoiceActions none;
        for (const char *field : status)
            none << clear(field);
        QList<ChoiceActions> choices{none};
        // Each choice first clears all five flags and then sets its own. The set must come last,
        // as the actions run in order and a later clear would wipe it. Item 3 clears the five and
        // then sets TakenYes to True.
        for (const char *field : status)
            choices << (ChoiceActions(none) << set(field, "=", "True"));
        return choices;
    }();
    GroupDef leaveStatusGroup = plain(1, "For Status", "All;{1};{2};{3};{4};{5}", 0, leaveStatus);
    leaveStatusGroup.aliases = QStringLiteral("Leave.dat:ApprovedYes;ApprovedNo;TakenYes;TakenNo;PayrolledFlag");
    // Each of the four choices names both fields, so moving from the last item to the second
    // leaves RegisterFlag set and removes the criterion on Active. In Qt button text "&&" shows as
    // a single ampersand.
    GroupDef incidentFor = plain(2, "For", "All;{1} Only;{2} Only;{1} && {2}", 1,
                                 {{clear("RegisterFlag"), clear("Active")},
                                  {set("RegisterFlag", "=", "True"), clear("Active")},
                                  {set("Active", "=", "True"), clear("RegisterFlag")},
                                  {set("RegisterFlag", "=", "True"), set("Active", "=", "True")}});
    incidentFor.aliases = QStringLiteral("Incident.dat:RegisterFlag;Active");

    // Panels may share a definition through several report numbers, but a number should stand in
    // one panel only, since panelOf() takes the first match. The names of placed date pickers,
    // such as "optDBDate1" and "PeriodStart", are compared literally in applyDate() and must be
    // changed in both places. A report whose panel has no groups, like 6432, can still receive the
    // generic level group unless its levelsFlag is set.
    return {
        panel({451}, {groupBy(1, "Company.dat:Category", 0, "Category", false)}, true),
        panel({461},
              {groupBy(1, "Contact.dat:@CompanyName;Category;Owner;Type", 1, "", false),
               plain(2, "For", "All;Owned;Non-Emp;Owned/Non-Emp", 2,
                     {{clear("Owner"), clear("Type")},
                      {set("Owner", "=", "{user}"), clear("Type")},
                      {clear("Owner"), set("Type", "<>", "HRStaff")},
                      {set("Owner", "=", "{user}"), set("Type", "<>", "HRStaff")}})},
              true),
        panel({510}, {onField(GroupKind::Year, 1, "TerminateDate")}),
        panel({515}, {onField(GroupKind::Month, 1, "BirthMonth"), sortOrGroup}, true),
        panel({520}, {plain(1, "For", "All;Married Only", 0,
                            {{clear("MaritalStatus"), clear("ChildrenNbr")},
                             {set("MaritalStatus", "=", "Married"), clear("ChildrenNbr")}})}),
        panel({535}, {plain(1, "For Next Anniversary Of", "All;1 Year;5 Years;10 Years;20 Years", 0,
                            criteria("@PeriodOfServiceNext", {"1", "5", "10", "20"})),
                      onField(GroupKind::Month, 2, "HireMonth")}),
        panel({540}, {groupBy(1, "Staff.dat:ResidencyCountry;ResidencyStatus", 0)}),
        panel({601}, {groupBy(1, "Staff.dat:FullName|Passport.dat:Name", 1), expiry(2)}),
        panel({606}, {groupBy(1, "Staff.dat:FullName|Visa.dat:Type", 1), expiry(2)}),
        panel({712}, {groupBy(1, "Staff.dat:FullName|Medical.dat:Indicator", 1, "FullName;@IndicatorDescription"),
                      plain(2, "For", "All;Allergy;Ailment;Disability", 0, criteria("Indicator", {"A", "L", "D"}))}),
        panel({724}, {period("NextDate")}),
        panel({732, 735, 736}, {groupBy(1, "Staff.dat:FullName|MedicalHistory.dat:@ActionDescription", 1)}),
        panel({734}, {groupBy(1, "Staff.dat:FullName|MedicalHistory.dat:@ActionDescription", 1), period("FollowUp")}),
        panel({750}, {period("ReviewDate"),
                      groupBy(1, "Prescription.dat:@ReviewedByName|Staff.dat:FullName|Prescription.dat:@MedicationName;Method;DosageType", 2)},
              true),
        panel({812}, {groupBy(1, "Staff.dat:FullName|LeaveAccrual.DAT:@LeaveDescription", 0)}),
        panel({822, 824}, {leaveStatusGroup, groupBy(2, "Staff.dat:FullName|Leave.dat:@LeaveDescription;Category", 0)},
              true),
        panel({1012, 1014}, {groupBy(1, "Staff.dat:FullName|Education.dat:@CourseDescription;@CompanyName;StartDate", 0)}),
        panel({1112}, {groupBy(1, "Staff.dat:FullName|Employment.dat:PositionFamily;@CompanyName;FromDate", 0)}),
        panel({1212}, {groupBy(1, "Staff.dat:FullName|Performance.dat:@PerformDescription;@FollowByName;Date", 0)}),
        panel({1214}, {groupBy(1, "Staff.dat:FullName|Performance.dat:@PerformDescription;@PerformedByName;Date", 0),
                       period("Date")}),
        panel({1312}, {groupBy(1, "Staff.dat:FullName|Membership.dat:@MemberDescription;JoinedDate", 0),
                       plain(2, "Memberships", "All;Current", 0,
                             {{clear("ExpiryDate")}, {set("ExpiryDate", ">=", "{today}", "OR", "=", "")}})}),
        panel({1314}, {groupBy(1, "Staff.dat:FullName|Membership.dat:@MemberDescription;JoinedDate", 0)}),
        panel({1412}, {groupBy(1, "Staff.dat:FullName|Skill.dat:@SkillDescription;AchieveDate", 0,
                               "FullName;@SkillDescription;AchieveDate", false)}),
        panel({2000, 2010}, {issueType()}),
        panel({2005}, {period("ReplaceDate"), issueType()}),
        panel({3000},
              {plain(1, "For Indicator", "All;Current Only;History Only;Current && History;Modelling", 3,
                     {{clear("@IndicatorDescriptionShort")},
                      {set("@IndicatorDescriptionShort", "=", "C")},
                      {set("@IndicatorDescriptionShort", "=", "H")},
                      {set("@IndicatorDescriptionShort", "=", "C", "OR", "=", "H")},
                      {set("@IndicatorDescriptionShort", "=", "M")}}),
               indicatorLevels},
              true,
              {{false, QStringLiteral("optLabel1"), QStringLiteral("As of Date"), 5, 8, true},
               {true, QStringLiteral("optDBDate1"), QString(), 62, 4, true}}),
        panel({4102, 4104}, {groupBy(1, "LocationPolicy.dat:@LocationWithParents;Category;Type;Target", 1,
                                     "NameWithParents;Category;Type;Target")}),
        panel({5112}, {groupBy(1, "PositionSkill.dat:@PositionDescription", 1)}),
        panel({5212, 5214}, {groupBy(1, "PositionStaff.dat:@PositionDescription", 0)}),
        panel({5312}, {groupBy(1, "PositionSuccessor.dat:@PositionDescription", 0)}),
        panel({5412}, {groupBy(1, "PositionEducation.dat:@PositionDescription", 1)}),
        panel({6002}, {groupBy(1, "Hazard.dat:Category;Category2;Category3;Priority;@AreaWithParents", 0),
                       active("Hazard.dat")}),
        panel({6012}, {hazardGroup, active("Hazard.dat")}),
        panel({6102}, {groupBy(1, "Incident.dat:Category;Category2;Category3;Category4;Category5;Category6;Category7;"
                                  "Category8;Category9;@AreaWithParents;@HazardDescription", 0),
                       active("Incident.dat")}),
        panel({6112, 6114}, {groupBy(1, "IncidentAction.dat:@IncidentDescription;Category;@ActionDescription;@StaffName"
                                        "|Incident.dat:@HazardDescription;@AreaWithParents", 1),
                             active("Incident.dat")}),
        panel({6122}, {groupBy(1, "IncidentCompensation.dat:@IncidentDescription;@ActionDescription;@StaffName;"
                                  "@CompanyName|Incident.dat:@HazardDescription;@AreaWithParents", 1),
                       active("Incident.dat")}),
        panel({6124}, {groupBy(1, "IncidentCompensation.dat:@IncidentDescription;@ActionDescription;@StaffName"
                                  "|Incident.dat:@HazardDescription;@AreaWithParents", 1),
                       active("Incident.dat")}),
        panel({6132}, {groupBy(1, "IncidentEmployee.dat:@IncidentDescription;@VictimName;@AgeAtTimeNext", 1),
                       active("Incident.dat")}),
        panel({6133}, {groupBy(1, "Incident.dat:RegisterFlag|IncidentEmployee.dat:@IncidentDescription;@VictimName", 0),
                       incidentFor}),
        panel({6141}, {groupBy(1, "IncidentRTW.dat:@IncidentDescription;@ActionDescription;@StaffName"
                                  "|Incident.dat:@HazardDescription;@AreaWithParents", 1),
                       active("Incident.dat")}),
        panel({6202}, {groupBy(1, "Equipment.dat:Category;@SupplierName;@AreaWithParents", 0), active("Equipment.dat")}),
        panel({6204}, {groupBy(1, "Equipment.dat:Category;@SupplierName;@AreaWithParents", 0), active("Equipment.dat"),
                       period("ReplaceDate")}),
        panel({6205}, {groupBy(1, "Equipment.dat:@AreaWithParents", 0), active("Equipment.dat")}),
        panel({6212}, {groupBy(1, "EquipmentHistory.dat:@EquipmentDescription;@ActionDescription;@CompanyName", 1),
                       active("Equipment.dat")}),
        panel({6302}, {groupBy(1, "Committee.dat:@AreaWithParents", 0)}),
        panel({6312}, {groupBy(1, "CommitteeMeeting.dat:@CommitteeNameWithParents;Type|Committee.dat:@AreaWithParents", 1),
                       period("StartDate")}),
        panel({6322}, {groupBy(1, "CommitteeAudit.dat:@CommitteeNameWithParents;Category;Type;@PerformCompanyName;"
                                  "@AreaWithParents", 1),
                       plain(2, "For", "All;Not Resolved", 0, {{clear("FinishDate")}, {set("FinishDate", "=", "")}})}),
        panel({6332}, {groupBy(1, "CommitteeIssue.dat:@CommitteeNameWithParents;Action;Category;Category2"
                                  "|Committee.dat:@AreaWithParents", 1),
                       plain(2, "For", "All;Incomplete", 0, {{clear("ResolveDate")}, {set("ResolveDate", "=", "")}})}),
        panel({6334}, {groupBy(1, "CommitteeIssue.dat:@CommitteeNameWithParents;Category;Category2;Type;@ActionByName"
                                  "|Committee.dat:@AreaWithParents", 1),
                       period("RequireDate")}),
        panel({6342}, {groupBy(1, "CommitteePosition.dat:@CommitteeNameWithParents;Type;@IncumbentName;Role"
                                  "|Committee.dat:@AreaWithParents", 1),
                       active("CommitteePosition.dat", false)}),
        panel({6412, 6414}, {groupBy(1, "AreaGuideline.dat:@AreaWithParents;Category;Type;Target", 1)}),
        panel({6422}, {groupBy(1, "AreaContact.dat:@AreaWithParents;@ContactTypeDescription;@ContactName", 1)}),
        panel({6432}, {}, true,
              {{false, QStringLiteral("optLabel1"), QStringLiteral("AreaTimesheet.dat:PeriodStart"), 4, 8, false},
               {true, QStringLiteral("PeriodStart"), QString(), 62, 4, false},
               {false, QStringLiteral("optLabel2"), QStringLiteral("AreaTimesheet.dat:PeriodEnd"), 5, 28, false},
               {true, QStringLiteral("PeriodEnd"), QString(), 62, 24, false}}),
    };
}

} // namespace

// Finds the panel that lists the report number, or returns nullptr when no panel does; callers
// have to test for that. The pointer refers into the shared table and must not be deleted.
const PanelDef *panelOf(int report)
{
    // Built on the first call and kept until the program ends. The list is const, so pointers
    // handed out earlier stay valid.
    static const QList<PanelDef> table = buildTable();
    // The loop variable has to remain a reference: the address of a copy would be dead as soon as
    // the function returned.
    for (const PanelDef &panel : table)
        if (panel.reports.contains(report))
            return &panel;
    return nullptr;
}

} // namespace ReportOptions
