// The record window's list panel (PanelA): the kind's list view lent by the main window, the
// grid filter's line with its cancel picture, and the tab filter of the list.

#include "TFSub.h"

#include "data/filters/ListFilters.h"
#include "data/filters/TabFilters.h"
#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "platform/AppState.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/GridFilters.h"
#include "screens/main/KindLists.h"
#include "screens/main/ScreenState.h"
#include "screens/main/TFMain.h"
#include "screens/record/TabFilters.h"
#include "shared/MemIniFile.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataTreeList.h"
#include "toolkit/OrgChartView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The record list's tab filters: per kind the column compared with the chosen tab's key, by the
// tab control's Tag (1 upward). Other kinds have no tab filter on their list.
struct ListTabFilter
{
    int kind;
    const char *columns[9];
};
// A column's position is the tab control's Tag less 1: for kind 6, Tag 5 selects "Risk= '".
// Positions left out of an entry are null, so kind 2 has no column from Tag 3 upward. Each text
// ends in an opening quote, which tbcTabFilterChange cuts off.
const ListTabFilter ListTabFilters[] = {
    {2, {"EmploymentType = '", "Class = '"}},
    {6, {"Category= '", "Category2= '", "Category3= '", "Category4= '", "Risk= '"}},
    {7,
     {"Category= '", "Category2= '", "Category3= '", "Category4= '", "Category5= '", "Category6= '", "Category7= '",
      "Category8= '", "Category9= '"}},
    {8, {"Category= '"}},
    {12, {"FamilyDescription = '"}},
};

const ListTabFilter *listTabFilter(int kind)
{
    for (const ListTabFilter &entry : ListTabFilters)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}


// Slots count from 1, so 0 is free to mean that no valid slot is current. Callers must test for it
// before using the slot as an index.
int currentSlot()
{
    const int slot = ScreenState::instance().CurrentKindSlot;
    return slot >= 1 && slot <= ScreenState::Slots ? slot : 0;
}

// The slot number appears twice in the settings section, for example "SelectGrid3_3" for slot 3.
// Stored filters and sorts are found under this name, so changing it would lose them.
QString slotSection(int slot)
{
    return QStringLiteral("SelectGrid%1_%1").arg(slot);
}

// The three view classes each have their own setDataSource, hence the casts. A null view or
// another widget class matches none of them and is left alone; a null source unbinds the view.
void bind(QWidget *view, Toolkit::DataSource *source)
{
    if (auto *grid = qobject_cast<Toolkit::DataGrid *>(view))
        grid->setDataSource(source);
    else if (auto *tree = qobject_cast<Toolkit::DataTreeList *>(view))
        tree->setDataSource(source);
    else if (auto *chart = qobject_cast<Toolkit::OrgChartView *>(view))
        chart->setDataSource(source);
}

} // namespace

void TFSub::buildListPanel()
{
    // The cast is unchecked: the panel must already have a QVBoxLayout. The lines are added from
    // top to bottom, and the list view later goes below them.
    auto *column = static_cast<QVBoxLayout *>(m_panelA->layout());
    column->setSpacing(0);

    // Extra objects of a kind; no kind uses them, the set-up hides the panel again.
    auto *extra = new QWidget(m_panelA);
    extra->setObjectName(QStringLiteral("pnlOptionsExtra"));
    auto *extraLine = new QHBoxLayout(extra);
    extraLine->setContentsMargins(2, 2, 2, 2);
    auto *extraCombo = new QComboBox(extra);
    extraCombo->setObjectName(QStringLiteral("wwDBComboBox1"));
    extraLine->addWidget(extraCombo);
    extra->hide();
    column->addWidget(extra);

    auto *filter = new QWidget(m_panelA);
    filter->setObjectName(QStringLiteral("pnlFilter"));
    auto *filterLine = new QHBoxLayout(filter);
    filterLine->setContentsMargins(4, 2, 2, 2);
    auto *caption = new QLabel(filter);
    caption->setObjectName(QStringLiteral("lblFilter"));
    filterLine->addWidget(caption, 1);
    auto *cancel = new QToolButton(filter);
    cancel->setObjectName(QStringLiteral("imgFilterCancel"));
    cancel->setText(QStringLiteral("x"));
    cancel->setToolTip(QStringLiteral("Cancel the filter"));
    cancel->setAutoRaise(true);
    connect(cancel, &QToolButton::clicked, this, &TFSub::imgFilterCancelClick);
    filterLine->addWidget(cancel);
    filter->hide();
    column->addWidget(filter);

    auto *tabs = new QTabBar(m_panelA);
    tabs->setObjectName(QStringLiteral("tbcTabFilter"));
    tabs->setExpanding(false);
    tabs->setProperty("tag", 0);
    tabs->addTab(QStringLiteral("All"));
    tabs->hide(); // until a tab filter is chosen
    // Connected after the "All" tab is added, because a tab bar emits currentChanged when it gets
    // its first tab. Connected earlier, building the panel would already run the filter change.
    connect(tabs, &QTabBar::currentChanged, this, &TFSub::tbcTabFilterChange);
    column->addWidget(tabs);
}

void TFSub::detachListViews()
{
    TFMain *main = TFMain::instance();
    const int slot = currentSlot();
    if (!main || slot == 0)
        return;
    // Unbinds the slot's views in all three modes, not only the one on display, so none of them
    // stays tied to a data source.
    for (int mode : {ScreenState::GridView, ScreenState::TreeView, ScreenState::OrgView})
        bind(main->lists().view(slot, mode), nullptr);
}

void TFSub::placeListView()
{
    TFMain *main = TFMain::instance();
    ScreenState &screen = ScreenState::instance();
    const int slot = currentSlot();
    if (!main || slot == 0)
        return;
    // SelectorType counts one higher than the view modes, so a SelectorType of 2 gives mode 1. A
    // result outside GridView to OrgView falls back to the grid.
    int mode = TovrinCommon::FormInfo[size_t(m_kind)].SelectorType - 1;
    if (mode < ScreenState::GridView || mode > ScreenState::OrgView)
        mode = ScreenState::GridView;
    // The array counts from 0 and the slots from 1, so slot 3 is stored at index 2.
    screen.ListViewMode[size_t(slot - 1)] = mode;
    // The stored filter and sort are applied before the view is assigned and shown. The tab filter
    // comes last, and only if the slot's grid actually sits in this panel; a tree or chart shown
    // alone gets none.
    restoreGridFilter();
    KindLists &lists = main->lists();
    lists.AssignView(mode);
    showListView(lists.view(slot, mode));
    if (Toolkit::DataGrid *grid = lists.grid(slot); grid && grid->parentWidget() == m_panelA)
        main->AssignTabFilter(grid);
}

void TFSub::restoreGridFilter()
{
    // The stored filter and sort of the list, applied without a dialog; the tab filter opens on
    // "All" until the list's stored one is restored.
    Engine::DataSet *table = ScreenState::instance().CurrentMainTable;
    if (!table)
        return;
    // The table's tab filter is cleared first, so an expression left from an earlier window is not
    // combined with the stored grid filter.
    CustomData::setListValue(ScreenState::instance().TabFilterList, table->name(), QString());
    const QString section = slotSection(currentSlot());
    MemIniFile &settings = OptionsStore::UserIni();
    // A missing setting reads as filter number 0, the same number the cancel picture passes.
    MainLists::AssignGridFilter(int(settings.readInteger(section, QStringLiteral("FilterNumber"), 0)), true, section,
                                this, table);
    MainLists::AssignGridSort(int(settings.readInteger(section, QStringLiteral("IndexNbr"), 0)), true, section, table,
                              TFMain::instance());
}

void TFSub::showListView(QWidget *view)
{
    if (!view)
        return;
    // The previous view is only hidden and keeps its place in the panel, so switching back needs
    // no new parent or layout entry.
    if (m_listView && m_listView != view)
        m_listView->hide();
    if (view->parentWidget() != m_panelA)
        view->setParent(m_panelA);
    auto *column = static_cast<QVBoxLayout *>(m_panelA->layout());
    // A view shown before is already in the column and must not be added twice. The stretch of 1
    // gives the list the height that the lines above it do not need.
    if (column->indexOf(view) < 0)
        column->addWidget(view, 1);
    // Needed even for a view that was visible before, since setParent() hides a widget. m_listView
    // must be set before NavigatorBtnEnable runs, because that depends on the view.
    view->show();
    m_listView = view;
    NavigatorBtnEnable(); // the view decides whether records are deleted from it
}

void TFSub::handBackListViews()
{
    TFMain *main = TFMain::instance();
    m_listView = nullptr;
    if (!main)
        return; // no main window lent a view
    for (QObject *child : m_panelA->children()) {
        auto *view = qobject_cast<QWidget *>(child);
        if (!view || !(qobject_cast<Toolkit::DataGrid *>(view) || qobject_cast<Toolkit::DataTreeList *>(view)
                       || qobject_cast<Toolkit::OrgChartView *>(view)))
            continue;
        view->hide();
        // The view is unbound before it changes parent, so it does not stay attached to this
        // record window's data source.
        bind(view, nullptr);
        view->setParent(main); // kept for the next record window
    }
}

void TFSub::imgFilterCancelClick()
{
    // Passes filter number 0 with the slot's own section. The counter is updated even when no slot
    // is current.
    if (const int slot = currentSlot())
        MainLists::AssignGridFilter(0, true, slotSection(slot), this, ScreenState::instance().CurrentMainTable);
    UpdateCounter(0);
}

void TFSub::tbcTabFilterChange()
{
    const ListTabFilter *filter = listTabFilter(m_kind);
    auto *tabs = findChild<QTabBar *>(QStringLiteral("tbcTabFilter"));
    Engine::DataSet *table = ScreenState::instance().CurrentMainTable;
    if (!filter || !tabs || !table)
        return;
    const int number = tabs->property("tag").toInt();
    QString expression;
    // Index 0 is the "All" tab and leaves the expression empty, which removes the tab filter. So
    // does a Tag of 0, one above 9, or one whose column is null.
    if (tabs->currentIndex() > 0 && number >= 1 && number <= int(std::size(filter->columns))
        && filter->columns[number - 1])
        expression = QLatin1String(filter->columns[number - 1]).chopped(1)
                     + CustomData::quotedFilterValue(tabs->tabData(tabs->currentIndex()).toString());
    // The expression is stored under the table's name before ApplyListFilters runs, because that
    // call is given only the table. The counter comes last so that it reflects the filtered list.
    CustomData::setListValue(ScreenState::instance().TabFilterList, table->name(), expression);
    Custom::ApplyListFilters(*table);
    Custom::SaveTabFilterIndex(*tabs);
    UpdateCounter(0);
}
