/*
 * Builds the fixed part of the alert tree from a static table and finds the e-mail group for a
 * record. Each table entry carries its caption source, its condition and the record it answers
 * for. EmailRecordsAdd walks the table once, tests an entry against the rights, the catalogue and
 * the codes appended so far, and writes a row when it passes. Because conditions look back at
 * earlier codes, a node has to stand after the one it depends on. emailGroupOf reads the same
 * table without those tests, so its answer does not depend on the user.
 */
#include "StandardAlertTree.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "screens/catalogue/FormCatalogue.h"

#include <QSet>

namespace EmailCustom {
namespace {

// Says whether a caption is the text written in the table, the name of a record kind, or the
// caption of one of that kind's tabs. The last two are looked up when the row is appended.
enum class CaptionFrom { Literal, KindName, TabCaption };

// Only the members its source needs are filled. Because it holds numbers instead of names, the
// static node table can be set up without reading the catalogue; captionOf reads it later.
struct Caption
{
    CaptionFrom from;
    const char *text = "";
    int kind = 0;
    int tab = 0;
};

Caption literal(const char *text) { return {CaptionFrom::Literal, text}; }
Caption kindName(int kind) { return {CaptionFrom::KindName, "", kind}; }
Caption tabCaption(int kind, int tab) { return {CaptionFrom::TabCaption, "", kind, tab}; }

// Plays two parts in a node: what must be visible before the node is appended, and which record's
// e-mail window the node answers for. The meaning of tab 0 differs slightly between the two.
struct KindTab
{
    int kind = 0; // 0: none
    int tab = 0;  // 0: the kind's own record (or, in a condition, the kind itself)
};

// When a node is appended: the node it goes with (appended before it), the right, the record
// kind or tab that must be shown. Zero fields are not checked.
struct Condition
{
    int with = 0;
    int right = 0;
    KindTab shown;
};

// One row of the tree. The code becomes both Code and TreeKey of the row. Level 1 holds the root
// and the nodes directly under it, level 2 the nodes for single tables; the form puts the
// definitions below those at level 3 and switches its buttons by that number.
struct Node
{
    int code;
    int sortDisplay;
    const char *group;
    int parent;
    const char *table;
    int level;
    Caption caption;
    Condition condition;
    KindTab answers; // the record whose e-mail window lists this group's definitions
};

using namespace Rights;

// For the root, which has to be there whatever the rights, since the other level 1 nodes hang from
// it.
Condition always() { return {0, 0, {}}; }
// For a child with no tab of its own in the catalogue: it appears exactly when the named node did.
Condition with(int node) { return {node, 0, {}}; }
// With a kind, both the right and the kind's visibility are needed: right(ReportStaffKnowledge, 3)
// fails when kind 3 is hidden even if the user holds the right. Without a kind the right alone
// decides.
Condition right(int right, int kind = 0) { return {0, right, {kind, 0}}; }
// Node 120 uses all four: node 110 must have been appended, tab 4 of kind 2 must be visible and
// the user must hold ReportStaffMedical. Node 131 leaves the right out, as node 130 has already
// been tested for it. The named node need not be the parent: 120 hangs from the root but depends
// on 110.
Condition withTab(int node, int kind, int tab, int right = 0) { return {node, right, {kind, tab}}; }

// The tree in the order it is appended (which is not the order of the codes).
const Node nodes[] = {
    {1, 0, "HRStaff", 1, "Staff.DAT", 1, literal("Standard Alerts"), always(), {}},
    {100, 1, "HRStaff", 1, "Staff.DAT", 1, literal("General"), right(ReportGeneral), {}},
    {110, 1, "HRStaff", 1, "Staff.DAT", 1, kindName(2), right(ReportStaffBiographical, 2), {}},
    {111, 1, "HRStaffBiog", 110, "Staff.DAT", 2, literal("General"), with(110), {2, 0}},
    {112, 2, "HRStaffPassport", 110, "Passport.DAT", 2, literal("Passports"), with(110), {}},
    {113, 3, "HRStaffVisa", 110, "Visa.DAT", 2, literal("Visas"), with(110), {}},
    {114, 4, "HRStaffCitizenship", 110, "Citizenship.DAT", 2, literal("Citizenship"), with(110), {}},
    {115, 5, "HRStaffChildren", 110, "Children.DAT", 2, literal("Children"), with(110), {}},
    {116, 6, "HRStaffConsiderations", 110, "EmergencyConsideration.DAT", 2, literal("Considerations"), with(110), {}},
    {120, 1, "HRStaffMedical", 1, "Staff.DAT", 1, tabCaption(2, 4), withTab(110, 2, 4, ReportStaffMedical), {}},
    {121, 1, "HRStaffMedical", 120, "Medical.DAT", 2, literal("Issues"), with(120), {2, 4}},
    {122, 2, "HRStaffInoculation", 120, "Inoculation.DAT", 2, literal("Inoculation"), with(120), {}},
    {124, 3, "HRStaffBiog_6", 120, "Prescription.DAT", 2, tabCaption(2, 5), with(120), {2, 5}},
    {123, 4, "HRStaffBiog_5", 120, "MedicalHistory.DAT", 2, tabCaption(2, 6), with(120), {2, 6}},
    {160, 4, "HRStaffLeave", 1, "", 1, tabCaption(2, 8), withTab(110, 2, 8, ReportStaffLeave), {}},
    {161, 1, "HRStaffBiog_7", 160, "LeaveAccrual.DAT", 2, tabCaption(2, 7), with(160), {2, 7}},
    {162, 2, "HRStaffBiog_8", 160, "Leave.DAT", 2, literal("History"), with(160), {2, 8}},
    {130, 2, "HRStaffKnow", 1, "", 1, kindName(3), right(ReportStaffKnowledge, 3), {3, 0}},
    {131, 1, "HRStaffKnow_1", 130, "Education.DAT", 2, tabCaption(3, 1), withTab(130, 3, 1), {3, 1}},
    {132, 2, "HRStaffKnow_2", 130, "Employment.DAT", 2, tabCaption(3, 2), withTab(130, 3, 2), {3, 2}},
    {133, 3, "HRStaffKnow_3", 130, "Performance.DAT", 2, tabCaption(3, 3), withTab(130, 3, 3), {3, 3}},
    {134, 4, "HRStaffKnow_4", 130, "Membership.DAT", 2, tabCaption(3, 4), withTab(130, 3, 4), {3, 4}},
    {135, 5, "HRStaffKnow_5", 130, "Skill.DAT", 2, tabCaption(3, 5), withTab(130, 3, 5), {3, 5}},
    {140, 3, "HRStaffIssue", 1, "", 1, kindName(4), right(ReportStaffIssue, 4), {4, 0}},
    {141, 1, "HRStaffIssu_1", 140, "Issue.DAT", 2, tabCaption(4, 1), withTab(140, 4, 1), {4, 1}},
    {150, 4, "HRStaffMonetary", 1, "", 1, kindName(5), right(ReportStaffMonetary, 5), {5, 0}},
    {151, 1, "HRStaffMone_1", 150, "Remuneration.DAT", 2, tabCaption(5, 1), withTab(150, 5, 1), {5, 1}},
    {220, 10, "HRCompStruc", 1, "", 1, kindName(11), right(ReportStructure, 11), {}},
    {221, 1, "HRCompStruc", 220, "Location.DAT", 2, tabCaption(11, 1), withTab(220, 11, 1), {11, 1}},
    {222, 2, "HRCompStruc_1", 220, "LocationPolicy.DAT", 2, tabCaption(11, 2), withTab(220, 11, 2), {11, 2}},
    {230, 11, "HRCompPos", 1, "Position.DAT", 1, kindName(12), right(ReportPosition, 12), {}},
    {231, 1, "HRCompPos", 230, "Position.DAT", 2, tabCaption(12, 1), withTab(230, 12, 1), {12, 1}},
    {232, 2, "HRCompPos_1", 230, "PositionStaff.DAT", 2, literal("Incumbent"), with(230), {}},
    {233, 3, "HRCompPos_4", 230, "PositionEducation.DAT", 2, tabCaption(12, 2), withTab(230, 12, 2), {12, 2}},
    {234, 4, "HRCompPos_2", 230, "PositionSkill.DAT", 2, tabCaption(12, 3), withTab(230, 12, 3), {12, 3}},
    {235, 5, "HRCompPos_3", 230, "PositionSuccessor.DAT", 2, tabCaption(12, 4), withTab(230, 12, 4), {12, 4}},
    {170, 5, "PESAFHazard", 1, "", 1, kindName(6), right(ReportHazards, 6), {}},
    {171, 1, "PESAFHazard", 170, "Hazard.DAT", 2, tabCaption(6, 1), withTab(170, 6, 1), {6, 1}},
    {172, 2, "PESAFHazard_1", 170, "HazardAction.DAT", 2, tabCaption(6, 2), withTab(170, 6, 2), {6, 2}},
    {180, 6, "PESAFIncide", 1, "", 1, kindName(7), right(ReportIncidents, 7), {}},
    {181, 1, "PESAFIncide", 180, "Incident.DAT", 2, tabCaption(7, 1), withTab(180, 7, 1), {7, 1}},
    {182, 2, "PESAFIncide_1", 180, "IncidentEmployee.DAT", 2, tabCaption(7, 3), withTab(180, 7, 3), {7, 3}},
    {183, 3, "PESAFIncide_2", 180, "IncidentAction.DAT", 2, tabCaption(7, 4), withTab(180, 7, 4), {7, 4}},
    {185, 4, "PESAFIncide_4", 180, "IncidentRTW.DAT", 2, tabCaption(7, 5), withTab(180, 7, 5), {7, 5}},
    {184, 5, "PESAFIncide_3", 180, "IncidentCompensation.DAT", 2, tabCaption(7, 6), withTab(180, 7, 6), {7, 6}},
    {190, 7, "PESAFEquipm", 1, "", 1, kindName(8), right(ReportEquipment, 8), {}},
    {191, 1, "PESAFEquipm", 190, "Equipment.DAT", 2, tabCaption(8, 1), withTab(190, 8, 1), {8, 1}},
    {192, 2, "PESAFEquipm_1", 190, "EquipmentHistory.DAT", 2, tabCaption(8, 2), withTab(190, 8, 2), {8, 2}},
    {200, 8, "PESACommit", 1, "", 1, kindName(9), right(ReportCommittee, 9), {}},
    {201, 1, "PESAFCommit", 200, "Committee.DAT", 2, tabCaption(9, 1), withTab(200, 9, 1), {9, 1}},
    {203, 3, "PESAFCommit_2", 200, "CommitteeMeeting.DAT", 2, tabCaption(9, 2), withTab(200, 9, 2), {9, 2}},
    {204, 4, "PESAFCommit_3", 200, "CommitteeAudit.DAT", 2, tabCaption(9, 3), withTab(200, 9, 3), {9, 3}},
    {205, 5, "PESAFCommit_4", 200, "CommitteeIssue.DAT", 2, tabCaption(9, 4), withTab(200, 9, 4), {9, 4}},
    {202, 2, "PESAFCommit_1", 200, "CommitteePosition.DAT", 2, literal("Positons"), with(200), {}},
    {210, 9, "PESAFArea", 1, "", 1, kindName(10), right(ReportArea, 10), {}},
    {211, 1, "PESAFArea", 210, "Area.DAT", 2, tabCaption(10, 1), withTab(210, 10, 1), {10, 1}},
    {212, 2, "PESAFArea_1", 210, "AreaGuideline.DAT", 2, tabCaption(10, 2), withTab(210, 10, 2), {10, 2}},
    {214, 3, "PESAFArea_1", 210, "AreaTimesheet.DAT", 2, tabCaption(10, 3), withTab(210, 10, 3), {10, 3}},
    {213, 2, "PESAFArea_2", 210, "AreaContact.DAT", 2, literal("Contacts"), with(210), {}},
    {101, 1, "PESAFCompany", 100, "Company.DAT", 2, literal("Companies"), right(ReportGeneral), {}},
    {102, 2, "PESAFContact", 100, "Contact.DAT", 2, literal("Contacts"), right(ReportGeneral), {}},
};

// The kind and tab numbers index the catalogue directly, without a range check, so a number put
// into the node table must exist there.
QString captionOf(const Caption &caption)
{
    switch (caption.from) {
    case CaptionFrom::KindName:
        return TovrinCommon::FormInfo[caption.kind].Name;
    case CaptionFrom::TabCaption:
        return TovrinCommon::tabOf(caption.kind, caption.tab).Caption;
    case CaptionFrom::Literal:
        break;
    }
    return QString::fromUtf8(caption.text);
}

// Kind 0 means nothing is asked and passes. Tab 0 asks for the kind's own visibility; another tab
// asks for that tab's flag alone, not the kind's as well.
bool shown(const KindTab &shown)
{
    if (shown.kind == 0)
        return true;
    return shown.tab == 0 ? TovrinCommon::FormInfo[shown.kind].Visible
                          : TovrinCommon::tabOf(shown.kind, shown.tab).Visible;
}

// The three tests are joined by "and", and a zero part counts as met. A skipped node is missing
// from the set, so those that depend on it are skipped in turn: without 110, neither 120 nor its
// child 121 is appended.
bool holds(const Condition &condition, const QSet<int> &appended)
{
    return (condition.with == 0 || appended.contains(condition.with))
        && (condition.right == 0 || Rights::user(condition.right)) && shown(condition.shown);
}

void setText(Engine::DataSet &list, const char *field, const QString &value)
{
    list.fieldByName(QLatin1String(field))->setAsString(value);
}

void setInteger(Engine::DataSet &list, const char *field, int value)
{
    list.fieldByName(QLatin1String(field))->setValue(value);
}

// A node row: its own columns, empty texts and no flags elsewhere; recipients and time stay null.
void appendNode(Engine::DataSet &list, const Node &node)
{
    list.append();
    setInteger(list, "Code", node.code);
    setInteger(list, "SortDisplay", node.sortDisplay);
    setText(list, "EmailGroup", QLatin1String(node.group));
    setInteger(list, "ParentCode", node.parent);
    setText(list, "UseTable", QLatin1String(node.table));
    setInteger(list, "Level", node.level);
    setText(list, "Description", captionOf(node.caption));
    // The two tree columns are filled only when the list has them, so a list without them can take
    // the same rows.
    if (list.findField(QStringLiteral("TreeKey"))) {
        setInteger(list, "TreeKey", node.code);
        // The root names itself as parent (code 1, parent 1). The tree gets 0 for it instead, a
        // key no node has, so that the root does not become its own child.
        setInteger(list, "TreeParent", node.code == node.parent ? 0 : node.parent);
    }
    // Written as empty strings rather than left null, so a node row reads like a definition whose
    // texts are blank. An alert added under the node copies several of these values.
    for (const char *empty : {"UseField", "DescriptionShort", "DefaultMerge", "Trigger", "TriggerBase", "TriggerType",
                              "ChangeFields"})
        setText(list, empty, QString());
    setInteger(list, "TriggerNbr", 0);
    // With EnableFlag false here, an alert added under the node starts disabled, as it copies that
    // flag from the node.
    for (const char *flag : {"EnableFlag", "AutoSendFlag", "RecurFlag", "recNew", "recDelete", "recModify"})
        list.fieldByName(QLatin1String(flag))->setValue(false);
    list.post();
}

// Name, type and size of one list column; the size is 0 where the type needs none.
struct Column
{
    const char *name;
    Engine::FieldType type;
    int size;
};

// Column names matter beyond this list: the form copies values to and from the stored definitions
// by equal name, so a column renamed here would silently stop being loaded and saved. TreeKey and
// TreeParent exist for the tree alone and are set separately.
const Column listColumns[] = {
    {"Code", Engine::FieldType::Integer, 0},         {"SortDisplay", Engine::FieldType::Integer, 0},
    {"EmailGroup", Engine::FieldType::String, 30},   {"ParentCode", Engine::FieldType::Integer, 0},
    {"UseTable", Engine::FieldType::String, 30},     {"UseField", Engine::FieldType::String, 30},
    {"Level", Engine::FieldType::Integer, 0},        {"Description", Engine::FieldType::String, 50},
    {"DescriptionShort", Engine::FieldType::String, 10}, {"EnableFlag", Engine::FieldType::Boolean, 0},
    {"DefaultMerge", Engine::FieldType::String, 30}, {"ToFld", Engine::FieldType::Memo, 0},
    {"CCFld", Engine::FieldType::Memo, 0},           {"BCFld", Engine::FieldType::Memo, 0},
    {"Trigger", Engine::FieldType::String, 1},       {"AutoSendFlag", Engine::FieldType::Boolean, 0},
    {"TriggerBase", Engine::FieldType::String, 50},  {"TriggerNbr", Engine::FieldType::Integer, 0},
    {"TriggerType", Engine::FieldType::String, 10},  {"TriggerTime", Engine::FieldType::Time, 0},
    {"RecurFlag", Engine::FieldType::Boolean, 0},    {"recNew", Engine::FieldType::Boolean, 0},
    {"recDelete", Engine::FieldType::Boolean, 0},    {"recModify", Engine::FieldType::Boolean, 0},
    {"ChangeFields", Engine::FieldType::String, 250}, {"FolderId", Engine::FieldType::Integer, 0},
    // The tree's own key and parent: a node's code, a definition's code negated.
    {"TreeKey", Engine::FieldType::Integer, 0},      {"TreeParent", Engine::FieldType::Integer, 0},
};

} // namespace

void defineDefinitionList(Engine::MemTable &list)
{
    list.setName(QStringLiteral("memOptionList"));
    for (const Column &column : listColumns)
        list.addField(QLatin1String(column.name), column.type, column.size);
    // Unique while the rows are being loaded. The form later switches to a display-order index,
    // which is why the two kinds of keys must differ by themselves.
    list.setIndexFieldNames(QStringLiteral("TreeKey"));
    list.setUniqueIndex(true);
}

void EmailRecordsAdd(Engine::DataSet &list)
{
    // Codes of the nodes written so far, against which later conditions are tested.
    QSet<int> appended;
    const bool done = TovrinCommon::Guarded(QStringLiteral("EmailCustom.EmailRecordsAdd"), [&] {
        for (const Node &node : nodes) {
            if (!holds(node.condition, appended))
                continue;
            appendNode(list, node);
            // Recorded after the row is written, so the set names rows that are really in the
            // list.
            appended.insert(node.code);
        }
    });
    // The row being written when it failed goes; those before it stay.
    if (!done && list.state() != Engine::DataSetState::Browse)
        list.cancel();
}

// An exact match on kind and tab returns at once; the fallback is used after the whole table has
// been searched. Kind 2 with tab -1 becomes tab 0 and finds node 111, "HRStaffBiog". Kind 11 with
// tab 0 has no node of its own and takes that of its tab 1, "HRCompStruc". Kind 3 with tab 9 finds
// nothing and gives an empty string.
QString emailGroupOf(int kind, int tab)
{
    const int wanted = tab < 0 ? 0 : tab;
    const Node *fallback = nullptr; // a kind whose own record is its first tab's
    for (const Node &node : nodes) {
        if (node.answers.kind != kind)
            continue;
        if (node.answers.tab == wanted)
            return QLatin1String(node.group);
        // Kept aside instead of returned, so that a node for the kind's own record still wins
        // wherever it stands in the table. A request for a tab other than 0 gets no fallback.
        if (wanted == 0 && node.answers.tab == 1)
            fallback = &node;
    }
    return fallback ? QLatin1String(fallback->group) : QString();
}

} // namespace EmailCustom
