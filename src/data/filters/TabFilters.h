#pragma once

#include <QString>
#include <optional>

// The tab filters of the kind forms' child lists: per handler the child table, the column that
// ties it to the main record, the code columns that tab filters 1 to 3 narrow it by and the page
// whose panels follow the result. One routine builds every handler's filter text from the table.
namespace CustomData {

struct TabFilterColumn
{
    const char *name = nullptr; // nullptr: the Tag names no column, the filter stays
    bool quoted = false;        // a text column, compared in single quotes
};

struct TabFilterDecl
{
    const char *handler;    // "TFKnowledge.tbcSkillsTabFilterChange"
    int kind;               // the record kind of the form
    const char *tabControl; // "tbcSkillsTabFilter"
    const char *childTable; // "TStaffSkill"
    const char *baseColumn; // "StaffCode"; nullptr where the base comes from the page (issues)
    TabFilterColumn tags[3];
    int panelTab;            // the page whose panels follow the row count
    const char *afterPanels; // the form's step run after the panels, or nullptr
};

// The handlers in their forms' order.
const TabFilterDecl *tabFilterDecls(int *count);
const TabFilterDecl *tabFilterByHandler(const QString &handler);
const TabFilterDecl *tabFilterByControl(int kind, const QString &tabControl);

// A value for a filter text in single quotes, inner quotes doubled: 'O''Brien'.
QString quotedFilterValue(const QString &value);

// The base filter: the child column equal to the main record's code. Issues take it from the
// issue form's page in front: general entries on page 1, clothing on page 2, none elsewhere.
QString tabFilterBase(const TabFilterDecl &decl, qint64 mainCode, int activePage);

// The child table's filter for the selected tab (0 "All") under the tab-filter number in the
// tab control's Tag, with the selected tab's value; nullopt when the Tag names no column of the
// table, so the table keeps its filter.
std::optional<QString> tabFilterText(const TabFilterDecl &decl, const QString &base, int selectedTab, int tag,
                                     const QString &value);

} // namespace CustomData
