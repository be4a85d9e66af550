// The list services of the main window: the list popup and the footer menu of every list, the
// view and display switches, the column chooser, saving a list's layout, full screen, printing,
// copying, the grid filters, sorts and tab filters of the list the popup was opened on.

#include "TFMain.h"

#include "GridFilters.h"
#include "KindLists.h"
#include "ModuleLookup.h"
#include "RecordWindowHost.h"
#include "ScreenState.h"
#include "TabFilterLookups.h"

#include "data/edits/TransactionProcess.h"
#include "data/modules/CommonTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/Progress.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "screens/record/TabFilters.h"
#include "screens/utilities/TFFullScreen.h"
#include "screens/utilities/TFGridColumnChoose.h"
#include "shared/MemIniFile.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/DataTreeList.h"
#include "toolkit/FormHelpers.h"
#include "toolkit/GridFooter.h"
#include "toolkit/GridLayout.h"
#include "toolkit/GridSettings.h"
#include "toolkit/IniSettingsStore.h"
#include "toolkit/ListColumns.h"
#include "toolkit/ListPrinting.h"
#include "toolkit/OrgChartView.h"
#include "toolkit/StatusBar.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabBar>

#include <iterator>
#include <optional>

namespace {

using Toolkit::SummaryKind;

// The record list of kind 1 (no records) keeps the load-all option fixed.
constexpr int NoListKind = 1;

bool dateOrTime(Engine::FieldType type)
{
    using Engine::FieldType;
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

// Smallest and largest values make sense for dates as well as numbers, totals do not.
// SetPopupItems therefore combines this test with dateOrTime.
bool numericOrDate(Engine::FieldType type)
{
    return TovrinCommon::isNumberType(type) || dateOrTime(type);
}

// The summary footer items by their Tag.
const char *const FooterItems[] = {"footNone", "footSum", "footMin", "footMax", "footCount", "footAverage"};

// The first tab control among the list parent's children.
QTabBar *tabControlBeside(QWidget &list)
{
    // Only direct children are searched, so a tab bar inside a neighbouring panel is not mistaken
    // for the list's own. The result is null when the list has no parent or no such tab bar.
    QWidget *parent = list.parentWidget();
    return parent ? parent->findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

QWidget *TFMain::popupComponent() const
{
    return m_popupList;
}

// Chooses the list that the popup, footer, filter, sort and tab filter commands work on. Opening
// either menu and restoring a tab filter also change this choice.
void TFMain::setPopupComponent(QWidget *list)
{
    m_popupList = list;
}

// Connects a list's signals to the shared menus, by type: grids and trees get the list menu and
// the footer menu, charts only the list menu.
void TFMain::HookListEvents(QWidget *list)
{
    // The property marks a list that is already connected. AssignGridSettings calls this whenever
    // it sets up a grid, and a second connection would open each menu twice.
    if (!list || list->property("listEventsHooked").toBool())
        return;
    list->setProperty("listEventsHooked", true);
    if (auto *grid = qobject_cast<Toolkit::DataGrid *>(list)) {
        // The grid's position is passed on as it is, while the tree and chart positions below are
        // local and have to be mapped to the screen first.
        connect(grid, &Toolkit::DataGrid::listMenuRequested, this, [this, grid](const QPoint &at) { GridMouseUp(grid, at); });
        connect(grid, &Toolkit::DataGrid::footerMenuRequested, this,
                [this, grid](int column, const QPoint &at) { showFooterMenu(*grid, column, at); });
        connect(grid, &Toolkit::DataGrid::columnGrouped, this, [grid](int column) {
            // A grouped column counts its rows in the footer.
            TovrinCommon::Guarded(QStringLiteral("MainForm.GridAddGroupColumn"),
                                  [&] { grid->setColumnSummary(column, SummaryKind::Count); });
        });
    } else if (auto *tree = qobject_cast<Toolkit::DataTreeList *>(list)) {
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        // A scrolling view reports the point relative to its viewport, so the viewport does the
        // mapping; using the tree itself would shift the menu by the height of the header.
        connect(tree, &QWidget::customContextMenuRequested, this,
                [this, tree](const QPoint &at) { GridMouseUp(tree, tree->viewport()->mapToGlobal(at)); });
        connect(tree, &Toolkit::DataTreeList::footerMenuRequested, this,
                [this, tree](int column, const QPoint &at) { showFooterMenu(*tree, column, at); });
        connect(tree, &Toolkit::DataTreeList::columnShown, this, [this, tree](int column) { TreeShowColumn(*tree, column); });
    } else if (auto *chart = qobject_cast<Toolkit::OrgChartView *>(list)) {
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(chart, &QWidget::customContextMenuRequested, this,
                [this, chart](const QPoint &at) { popupListMenu(chart, chart->mapToGlobal(at)); });
    }
}

void TFMain::GridMouseUp(QWidget *list, const QPoint &globalPosition)
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.GridMouseUp"), [&] { popupListMenu(list, globalPosition); });
}

// Sets up a grid from the user's stored options, then connects its menus and brings back its tab
// filter. The tab filter comes last because it runs a command on the finished list, and it may
// leave this grid as the current popup list.
void TFMain::AssignGridSettings(Toolkit::DataGrid &grid, Engine::DataSet &dataSet, const Toolkit::GridOptions &options)
{
    Toolkit::IniSettingsStore settings(OptionsStore::UserIni());
    Toolkit::assignGridSettings(grid, dataSet, ModuleLookup::fieldDictionary(), options, &settings);
    HookListEvents(&grid);
    AssignTabFilter(&grid);
}

// With a null list the previous choice stays in force. The entries are brought up to date before
// the menu opens, because they depend on that list.
void TFMain::popupListMenu(QWidget *list, const QPoint &globalPosition)
{
    if (list)
        m_popupList = list;
    GridMenuPopup();
    menu(QStringLiteral("GridMenu"))->popup(globalPosition);
}

// Fits the shared list menu to the current list. The steps build on each other: the first sets
// what the type of view offers, and later ones take entries away again by tag or state, so their
// order matters.
void TFMain::GridMenuPopup()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.GridMenuPopup"), [this] {
        QWidget *list = m_popupList;
        auto *grid = qobject_cast<Toolkit::DataGrid *>(list);
        auto *tree = qobject_cast<Toolkit::DataTreeList *>(list);
        auto *chart = qobject_cast<Toolkit::OrgChartView *>(list);
        const int kind = AppState::instance().currentRecordKind;
        // With no list at all the menu is laid out as for a grid.
        const bool g = grid || !list, t = tree != nullptr, o = chart != nullptr;
        // Only kinds 9 to 12 offer the tree and chart views; for the others both switches stay
        // hidden.
        const bool treeKind = kind >= 9 && kind <= 12;
        auto show = [this](const char *name, bool visible) { item(QLatin1String(name))->setVisible(visible); };
        auto check = [this](const char *name, bool checked) {
            QAction *entry = item(QLatin1String(name));
            entry->setCheckable(true);
            entry->setChecked(checked);
        };
        // 1. What each view offers.
        show("gridCreateTopLevel", !g);
        show("gridTreeView", treeKind && !t);
        show("gridOrgView", treeKind && (g || t));
        show("gridGridView", !g);
        show("gridShowGroup", g);
        show("gridExportGrid", g);
        for (const char *name : {"gridShowSummary", "gridShowHeading", "gridSmartGrid", "gridColumns", "gridSaveSettings"})
            show(name, g || t);
        show("gridShowHorizontally", o);
        show("gridExpandAll", !g);
        show("gridContractAll", !g);
        show("gridViewFullScreen", !ScreenState::instance().FullScreenActive);
        show("gridFiltering", true);
        show("gridSorting", true);
        show("Tabfiltering", false);
        // The tag tells lists of the same type apart in the steps below; 0 stands for no list or
        // no tag.
        const int tag = list ? list->property("tag").toInt() : 0;
        // 2. The list's own states.
        if (grid) {
            // The marks are read from the grid each time, since its state can change by other ways
            // than this menu.
            check("gridShowGroup", grid->isGroupPanelVisible());
            check("gridShowHeading", grid->isHeaderVisible());
            check("gridShowSummary", grid->isFooterVisible());
            check("gridAutoFit", grid->autoWidth());
            if (tag == 12 || tag >= 20)
                for (const char *name :
                     {"gridTreeView", "gridGridView", "gridOrgView", "gridFiltering", "gridSorting", "gridViewFullScreen"})
                    show(name, false);
        } else if (tree) {
            check("gridShowHeading", !tree->header()->isHidden());
            check("gridShowSummary", tree->isFooterVisible());
            check("gridAutoFit", tree->header()->stretchLastSection());
            if (tag > 19)
                show("gridViewFullScreen", false);
        } else if (chart) {
            check("gridShowHorizontally", chart->isRotated());
            check("gridAutoFit", chart->autoFit());
        }
        if (grid || tree) {
            QAction *smart = item(QStringLiteral("gridSmartGrid"));
            // For the kind without records the option can be seen but not changed.
            smart->setEnabled(kind != NoListKind);
            // Has to be set before step 3, which reads this mark to decide whether the sort menu
            // is enabled.
            check("gridSmartGrid", grid ? grid->loadAllRecords() : tree->loadAllRecords());
        }
        // 3. A list that loads every record is sorted by its columns.
        item(QStringLiteral("gridSorting"))->setEnabled(!item(QStringLiteral("gridSmartGrid"))->isChecked());
        // 4. The filter lines.
        for (int n = 1; n <= 8; ++n)
            show(QStringLiteral("gridFilter%1").arg(n).toLatin1().constData(), false);
        if (tag == 11 || tag == 12)
            item(QStringLiteral("gridFilter0"))->setText(QStringLiteral("All Companies"));
        else if (tag == 13)
            item(QStringLiteral("gridFilter0"))->setText(QStringLiteral("All Contacts"));
        else
            Custom::AssignFilterLines();
        // 5. The sort lines of the list's table.
        if (list) {
            const QString section = MainLists::filterSection(*list);
            // A list without a stored sort number uses 0. The call below passes true for list
            // mode, where runSortCommand passes false for the same routine.
            const int stored = int(OptionsStore::UserIni().readInteger(section, QStringLiteral("IndexNbr"), 0));
            if (Engine::DataSet *table = MainLists::listDataSet(list))
                MainLists::AssignGridSort(stored, true, section, table, this);
            else
                show("gridSorting", false);
            // The grid branch above has hidden this entry for grids with these tags; here the rule
            // reaches trees and charts as well, after the sort lines have been assigned.
            if (tag == 12 || tag >= 20)
                show("gridSorting", false);
        }
        // 6. The tab filters.
        if (list)
            Custom::TabFilterMenu(list);
    });
}

// Remembers the list and the column because the footer entries later report only which summary was
// picked. The marks are set before the menu opens.
void TFMain::showFooterMenu(QWidget &list, int column, const QPoint &globalPosition)
{
    m_popupList = &list;
    m_footerColumn = column;
    SetPopupItems(list, column);
    menu(QStringLiteral("FooterMenu"))->popup(globalPosition);
}

// Checks the column's present summary and enables the kinds that suit its field type.
void TFMain::SetPopupItems(QWidget &list, int column)
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.SetPopupItems"), [&] {
        const QList<Toolkit::GridColumn> columns = Toolkit::listColumns(&list);
        if (column < 0 || column >= columns.size())
            return;
        // The value of the summary kind serves as a position in FooterItems, so both must keep the
        // same order: value 4 checks footCount.
        const int kind = int(columns.at(column).summary);
        for (int n = 0; n < int(std::size(FooterItems)); ++n) {
            QAction *entry = item(QLatin1String(FooterItems[n]));
            entry->setCheckable(true);
            entry->setChecked(n == kind);
        }
        // Without a data set or a matching field both type tests are false, which leaves only
        // footNone and footCount untouched and turns the other four off.
        Engine::DataSet *dataSet = MainLists::listDataSet(&list);
        const Engine::Field *field = dataSet ? dataSet->findField(columns.at(column).fieldName) : nullptr;
        const bool numeric = field && numericOrDate(field->dataType());
        const bool dates = field && dateOrTime(field->dataType());
        // A date column passes numericOrDate and dateOrTime, so sum and average are off while
        // minimum and maximum stay on. A number column gets all four.
        item(QStringLiteral("footSum"))->setEnabled(numeric && !dates);
        item(QStringLiteral("footAverage"))->setEnabled(numeric && !dates);
        item(QStringLiteral("footMin"))->setEnabled(numeric);
        item(QStringLiteral("footMax"))->setEnabled(numeric);
    });
}

void TFMain::FooterChange(int summaryKind)
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.FooterChange"), [&] {
        QWidget *list = m_popupList;
        // The column was stored when the menu opened, so it is checked again against the columns
        // the list has now.
        if (m_footerColumn < 0 || m_footerColumn >= Toolkit::listColumns(list).size())
            return;
        // The number is limited to the known kinds before the cast: 7 would become 5, and a
        // negative one 0.
        Toolkit::setListColumnSummary(list, m_footerColumn, SummaryKind(qBound(0, summaryKind, 5)));
    });
}

// Gives a number column a sum when it is shown, but only if it has no summary yet, so a kind the
// user has picked is kept. Dates are not number types and are passed over.
void TFMain::TreeShowColumn(Toolkit::DataTreeList &tree, int column)
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.TreeShowColumn"), [&] {
        const QList<Toolkit::GridColumn> columns = tree.columns();
        Engine::DataSet *dataSet = MainLists::listDataSet(&tree);
        if (column < 0 || column >= columns.size() || !dataSet)
            return;
        const Engine::Field *field = dataSet->findField(columns.at(column).fieldName);
        if (field && TovrinCommon::isNumberType(field->dataType()) && columns.at(column).summary == SummaryKind::None)
            tree.setColumnSummary(column, SummaryKind::Sum);
    });
}

// Footer entries are connected by position and not through the command table. The actions must
// already exist when this runs.
void TFMain::bindFooterMenu()
{
    for (int n = 0; n < int(std::size(FooterItems)); ++n)
        connect(item(QLatin1String(FooterItems[n])), &QAction::triggered, this, [this, n] { FooterChange(n); });
}

// Lets the common tables run their "End" step before a list is rearranged, and does nothing if
// there are none. The result is true either way.
bool TFMain::postListEdits()
{
    TCommonTables *common = ModuleLookup::commonTables();
    if (common)
        common->TransactionProcess(QStringLiteral("End"));
    return true;
}

// Flips one display option of the current list. At most one of the three casts succeeds, so each
// case acts on the type it knows and passes over the others.
void TFMain::switchDisplay(int command)
{
    QWidget *list = m_popupList;
    auto *grid = qobject_cast<Toolkit::DataGrid *>(list);
    auto *tree = qobject_cast<Toolkit::DataTreeList *>(list);
    auto *chart = qobject_cast<Toolkit::OrgChartView *>(list);
    postListEdits();
    switch (command) {
    case 225:
        if (grid)
            grid->setGroupPanelVisible(!grid->isGroupPanelVisible());
        break;
    case 226:
        if (grid) {
            grid->setHeaderVisible(!grid->isHeaderVisible());
            // Hiding the header takes the group panel with it. Showing the header again does not
            // bring the panel back; that needs command 225.
            if (!grid->isHeaderVisible()) {
                item(QStringLiteral("gridShowGroup"))->setChecked(false);
                grid->setGroupPanelVisible(false);
            }
        } else if (tree) {
            tree->header()->setHidden(!tree->header()->isHidden());
        }
        break;
    case 227:
        // A row still being edited is posted before the footer is switched, so its values are in
        // the data set by then.
        if (Engine::DataSet *dataSet = MainLists::listDataSet(list); dataSet && dataSet->isEditing())
            dataSet->post();
        Toolkit::setListFooterVisible(list, !Toolkit::isListFooterVisible(list));
        break;
    case 228:
        // Each type has its own form of fitting: column widths in a grid, the last section in a
        // tree, the whole drawing in a chart.
        if (grid)
            grid->setAutoWidth(!grid->autoWidth());
        else if (tree)
            tree->header()->setStretchLastSection(!tree->header()->stretchLastSection());
        else if (chart)
            chart->setAutoFit(!chart->autoFit());
        break;
    case 238:
        if (chart)
            chart->setRotated(!chart->isRotated());
        break;
    default:
        break;
    }
}

// Switches a grid or tree between loading every record and loading on demand. The menu marks are
// set first, and the list then takes its group panel and footer from them, so the two cannot drift
// apart.
void TFMain::ToggleSmartGrid()
{
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Wait"), true);
    // Ends the wait display on every return below, including the one for a list that is neither
    // grid nor tree.
    struct Stop
    {
        ~Stop() { TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), false); }
    } stop;
    postListEdits();
    QAction *smart = item(QStringLiteral("gridSmartGrid"));
    QAction *group = item(QStringLiteral("gridShowGroup"));
    QAction *summary = item(QStringLiteral("gridShowSummary"));
    smart->setEnabled(true);
    smart->setCheckable(true);
    for (QAction *entry : {group, summary})
        entry->setCheckable(true);
    if (auto *tree = qobject_cast<Toolkit::DataTreeList *>(m_popupList.data())) {
        const bool on = !tree->loadAllRecords();
        smart->setChecked(on);
        summary->setEnabled(on);
        // Only switching off clears the mark; switching on makes the entry available and leaves
        // the footer as its mark says.
        if (!on)
            summary->setChecked(false);
        tree->setLoadAllRecords(on);
        // With all records loaded single cells can be selected, otherwise whole rows. The grid
        // follows the same rule through setRowSelect below.
        tree->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
        tree->setFooterVisible(summary->isChecked());
        return;
    }
    auto *grid = qobject_cast<Toolkit::DataGrid *>(m_popupList.data());
    if (!grid)
        return;
    const bool on = !grid->loadAllRecords();
    smart->setChecked(on);
    Engine::DataSet *dataSet = MainLists::listDataSet(grid);
    // The record's follow-up rules wait while the list reloads.
    std::optional<ScopedValue<Engine::DataSet::Event>> beforeScroll, afterScroll;
    // Both handlers are replaced by empty ones until the method ends, so moving through the rows
    // during the reload does not start them.
    if (dataSet) {
        beforeScroll.emplace(dataSet->beforeScroll, Engine::DataSet::Event());
        afterScroll.emplace(dataSet->afterScroll, Engine::DataSet::Event());
    }
    if (on) {
        if (auto *table = dynamic_cast<Engine::Table *>(dataSet))
            TovrinCommon::Guarded(QStringLiteral("MainForm.ToggleSmartGrid"), [&] {
                // The index goes to the grid's key field, or to "Code" if the grid names none. A
                // data set that is not a table skips this.
                table->setIndexFieldNames(grid->property("keyField").toString().isEmpty()
                                              ? QStringLiteral("Code")
                                              : grid->property("keyField").toString());
            });
        // The menu has to show the natural order as current, because the index has just been
        // reset.
        if (QAction *natural = item(QStringLiteral("gridSort0"))) {
            natural->setCheckable(true);
            natural->setChecked(true);
        }
        // Loading everything opens the group panel. The other branch clears and disables both
        // marks, so neither the panel nor the footer is shown in that mode.
        group->setChecked(true);
        group->setEnabled(true);
        summary->setEnabled(true);
    } else {
        group->setChecked(false);
        group->setEnabled(false);
        summary->setChecked(false);
        summary->setEnabled(false);
    }
    // From here the grid is brought in line with the marks, which therefore must have their final
    // values.
    grid->setLoadAllRecords(on);
    grid->setRowSelect(!on);
    grid->setFilterBarVisible(on);
    grid->setGroupPanelVisible(group->isChecked());
    grid->setFooterVisible(summary->isChecked());
}

// Saves the layout of a grid or tree into the user's options; a chart matches neither branch and
// nothing is saved.
void TFMain::SaveToIniFileCustom(QWidget &list)
{
    const QString routine = qobject_cast<Toolkit::DataTreeList *>(&list) ? QStringLiteral("MainForm.SaveToIniFileCustomTree")
                                                                         : QStringLiteral("MainForm.SaveToIniFileCustom");
    TovrinCommon::Guarded(routine, [&] {
        MemIniFile &ini = OptionsStore::UserIni();
        // This callback copies the options into the user's own row. The table is opened if needed
        // and refreshed before the search; if the user code is not found, nothing is written to
        // the table.
        Toolkit::IniSettingsStore settings(ini, [this, &ini] {
            Engine::DataSet *users = userList();
            if (!users)
                return;
            if (!users->isActive())
                users->open();
            users->refresh();
            if (users->locate(QStringLiteral("Code"), AppState::instance().userCode))
                MemoIniStore(ini, *users, QStringLiteral("IniSettings")).writeBack();
        });
        if (auto *grid = qobject_cast<Toolkit::DataGrid *>(&list))
            Toolkit::saveToIniFileCustom(*grid, settings);
        else if (auto *tree = qobject_cast<Toolkit::DataTreeList *>(&list))
            Toolkit::saveToIniFileCustomTree(*tree, settings);
    });
}

// Prints the list that is current at the moment of the call; the preview may call it several
// times.
void TFMain::PrintList(QPrinter &printer)
{
    if (QWidget *list = m_popupList)
        Toolkit::PrintList(*list, printer);
}

// Carries out the list commands that need a dialog or another window and passes every other number
// to switchDisplay. Most cases need a current list and do nothing without one.
void TFMain::runListCommand(int command)
{
    QWidget *list = m_popupList;
    switch (command) {
    case 223:
        if (list) {
            // Runs before the chooser is given the list, so the columns are not changed in the
            // middle of an edit.
            postListEdits();
            TFGridColumnChoose chooser(this);
            chooser.Execute(list);
            chooser.exec();
        }
        break;
    case 224:
        ToggleSmartGrid();
        break;
    case 229:
        if (list) {
            postListEdits();
            SaveToIniFileCustom(*list);
        }
        break;
    case 231:
        if (list)
            WindowOpeners::open(QStringLiteral("FGridExport"), {QVariant::fromValue<QObject *>(list)});
        break;
    case 245:
        if (list) {
            // The flag lasts as long as the full screen call. GridMenuPopup reads it and hides the
            // full screen entry, so the mode cannot be entered a second time from inside.
            ScopedValue<bool> active(ScreenState::instance().FullScreenActive, true);
            TFFullScreen::showList(*list, this);
        }
        break;
    case 260:
        if (list) {
            // The printer is declared before the preview because the preview keeps a pointer to it
            // and has to be destroyed first.
            QPrinter printer(QPrinter::HighResolution);
            QPrintPreviewDialog preview(&printer, this);
            // The preview asks for the pages again whenever it needs to redraw them, for instance
            // after a change of paper or orientation.
            connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) { PrintList(*target); });
            preview.exec();
        }
        break;
    case 261:
        if (list)
            Toolkit::copyControlToClipboard(list);
        break;
    default:
        switchDisplay(command);
        break;
    }
}

void TFMain::AssignGridFilter(int n, bool silent, const QString &section, QWidget *form, Engine::DataSet *table)
{
    MainLists::AssignGridFilter(n, silent, section, form, table);
}

void TFMain::AssignGridSort(int n, bool listMode, const QString &section, Engine::DataSet *table)
{
    MainLists::AssignGridSort(n, listMode, section, table, this);
}

// Applies filter line n to the current list and then updates the record counter, since the number
// of visible records may have changed.
void TFMain::runFilterCommand(int n)
{
    QWidget *list = m_popupList;
    if (!list)
        return;
    Engine::DataSet *table = MainLists::listDataSet(list);
    // The record list is filtered through the current main table when there is one; its own data
    // set is used only as a fallback.
    if (MainLists::isRecordList(*list))
        table = ScreenState::instance().CurrentMainTable ? ScreenState::instance().CurrentMainTable : table;
    AssignGridFilter(n, false, MainLists::filterSection(*list), list->window(), table);
    FilterChanged();
}

void TFMain::runSortCommand(int n)
{
    QWidget *list = m_popupList;
    if (!list)
        return;
    AssignGridSort(n, false, MainLists::filterSection(*list), MainLists::listDataSet(list));
}

// Puts tab filter n on the current list: the number is stored, the old filter cleared, and the
// tabs rebuilt with one for each row of the lookup table.
void TFMain::runTabFilterCommand(int n)
{
    QWidget *list = m_popupList;
    if (!list)
        return;
    const MainLists::TabFilterLookup lookup =
        MainLists::tabFilterLookup(AppState::instance().currentRecordKind, list->objectName(), n);
    // An empty cursor name means that this choice has no lookup table; the tabs are then hidden
    // and not rebuilt.
    Engine::DataSet *cursor = lookup.cursor.isEmpty() ? nullptr : MainLists::tabFilterCursor(lookup.cursor);
    if (QAction *line = item(QStringLiteral("TabFilter%1").arg(n))) {
        line->setCheckable(true);
        line->setChecked(true);
    }
    // Stored before the tab bar is looked for, so the choice is kept even for a list without one.
    // AssignTabFilter reads it back later.
    OptionsStore::UserIni().writeInteger(MainLists::listSection(*list), QStringLiteral("TabFilterNumber"), n);
    // Clearing needs a currentChanged signal. Setting index 0 sends none when 0 is already
    // current, which is why the signal is then sent by hand.
    QTabBar *tabs = tabControlBeside(*list);
    if (!tabs)
        return;
    // The old tabs clear their filter first, then the new ones replace them.
    if (tabs->currentIndex() == 0)
        emit tabs->currentChanged(0);
    else
        tabs->setCurrentIndex(0);
    tabs->setVisible(n != 0 && cursor);
    tabs->setProperty("tag", n);
    if (!cursor)
        return;
    // Removing and adding tabs changes the current index. The blocker keeps those signals back, or
    // filters would run on a half-built set of tabs.
    const QSignalBlocker quiet(tabs);
    while (tabs->count() > 0)
        tabs->removeTab(tabs->count() - 1);
    // Index 0 belongs to this tab, and it gets no data. Three lookup rows therefore give tabs 0 to
    // 3, with keys on 1 to 3.
    tabs->addTab(QStringLiteral("All"));
    if (!cursor->isActive())
        cursor->open();
    // The loop moves the lookup cursor, so its place is kept and restored afterwards, provided
    // that the row can still be found.
    const Engine::Bookmark place = cursor->bookmark();
    // Keeps attached controls from following each step of the loop; it has to be matched by
    // enableControls at the end.
    cursor->disableControls();
    cursor->first();
    while (!cursor->eof()) {
        const int index = tabs->addTab(cursor->fieldByName(QStringLiteral("DescriptionLong"))->asString());
        // The key travels with the tab as its data, so the row can be identified without relying
        // on the caption.
        tabs->setTabData(index, cursor->fieldByName(lookup.keyField)->value());
        cursor->next();
    }
    if (place.isValid() && cursor->bookmarkValid(place))
        cursor->gotoBookmark(place);
    cursor->enableControls();
}

// Brings back the tab filter and the tab stored for a grid. Other list types are left alone.
void TFMain::AssignTabFilter(QWidget *list)
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.AssignTabFilter"), [&] {
        if (!qobject_cast<Toolkit::DataGrid *>(list))
            return;
        const QString section = MainLists::listSection(*list);
        MemIniFile &settings = OptionsStore::UserIni();
        // A missing entry differs from a stored 0: without one nothing happens, while 0 runs the
        // command and hides the tabs.
        if (!settings.readSection(section).contains(QStringLiteral("TabFilterNumber"), Qt::CaseInsensitive))
            return;
        const int number = int(settings.readInteger(section, QStringLiteral("TabFilterNumber"), 0));
        Custom::TabFilterMenu(list);
        // The command below has no list argument and works on the current popup list, so that has
        // to be set first.
        m_popupList = list;
        // A stored 3 becomes command 3244, which the table hands to runTabFilterCommand as 3. The
        // limits keep the number within the ten commands of that range: 12 is treated as 9.
        ActivateChoice(3241 + qBound(0, number, 9));
        if (!settings.readSection(section).contains(QStringLiteral("TabFilterIndex"), Qt::CaseInsensitive))
            return;
        // Applied only now because the command above has rebuilt the tabs and gone back to the
        // first one.
        const int index = int(settings.readInteger(section, QStringLiteral("TabFilterIndex"), 0));
        QTabBar *tabs = tabControlBeside(*list);
        // The lookup table may have fewer rows than when the index was stored; the first tab then
        // stays current.
        if (!tabs || index < 0 || index >= tabs->count())
            return;
        if (tabs->currentIndex() == index)
            emit tabs->currentChanged(index);
        else
            tabs->setCurrentIndex(index);
    });
}

void TFMain::FilterChanged()
{
    m_host->UpdateCounter(1);
}

