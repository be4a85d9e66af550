/*
 * Maps numeric commands to actions of the main window and builds the menus and tool bars that send
 * those numbers. A triggered action passes its "tag" property to ActivateChoice, which looks the
 * number up in one table, applies the conditions flagged there and runs the row's function.
 * buildMenus registers the actions by name, and the later steps fetch them by name, so it has to
 * run before buildToolBars, SetNavItems and the rule methods. What a user sees is decided by two
 * rule tables, which ruleHolds evaluates for MenuSet and IconSet; a rule may depend on items that
 * an earlier rule has just shown or hidden.
 */
#include "TFMain.h"

#include "CalculatorDialog.h"
#include "GridFilters.h"
#include "KindLists.h"
#include "RecordWindowHost.h"
#include "ScreenState.h"

#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"
#include "foundation/Progress.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "shared/ShareState.h"
#include "screens/utilities/TPictureComboBox.h"
#include "toolkit/DataTreeList.h"
#include "toolkit/OrgChartView.h"

#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <iterator>

// The commands by number: what each runs and what the dispatcher does around it.
struct MainCommandRunner
{
    using Run = void (*)(TFMain &main, int command);
    // One row of the command table. ActivateChoice compares a command with both ends and hands it
    // unchanged to the row's function, so a row that covers several numbers works out its own
    // offset.
    struct Range
    {
        // Both ends are inclusive, so a single command states its number twice, as in {199, 199}.
        int first;
        int last;
        // Bits that ActivateChoice tests before it calls run; 0 means that the command runs with
        // no condition and no wait display.
        unsigned flags;
        Run run;
    };
    static const Range ranges[];

    static RecordWindowHost &host(TFMain &main) { return main.recordWindows(); }
    static void open(const char *form, const QVariantList &arguments = {})
    {
        WindowOpeners::open(QLatin1String(form), arguments);
    }
    static void notAvailable(TFMain &, int) { WindowOpeners::NotAvailable(); }
    static void nothing(TFMain &, int) {}
};

namespace {

using namespace MainCommands;
using R = MainCommandRunner;
using Move = RecordWindowHost::Move;

constexpr unsigned Record = NeedsRecordWindow;

} // namespace

// The ranges do not overlap, and that must stay so when a row is added: the search does not stop
// at its first hit, so a later row would silently take over the shared numbers. The order of rows
// has no other effect.
const MainCommandRunner::Range MainCommandRunner::ranges[] = {
    {199, 199, 0, [](TFMain &main, int) { main.close(); }},
    {201, 207, Record, [](TFMain &main, int command) {
         // The four moves sit on the odd numbers: 203 gives (203 - 201) / 2 = 1, which is Prior,
         // and 207 gives 3, which is Last. The even numbers 202, 204 and 206 fail the test below
         // and do nothing.
         static const Move moves[] = {Move::First, Move::Prior, Move::Next, Move::Last};
         if ((command - 201) % 2 == 0)
             R::host(main).Navigate(moves[(command - 201) / 2]);
     }},
    {210, 210, Record, [](TFMain &main, int) { R::host(main).Navigate(Move::Insert); }},
    {211, 211, Record, [](TFMain &main, int) { R::host(main).Navigate(Move::Cancel); }},
    {212, 212, Record, [](TFMain &main, int) { R::host(main).Navigate(Move::Delete); }},
    {213, 213, Record | NeedsVisibleItem,
     [](TFMain &main, int) { R::host(main).SubNavigate(RecordWindowHost::SubMove::Insert); }},
    {214, 214, Record | NeedsVisibleItem,
     [](TFMain &main, int) { R::host(main).SubNavigate(RecordWindowHost::SubMove::Delete); }},
    {215, 215, Record, [](TFMain &main, int) { R::host(main).AttachmentShow(); }},
    {220, 220, ShowsWait, [](TFMain &main, int) { main.switchListView(ScreenState::OrgView); }},
    {221, 221, ShowsWait, [](TFMain &main, int) { main.switchListView(ScreenState::GridView); }},
    {222, 222, ShowsWait, [](TFMain &main, int) { main.switchListView(ScreenState::TreeView); }},
    {223, 229, 0, [](TFMain &main, int command) { main.runListCommand(command); }},
    {231, 231, 0, [](TFMain &main, int command) { main.runListCommand(command); }},
    {235, 235, 0, [](TFMain &main, int) { main.expandLists(true); }},
    {236, 236, 0, [](TFMain &main, int) { main.expandLists(false); }},
    {238, 238, 0, [](TFMain &main, int command) { main.runListCommand(command); }},
    {245, 245, 0, [](TFMain &main, int command) { main.runListCommand(command); }},
    {250, 250, 0, [](TFMain &main, int) { main.createTopLevel(); }},
    {260, 260, 0, [](TFMain &main, int command) { main.runListCommand(command); }},
    {261, 261, ShowsWait, [](TFMain &main, int command) { main.runListCommand(command); }},
    {310, 310, 0, [](TFMain &main, int) { main.ReportShow(0, 0); }},
    {315, 315, 0, [](TFMain &main, int) { main.ReportBuilderShow(); }},
    {350, 350, 0, [](TFMain &main, int) { main.GraphShow(); }},
    {401, 401, ClosesRecordWindow, [](TFMain &, int) { R::open("FProcess"); }},
    {410, 410, ClosesRecordWindow, [](TFMain &, int) { R::open("FWizard", {0, QVariant(), 1, QVariant()}); }},
    {505, 505, 0, [](TFMain &, int) { R::open("FTables"); }},
    {506, 506, 0, [](TFMain &, int) { R::open("FCountry"); }},
    {507, 507, ShowsWait, [](TFMain &, int) { R::open("FCompany"); }},
    {508, 508, ShowsWait, [](TFMain &, int) { R::open("FContact"); }},
    {509, 509, 0, [](TFMain &, int) { R::open("FOption"); }},
    {510, 510, 0, [](TFMain &, int) { R::open("FCalendar"); }},
    {515, 515, 0, [](TFMain &main, int) { main.showCalculator(); }},
    {520, 520, 0, R::notAvailable},
    {525, 525, 0, [](TFMain &, int) { R::open("FClipViewer"); }},
    {535, 535, 0, [](TFMain &, int) { R::open("FImport"); }},
    {540, 554, ClosesRecordWindow, [](TFMain &, int command) { R::open("FIndexing", {command - 540}); }},
    {560, 560, ClosesRecordWindow, [](TFMain &main, int) {
         // An existing report viewer is destroyed at once, not with deleteLater, so it is gone
         // before the field description form opens.
         if (QWidget *viewer = main.findChild<QWidget *>(QStringLiteral("FReport")))
             delete viewer;
         R::open("frmFieldDescription");
         // Runs after the open call has returned, so the list of screens is worked out again with
         // the form's changes in reach.
         main.AssignAvailableScreens();
     }},
    {570, 570, 0, [](TFMain &, int) { R::open("FEmailDefault"); }},
    {580, 580, 0, [](TFMain &, int) { R::open("FQuestionSetup"); }},
    {605, 605, Record, [](TFMain &main, int) { R::host(main).FormMode(); }},
    {610, 610, 0, [](TFMain &main, int) { main.ReportShow(0, 0); }},
    {705, 705, 0, [](TFMain &main, int) { main.DisplayChange(main.item(QStringLiteral("MDisplayOption")), main.optionsToolBar()); }},
    {710, 710, 0, [](TFMain &main, int) { main.DisplayChange(main.item(QStringLiteral("MDisplayWindow")), main.screensToolBar()); }},
    {800, 800, 0, [](TFMain &, int) { R::open("FSecurity"); }},
    {901, 901, 0, [](TFMain &, int) { R::open("FAboutBox"); }},
    {903, 903, 0, [](TFMain &main, int) { main.toggleWhatsThis(); }},
    {905, 905, 0, [](TFMain &main, int) { main.showHelpContents(); }},
    {1001, 1050, 0, [](TFMain &main, int command) { main.openSelectorItem(command - 1001); }},
    {3000, 3009, 0, [](TFMain &main, int command) { main.runFilterCommand(command - 3000); }},
    {3100, 3109, ShowsWait, [](TFMain &main, int command) { main.runSortCommand(command - 3100); }},
    {3201, 3240, 0, [](TFMain &main, int command) { main.runPictureCommand(command); }},
    {3241, 3250, 0, [](TFMain &main, int command) { main.runTabFilterCommand(command - 3241); }},
};

// Runs one command by number. The row's flags decide three things around the call: whether a wait
// display is shown, whether an open record window is required, and whether that window has to
// close first. AssignTabFilter also comes through here, so not every call starts from a click.
void TFMain::ActivateChoice(int command)
{
    const MainCommandRunner::Range *range = nullptr;
    for (const MainCommandRunner::Range &candidate : MainCommandRunner::ranges)
        if (command >= candidate.first && command <= candidate.last)
            range = &candidate;
    if (!range)
        return; // any other number does nothing
    // Kept in a variable because it is needed twice: to start the display here and to choose which
    // of the two finish calls below ends it.
    const bool wait = range->flags & ShowsWait;
    if (wait)
        TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Wait"), true);
    // The returns inside this body leave only the body. A command that is turned down by a
    // condition therefore still reaches the finish call at the end, and the wait display does not
    // stay up.
    const bool ran = TovrinCommon::Guarded(QStringLiteral("MainForm.ActivateChoice"), [this, command, range] {
        if ((range->flags & NeedsRecordWindow) && AppState::instance().openRecordWindows < 1)
            return;
        // Only 213 and 214 carry this flag. The command obeys the state of its menu item even when
        // it comes from elsewhere: a hidden or disabled MAddChild stops 213, and MDeleteChild does
        // the same for 214.
        if (range->flags & NeedsVisibleItem) {
            QAction *carrier = item(command == 213 ? QStringLiteral("MAddChild") : QStringLiteral("MDeleteChild"));
            if (!carrier || !carrier->isVisible() || !carrier->isEnabled())
                return;
        }
        // A record window that refuses to close keeps its tables: the command does not run.
        if ((range->flags & ClosesRecordWindow) && !closeRecordWindowFirst())
            return;
        range->run(*this, command);
    });
    // A command that failed part-way must not leave the window in top-level entry or full screen
    // mode, since later commands and the list popup read these flags.
    if (!ran) {
        ScreenState::instance().CreateTopLevelFlag = false;
        ScreenState::instance().FullScreenActive = false;
        // Without the wait flag the last lines end nothing, so a progress display that the failed
        // command may have started itself is finished here.
        if (!wait)
            TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), false);
    }
    if (wait)
        TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
}

// Returns true when no record window stands in the way, either because none was open or because it
// has closed. A false result makes ActivateChoice drop the command.
bool TFMain::closeRecordWindowFirst()
{
    // The open count and the host's own window are both checked. If the count is 0 but the host
    // still holds a window, the close below is carried out all the same.
    if (AppState::instance().openRecordWindows < 1 && !m_host->window())
        return true;
    const bool closed = m_host->Close();
    // The options are switched only after a successful close; a window that stays open keeps its
    // current ones.
    if (closed)
        OptionsChange(1);
    // The answer of Close is not enough by itself: the host must also have let go of its window.
    return closed && !m_host->window();
}

void TFMain::createTopLevel()
{
    // The flag is set before StartNewEntry and lasts for this scope, so the new entry is started
    // as a top-level one and later entries are not affected.
    ScopedValue<bool> topLevel(ScreenState::instance().CreateTopLevelFlag, true);
    if (AppState::instance().openRecordWindows > 0)
        m_host->StartNewEntry();
}

// Shows the lists of the current kind as tree, organisation chart or grid. The views for the mode
// are assigned first and only then fetched, and without a current kind or a record window nothing
// changes.
void TFMain::switchListView(int mode)
{
    // Slots count from 1, and a value below 1 means that no kind is current. The array of modes
    // counts from 0, so slot 3 is stored at index 2 further down.
    const int slot = ScreenState::instance().CurrentKindSlot;
    if (slot < 1 || AppState::instance().openRecordWindows < 1)
        return;
    // The window repaints once, when the new view stands.
    setUpdatesEnabled(false);
    // Turns painting on again on every way out, including an exception; without it the window
    // could stay frozen.
    struct Unlock
    {
        QWidget &window;
        ~Unlock() { window.setUpdatesEnabled(true); }
    } unlock{*this};
    // Tree and chart are named; every other mode value is treated as the grid view.
    if (mode == ScreenState::TreeView)
        m_lists->AssignTrees();
    else if (mode == ScreenState::OrgView)
        m_lists->AssignOrgs();
    else
        m_lists->AssignGrids();
    // The mode is remembered only if the view exists. Otherwise the stored mode and the list on
    // screen both stay as they were.
    if (QWidget *view = m_lists->view(slot, mode)) {
        ScreenState::instance().ListViewMode[slot - 1] = mode;
        m_host->showListView(view);
        if (Toolkit::OrgChartView *chart = m_lists->org(slot); chart && mode == ScreenState::OrgView)
            if (Engine::DataSet *rows = MainLists::listDataSet(chart); rows && rows->isActive())
                rows->refresh();
    }
}

// Applies to the tree and to the chart of the current kind, whichever of them exist, so both are
// in the same state when the user switches between them.
void TFMain::expandLists(bool expand)
{
    const int slot = ScreenState::instance().CurrentKindSlot;
    if (Toolkit::DataTreeList *tree = m_lists->tree(slot))
        expand ? tree->expandAll() : tree->collapseAll();
    if (Toolkit::OrgChartView *chart = m_lists->org(slot))
        expand ? chart->expandAll() : chart->collapseAll();
}

void TFMain::showCalculator()
{
    // The dialog can live on the stack because exec returns only after it has been closed.
    CalculatorDialog calculator(this);
    calculator.exec();
}

void TFMain::DisplayChange(QAction *menuItem, QToolBar *toolbar)
{
    if (!menuItem || !toolbar)
        return;
    menuItem->setChecked(!menuItem->isChecked());
    toolbar->setVisible(menuItem->isChecked());
}

// Builds the menu bar, the popups and the toolbar buttons from the item table.
void TFMain::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // The table is worked through once from top to bottom, and a parent is looked up when its
    // child is reached. A menu must therefore stand above its entries, or an item would land on
    // the menu bar instead.
    for (int i = 0; i < itemCount; ++i) {
        const ItemDecl &decl = items[i];
        const QString name = QLatin1String(decl.name);
        const QString parentName = QLatin1String(decl.parent);
        const QString caption = QLatin1String(decl.caption);
        QMenu *parent = menu(parentName);
        QAction *action = nullptr;
        switch (decl.kind) {
        case ItemKind::Menu: {
            QMenu *created = nullptr;
            // These menus have no parent either but must not appear on the menu bar; they are
            // opened by code at a given position or attached elsewhere.
            static const QStringList popups{QStringLiteral("GridMenu"), QStringLiteral("FooterMenu"),
                                            QStringLiteral("popGraphics")};
            if (parentName.isEmpty() && !popups.contains(name))
                created = menuBar()->addMenu(caption);
            else if (parent)
                created = parent->addMenu(caption);
            else
                created = new QMenu(caption, this); // a popup of its own
            created->setObjectName(name);
            // Keys are stored in upper case, so two names that differ only in case would share one
            // entry and the later one would replace the first.
            m_menus.insert(name.toUpper(), created);
            // A menu is represented by its own action. That puts it into the same map as the
            // items, and a visibility rule can name it like any other entry.
            action = created->menuAction();
            break;
        }
        case ItemKind::Item:
            action = parent ? parent->addAction(caption) : menuBar()->addAction(caption);
            break;
        case ItemKind::Separator:
            // A separator without a known parent leaves the action null, and the check below the
            // switch then skips the row.
            if (parent)
                action = parent->addSeparator();
            break;
        case ItemKind::Button:
            // Only the action is made here; buildToolBars collects these rows later and places
            // them on the options bar.
            action = new QAction(caption, this);
            break;
        }
        if (!action)
            continue;
        action->setObjectName(name);
        // The tag is the command number. It is read again at each trigger, so a tag changed later
        // takes effect without a new connection.
        action->setProperty("tag", decl.tag);
        const QString hint = QLatin1String(decl.hint);
        // A hint can hold two texts around a bar. "Print|Print the list" has the bar at 5, which
        // makes "Print" the tool tip and the rest the status text. A hint that starts with the bar
        // sets no tool tip, and one without a bar serves as both.
        const int bar = hint.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            if (bar > 0)
                action->setToolTip(hint.left(bar));
            action->setStatusTip(hint.mid(bar + 1));
        } else if (!hint.isEmpty()) {
            action->setToolTip(hint);
            action->setStatusTip(hint);
        }
        // Menus are left out because opening one is not a command.
        if (decl.clicks && decl.kind != ItemKind::Menu)
            connect(action, &QAction::triggered, this, [this, action] {
                TovrinCommon::Guarded(QStringLiteral("MainForm.MenuOptions"),
                                      [this, action] { ActivateChoice(action->property("tag").toInt()); });
            });
        m_items.insert(name.toUpper(), action);
    }
    // Hidden until a record window opens or never shown.
    for (const char *hidden : {"MAddChild", "MDeleteChild", "MFilter", "mnuRepSeparator"})
        item(QLatin1String(hidden))->setVisible(false);
    for (const char *checked : {"MDisplayOption", "MDisplayWindow"}) {
        item(QLatin1String(checked))->setCheckable(true);
        item(QLatin1String(checked))->setChecked(true);
    }
    // The Windows menu's screens: F2-F12, then Ctrl+F1-Ctrl+F4.
    static const QKeyCombination keys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6,
                                           Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F10, Qt::Key_F11,
                                           Qt::Key_F12, Qt::CTRL | Qt::Key_F1, Qt::CTRL | Qt::Key_F2,
                                           Qt::CTRL | Qt::Key_F3, Qt::CTRL | Qt::Key_F4};
    // MScreen1 takes keys[0], F2, and MScreen12 takes keys[11], Ctrl+F1. The result of item() is
    // used unchecked, so the item table must contain all fifteen names.
    for (int n = 1; n <= 15; ++n) {
        item(QStringLiteral("MScreen%1").arg(n))->setShortcut(QKeySequence(keys[n - 1]));
        item(QStringLiteral("MScreen%1").arg(n))->setVisible(false); // until a kind is listed
    }
    for (int n = 1; n <= 12; ++n)
        item(QStringLiteral("MIndexCustom%1").arg(n))->setVisible(false);
}

// Fills the options bar from the button rows and creates the bar with the record screen selector.
// Both need the actions that buildMenus has registered.
void TFMain::buildToolBars()
{
    m_options = addToolBar(QStringLiteral("Options"));
    m_options->setObjectName(QStringLiteral("TBOptions"));
    // The tag matches the command that switches this bar on and off, 705 here and 710 for the
    // screens bar.
    m_options->setProperty("tag", 705);
    m_options->setIconSize(QSize(32, 32));
    m_options->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (int i = 0; i < itemCount; ++i) {
        if (items[i].kind != ItemKind::Button)
            continue;
        QAction *button = item(QLatin1String(items[i].name));
        m_options->addAction(button);
    }
    if (QAction *reports = item(QStringLiteral("IconReportDisplay"))) {
        reports->setMenu(menu(QStringLiteral("popReports")));
        // The tool button exists only once its action is on the bar, so this has to follow the
        // loop. With InstantPopup a press opens the report menu and does not trigger the button's
        // own command.
        if (auto *widget = qobject_cast<QToolButton *>(m_options->widgetForAction(reports)))
            widget->setPopupMode(QToolButton::InstantPopup);
    }
    // Theme icons where the desktop has them, the style's own otherwise.
    static const struct
    {
        const char *button;
        const char *icon;
        QStyle::StandardPixmap fallback;
    } icons[] = {
        {"IconReportDisplay", "x-office-document", QStyle::SP_FileDialogDetailedView},
        {"iconGraphDisplay", "x-office-spreadsheet", QStyle::SP_FileDialogInfoView},
        {"IconFormDisplay", "view-list-details", QStyle::SP_FileDialogListView},
        {"IconSecurity", "system-users", QStyle::SP_MessageBoxWarning},
        {"IconCalculator", "accessories-calculator", QStyle::SP_ComputerIcon},
        {"IconCalendar", "x-office-calendar", QStyle::SP_FileDialogContentsView},
        {"iconCompany", "go-home", QStyle::SP_DirHomeIcon},
        {"iconContacts", "x-office-address-book", QStyle::SP_DirOpenIcon},
    };
    for (const auto &entry : icons)
        item(QLatin1String(entry.button))
            ->setIcon(QIcon::fromTheme(QLatin1String(entry.icon), style()->standardIcon(entry.fallback)));

    m_screens = addToolBar(QStringLiteral("Windows"));
    m_screens->setObjectName(QStringLiteral("TBScreens"));
    m_screens->setProperty("tag", 710);
    auto *selector = new TPictureComboBox(m_screens);
    // The tool bar's own colours rather than the list's green.
    selector->setBackgroundColour(palette().base().color());
    m_selector = selector;
    m_selector->setObjectName(QStringLiteral("COptionSelect"));
    // Together with the size policy below, this fixes the width at 24 characters, so long screen
    // names do not stretch the tool bar.
    m_selector->setMinimumContentsLength(24);
    m_selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_selector->setToolTip(QStringLiteral("Record screens"));
    m_selector->setPlaceholderText(QStringLiteral("Choose a record screen"));
    m_screens->addWidget(m_selector);
    // The activated signal is sent for a choice by the user only, so filling the selector or
    // setting its index from code does not open a screen.
    connect(m_selector, &QComboBox::activated, this, [this] { COptionSelectChange(); });
}

// A rule holds when three tests pass in turn: the limited view does not exclude it, one of its
// rights is granted, and one of its named items is visible. A test that the rule leaves empty
// counts as passed.
bool TFMain::ruleHolds(const VisibilityRule &rule) const
{
    const bool limited = ShareState::instance().UserViewWhich == 4;
    if (rule.notLimited && limited)
        return false;
    bool anyRight = false;
    bool granted = false;
    // Negative positions are empty places. Rights {4, 9, -1} need 4 or 9, while a rule with
    // nothing but negative entries asks for no right at all.
    for (int position : rule.rights) {
        if (position < 0)
            continue;
        anyRight = true;
        granted = granted || Rights::user(position);
    }
    if (anyRight && !granted)
        return false;
    const QString anyOf = QLatin1String(rule.anyOf);
    if (anyOf.isEmpty())
        return true;
    // This reads the visibility as it stands now, so rules for the named items must come earlier
    // in the tables. A name that is not found counts as hidden.
    for (const QString &name : anyOf.split(QLatin1Char(';'))) {
        QAction *other = item(name);
        if (other && other->isVisible())
            return true;
    }
    return false;
}

// MenuSet goes first and IconSet last, because a button rule may depend on the visibility of menu
// items. Each check mark is set together with its bar so that the two agree.
void TFMain::SetNavItems()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.SetNavItems"), [this] {
        MenuSet();
        const bool windows = Rights::user(Rights::AccessToWindows);
        item(QStringLiteral("MDisplayOption"))->setChecked(true);
        m_options->setVisible(true);
        item(QStringLiteral("MDisplayWindow"))->setChecked(windows);
        m_screens->setVisible(windows);
        IconSet();
    });
}

void TFMain::MenuSet()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.MenuSet"), [this] {
        for (int r = 0; r < menuRuleCount; ++r) {
            // Worked out once before the rule's own items change, so the items of one rule share
            // one result. If an item occurs in two rules, the later rule decides.
            const bool show = ruleHolds(menuRules[r]);
            for (const QString &name : QString::fromLatin1(menuRules[r].items).split(QLatin1Char(';')))
                if (QAction *menuItem = item(name))
                    menuItem->setVisible(show);
        }
        item(QStringLiteral("MEmailDefault"))->setEnabled(values().EmailFunctionsAllowed);
    });
}

void TFMain::IconSet()
{
    // The position runs through the loop so that visible buttons are numbered without gaps: with
    // shown, hidden, shown, the first gets 0, the second passes 1 on unused, and the third gets 1.
    TovrinCommon::Guarded(QStringLiteral("MainForm.IconSet"), [this] {
        int position = 0;
        for (int r = 0; r < buttonRuleCount; ++r)
            position = IconSetDo(item(QLatin1String(buttonRules[r].items)), ruleHolds(buttonRules[r]), position);
    });
}

// Shows or hides one button and returns the position for the next. A hidden button returns the
// position it was given; a failed step returns 0, which starts the count again.
int TFMain::IconSetDo(QAction *button, bool show, int position)
{
    int next = position;
    const bool ok = TovrinCommon::Guarded(QStringLiteral("MainForm.IconSetDo"), [&] {
        button->setVisible(show);
        if (!show)
            return;
        // These are plain properties on the action that record the computed place; the tool bar
        // does its own layout.
        button->setProperty("left", buttonLeft(position));
        button->setProperty("top", 2);
        next = position + 1;
    });
    return ok ? next : 0;
}
