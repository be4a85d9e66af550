/*
 * Holds the constant tables that drive Insert and Delete on the record windows, with the lookups
 * that read them. A caller goes from a kind and tab to a child table, and from that table's name
 * to the defaults of its new rows; the delete question has a word table of its own. Lookups by
 * kind take the first matching row, while defaultsOf gathers all matches in their written order. A
 * row with tab 0 matches whatever tab is asked for, so a row for one tab of the same kind would
 * have to stand above it.
 */
#include "RecordTables.h"

#include <QList>

namespace RecordTables {

namespace {

// The columns are kind, window component, database table and key counter. Knowledge, Issue and
// Monetary have no row because their entries appear only as child rows linked by StaffCode. The
// Position counter, 311, is also the one used for a position added under a location in SubTables;
// the two must stay equal, since both draw keys for the same table.
const MainTable MainTables[] = {
    {Biography, "TStaff", "Staff", 301},
    {HazardKind, "THazard", "Hazard", 821},
    {IncidentKind, "TIncident", "Incident", 822},
    {EquipmentKind, "TEquipment", "Equipment", 823},
    {CommitteeKind, "TCommittee", "Committee", 824},
    {AreaKind, "TArea", "Area", 825},
    {Structure, "TLocation", "Location", 310},
    {Positions, "TPosition", "Position", 311},
};

// The columns are kind, tab, table, key counter and link field, then optionally ownKey. Each kind
// and tab pair may appear once only, as a second row would never be reached. AreaContact sets
// ownKey, so its counter is not drawn from. The table names must match those in Defaults, apart
// from letter case, or new rows lose their defaults without any error.
const SubTable SubTables[] = {
    {Biography, 5, "Prescription", 330, "StaffCode"},
    {Biography, 6, "MedicalHistory", 315, "StaffCode"},
    {Biography, 8, "Leave", 365, "StaffCode"},
    {Knowledge, 1, "Education", 302, "StaffCode"},
    {Knowledge, 2, "Employment", 303, "StaffCode"},
    {Knowledge, 3, "Performance", 304, "StaffCode"},
    {Knowledge, 4, "Membership", 305, "StaffCode"},
    {Knowledge, 5, "Skill", 306, "StaffCode"},
    {Issue, 0, "Issue", 307, "StaffCode"},
    {Monetary, 0, "Remuneration", 308, "StaffCode"},
    {HazardKind, 2, "HazardAction", 829, "HazardCode"},
    {IncidentKind, 3, "IncidentEmployee", 826, "IncidentCode"},
    {IncidentKind, 4, "IncidentAction", 827, "IncidentCode"},
    {IncidentKind, 5, "IncidentRTW", 838, "IncidentCode"},
    {IncidentKind, 6, "IncidentCompensation", 828, "IncidentCode"},
    {EquipmentKind, 2, "EquipmentHistory", 830, "EquipmentCode"},
    {CommitteeKind, 1, "CommitteePosition", 831, "CommitteeCode"},
    {CommitteeKind, 2, "CommitteeMeeting", 832, "CommitteeCode"},
    {CommitteeKind, 3, "CommitteeAudit", 833, "CommitteeCode"},
    {CommitteeKind, 4, "CommitteeIssue", 834, "CommitteeCode"},
    {AreaKind, 1, "AreaContact", 835, "AreaCode", true},
    {AreaKind, 2, "AreaGuideline", 836, "AreaCode"},
    {AreaKind, 3, "AreaTimesheet", 837, "AreaCode"},
    {Structure, 1, "Position", 311, "LocationCode"},
    {Structure, 2, "LocationPolicy", 316, "LocationCode"},
    {Positions, 1, "PositionStaff", 313, "PositionCode"},
    {Positions, 2, "PositionEducation", 897, "PositionCode"},
    {Positions, 3, "PositionSkill", 312, "PositionCode"},
    {Positions, 4, "PositionSuccessor", 314, "PositionCode"},
};

// The knowledge rows' defaults (Education ... Skill) come with the shared history-entry routine.
const Default Defaults[] = {
    {"MedicalHistory", "AttendedFlag", Source::Value, false},
    {"Leave", "ApprovedYes", Source::OptionBoolean, {}, "lveUseAutoApprove"},
    {"Leave", "ApprovedBy", Source::UserContact, {}, nullptr, "lveUseAutoApprove"},
    {"Leave", "ApprovedDate", Source::Today, {}, nullptr, "lveUseAutoApprove"},
    {"Leave", "ApprovedTime", Source::Now, {}, nullptr, "lveUseAutoApprove"},
    {"Leave", "ApprovedNo", Source::Value, false},
    {"Leave", "TakenYes", Source::OptionBoolean, {}, "lveUseAutoConfirm"},
    {"Leave", "TakenEnteredBy", Source::UserContact, {}, nullptr, "lveUseAutoConfirm"},
    {"Leave", "TakenEnteredDate", Source::Today, {}, nullptr, "lveUseAutoConfirm"},
    {"Leave", "TakenEnteredTime", Source::Now, {}, nullptr, "lveUseAutoConfirm"},
    {"Leave", "TakenNo", Source::Value, false},
    {"Leave", "PayrolledFlag", Source::Value, false},
    {"Leave", "IsAction", Source::Value, false},
    {"Leave", "Status", Source::Value, QStringLiteral("R")},
    {"Leave", "Duration", Source::Value, 0},
    {"Leave", "DurationType", Source::DurationUnit, {}, "bioLeavePrefUnit"},
    {"Issue", "Type", Source::Value, QStringLiteral("G"), nullptr, nullptr, 1},
    {"Issue", "Type", Source::Value, QStringLiteral("C"), nullptr, nullptr, 2},
    {"Remuneration", "Amount", Source::Value, 0},
    {"Remuneration", "OnCost", Source::Value, 0},
    {"Remuneration", "AmountTotal", Source::Value, 0},
    {"Remuneration", "FBT", Source::Value, 0},
    {"Remuneration", "AmountTotalPlusFBT", Source::Value, 0},
    {"Remuneration", "Active", Source::Value, true},
    {"Remuneration", "Indicator", Source::Value, 1059},
    {"Remuneration", "EffectiveDate", Source::Today},
    {"Remuneration", "SuperAmount", Source::Value, 0},
    {"Remuneration", "SuperFlag", Source::Value, false},
    {"HazardAction", "CompleteFlag", Source::Value, false},
    {"IncidentAction", "MeasureIncFlag", Source::Value, false},
    {"IncidentAction", "CompletedFlag", Source::Value, false},
    {"IncidentAction", "ShowInHistoryFlag", Source::Value, false},
    {"IncidentAction", "ShowInCompFlag", Source::Value, false},
    {"IncidentAction", "ShowinLeaveFlag", Source::Value, false},
    {"IncidentAction", "LostTimeType", Source::DurationUnit, {}, "areaTimePrefUnit"},
    {"IncidentCompensation", "RejectFlag", Source::Value, false},
    {"CommitteePosition", "Active", Source::Value, true},
    {"AreaContact", "ParentFlag", Source::Value, false},
    {"AreaGuideline", "Active", Source::Value, true},
    {"AreaGuideline", "ShowInPolicyFlag", Source::Value, false},
    {"AreaTimesheet", "DurationType", Source::DurationUnit, {}, "areaTimePrefUnit"},
    {"Position", "Active", Source::Value, true},
    {"Position", "Level", Source::Value, 1},
    {"Position", "ParentCode", Source::Value, 0},
    {"Position", "WorkerCompPercent", Source::Value, 0},
    {"Position", "Equivalence", Source::Value, 100},
    {"Position", "Created", Source::ParentCreated, {}, "FLocationWork"},
    {"LocationPolicy", "Active", Source::Value, true},
    {"LocationPolicy", "IsGuideline", Source::Value, false},
    {"PositionStaff", "Ratio", Source::Value, 100},
    {"PositionStaff", "Start", Source::LaterOfTodayAndParentCreated, {}, "FPositionWork"},
    {"PositionStaff", "Active", Source::Value, true},
    {"PositionSkill", "ChangeDate", Source::Today},
    {"PositionSuccessor", "SucceedFlag", Source::Value, false},
};

// One row of the delete question's wording. The table word is text for the user and need not be
// the database name: Issue shows "Issues" and IncidentEmployee shows "Victim".
struct Words
{
    int kind;
    int tab; // 0: every tab
    // Plain literals, converted to QString only when a row is returned. An empty table word, as on
    // the first area tab, still counts as a match and stops the search.
    const char *item;
    const char *table;
};
// The incident's return-to-work tab is named by its caption.
const Words DeleteWordTable[] = {
    {Knowledge, 1, "item", "Education"},
    {Knowledge, 2, "item", "Employment"},
    {Knowledge, 3, "item", "Performance"},
    {Knowledge, 4, "item", "Membership"},
    {Knowledge, 5, "item", "Skill"},
    {Issue, 0, "item", "Issues"},
    {Monetary, 0, "item", "Remuneration"},
    {HazardKind, 0, "item", "Action"},
    {IncidentKind, 2, "item", "Occurrence"},
    {IncidentKind, 3, "item", "Victim"},
    {IncidentKind, 4, "item", "Action"},
    {IncidentKind, 5, "item", "RTW"},
    {IncidentKind, 6, "item", "Compensation"},
    {EquipmentKind, 0, "item", "History"},
    {CommitteeKind, 1, "item", "Position"},
    {CommitteeKind, 2, "item", "Meeting"},
    {CommitteeKind, 3, "item", "Audit"},
    {CommitteeKind, 4, "item", "Issue"},
    {AreaKind, 1, "Item", ""},
    {AreaKind, 2, "Item", "Guideline"},
    {AreaKind, 3, "Item", "Timesheet"},
    {Structure, 2, "item", "Policy"},
    {Positions, 1, "Staff Member", "Position"},
    {Positions, 2, "Educ/Train", "Position"},
    {Positions, 3, "Skill", "Position"},
    {Positions, 4, "Successor", "Position"},
};

} // namespace

// A linear search is enough for so few rows. The result points into the constant array, so callers
// neither free it nor need to copy it. Kind 4, for example, gives nullptr, which callers must test
// for.
const MainTable *mainTableOf(int kind)
{
    for (const MainTable &row : MainTables)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

std::span<const SubTable> subTables()
{
    // The span is a view of the array, not a copy, and stays usable for the life of the program.
    return SubTables;
}

const SubTable *subTableOf(int kind, int tab)
{
    // Kind 4 with tab 2 finds the Issue row through its tab 0. Kind 2 with tab 5 finds
    // Prescription, but kind 2 with tab 3 matches nothing and gives nullptr.
    for (const SubTable &row : SubTables)
        if (row.kind == kind && (row.tab == 0 || row.tab == tab))
            return &row;
    return nullptr;
}

// Gathers pointers to the constant rows, so the list is cheap to copy and its entries stay valid.
// An unknown table gives an empty list. The option in whenOption is not tested here; whoever
// applies the defaults has to do that.
QList<const Default *> defaultsOf(const QString &table, int tab)
{
    QList<const Default *> found;
    // The array order is kept because it is the order of writing. For the table "Issue", tab 1
    // yields Type "G", tab 2 yields Type "C", and another tab yields no default at all.
    for (const Default &row : Defaults)
        if (table.compare(QLatin1String(row.table), Qt::CaseInsensitive) == 0 && (row.tab == 0 || row.tab == tab))
            found << &row;
    return found;
}

// Rows of the word table are tried first and the switch covers the rest. Kind 12 with tab 3 gives
// "Skill" and "Position" from its row, while kind 12 with tab 5 falls through to the switch.
DeleteWords deleteWordsOf(int kind, int tab)
{
    for (const Words &row : DeleteWordTable)
        if (row.kind == kind && (row.tab == 0 || row.tab == tab))
            return {QLatin1String(row.item), QLatin1String(row.table)};
    // A page without a word of its own keeps the kind's item word and names no table.
    switch (kind) {
    // Keeps the capital letter that the area rows of the word table use.
    case AreaKind:
        return {QStringLiteral("Item"), QString()};
    // The other way round from the default: the table is known for any tab, but there is no item
    // word to fall back on.
    case Positions:
        return {QString(), QStringLiteral("Position")};
    default:
        // The range test relies on the numeric order of the kinds, 3 to 11; a kind added between
        // them gets "item" too. Biography, 2, lies below it and gets two empty words.
        return {kind >= Knowledge && kind <= Structure ? QStringLiteral("item") : QString(), QString()};
    }
}

} // namespace RecordTables
