/*
 * Fills a memory table with the tree of graphs the current user may choose: group rows at the top,
 * graph rows beneath them. Two constant tables describe the rows by code, caption, right and the
 * record kinds or tabs they depend on. ReportRecordsAdd() walks the groups and then the graphs,
 * drops rows whose right or visibility test fails, resolves each caption and appends the row. The
 * memory table must have been given its fields by defineGraphTable() first.
 */
#include "GraphCatalogue.h"

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "screens/catalogue/FormCatalogue.h"

#include <initializer_list>

namespace GraphCatalogue {
namespace {

// Where a caption comes from: a fixed text, a record kind's name, or a tab's caption, each with
// an optional prefix and suffix.
enum class CaptionFrom { Literal, KindName, TabCaption };

// A recipe for a caption, not the finished text: names of kinds and tabs are looked up when the
// row is written, so the table follows whatever the form catalogue holds at that moment. The
// helpers below fill the members by position, so reordering them changes the meaning of every row.
struct Caption
{
    CaptionFrom from;
    const char *text; // the literal, or the suffix of a kind name or tab caption
    int kind = 0;
    int tab = 0;
    // Used for tab captions only; captionOf() ignores it for the other two sources.
    const char *prefix = "";
};

struct TabRef
{
    int kind;
    int tab;
};

// A top-level row. Its code is what graph rows name as their group, so changing a code here means
// changing it in those rows too.
struct GroupRow
{
    int code;
    Caption caption;
    int right;
    int visibleKind;
};

// A selectable graph. It is shown when the user has the right, the kind is visible and every
// listed tab is visible.
struct GraphRow
{
    int code;
    int group;
    Caption caption;
    int right;
    int visibleKind; // 0: no kind to check
    // An initializer_list only refers to its elements. They last here because the rows are
    // namespace-scope constants; a row built in a function and returned would be left with a
    // dangling list.
    std::initializer_list<TabRef> tabs;
};

Caption literal(const char *text) { return {CaptionFrom::Literal, text}; }
Caption kindName(int kind, const char *suffix = "") { return {CaptionFrom::KindName, suffix, kind}; }
// The suffix comes before the prefix in the arguments, although the prefix leads in the text:
// tabCaption(7, 3, ")", "Costs (") puts the caption of tab 3 of kind 7 between the brackets.
Caption tabCaption(int kind, int tab, const char *suffix = "", const char *prefix = "")
{
    return {CaptionFrom::TabCaption, suffix, kind, tab, prefix};
}

// Each row's right and kind are tested when the table is filled. Group 60 takes its name from a
// tab of kind 2, so it shares that kind with group 10 but has a right of its own.
const GroupRow groups[] = {
    {10, kindName(2), Rights::ReportStaffBiographical, 2},
    {60, tabCaption(2, 8), Rights::ReportStaffLeave, 2},
    {30, kindName(3), Rights::ReportStaffKnowledge, 3},
    {40, kindName(4), Rights::ReportStaffIssue, 4},
    {50, kindName(5), Rights::ReportStaffMonetary, 5},
    {70, kindName(11), Rights::ReportStructure, 11},
    {80, kindName(12), Rights::ReportPosition, 12},
    {100, kindName(6), Rights::ReportHazards, 6},
    {110, kindName(7), Rights::ReportIncidents, 7},
    {120, kindName(8), Rights::ReportEquipment, 8},
    {130, kindName(9), Rights::ReportCommittee, 9},
    {140, kindName(10), Rights::ReportArea, 10},
};

// The second number must be a code from the groups above. Rows with kind 0 rely on their tabs
// alone, rows with an empty tab list on their kind alone. Graph 6112 lists tabs of two kinds, 7
// and 6, and goes if either is hidden.
const GraphRow graphs[] = {
    {502, 10, literal("Nbr of People"), Rights::ReportStaffBiographical, 0, {{1, 2}}},
    {505, 10, literal("Hired In"), Rights::ReportStaffBiographical, 0, {{1, 2}}},
    {508, 10, literal("Terminated In"), Rights::ReportStaffBiographical, 0, {{1, 2}}},
    {510, 10, literal("Turnover"), Rights::ReportStaffBiographical, 0, {{1, 2}}},
    {1002, 30, tabCaption(3, 1, " Costs"), Rights::ReportStaffKnowledge, 0, {{2, 1}}},
    {1004, 30, tabCaption(3, 1, " Usage"), Rights::ReportStaffKnowledge, 0, {{2, 1}}},
    {1502, 30, tabCaption(3, 5, " Analysis"), Rights::ReportStaffKnowledge, 0, {{2, 5}}},
    {2002, 40, tabCaption(4, 1, " Cost"), Rights::ReportStaffIssue, 4, {}},
    {2004, 40, tabCaption(4, 2, " Cost"), Rights::ReportStaffIssue, 4, {}},
    {3002, 50, tabCaption(5, 1), Rights::ReportStaffMonetary, 5, {}},
    {4002, 60, literal("Accrual Total (Unit) "), Rights::ReportStaffLeave, 2, {}},
    {4003, 60, literal("Accrual Total (Hrs)"), Rights::ReportStaffLeave, 2, {}},
    {4004, 60, literal("Liability"), Rights::ReportStaffLeave, 2, {}},
    {4005, 60, literal("History Taken (Un)"), Rights::ReportStaffLeave, 2, {}},
    {4006, 60, literal("History Taken (Hrs)"), Rights::ReportStaffLeave, 2, {}},
    {4007, 60, literal("History Approved (Un)"), Rights::ReportStaffLeave, 2, {}},
    {4008, 60, literal("History Approved (Hrs)"), Rights::ReportStaffLeave, 2, {}},
    {4009, 60, literal("History Taken/NotTaken (Count)"), Rights::ReportStaffLeave, 2, {}},
    {4010, 60, literal("History Approved/Rejected (Count)"), Rights::ReportStaffLeave, 2, {}},
    {6002, 100, literal("Occurred On"), Rights::ReportHazards, 6, {{6, 1}}},
    {6004, 100, literal("Costs"), Rights::ReportHazards, 6, {{6, 2}}},
    {6102, 110, literal("Occurred On"), Rights::ReportIncidents, 7, {{7, 1}}},
    {6104, 110, literal("Injuries"), Rights::ReportIncidents, 7, {{7, 2}}},
    {6106, 110, tabCaption(7, 3, ")", "Costs ("), Rights::ReportIncidents, 7, {{7, 3}}},
    {6110, 110, tabCaption(7, 4, ")", "Costs ("), Rights::ReportIncidents, 7, {{7, 4}}},
    {6112, 110, kindName(6, " Linked"), Rights::ReportIncidents, 7, {{7, 1}, {6, 1}}},
    {6202, 120, literal("Count"), Rights::ReportEquipment, 8, {{8, 1}}},
    {6204, 120, literal("Purchase Costs"), Rights::ReportEquipment, 8, {{8, 1}}},
    {6206, 120, literal("Service Costs"), Rights::ReportEquipment, 8, {{8, 2}}},
    {6302, 130, tabCaption(9, 2, " Count"), Rights::ReportCommittee, 9, {{9, 2}}},
    {6304, 130, tabCaption(9, 3, " Count"), Rights::ReportCommittee, 9, {{9, 3}}},
    {6305, 130, tabCaption(9, 3, " Costs"), Rights::ReportCommittee, 9, {{9, 3}}},
    {6308, 130, tabCaption(9, 4), Rights::ReportCommittee, 9, {{9, 4}}},
    {5002, 80, literal("Distribution"), Rights::ReportPosition, 12, {{12, 1}}},
    {5202, 80, literal("Incumbents"), Rights::ReportPosition, 12, {{12, 1}}},
    {6402, 140, tabCaption(10, 3), Rights::ReportArea, 10, {{12, 3}}},
};

QString captionOf(const Caption &caption)
{
    // For a literal this is the whole caption; for the other sources it is the ending, often
    // empty.
    const QString suffix = QString::fromUtf8(caption.text);
    switch (caption.from) {
    case CaptionFrom::Literal:
        return suffix;
    case CaptionFrom::KindName:
        // The kind indexes the catalogue array directly, with no range check, so a row must name a
        // kind that exists there.
        return TovrinCommon::FormInfo[caption.kind].Name + suffix;
    case CaptionFrom::TabCaption:
        return QString::fromUtf8(caption.prefix) + TovrinCommon::tabOf(caption.kind, caption.tab).Caption + suffix;
    }
    // Reached only by a value outside the enumeration; it gives the function a result on every
    // path.
    return suffix;
}

// Kind 0 is answered before the array is read, so it never serves as an index.
bool kindVisible(int kind) { return kind == 0 || TovrinCommon::FormInfo[kind].Visible; }

bool tabsVisible(std::initializer_list<TabRef> tabs)
{
    // One hidden tab is enough to refuse the graph; an empty list passes, as there is nothing to
    // refuse it.
    for (const TabRef &tab : tabs)
        if (!TovrinCommon::tabOf(tab.kind, tab.tab).Visible)
            return false;
    return true;
}

// Writes one row in a single append and post. The caption arrives already resolved, so a failure
// in looking it up happens before the append and leaves no half-written row.
void appendRow(Engine::MemTable &memGraph, int code, const QString &name, int parent, bool graph)
{
    memGraph.append();
    memGraph.fieldByName(QStringLiteral("Code"))->setValue(code);
    memGraph.fieldByName(QStringLiteral("Name"))->setValue(name);
    memGraph.fieldByName(QStringLiteral("ParentCode"))->setValue(parent);
    // Gives a group and its graphs one common key: group 10 stores its own code 10, and graph 502
    // stores its parent, also 10. ParentCode differs between them, 0 for the group and 10 for the
    // graph.
    memGraph.fieldByName(QStringLiteral("EquivKey"))->setValue(graph ? parent : code);
    memGraph.fieldByName(QStringLiteral("GraphFlag"))->setValue(graph);
    memGraph.post();
}

} // namespace

// Sets up the fields that appendRow() looks up by name; a field renamed here must be renamed there
// as well.
void defineGraphTable(Engine::MemTable &memGraph)
{
    memGraph.setName(QStringLiteral("Graph"));
    memGraph.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
    memGraph.addField(QStringLiteral("Name"), Engine::FieldType::String, 50);
    memGraph.addField(QStringLiteral("ParentCode"), Engine::FieldType::Integer);
    memGraph.addField(QStringLiteral("EquivKey"), Engine::FieldType::Integer);
    memGraph.addField(QStringLiteral("GraphFlag"), Engine::FieldType::Boolean);
    // Sorting is by code, not by the order of the constant tables: graph 5002 stands after 6308
    // there but sorts before it. Group codes run from 10 to 140 and graph codes start at 502, so
    // the groups come first.
    memGraph.setIndexFieldNames(QStringLiteral("Code"));
}

// Adds to whatever the table already holds, since nothing here empties it.
void ReportRecordsAdd(Engine::MemTable &memGraph)
{
    // The guard's result tells whether both loops ran to their end; a failure in the group loop
    // means that no graph is added.
    const bool done = TovrinCommon::Guarded(QStringLiteral("GraphCustom.ReportRecordsAdd"), [&memGraph] {
        for (const GroupRow &group : groups)
            if (Rights::user(group.right) && kindVisible(group.visibleKind))
                appendRow(memGraph, group.code, captionOf(group.caption), 0, false);
        // The graph's group code goes in as the parent, which hangs it under the row written by
        // the first loop.
        for (const GraphRow &graph : graphs)
            if (Rights::user(graph.right) && kindVisible(graph.visibleKind) && tabsVisible(graph.tabs))
                appendRow(memGraph, graph.code, captionOf(graph.caption), graph.group, true);
    });
    // The row being written when it failed goes; those before it stay.
    if (!done && memGraph.state() != Engine::DataSetState::Browse)
        memGraph.cancel();
}

} // namespace GraphCatalogue
