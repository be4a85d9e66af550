// The main window offscreen over the shared HR fixture: the menus and buttons a user's rights
// leave, the dispatcher's rules, the Reports menu's custom entries, the record kinds the selector
// offers and opens, the machine check, help files, the table hooks and each kind's list.

#include "HrFixture.h"
#include "TestBackend.h"

#include "admin/options/OptionsAtStart.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/PayrollServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "platform/HelpService.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/KindLists.h"
#include "screens/main/RecordWindowHost.h"
#include "screens/main/ScreenState.h"
#include "screens/main/TFMain.h"
#include "shared/DataModule.h"
#include "shared/MemIniFile.h"
#include "shared/SealedSecret.h"
#include "engine/Errors.h"
#include "shared/ShareState.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/DataTreeList.h"
#include "toolkit/GridSettings.h"
#include "toolkit/OrgChartView.h"
#include "toolkit/StatusBar.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// Records what the main window asked of its record window; refuses to close when told.
class ScriptedHost : public RecordWindowHost
{
public:
    explicit ScriptedHost(TFMain &main)
        : m_main(main)
    {
    }
    // Inside the destructor the call goes to this class's own Close. With a window open it reaches
    // m_main.lists(), so the host has to be destroyed while the main window's lists still exist.
    ~ScriptedHost() override { Close(); }

    // Set by the factory in initTestCase to the newest host. The main window owns that host, so
    // the pointer is good only as long as that window lives.
    static inline ScriptedHost *current = nullptr;
    // The log the tests compare: one text per call, in call order, with the kind or the enum's
    // number after the name, such as "Create 2".
    QStringList calls;
    bool refuseClose = false;
    bool failNewEntry = false;
    bool deleteEnabled = false;

    // Does the bookkeeping that goes with an open record window: it marks the kind as open in
    // FormInfo and counts one open window, and Close takes both back.
    bool Create(QMdiArea &area, int kind) override
    {
        calls << QStringLiteral("Create %1").arg(kind);
        m_panel = new QWidget;
        // The MDI area wraps the panel in a subwindow, which takes the panel over; deleting the
        // subwindow later deletes the panel too.
        m_window = area.addSubWindow(m_panel);
        m_kind = kind;
        TovrinCommon::FormInfo[kind].Open = true;
        AppState::instance().openRecordWindows = 1;
        // Comes last, when m_panel and m_kind are set, so that listPanel() and openKind() already
        // answer for the new window.
        m_main.lists().AssignGrids();
        return true;
    }
    void Swap(int kind) override { calls << QStringLiteral("Swap %1").arg(kind); }
    // With no window open it succeeds and logs nothing, so a "Close" in the log means that a
    // window was there. A refused close is logged as well, before the answer false.
    bool Close() override
    {
        if (!m_window)
            return true;
        calls << QStringLiteral("Close");
        if (refuseClose)
            return false;
        // The lists must take their views back before the window goes: a view still sitting in the
        // panel would be deleted with it, and the grids are used again for the next kind.
        m_main.lists().takeBack();
        // m_window and m_panel are QPointers and become null by this delete, so a second Close
        // finds nothing to do.
        delete m_window;
        TovrinCommon::FormInfo[m_kind].Open = false;
        AppState::instance().openRecordWindows = 0;
        m_kind = 0;
        return true;
    }
    QWidget *window() const override { return m_window; }
    int openKind() const override { return m_kind; }
    void Navigate(Move move) override { calls << QStringLiteral("Navigate %1").arg(int(move)); }
    void SubNavigate(SubMove move) override { calls << QStringLiteral("SubNavigate %1").arg(int(move)); }
    void AttachmentShow() override { calls << QStringLiteral("Attachments"); }
    void FormMode() override { calls << QStringLiteral("FormMode"); }
    void StartNewEntry() override
    {
        // Logs the flag as it stands during the call and before any throw, so a test can tell that
        // it was set even if it is cleared afterwards.
        calls << QStringLiteral("StartNewEntry %1").arg(ScreenState::instance().CreateTopLevelFlag);
        if (failNewEntry)
            throw std::runtime_error("no new entry");
    }
    void Position(const QRect &) override {}
    bool PostPendingEdit() override { return true; }
    QWidget *listPanel() const override { return m_panel; }
    void setDeleteButtonEnabled(bool enabled) override { deleteEnabled = enabled; }
    bool deleteButtonEnabled() const override { return deleteEnabled; }
    // Logs the view's object name, which lets a test see which of grid, tree or chart was brought
    // up, and in what order.
    void showListView(QWidget *view) override { calls << QStringLiteral("Show ") + view->objectName(); }

private:
    TFMain &m_main;
    // If the MDI area deletes the subwindow first, this becomes null and the Close in the
    // destructor does nothing.
    QPointer<QMdiSubWindow> m_window;
    QPointer<QWidget> m_panel;
    int m_kind = 0;
};

// A rights text with the given positions granted.
QString rightsWith(const QList<int> &granted)
{
    // Starts with every right refused. Positions count from 0 and must be below Rights::Length:
    // rightsWith({2}) begins "NNY" and has N in all later places.
    QString rights(Rights::Length, QLatin1Char('N'));
    for (int position : granted)
        rights[position] = QLatin1Char('Y');
    return rights;
}

QList<int> allRights()
{
    QList<int> positions;
    for (int i = 0; i < Rights::Length; ++i)
        positions << i;
    return positions;
}

// A payroll link with one connection.
class ConnectedPayroll : public PayrollServices
{
public:
    int ConnectionCount() const override { return 1; }
    int ActiveConnectionCount() const override { return 1; }
};

// A module of the given name with one table-class table on the custom database.
class TableModule : public DataModule
{
public:
    // The declaration is filled in the body because the member does not exist yet while the base
    // class is being constructed.
    TableModule(const char *name, const char *table)
        : DataModule(QLatin1String(name), QStringLiteral("sesDBCommon"), QStringLiteral("DBCustom"))
    {
        decl = ComponentDecl{table};
        // The file is the same whatever component name is passed in; the tests tell the tables
        // apart by module and component name only.
        decl.table = "Staff.DAT";
        // The range is half-open, from the first declaration to one past the last, and here holds
        // a single one.
        build(&decl, &decl + 1);
    }
    // Kept as a member so that the declaration lives as long as the module built from it, and
    // public because tableHooks looks its table up by decl.name.
    ComponentDecl decl;
};

} // namespace

// The tests set rights and options first and then call makeMain, since the window settles its
// menus, buttons and selector while it is built. Commands are sent through ActivateChoice or
// COptionSelectChange, and the effects are read from the host's log, the shared state objects and
// the dialogs the fixture collects.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> m_fixture;
    // The finder given to the lists hands out plain pointers to these, so they are kept here for
    // as long as the main window of a test is in use.
    std::vector<std::unique_ptr<Toolkit::DataSource>> m_sources;

    // Has to be called before makeMain to have an effect on the menus. A viewWhich of 0 sees
    // everyone, 4 only the user's own details.
    void setUser(const QList<int> &rights, int viewWhich = 0)
    {
        AdministrationServices::values().UserRights = rightsWith(rights);
        ShareState::instance().UserViewWhich = viewWhich;
    }

    // Builds the main window and connects its lists to the fixture's tables. Only one main window
    // may be in use at a time, because each call drops the data sources of the one before.
    std::unique_ptr<TFMain> makeMain(TFMain::Links links = {})
    {
        auto main = std::make_unique<TFMain>(links);
        m_sources.clear();
        QHash<QString, Toolkit::DataSource *> byName;
        const struct
        {
            const char *source;
            const char *table;
        } sources[] = {{"SStaff", "Staff"}, {"SHazard", "Hazard"}, {"SIncident", "Incident"},
                       {"SArea", "Area"},   {"SLocation", "Location"}, {"SPosition", "Position"}};
        for (const auto &entry : sources) {
            m_sources.push_back(std::make_unique<Toolkit::DataSource>(&m_fixture->table(QLatin1String(entry.table))));
            byName.insert(QLatin1String(entry.source), m_sources.back().get());
        }
        // The map is captured by value, as it would otherwise be gone when the lists ask for a
        // source. A name that is not in it gives null, and the second finder finds nothing at all.
        main->lists().setFinders([byName](const QString &name) { return byName.value(name); },
                                 [](const QString &) -> Engine::DataSet * { return nullptr; });
        return main;
    }

    // Usable only after makeMain, while the window it returned is alive.
    static ScriptedHost &host() { return *ScriptedHost::current; }

    // Reads the action's own visibility, which does not need the window to be shown. The name must
    // exist, as the item is not checked for null.
    static bool visible(TFMain &main, const char *name) { return main.item(QLatin1String(name))->isVisible(); }

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        // Must be in place before the first main window is made. The address is noted before the
        // ownership passes to the caller.
        RecordWindowHost::setFactory([](TFMain &main) {
            auto host = std::make_unique<ScriptedHost>(main);
            ScriptedHost::current = host.get();
            return host;
        });
        Admin::OptionsAtStart::install();
    }

    void init()
    {
        m_fixture = std::make_unique<HrFixture>();
        // These objects are shared by the whole process, so each test puts them back to a known
        // start; a kind or flag left by the test before would otherwise show up here.
        AdministrationServices::optionsInForce() = {};
        AppState::instance().userCode = HrFixture::UserCode;
        ShareState::instance().ProductCode = QStringLiteral("HR");
        ScreenState::instance() = ScreenState();
        // Full rights are the default; a test that needs fewer calls setUser again before it makes
        // its window.
        setUser(allRights());
    }

    void cleanup()
    {
        // The sources point at the fixture's tables, so they go before the fixture.
        m_sources.clear();
        // A test may have installed the address of a local object, which has ended with the test;
        // it must not be reached by the next one.
        PayrollServices::install(nullptr);
        for (const QString &name : WindowOpeners::installedForms())
            WindowOpeners::install(name, {});
        m_fixture.reset();
    }

    // A user who sees only his own details keeps the items everyone has and the buttons his
    // tool rights allow, from the left without gaps.
    void limitedUserKeepsTheCommonItems()
    {
        setUser({Rights::AccessToWindows, 562, 560, 561, Rights::SecurityRights, Rights::ReportViewer, 555, 554, 553},
                4);
        auto main = makeMain();
        for (const char *name : {"MFile", "MExit", "MItem", "MHelp", "MAbout", "MAttach", "MChecklistQuestion", "MWindows"})
            QVERIFY2(visible(*main, name), name);
        for (const char *name : {"MFirst", "MAdd", "MDelete", "MReports", "MTools", "MProcesses", "MOptions", "MSecurity",
                                 "MDisplay", "IconReportDisplay", "iconGraphDisplay", "IconFormDisplay", "IconSecurity",
                                 "IconCalendar"})
            QVERIFY2(!visible(*main, name), name);
        // The places 2, 44 and 86 are 42 apart: the hidden buttons take up no room, and the
        // visible ones move up to the left.
        QCOMPARE(main->item(QStringLiteral("IconCalculator"))->property("left").toInt(), 2);
        QCOMPARE(main->item(QStringLiteral("iconCompany"))->property("left").toInt(), 44);
        QCOMPARE(main->item(QStringLiteral("iconContacts"))->property("left").toInt(), 86);
        // Limited: only the staff kinds are offered.
        QCOMPARE(main->selector()->count(), 0); // no screen rights given
    }

    void generalCodesWithoutCountries()
    {
        setUser({Rights::AddToDropdownLists, 560, 555});
        auto main = makeMain();
        QVERIFY(visible(*main, "MCodes"));
        QVERIFY(!visible(*main, "MCountryRegion"));
        QVERIFY(visible(*main, "MCompany"));
        QVERIFY(visible(*main, "MTables"));
    }

    void withoutWindowsRightNoSelector()
    {
        // Just one right is taken away, so whatever is missing below is missing because of it.
        QList<int> rights = allRights();
        rights.removeAll(Rights::AccessToWindows);
        setUser(rights);
        auto main = makeMain();
        // Needed for the next check: a tool bar of a window not yet shown reports itself invisible
        // anyway, and the check would pass for the wrong reason.
        main->show();
        QVERIFY(!main->screensToolBar()->isVisible());
        QVERIFY(!visible(*main, "MWindows"));
        QVERIFY(!visible(*main, "MDisplay"));
        QVERIFY(!main->item(QStringLiteral("MDisplayWindow"))->isChecked());
    }

    // Kinds by rights and view scope: kind 1 never, the safety and structure kinds not for a
    // user who sees only his own details; the Windows menu carries the listed kinds.
    void selectorOffersTheAllowedKinds_data()
    {
        QTest::addColumn<int>("viewWhich");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("everyone") << 0
                                  << QStringList{"Staff - Biographical", "Staff - Knowledge", "Staff - Issue",
                                                 "Staff - Monetary", "OHS - Hazards", "OHS - Incidents",
                                                 "OHS - Equipment", "OHS - Committees", "OHS - Areas",
                                                 "Company - Structure", "Company - Positions"};
        QTest::newRow("own details only") << 4
                                          << QStringList{"Staff - Biographical", "Staff - Knowledge", "Staff - Issue",
                                                         "Staff - Monetary"};
    }
    void selectorOffersTheAllowedKinds()
    {
        QFETCH(int, viewWhich);
        QFETCH(QStringList, listed);
        setUser(allRights(), viewWhich);
        auto main = makeMain();
        // Read back in selector order, so the comparison covers the order of the kinds as well as
        // which ones are there.
        QStringList shown;
        for (int i = 0; i < main->selector()->count(); ++i)
            shown << main->selector()->itemText(i);
        QCOMPARE(shown, listed);
        // The number in MScreen2 is the kind and not the place in the selector, where this kind
        // stands first.
        QCOMPARE(main->item(QStringLiteral("MScreen2"))->text(), QStringLiteral("Staff - Biographical"));
        QCOMPARE(main->item(QStringLiteral("MScreen2"))->property("tag").toInt(), 1001);
        QCOMPARE(main->item(QStringLiteral("MScreen2"))->shortcut(), QKeySequence(Qt::Key_F3));
        QVERIFY(!visible(*main, "MScreen1"));
        // A kind that is not offered has the position -1.
        QCOMPARE(TovrinCommon::FormInfo[1].SelectorPosition, -1);
    }

    void recordCommandsNeedAWindow()
    {
        // First half: with no record window open, none of these commands may reach the host, so
        // the log stays empty.
        auto main = makeMain();
        for (int command : {201, 203, 205, 207, 210, 211, 212, 213, 214, 215, 605, 3110})
            main->ActivateChoice(command);
        QCOMPARE(host().calls, QStringList());
        main->item(QStringLiteral("MCancel"))->trigger(); // no handler
        // Setting the index alone opens nothing. The tests call COptionSelectChange themselves,
        // and the exact log in anotherKindClosesTheOpenOneFirst shows one opening for each such
        // call.
        main->selector()->setCurrentIndex(0);
        main->COptionSelectChange();
        // Drops the "Create 2" of the opening, leaving only what the commands below cause.
        host().calls.clear();
        main->ActivateChoice(205);
        main->ActivateChoice(212);
        main->item(QStringLiteral("MCancel"))->trigger();
        main->ActivateChoice(3110);
        // Commands 205 and 212 arrive as moves 2 and 6. MCancel and 3110 leave no trace even with
        // a window open.
        QCOMPARE(host().calls, (QStringList{"Navigate 2", "Navigate 6"}));
    }

    void createTopLevelClearsItsFlagAfterAnError()
    {
        auto main = makeMain();
        main->selector()->setCurrentIndex(0);
        main->COptionSelectChange();
        // Makes StartNewEntry throw after it has logged its call, in the middle of the command.
        host().failNewEntry = true;
        main->ActivateChoice(250);
        // The 1 shows that the flag was on while the entry was being started; the next check shows
        // that it was taken back although the call failed.
        QCOMPARE(host().calls.last(), QStringLiteral("StartNewEntry 1"));
        QVERIFY(!ScreenState::instance().CreateTopLevelFlag);
        // The exception does not leave ActivateChoice: it ends up in LastError, under the name of
        // the method that caught it.
        QVERIFY(TovrinCommon::LastError.startsWith(QStringLiteral("(PRG) MainForm.ActivateChoice")));
    }

    // A record window that refuses to close keeps the processes screen and the indexing from
    // running over its unposted edit.
    void commandsStopWhileTheWindowStaysOpen()
    {
        auto main = makeMain();
        // The openers keep a reference to this local list; cleanup replaces them with empty
        // functions before another test can call them.
        QStringList opened;
        for (const char *form : {"FProcess", "FWizard", "FIndexing", "frmFieldDescription"})
            WindowOpeners::install(QLatin1String(form),
                                   [&opened, form](const QVariantList &) { opened << QLatin1String(form); });
        main->selector()->setCurrentIndex(0);
        main->COptionSelectChange();
        host().refuseClose = true;
        // Each of the four has an opener installed above, so an empty list afterwards means that
        // the refused close stopped it and not that a window was lacking.
        for (int command : {401, 410, 545, 560})
            main->ActivateChoice(command);
        QCOMPARE(opened, QStringList());
        host().refuseClose = false;
        // With the refusal lifted the same command closes the record window and only then opens
        // its form, so the host has no window left at the end.
        main->ActivateChoice(401);
        QCOMPARE(opened, QStringList{"FProcess"});
        QVERIFY(!host().window());
    }

    void missingWindowSaysNotAvailable()
    {
        auto main = makeMain();
        // Removes any dialog shown while the window was being built, so that the count below
        // covers these two commands alone.
        m_fixture->ui.dialogs.clear();
        main->ActivateChoice(520);
        main->ActivateChoice(505);
        QCOMPARE(m_fixture->ui.dialogs.size(), 2);
        // value(1) is the second line of the box; for a shorter box it gives an empty text and a
        // failed comparison instead of an index out of range.
        QCOMPARE(m_fixture->ui.dialogs.first().lines.value(1), QStringLiteral("Not Available This Release"));
    }

    // Choosing another kind closes the open one first; a refusal keeps the new kind from opening.
    // No opening leaves the busy cursor behind.
    void anotherKindClosesTheOpenOneFirst()
    {
        auto main = makeMain();
        // Taken before anything is opened, so the last check compares with the depth at the start
        // and does not assume zero.
        const int busy = m_fixture->ui.busyDepth;
        main->selector()->setCurrentIndex(0);
        main->COptionSelectChange();
        QCOMPARE(AppState::instance().currentRecordKind, 2);
        QVERIFY(main->item(QStringLiteral("MItem"))->isEnabled());
        main->COptionSelectChange(); // the same kind again: brought forward
        host().refuseClose = true;
        main->selector()->setCurrentIndex(4);
        main->COptionSelectChange();
        host().refuseClose = false;
        // Set once more, so that the second try does not depend on where the refusal has left the
        // selector.
        main->selector()->setCurrentIndex(4);
        main->COptionSelectChange();
        // Index 0 opens kind 2 and the repeat only swaps to it. The refused change logs the first
        // "Close" and no "Create"; the second try logs its "Close" and then opens kind 6.
        QCOMPARE(host().calls, (QStringList{"Create 2", "Swap 2", "Close", "Close", "Create 6"}));
        QCOMPARE(AppState::instance().currentRecordKind, 6);
        // Kind and slot are numbered differently: kind 6 uses slot 5, as the table in
        // kindSlots_data has it.
        QCOMPARE(ScreenState::instance().CurrentKindSlot, 5);
        QCOMPARE(m_fixture->ui.busyDepth, busy);
    }

    // The FieldDefinitions option switches the user's field aliases on for every list and label.
    void fieldDefinitionsSwitchTheAliases()
    {
        for (const bool on : {true, false}) {
            OptionsStore::OptionsIni().writeString(QStringLiteral("OptionsCustom"), QStringLiteral("FieldDefinitions"),
                                                   on ? QStringLiteral("1") : QStringLiteral("0"));
            // Sets the opposite of what is expected, so the check can pass only if building the
            // main window has changed it.
            Toolkit::setFieldAliasesEnabled(!on);
            auto main = makeMain();
            QCOMPARE(Toolkit::fieldAliasesEnabled(), on);
        }
    }

    void structureKindsNeedTheStructureOption()
    {
        // Written before makeMain, so that the window finds the structure option turned off from
        // the start.
        OptionsStore::OptionsIni().writeString(QStringLiteral("OptionsCustom"), QStringLiteral("StructureActive"),
                                               QStringLiteral("0"));
        auto main = makeMain();
        main->selector()->setCurrentIndex(9); // Company - Structure
        main->COptionSelectChange();
        QCOMPARE(m_fixture->ui.dialogs.last().text,
                 QStringLiteral("(C13) The Structure/Position option is currently turned off\r\rCheck options for "
                                "further details"));
        // The refused choice is also taken off the selector, which then shows no kind, and the log
        // shows that the host was never asked to open one.
        QCOMPARE(main->selector()->currentIndex(), -1);
        QCOMPARE(host().calls, QStringList());
    }

    // The report library's entries: levels from the segments a '\' follows.
    void customReportsFollowTheirCategories()
    {
        // Passes to the caller of customReportQuery, which wraps this same pointer in a
        // unique_ptr. The query may therefore run only once in this test; a second call would hand
        // out the same table again.
        Engine::MemTable *rows = new Engine::MemTable;
        rows->addField(QStringLiteral("ItemId"), Engine::FieldType::Integer);
        for (const char *name : {"Name", "CustomDesc", "MenuCategory"})
            rows->addField(QLatin1String(name), Engine::FieldType::String, 60);
        rows->open();
        // Only a segment with a '\' after it becomes a submenu. "Staff\" puts reports 1 and 2 in
        // Staff, while plain "Staff" leaves Direct at the top level; "A\B\" puts Deep in A, B,
        // while "A\B" leaves Shallow in A.
        const struct
        {
            int id;
            const char *description;
            const char *category;
        } entries[] = {{1, "Birthdays", "Staff\\"}, {2, "Head count", "Staff\\"}, {3, "Direct", "Staff"},
                       {4, "Deep", "A\\B\\"},      {5, "Shallow", "A\\B"}};
        for (const auto &report : entries) {
            rows->append();
            rows->fieldByName(QStringLiteral("ItemId"))->setAsInteger(report.id);
            rows->fieldByName(QStringLiteral("CustomDesc"))->setAsString(QLatin1String(report.description));
            rows->fieldByName(QStringLiteral("MenuCategory"))->setAsString(QLatin1String(report.category));
            rows->post();
        }
        TFMain::Links links;
        links.customReportQuery = [rows] { return std::unique_ptr<Engine::DataSet>(rows); };
        auto main = makeMain(links);
        QMenu *reports = main->menu(QStringLiteral("MReports"));
        // Collects what a user would see at the top level; an entry with a submenu is counted even
        // if its action is hidden.
        QStringList top;
        for (QAction *action : reports->actions())
            if (action->isVisible() || action->menu())
                top << action->text();
        // The empty text is the separator before the custom part. Submenus come before single
        // entries, and A stands before Staff although its rows were added last.
        QCOMPARE(top, (QStringList{"Viewer", "Builder", "Graphs", "", "A", "Staff", "Direct"}));
        // Submenus are named "mniRB" plus their segment and entries "mniRB" plus their ItemId, so
        // the second entry in Staff, Head count, is mniRB2.
        QMenu *staff = reports->findChild<QMenu *>(QStringLiteral("mniRBStaff"));
        QVERIFY(staff);
        QCOMPARE(staff->actions().size(), 2);
        QCOMPARE(staff->actions().at(1)->objectName(), QStringLiteral("mniRB2"));
        QMenu *a = reports->findChild<QMenu *>(QStringLiteral("mniRBA"));
        QCOMPARE(a->actions().size(), 2); // B, then Shallow
        QCOMPARE(a->actions().at(0)->menu()->actions().at(0)->text(), QStringLiteral("Deep"));
        QCOMPARE(a->actions().at(1)->text(), QStringLiteral("Shallow"));

        // The shared prefix "mniRB" is what tells the custom entries from the fixed ones, so none
        // may be left with it afterwards.
        main->ClearCustomReportItems();
        for (QAction *action : reports->actions())
            QVERIFY(!action->objectName().startsWith(QStringLiteral("mniRB")));
    }

    void failingReportQueryLeavesNoEntries()
    {
        TFMain::Links links;
        // The error must stay inside the building of the window: makeMain still returns, and the
        // Reports menu simply has no custom part.
        links.customReportQuery = []() -> std::unique_ptr<Engine::DataSet> { throw std::runtime_error("no rbItem"); };
        auto main = makeMain(links);
        for (QAction *action : main->menu(QStringLiteral("MReports"))->actions())
            QVERIFY(!action->objectName().startsWith(QStringLiteral("mniRB")));
        // Without entries the separator has nothing to set apart and is hidden as well.
        QVERIFY(!visible(*main, "mnuRepSeparator"));
    }

    void helpFileByContext_data()
    {
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("file");
        // The rows sit on both sides of each limit: 99999 is the last context of the main file,
        // 100000 to 999999 belong to the product's file, and from 1000000 on the file passed in is
        // kept.
        QTest::newRow("99999") << 99999 << "/help/Main.hlp";
        QTest::newRow("100000") << 100000 << "/help/HR.hlp";
        QTest::newRow("999999") << 999999 << "/help/HR.hlp";
        QTest::newRow("1000000") << 1000000 << "/before.hlp";
    }
    void helpFileByContext()
    {
        QFETCH(int, context);
        QFETCH(QString, file);
        QCOMPARE(HelpService::DetermineHelpFile(context, QStringLiteral("/help"), QStringLiteral("/before.hlp")), file);
    }

    void helpContextListNamesControls()
    {
        auto main = makeMain();
        // An entry has the form window, dot, control, equals sign, help context; here the context
        // is 0.
        QCOMPARE(main->helpContextList().first(), QStringLiteral("FMain.IconPrint=0"));
        // The look-up has two steps: DetermineControl turns a name into a place in the list, or -1
        // if the name is unknown, and DetermineControlHelpContext turns that place into the
        // context number.
        QCOMPARE(main->DetermineControlHelpContext(main->DetermineControl(QStringLiteral("FReport.btnDownLast"))), 3705);
        QCOMPARE(main->DetermineControl(QStringLiteral("FMain.Nothing")), -1);
    }

    // "What's This?": the next click ends the mode and asks for the clicked control's help; a
    // missing help file is named on the status line.
    void whatsThisShowsTheControlsHelp()
    {
        auto main = makeMain();
        main->show();
        // The click below is sent to a real position on the tool bar, so the window has to be on
        // the screen and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        main->ActivateChoice(903);
        QVERIFY(ScreenState::instance().WhatsThisMode);
        QWidget *toolbar = main->optionsToolBar();
        QTest::mouseClick(toolbar, Qt::LeftButton, {}, QPoint(toolbar->width() - 5, toolbar->height() / 2));
        QVERIFY(!ScreenState::instance().WhatsThisMode);
        // The mode's cursor must go with the mode; an override cursor left behind would stay over
        // the whole application.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(HelpService::currentHelpFile().endsWith(QStringLiteral("/Main.hlp")));
        QVERIFY(main->statusBar1()->message().contains(QStringLiteral("Main.hlp")));
        main->ActivateChoice(9999); // an unknown command does nothing
        QVERIFY(!ScreenState::instance().WhatsThisMode);
    }

    // Another computer under the same user name: the box, then the close outside the timer.
    void machineCheck_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("loggedOff");
        QTest::addColumn<QString>("line");
        QTest::newRow("same") << QVariant(QStringLiteral("PC1_HR")) << false << QString();
        QTest::newRow("other") << QVariant(QStringLiteral("PC2_HR")) << true
                               << QStringLiteral("PC PC2_HR has logged in under your user name");
        // A null id counts as another machine. It prints as nothing, which leaves two spaces after
        // "PC" in the expected line.
        QTest::newRow("null") << QVariant() << true << QStringLiteral("PC  has logged in under your user name");
    }
    void machineCheck()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, loggedOff);
        QFETCH(QString, line);
        // The session's own id, against which the id stored in the user's row is compared.
        AdministrationServices::values().SessionMachineId = QStringLiteral("PC1_HR");
        TtvnDBISAMTable &users = m_fixture->table(QStringLiteral("User"));
        // The row has to be the one of the user code set in init, since that is the user the check
        // is made for.
        QVERIFY(users.locate(QStringLiteral("Code"), HrFixture::UserCode));
        users.edit();
        users.fieldByName(QStringLiteral("HRMachineId"))->setValue(stored);
        users.post();
        TFMain::Links links;
        links.userList = &users;
        auto main = makeMain(links);
        main->show();
        m_fixture->ui.dialogs.clear();
        // Calls the timer's handler directly, so the test neither waits for the interval nor
        // depends on it.
        main->tmCheckMachinerTimer();
        QCOMPARE(ScreenState::instance().LogOffRequested, loggedOff);
        // Logging off also stops the timer; otherwise the box could come up again while the window
        // is waiting to close.
        QCOMPARE(main->machineCheckTimer().isActive(), !loggedOff);
        if (loggedOff) {
            QCOMPARE(m_fixture->ui.dialogs.size(), 1);
            QCOMPARE(m_fixture->ui.dialogs.first().caption, QStringLiteral("Machine Id Mismatch!"));
            QCOMPARE(m_fixture->ui.dialogs.first().lines.value(0), line);
            QCOMPARE(m_fixture->ui.dialogs.first().lines.value(1), QStringLiteral("You will now be logged off"));
            QVERIFY(main->isVisible()); // not yet: the close waits for the event loop
            QTRY_VERIFY(!main->isVisible());
        } else {
            QVERIFY(m_fixture->ui.dialogs.isEmpty());
        }
    }

    void machineCheckMissingRowLogsOff()
    {
        AdministrationServices::values().SessionMachineId = QStringLiteral("PC1_HR");
        // No row in the user table has this code, so the look-up finds nothing. That is treated
        // like another machine's id and logs the user off.
        AppState::instance().userCode = QStringLiteral("GONE");
        TFMain::Links links;
        links.userList = &m_fixture->table(QStringLiteral("User"));
        auto main = makeMain(links);
        main->tmCheckMachinerTimer();
        QVERIFY(ScreenState::instance().LogOffRequested);
    }

    void machineCheckFailingQueryDoesNothing()
    {
        // The database is real but the table does not exist, so the check fails with an error and
        // not with a missing row.
        Engine::Table broken;
        broken.setDatabase(m_fixture->database(QStringLiteral("DBSecurity")));
        broken.setTableName(QStringLiteral("NoSuchUserTable"));
        TFMain::Links links;
        links.userList = &broken;
        auto main = makeMain(links);
        m_fixture->ui.dialogs.clear();
        main->tmCheckMachinerTimer();
        QVERIFY(!ScreenState::instance().LogOffRequested);
        // An error says nothing about another machine: there is no box and no log-off, and the
        // timer keeps running so that a later check can still decide.
        QVERIFY(main->machineCheckTimer().isActive());
        QVERIFY(m_fixture->ui.dialogs.isEmpty());
    }

    // E-mail hooks only when alerts are on and not sent by hand; the staff table always tracked;
    // the second custom module's work tables get nothing.
    void tableHooks_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("emailHooks");
        // EmailFlag is "1" in both rows, so the mode alone makes the difference: "2" is sending by
        // hand, "1" automatic.
        QTest::newRow("manual") << "2" << false;
        QTest::newRow("automatic") << "1" << true;
    }
    void tableHooks()
    {
        QFETCH(QString, mode);
        QFETCH(bool, emailHooks);
        MemIniFile &options = OptionsStore::OptionsIni();
        options.writeString(QStringLiteral("OptionsCustom"), QStringLiteral("EmailFlag"), QStringLiteral("1"));
        options.writeString(QStringLiteral("OptionsCustom"), QStringLiteral("emailMode"), mode);
        // The modules must exist before makeMain, which puts the hooks on their tables. Being
        // declared first, they also outlive the window.
        TableModule security("SecurityTables", "TcomUserX"), common("TCommonTables", "TcomX"),
            custom("TCustomTables", "TStaff"), email("EmailTables", "TEmailX"), work("TCustomTables1", "FStaffWork");
        auto main = makeMain();
        // The work module is left out of this loop, as it gets no hook in either mode; it is
        // checked on its own at the end.
        for (TableModule *module : {&security, &common, &custom, &email}) {
            TtvnDBISAMTable &table = module->table(QLatin1String(module->decl.name));
            // The hooks are callables, and the conversion to bool tells whether one has been set.
            QCOMPARE(bool(table.EmailBeforePost), emailHooks);
            QCOMPARE(bool(table.EmailAfterPost), emailHooks);
            QVERIFY(!table.EmailAfterDelete);
        }
        // Holds in both rows: the audit hook on the staff table does not depend on the e-mail
        // mode.
        QVERIFY(custom.table(QStringLiteral("TStaff")).AuditBeforePost);
        QVERIFY(!security.table(QStringLiteral("TcomUserX")).AuditBeforePost); // no Haldrow link
        QVERIFY(!work.table(QStringLiteral("FStaffWork")).EmailBeforePost);
        QVERIFY(!work.table(QStringLiteral("FStaffWork")).AuditBeforePost);
    }

    // The four staff kinds share one grid; tree-shaped kinds have their tree and chart, and the
    // Delete button follows the view.
    void staffKindsShareTheEmployeeGrid()
    {
        auto main = makeMain();
        Toolkit::DataGrid *first = nullptr;
        // The first four selector entries are kinds 2 to 5, which all map to slot 2.
        for (int index = 0; index < 4; ++index) {
            main->selector()->setCurrentIndex(index);
            main->COptionSelectChange();
            QCOMPARE(ScreenState::instance().CurrentKindSlot, 2);
            Toolkit::DataGrid *grid = main->lists().grid(2);
            QVERIFY(grid);
            QCOMPARE(grid->objectName(), QStringLiteral("SelectGrid2"));
            QCOMPARE(grid->tag(), 2);
            if (!first)
                first = grid;
            // Compares the objects themselves and not just their names: the grid outlives each
            // change of kind because the lists take it back before the old window is deleted.
            QCOMPARE(grid, first);
        }
        // Also rules out a second grid of the same name that is left over somewhere under the main
        // window.
        QCOMPARE(main->findChildren<Toolkit::DataGrid *>(QStringLiteral("SelectGrid2")).size(), 1);
    }

    void payrollKeyOnlyWithAConnection()
    {
        // The columns are worked out at each call, so the same function gives another answer once
        // a payroll link is installed; no main window is needed.
        QVERIFY(!KindLists::defaultColumns(2).contains(QStringLiteral("PayrollKey")));
        ConnectedPayroll payroll;
        // Hands over the address of a local object; cleanup takes it out again.
        PayrollServices::install(&payroll);
        QCOMPARE(KindLists::defaultColumns(3),
                 QStringLiteral("FullName;PayrollKey;Sex;@Age;HireDate;EmploymentType;TerminateFlag;CompanyNameBase"));
    }

    void deleteButtonFollowsTheView()
    {
        auto main = makeMain();
        main->selector()->setCurrentIndex(4); // hazards
        main->COptionSelectChange();
        QVERIFY(host().deleteEnabled);
        // Entry 8 is kind 10 and kind 10 uses slot 9, hence tree(9) and org(9) below.
        main->selector()->setCurrentIndex(8); // areas
        main->COptionSelectChange();
        QVERIFY(!host().deleteEnabled);
        // Command 222 brings up the tree, where deleting is allowed, and 220 the chart, where it
        // is not; the button has to change with each switch.
        main->ActivateChoice(222);
        QVERIFY(host().deleteEnabled);
        QCOMPARE(main->lists().tree(9)->objectName(), QStringLiteral("SelectTrees9"));
        main->ActivateChoice(220);
        QVERIFY(!host().deleteEnabled);
        Toolkit::OrgChartView *chart = main->lists().org(9);
        QCOMPARE(chart->objectName(), QStringLiteral("SelectOrgs9"));
        // Looks at the last two calls only, since opening the two kinds has logged others before
        // them.
        QCOMPARE(host().calls.mid(host().calls.size() - 2), (QStringList{"Show SelectTrees9", "Show SelectOrgs9"}));
        // The modes are stored from 0 while slots count from 1, so slot 9 is found at index 8.
        QCOMPARE(ScreenState::instance().ListViewMode[8], int(ScreenState::OrgView));
    }

    void positionsChartIsLucidaConsole()
    {
        auto main = makeMain();
        // Entry 10 is kind 12, which uses slot 4, the number passed to org() below.
        main->selector()->setCurrentIndex(10); // positions
        main->COptionSelectChange();
        main->ActivateChoice(220);
        Toolkit::OrgChartView *chart = main->lists().org(4);
        QVERIFY(chart);
        QCOMPARE(chart->font().family(), QStringLiteral("Lucida Console"));
        QCOMPARE(chart->property("defaultNodeWidth").toInt(), 140);
        QCOMPARE(chart->property("defaultNodeHeight").toInt(), 50);
    }

    // Pictures of the window with the stand-in record window, for a person to look at: written
    // when PS_SCREENSHOT_DIR names a folder.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("PS_SCREENSHOT_DIR");
        // Skips before the factory is touched, so a run without the variable leaves the scripted
        // host in place for later tests.
        if (folder.isEmpty())
            QSKIP("PS_SCREENSHOT_DIR not set");
        // Takes the scripted host out for this test, so host() must not be used here.
        RecordWindowHost::setFactory({});
        auto main = makeMain();
        main->resize(1100, 720);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        main->grab().save(folder + QStringLiteral("/main.png"));
        const struct
        {
            int index;
            int command;
            const char *file;
        } shots[] = {{0, 221, "employees.png"}, {9, 222, "locations.png"}, {10, 220, "positions.png"}};
        for (const auto &shot : shots) {
            main->selector()->setCurrentIndex(shot.index);
            main->COptionSelectChange();
            main->ActivateChoice(shot.command);
            // Gives the new view time to be laid out and painted before it is saved.
            QTest::qWait(200);
            main->grab().save(folder + QLatin1Char('/') + QLatin1String(shot.file));
        }
        // The window goes first, then the scripted host's factory is installed again for the tests
        // that run after this one.
        main.reset();
        initTestCase();
    }

    // The proxy password is kept sealed; one stored in clear is refused without showing it.
    void proxyPasswordIsSealed()
    {
        QTemporaryDir keys;
        const QString previous = SealedSecret::defaultKeyFile();
        // Comes before seal(), so that the test works with a key file of its own in a temporary
        // folder; the previous path is put back at the end.
        SealedSecret::setDefaultKeyFile(keys.filePath(QStringLiteral("test.key")));
        MemIniFile &options = OptionsStore::OptionsIni();
        options.writeString(QStringLiteral("OptionsCustom"), QStringLiteral("ProxyPassword"),
                            SealedSecret::seal(QStringLiteral("s3cret")));
        QCOMPARE(TFMain::ProxyPassword(), QStringLiteral("s3cret"));
        options.writeString(QStringLiteral("OptionsCustom"), QStringLiteral("ProxyPassword"), QStringLiteral("plain"));
        try {
            // A value that was not sealed must raise an error. Reaching the next line means that
            // it was accepted as it stood.
            TFMain::ProxyPassword();
            QFAIL("a clear value was taken");
        } catch (const Engine::EngineError &error) {
            // The message may describe the failure but must not repeat the stored value, as error
            // texts are shown and kept.
            QVERIFY(!error.message().contains(QStringLiteral("plain")));
        }
        options.writeString(QStringLiteral("OptionsCustom"), QStringLiteral("ProxyPassword"), QString());
        QCOMPARE(TFMain::ProxyPassword(), QString());
        SealedSecret::setDefaultKeyFile(previous);
    }

    void kindSlots_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("slot");
        // Indexed by kind, with one entry for each of 0 to 13. Kinds 2 to 5 share slot 2, kinds 6
        // to 10 follow with slots 5 to 9, kinds 11 and 12 go back to 3 and 4, and kinds 0 and 13
        // give 0.
        const int slotOf[] = {0, 1, 2, 2, 2, 2, 5, 6, 7, 8, 9, 3, 4, 0};
        for (int kind = 0; kind <= 13; ++kind)
            QTest::addRow("kind %d", kind) << kind << slotOf[kind];
    }
    void kindSlots()
    {
        QFETCH(int, kind);
        QFETCH(int, slot);
        QCOMPARE(KindLists::KindViewIndex(kind), slot);
    }
};

// Supplies main(); the .moc file below is needed because the test class with Q_OBJECT is declared
// in this source file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
