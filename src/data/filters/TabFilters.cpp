/*
 * Builds the filter text a child list takes when a tab of its tab filter is picked. A constant
 * table holds one entry per handler; a caller can find its entry by handler name, or by record
 * kind and tab control, gets the base condition from tabFilterBase and passes it to tabFilterText,
 * which adds the condition of the selected tab. The functions only read the table and return text,
 * so applying the result is left to the caller. The lookups answer with pointers into that table,
 * which last as long as the program and must not be freed.
 */
#include "TabFilters.h"

#include <iterator>

namespace CustomData {

namespace {

// A null name marks an unused tag slot; tabFilterText answers nullopt for it.
constexpr TabFilterColumn None{};
// A column compared without quotes: its value goes into the filter text trimmed but otherwise as
// it stands.
constexpr TabFilterColumn code(const char *name) { return {name, false}; }
// A text column, whose value passes through quotedFilterValue.
constexpr TabFilterColumn text(const char *name) { return {name, true}; }

// The tab control's Tag counts the tags from 1, so the order inside the inner braces matters: for
// the skills entry of kind 3, Tag 1 is SkillCode, Tag 2 Type and Tag 3 Category. The column names
// go into the filter text unchanged and have to match the child table's fields.
const TabFilterDecl TabFilterTable[] = {
    {"TFBiog.tbcMedHistoryTabFilterChange", 2, "tbcMedHistoryTabFilter", "TMedicalHistory", "StaffCode",
     {code("ActionCode"), text("Category"), None}, 6, nullptr},
    {"TFBiog.tbcLeaveTabFilterChange", 2, "tbcLeaveTabFilter", "TStaffLeave", "StaffCode",
     {code("LeaveCode"), text("Category"), None}, 8, nullptr},
    {"TFKnowledge.tbcEducationTabFilterChange", 3, "tbcEducationTabFilter", "TStaffEducation", "StaffCode",
     {code("CourseCode"), text("Category"), None}, 1, "TFKnowledge.AreaLocationArrange"},
    {"TFKnowledge.tbcEmploymentTabFilterChange", 3, "tbcEmploymentTabFilter", "TStaffEmployment", "StaffCode",
     {text("PositionFamily"), text("Reason"), None}, 2, nullptr},
    {"TFKnowledge.tbcPerformanceTabFilterChange", 3, "tbcPerformanceTabFilter", "TStaffPerformance", "StaffCode",
     {code("PerformCode"), None, None}, 3, nullptr},
    {"TFKnowledge.tbcMembershipsTabFilterChange", 3, "tbcMembershipsTabFilter", "TStaffMembership", "StaffCode",
     {code("MemberCode"), None, None}, 4, nullptr},
    {"TFKnowledge.tbcSkillsTabFilterChange", 3, "tbcSkillsTabFilter", "TStaffSkill", "StaffCode",
     {code("SkillCode"), text("Type"), text("Category")}, 5, nullptr},
    {"TFIssue.tbcGeneralTabFilterChange", 4, "tbcGeneralTabFilter", "TStaffIssue", nullptr,
     {code("ItemCode"), None, None}, 1, nullptr},
    {"TFMonetary.tbcRemunerationTabFilterChange", 5, "tbcRemunerationTabFilter", "TStaffRemuneration", "StaffCode",
     {code("ComponentCode"), code("Indicator"), text("Reason")}, 1, nullptr},
    {"TFHazard.tbcActionTabFilterChange", 6, "tbcActionTabFilter", "THazardAction", "HazardCode",
     {code("ActionCode"), text("Category"), None}, 2, nullptr},
    {"TFIncident.tbcActionTabFilterChange", 7, "tbcActionTabFilter", "TIncidentAction", "IncidentCode",
     {code("ActionCode"), text("Type"), text("Category")}, 4, nullptr},
    {"TFIncident.tbcRTWTabFilterChange", 7, "tbcRTWTabFilter", "TIncidentRTW", "IncidentCode",
     {code("ActionCode"), None, None}, 5, nullptr},
    {"TFIncident.tbcCompensationTabFilterChange", 7, "tbcCompensationTabFilter", "TIncidentCompensation",
     "IncidentCode", {code("ActionCode"), None, None}, 6, nullptr},
    {"TFEquipment.tbcHistoryTabFilterChange", 8, "tbcHistoryTabFilter", "TEquipmentHistory", "EquipmentCode",
     {code("ActionCode"), text("Category"), None}, 2, nullptr},
    {"TFCommittee.tbcDetailsTabFilterChange", 9, "tbcDetailsTabFilter", "TCommitteePosition", "CommitteeCode",
     {text("Type"), text("Role"), None}, 1, nullptr},
    {"TFCommittee.tbcMeetingsTabFilterChange", 9, "tbcMeetingsTabFilter", "TCommitteeMeeting", "CommitteeCode",
     {text("Type"), None, None}, 2, nullptr},
    {"TFCommittee.tbcAuditsTabFilterChange", 9, "tbcAuditsTabFilter", "TCommitteeAudit", "CommitteeCode",
     {text("Type"), text("Category"), None}, 3, nullptr},
    {"TFCommittee.tbcIssuesTabFilterChange", 9, "tbcIssuesTabFilter", "TCommitteeIssue", "CommitteeCode",
     {text("Type"), text("Category"), text("Category2")}, 4, nullptr},
    {"TFArea.tbcGuidelinesTabFilterChange", 10, "tbcGuidelinesTabFilter", "TAreaGuideline", "AreaCode",
     {text("Type"), text("Category"), text("Target")}, 2, nullptr},
    {"TFStructure.tbcPolicyTabFilterChange", 11, "tbcPolicyTabFilter", "TLocationPolicy", "LocationCode",
     {text("Type"), text("Category"), text("Target")}, 2, nullptr},
    {"TFPositionForm.tbcEducationTabFilterChange", 12, "tbcEducationTabFilter", "TPositionEducation", "PositionCode",
     {code("CourseCode"), text("Category"), None}, 2, "TFPositionForm.ShowAreaFields"},
    {"TFPositionForm.tbcSkillsTabFilterChange", 12, "tbcSkillsTabFilter", "TPositionSkill", "PositionCode",
     {code("SkillCode"), text("Type"), text("Category")}, 3, nullptr},
};

} // namespace

// The count is written through the pointer without a test, so it must not be null.
const TabFilterDecl *tabFilterDecls(int *count)
{
    *count = int(std::size(TabFilterTable));
    return TabFilterTable;
}

// An unknown handler gives nullptr, so the result has to be tested before use.
const TabFilterDecl *tabFilterByHandler(const QString &handler)
{
    for (const TabFilterDecl &decl : TabFilterTable)
        if (handler.compare(QLatin1String(decl.handler), Qt::CaseInsensitive) == 0)
            return &decl;
    return nullptr;
}

// The control name alone is not unique: tbcEducationTabFilter stands under kinds 3 and 12,
// tbcActionTabFilter under 6 and 7.
const TabFilterDecl *tabFilterByControl(int kind, const QString &tabControl)
{
    // The four employee kinds' forms each hold their own pages; the kind decides the form.
    for (const TabFilterDecl &decl : TabFilterTable)
        if (decl.kind == kind && tabControl.compare(QLatin1String(decl.tabControl), Qt::CaseInsensitive) == 0)
            return &decl;
    return nullptr;
}

QString quotedFilterValue(const QString &value)
{
    QString doubled = value;
    // Without the doubling an apostrophe in the value would end the quoted text early and break
    // the expression.
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// For main code 42 the leave entry gives StaffCode = 42, while the issue entry on page 2 gives
// (Type = 'C') and (StaffCode = 42).
QString tabFilterBase(const TabFilterDecl &decl, qint64 mainCode, int activePage)
{
    const QString code = QString::number(mainCode);
    if (decl.baseColumn)
        return QLatin1String(decl.baseColumn) + QLatin1String(" = ") + code;
    // Issues: the general entries and the clothing share one table, told apart by their type.
    static const char *const IssueTypes[] = {"G", "C"};
    // Pages count from 1 and the array from 0, hence the later minus one; an empty base is a
    // result tabFilterText accepts.
    if (activePage < 1 || activePage > int(std::size(IssueTypes)))
        return QString();
    return QLatin1String("(Type = ") + quotedFilterValue(QLatin1String(IssueTypes[activePage - 1]))
         + QLatin1String(") and (StaffCode = ") + code + QLatin1Char(')');
}

std::optional<QString> tabFilterText(const TabFilterDecl &decl, const QString &base, int selectedTab, int tag,
                                     const QString &value)
{
    // Either zero drops the narrowing and leaves the base alone, even when that is empty.
    if (selectedTab == 0 || tag == 0)
        return base;
    // The range is tested before the array is read. An answer of nullopt is not the same as an
    // empty text, which is a filter without any condition.
    if (tag < 1 || tag > int(std::size(decl.tags)) || !decl.tags[tag - 1].name)
        return std::nullopt;
    const TabFilterColumn &column = decl.tags[tag - 1];
    // On the leave entry with base StaffCode = 42, Tag 2 and value Sick give StaffCode = 42 and
    // Category = 'Sick'; Tag 1 and value 7 give StaffCode = 42 and LeaveCode = 7.
    const QString condition = QLatin1String(column.name) + QLatin1String(" = ")
                            + (column.quoted ? quotedFilterValue(value) : value.trimmed());
    // Without a base (issues off their two pages) the condition stands alone.
    return base.isEmpty() ? condition : base + QLatin1String(" and ") + condition;
}

} // namespace CustomData
