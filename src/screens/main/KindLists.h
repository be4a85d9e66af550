#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QWidget;
class TFMain;
namespace Engine {
class DataSet;
}
namespace Toolkit {
class DataGrid;
class DataSource;
class DataTreeList;
class OrgChartView;
class SettingsStore;
} // namespace Toolkit

// The list of the main records of each record kind: a grid, and for the tree-shaped kinds
// (committees, areas, locations, positions) a tree list and an organisation chart too. Kinds
// share list slots (the four staff kinds one employee list); each view is made once per slot,
// on first use, and kept until the program ends.
class KindLists
{
public:
    // The common module's field dictionary when it is open.
    static Engine::DataSet *fieldDictionary();

    static constexpr int Slots = 15;

    explicit KindLists(TFMain &main);
    ~KindLists();

    // Custom.KindViewIndex: the list slot of a kind (0 for kind 0 and kinds above 12).
    static int KindViewIndex(int kind);
    // The grid's and tree's name and Tag of a slot ("SelectGrid2", 2), the chart's and tree's
    // names ("SelectOrgs3", "SelectTrees3"), and whether the slot has the tree views.
    static QString gridName(int slot);
    static QString treeName(int slot);
    static QString orgName(int slot);
    static int slotTag(int slot);
    static bool slotHasTree(int slot);
    // The data source of the kind's main records ("SStaff"); empty for kinds without one.
    static QString mainSourceName(int kind);
    // The columns a kind's list shows before the user's stored layout ("Name;Level;..."); the
    // employee list shows the payroll key only while the payroll link has a connection.
    static QString defaultColumns(int kind);

    // Custom.AssignGrids, AssignTrees, AssignOrgs: the current slot's view exists and shows
    // the current kind's main records. Each reports its own failure.
    void AssignGrids();
    void AssignTrees();
    void AssignOrgs();
    // The current kind's list in the view mode (ScreenState's grid, tree or chart view).
    void AssignView(int mode);
    // Custom.RefreshButton: re-reads every table of the current kind, pending edits first.
    void RefreshButton();
    // Custom.RefreshTreeData: the tree list of the slot shows a re-parented record under its parent.
    void RefreshTreeData();
    // Custom.TreeDeleteCheck: a tree list without data leaves nothing to delete.
    void TreeDeleteCheck();

    // The views placed in a record window's list panel go back to the main window, hidden; the
    // record window calls it before its panel is destroyed, so the views outlive it.
    void takeBack();

    // The data source of the kind's main records, nullptr when there is none.
    Toolkit::DataSource *mainSource(int kind) const;

    Toolkit::DataGrid *grid(int slot) const;
    Toolkit::DataTreeList *tree(int slot) const;
    Toolkit::OrgChartView *org(int slot) const;
    // The view of a slot in a mode (0 grid, 1 tree, 2 chart); nullptr when not made.
    QWidget *view(int slot, int mode) const;

    // Where the lists find their data sources and datasets by name; the custom and common
    // modules by default.
    using SourceFinder = std::function<Toolkit::DataSource *(const QString &name)>;
    using DataSetFinder = std::function<Engine::DataSet *(const QString &name)>;
    void setFinders(SourceFinder sources, DataSetFinder dataSets);
    // The tables a kind's refresh re-reads, in order ("TStaff", "TCustomTables1.FStaffWork" ...).
    static QStringList refreshTables(int kind);

private:
    struct Slot
    {
        QPointer<Toolkit::DataGrid> grid;
        QPointer<Toolkit::DataTreeList> tree;
        QPointer<Toolkit::OrgChartView> org;
        bool gridCreated = false;
        bool treeCreated = false;
        bool orgCreated = false;
    };
    Slot &current();
    void synchronizeEmployee();
    void setDeleteButton(bool enabled);
    void createGrid(int slot, int kind);
    void createTree(int slot, int kind);
    void createOrg(int slot, int kind);

    TFMain &m_main;
    std::array<Slot, Slots> m_slots;
    SourceFinder m_sources;
    DataSetFinder m_dataSets;
    std::unique_ptr<Toolkit::SettingsStore> m_settings;
};
