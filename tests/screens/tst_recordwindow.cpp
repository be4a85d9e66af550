// The record window over the real data modules: its counters, sheets by the catalogue and the
// rights, display modes and position, the attachment keys, the close query with each refusal,
// a limited user on his own record, the change rights, and the forms' lookup handlers.

#include "MainWithEveryKind.h"
#include "RecordWindowFixture.h"
#include "TestBackend.h"

#include "data/RecordWindowServices.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/AllowScreen.h"
#include "screens/main/KindLists.h"
#include "screens/main/ScreenState.h"
#include "screens/main/TFMain.h"
#include "screens/record/KindForm.h"
#include "screens/record/KindFormSetUp.h"
#include "screens/record/KindForms.h"
#include "screens/record/LookupColumns.h"
#include "screens/main/RecordWindowHost.h"
#include "screens/record/window/KindFiles.h"
#include "screens/record/window/RecordKeys.h"
#include "screens/record/window/RecordWindowRoutines.h"
#include "screens/record/window/RecordWindowWiring.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/record/window/TFSub.h"
#include "shared/LocationFile.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataAware.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/DataTreeList.h"
#include "toolkit/FieldCaption.h"
#include "toolkit/FormHelpers.h"
#include "toolkit/GridSettings.h"
#include "toolkit/StatusBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <optional>

// Opens the record window over a fresh fixture database and checks its counters, pages, rights,
// lists, buttons and close query. A test sets rights, options or replacement routines first, then
// opens the window, then reads the controls, the data sets and the dialogs the fixture recorded.
// Much of what is checked lives in process-wide objects such as AppState, ScreenState and
// TovrinCommon::FormInfo, so the order of set-up, opening and closing matters. Tests of the
// program's own rules call RecordWindow::installRoutines before they open anything; several others
// put small lambdas in place of single routines. Windows come either bare from open() or through a
// main window held by MainWithEveryKind or TFMain.
class TestRecordWindow : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls these three by name: initTestCase once at the start, init and cleanup around
    // every test function and every data row. A slot ending in _data fills the table for the slot
    // of the same name without the ending.
    void initTestCase();
    void init();
    void cleanup();

    void countersByEntries_data();
    void countersByEntries();
    void firstInsertCountsTheNewRow();
    void failedCreationIsReported();
    void childTabWithoutRows();
    void sheetsByCatalogueAndRights();
    void positionAndDisplayModes();
    void attachmentKeys();
    void closeQueryRefusals_data();
    void closeQueryRefusals();
    void reopeningReturnsToTheLastRecord();
    void limitedUserOnHisOwnRecord_data();
    void limitedUserOnHisOwnRecord();
    void changeRights_data();
    void changeRights();
    void readOnlyTabTakesNoTypedCode();
    void structureKindsNeedTheOption();
    void employmentRowsFromPositionsLocked();
    void leavingVictimsPostsTheVictim();
    void bodyPartsCounterOnTheVictimsPage();
    void codeColumnsWithTitles();
    void facilitatorCompany();
    void durationTypeIndex_data();
    void durationTypeIndex();
    void typedAreaRefusedWithoutAQuestion();
    void aRuleNamingAMissingControlIsReportedOnce();

    void wiredNotInList_data();
    void wiredNotInList();
    void wiredAfterScrollAtCreation();
    void wiredEmailAndChecklistButtons();
    void wiredWindowsGetTheRecordsKeys();
    void wiredSaveStepPostsTheLocation();
    void childItemsFollowTheTab();
    void listPanelShowsTheRecords_data();
    void listPanelShowsTheRecords();
    void leavingTheWindowRunsTheSaveStep();
    void listTabFilterNarrowsTheRecords();
    void deleteButtonByListView();
    void storedFilterLineAndItsCancel();
    void childListsEmptyUntilTheirRecordIsKnown_data();
    void childListsEmptyUntilTheirRecordIsKnown();
    void everyChildListFollowsItsRecord();
    void addressSlotsShowTheirTypeNames();
    void calculatedFieldsShownAtOpening_data();
    void calculatedFieldsShownAtOpening();
    void controlsFoundByTheirField();
    void captionLabelsFollowTheirControls_data();
    void captionLabelsFollowTheirControls();
    void lostTimeCostNeedsTheMonetaryView_data();
    void lostTimeCostNeedsTheMonetaryView();
    void aPageMadeLateIsSetUpAsOneMadeAtOnce_data();
    void aPageMadeLateIsSetUpAsOneMadeAtOnce();
    void everyListHasCaptionsInWords();
    void labelsTakeTheUsersAliases();
    void windowTakesTheWorkAreaAndClosesOnCtrlF4();
    void recordMovesShowWait();
    void biographyDisplayRules();
    void riskMatrixControls_data();
    void riskMatrixControls();
    void refreshSynchronizesTheEmployee();

private:
    std::unique_ptr<TFSub> open(int kind);
    void setRight(int position, bool granted);

    // Windows are locals of the test functions, so they are destroyed before cleanup drops the
    // fixture and the data modules they show.
    std::unique_ptr<RecordWindowFixture> m_fixture;
};

// The page wiring is installed once for the whole run. The program's routines are not part of this
// step: tests that want them call RecordWindow::installRoutines themselves, after init has run.
void TestRecordWindow::initTestCase()
{
    PS_REQUIRE_BACKEND();
    RecordWindow::install();
}

// A new fixture for every data row keeps added rows, recorded dialogs and queued answers from
// reaching the next one. The modules exist before the test body runs, so a test that adds rows
// afterwards refreshes the module's data set where that set has to show them.
void TestRecordWindow::init()
{
    m_fixture = std::make_unique<RecordWindowFixture>();
    QVERIFY(m_fixture->createModules());
}

// Takes back what a test may have left in global places. This matters most in
// wiredWindowsGetTheRecordsKeys, whose e-mail recorder and window openers refer to locals that are
// gone when the test returns.
void TestRecordWindow::cleanup()
{
    // Clears the e-mail flags among others, so the e-mail buttons of the next test depend on what
    // that test sets.
    TFMain::values() = {};
    EmailServices::install(nullptr);
    for (const QString &name : WindowOpeners::installedForms())
        WindowOpeners::install(name, {});
    m_fixture.reset();
}

// UserRights holds one character per right, Y or N, and position is its zero-based index. The
// positions used here follow a pattern: the change right of a tab is kind * 10 + 169 + tab, so
// hazard actions (kind 6, tab 2) are 231; the view right of a tab is kind * 10 + 19 + tab, so
// biography tab 8 is 47. The tests call this before opening the window.
void TestRecordWindow::setRight(int position, bool granted)
{
    QString &rights = AdministrationServices::values().UserRights;
    rights[position] = granted ? QLatin1Char('Y') : QLatin1Char('N');
}

// The slot is set first because the window works out its list and table while it is constructed.
// The caller owns the window, which is also returned when creation failed, so creationFailed() has
// to be asked. It is not shown here; the tests therefore use isVisibleTo(), which tells whether a
// control would be visible if its ancestor were.
std::unique_ptr<TFSub> TestRecordWindow::open(int kind)
{
    ScreenState::instance().CurrentKindSlot = kind;
    auto window = std::make_unique<TFSub>(kind);
    return window;
}

// The rows cover the three wordings of the counter: none, one and several. The pages are hidden
// just in the case without records, since there is nothing to show on them.
void TestRecordWindow::countersByEntries_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("pagesShown");
    QTest::newRow("no equipment") << 8 << "No entries" << false;
    QTest::newRow("one hazard") << 6 << "1 entry" << true;
    QTest::newRow("three employees") << 2 << "3 entries" << true;
}

void TestRecordWindow::countersByEntries()
{
    QFETCH(int, kind);
    QFETCH(QString, counter);
    QFETCH(bool, pagesShown);
    auto window = open(kind);
    QVERIFY(!window->creationFailed());
    QCOMPARE(window->LRecCount()->text(), counter);
    QCOMPARE(window->pageControl()->isVisibleTo(window.get()), pagesShown);
    // The page control belongs to the kind's form and is lent to the window: it sits in
    // PanelControl while the window is open. closeQueryRefusals checks that it goes back to the
    // form on closing.
    QCOMPARE(window->pageControl()->parentWidget(), window->PanelControl());
    QCOMPARE(window->windowTitle(), TovrinCommon::FormInfo[size_t(kind)].Name);
    // Creation raises and lowers state that other code reads: the starting flag must be down
    // again, the window counted once and its kind marked open.
    QVERIFY(!AppState::instance().starting);
    QCOMPARE(AppState::instance().openRecordWindows, 1);
    QVERIFY(TovrinCommon::FormInfo[size_t(kind)].Open);
    QCOMPARE(TovrinCommon::LastError, QString());
}

// The equipment table is empty, so the window opens with its pages hidden. After append() there
// are no stored rows but one being inserted, and the counter must say "1 entry" and bring the
// pages back, or the user could not fill in the first record.
void TestRecordWindow::firstInsertCountsTheNewRow()
{
    auto window = open(8);
    Engine::DataSet *equipment = ScreenState::instance().CurrentMainTable;
    QVERIFY(equipment);
    equipment->append();
    window->UpdateCounter(0);
    QCOMPARE(window->LRecCount()->text(), QStringLiteral("1 entry"));
    QVERIFY(window->pageControl()->isVisibleTo(window.get()));
    // The row was there for the counter alone; it is dropped before the window goes.
    equipment->cancel();
}

// A failure inside the constructor does not throw to the caller: it is reported in a dialog that
// starts with the name of the step, and the window object remains with creationFailed() set.
void TestRecordWindow::failedCreationIsReported()
{
    auto window = open(1); // the root kind has no form
    QVERIFY(window->creationFailed());
    QVERIFY(!m_fixture->ui.dialogs.isEmpty());
    QVERIFY2(m_fixture->ui.dialogs.last().text.startsWith(QStringLiteral("(PRG) SubForm.FormCreate\r\r")),
             qPrintable(m_fixture->ui.dialogs.last().text));
    QVERIFY(!AppState::instance().starting);
    // The counts are read after the window is destroyed, because a window that failed halfway must
    // still leave the number of open windows at 0 and its kind not marked open.
    window.reset();
    QCOMPARE(AppState::instance().openRecordWindows, 0);
    QVERIFY(!TovrinCommon::FormInfo[1].Open);
}

// Tabs are numbered from 1 and the page control from 0, so index 1 is tab 2 and its child controls
// end in 2. Coming to the tab must set the counter, turn off the buttons that need a child row,
// and make this tab's grid and data set the current ones even though the list is empty.
void TestRecordWindow::childTabWithoutRows()
{
    auto window = open(6);
    window->pageControl()->setCurrentIndex(1); // Actions: the hazard has none
    TKindForm *form = window->kindForm();
    QCOMPARE(form->controlAs<QLabel>(QStringLiteral("SubLabel2"))->text(), QStringLiteral("No entries"));
    QVERIFY(!form->control(QStringLiteral("SubAttach2"))->isEnabled());
    QVERIFY(!form->control(QStringLiteral("SubChecklist2"))->isEnabled());
    QCOMPARE(ScreenState::instance().CurrentChildGrid.data(), form->control(QStringLiteral("hzdGrid1")));
    QCOMPARE(window->NavigatorSub()->dataSource()->dataSet()->name(), QStringLiteral("THazardAction"));
}

// A page is hidden for either of two reasons: its caption in the catalogue is blank, or the user
// lacks the view right of the tab. Position 47 is 2 * 10 + 19 + 8, the eighth biography tab.
void TestRecordWindow::sheetsByCatalogueAndRights()
{
    TovrinCommon::tabOf(10, 2).Caption = QStringLiteral("  ");
    setRight(47, false); // biography tab 8's view right
    {
        auto window = open(10);
        QTabWidget *pages = window->pageControl();
        QVERIFY(pages->isTabVisible(0));
        QVERIFY(!pages->isTabVisible(1));
        // Hidden pages stay in the page control, so indexes do not shift: with tab 2 hidden, index
        // 2 still carries tag 3. Code that turns an index into a tab number relies on this.
        QCOMPARE(pages->widget(2)->property("tag").toInt(), 3);
        QVERIFY(window->FormCloseQuery());
    }
    auto window = open(2);
    QTabWidget *pages = window->pageControl();
    QVERIFY(!pages->isTabVisible(7));
    QVERIFY(pages->isTabVisible(6));
    QCOMPARE(pages->widget(7)->property("tag").toInt(), 8);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(window->activePageTag(), 1);
}

// Position takes the height before the width: 600 and 800 give a window at 2,2 that is 800 - 20 =
// 780 wide and 600 - 35 = 565 high. FormMode then steps through list and form, list only, form
// only and back, and the last step must restore the size the window had before the cycle.
void TestRecordWindow::positionAndDisplayModes()
{
    auto window = open(6);
    window->Position(600, 800);
    QCOMPARE(window->geometry(), QRect(2, 2, 780, 565));
    const QSize before = window->size();
    QCOMPARE(window->displayMode(), int(TFSub::ListAndForm));
    window->FormMode();
    QCOMPARE(window->displayMode(), int(TFSub::ListOnly));
    QVERIFY(!window->PanelControl()->isVisibleTo(window.get()));
    window->FormMode();
    QCOMPARE(window->displayMode(), int(TFSub::FormOnly));
    QVERIFY(!window->PanelA()->isVisibleTo(window.get()));
    QCOMPARE(window->size(), QSize(493, 460)); // 487 wide asked, the minimum holds
    window->FormMode();
    QCOMPARE(window->displayMode(), int(TFSub::ListAndForm));
    QCOMPARE(window->size(), before);
    QVERIFY(window->PanelA()->isVisibleTo(window.get()));
}

// The keys tie stored attachments to their records, so a changed key would lose sight of
// attachments already stored. A main key is the kind's prefix and the record code; a child key
// adds an underscore and the tab, as in HROHSIncide6201_5. The e-mail prefixes leave the code out.
void TestRecordWindow::attachmentKeys()
{
    QCOMPARE(RecordKeys::mainAttachKey(2, 1001), QStringLiteral("HRStaffBiog1001"));
    // Kinds 2 to 5 show the same employee and so share the biography's main key. Their child keys
    // stay apart, because the same code and tab number under two kinds means rows of different
    // tables.
    for (int kind = 3; kind <= 5; ++kind)
        QCOMPARE(RecordKeys::mainAttachKey(kind, 1001), RecordKeys::mainAttachKey(2, 1001));
    QCOMPARE(RecordKeys::childAttachKey(7, 6201, 5), QStringLiteral("HROHSIncide6201_5"));
    QVERIFY(RecordKeys::childAttachKey(3, 5, 1) != RecordKeys::childAttachKey(2, 5, 1));
    QCOMPARE(RecordKeys::mainEmailPrefix(4), QStringLiteral("HRStaffBiog"));
    QCOMPARE(RecordKeys::childEmailPrefix(7, 3), QStringLiteral("HROHSIncide_3"));
    QCOMPARE(RecordKeys::counterText(0), QStringLiteral("No entries"));
    QCOMPARE(RecordKeys::counterText(1), QStringLiteral("1 entry"));
    QCOMPARE(RecordKeys::counterText(12), QStringLiteral("12 entries"));
}

// Each row switches on one cause of refusal and leaves the others harmless, so the counts in the
// test show how far the close query went.
void TestRecordWindow::closeQueryRefusals_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a post was aborted") << "record";
    QTest::newRow("the save step fails") << "save";
    QTest::newRow("a date order fails") << "date";
    QTest::newRow("the pending edits do not post") << "post";
}

// The counts prove the order of the steps: the aborted post is looked at first, then the save step
// runs, then the date check, then the pending edits are posted. So "record" gives 0 saves, "date"
// gives 1 save and 0 posts, and "post" gives 1 of both.
void TestRecordWindow::closeQueryRefusals()
{
    QFETCH(QString, refusal);
    auto window = open(6);
    int saves = 0, posts = 0;
    RecordWindowRoutines &routines = RecordWindowRoutines::instance();
    routines.FSubSaveRec = [&] {
        ++saves;
        return refusal != QLatin1String("save");
    };
    // The routine is asked for more than one step name, so only the "End" step is counted as the
    // posting of the pending edits. The lambdas read refusal by reference, which lets the test
    // lift the refusal later.
    routines.TransactionProcess = [&](const QString &step) {
        DataRules::PostOutcome outcome;
        if (step == QLatin1String("End"))
            ++posts;
        outcome.posted = refusal != QLatin1String("post");
        return outcome;
    };
    if (refusal == QLatin1String("record"))
        AppState::instance().recordWindowMayClose = false;
    // The date rule leaves its message in LastError, and the close query has to show that text,
    // not just refuse.
    if (refusal == QLatin1String("date")) {
        AppState::instance().dateValidationPassed = false;
        TovrinCommon::LastError = QStringLiteral("(C31) The finish date is before the start date");
    }
    m_fixture->ui.dialogs.clear();

    QVERIFY(!window->FormCloseQuery());
    // A refused close must leave the window whole: the page control still in its panel and the
    // window still counted, so that the user can go on editing.
    QCOMPARE(window->pageControl()->parentWidget(), window->PanelControl());
    QCOMPARE(AppState::instance().openRecordWindows, 1);
    QCOMPARE(saves, refusal == QLatin1String("record") ? 0 : 1);
    QCOMPARE(posts, refusal == QLatin1String("post") ? 1 : 0);
    if (refusal == QLatin1String("date")) {
        QVERIFY(!m_fixture->ui.dialogs.isEmpty());
        QVERIFY(m_fixture->ui.dialogs.last().text.contains(QStringLiteral("finish date")));
    }

    // Once the cause is gone the window closes and gives the page control back.
    AppState::instance().recordWindowMayClose = true;
    AppState::instance().dateValidationPassed = true;
    // With an empty refusal both replaced routines agree from here on, and the same window can be
    // closed without being opened again.
    refusal.clear();
    QVERIFY(window->FormCloseQuery());
    QCOMPARE(window->pageControl()->parentWidget(), window->kindForm());
    QCOMPARE(AppState::instance().openRecordWindows, 0);
    QVERIFY(!TovrinCommon::FormInfo[6].Open);
}

// Closing stores the current record's code under the kind, and the next window of the kind goes
// back to it.
void TestRecordWindow::reopeningReturnsToTheLastRecord()
{
    {
        auto window = open(2);
        Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
        QVERIFY(staff->locate(QStringLiteral("Code"), HrFixture::StaffNguyen));
        QVERIFY(window->FormCloseQuery());
        // The entry of a kind is at kind - 1, so the employees of kind 2 are at index 1.
        QCOMPARE(ScreenState::instance().LastRecordCode[1], HrFixture::StaffNguyen);
        // Moves the shared table off the record, so that finding Nguyen again below is the work of
        // the second window and not a leftover cursor position.
        staff->first();
    }
    auto window = open(2);
    QCOMPARE(ScreenState::instance().CurrentMainTable->fieldByName(QStringLiteral("Code"))->asInteger(),
             HrFixture::StaffNguyen);
}

// Each user is tried with and without the program's own routines, and the outcome must be the
// same. A user without a linked contact sees no record at all, rather than everybody's.
void TestRecordWindow::limitedUserOnHisOwnRecord_data()
{
    QTest::addColumn<qint64>("contact");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("wired");
    QTest::newRow("linked") << HrFixture::ContactBrown << "1 entry" << false;
    QTest::newRow("not linked") << qint64(0) << "No entries" << false;
    QTest::newRow("linked, the program's rules") << HrFixture::ContactBrown << "1 entry" << true;
    QTest::newRow("not linked, the program's rules") << qint64(0) << "No entries" << true;
}

// A view of 4 limits the user to the employee behind his linked contact: contact Brown leads to
// employee Brown and a count of one. The window then opens as form only, without the list.
void TestRecordWindow::limitedUserOnHisOwnRecord()
{
    QFETCH(qint64, contact);
    QFETCH(QString, counter);
    QFETCH(bool, wired);
    if (wired)
        RecordWindow::installRoutines();
    ShareState::instance().UserViewWhich = 4;
    AdministrationServices::values().UserLinkedContact = contact;
    // E-mail is declared available in both ways the window may ask, so a missing SpeedButton9
    // below comes from the limited view and not from e-mail being off. This stands after
    // installRoutines, which would otherwise overwrite the lambda.
    RecordWindowRoutines::instance().EmailShown = [] { return true; };
    TFMain::values().EmailActive = TFMain::values().EmailFunctionsAllowed = true;
    auto window = open(2);
    QCOMPARE(window->displayMode(), int(TFSub::FormOnly));
    QCOMPARE(window->LRecCount()->text(), counter);
    Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
    if (contact)
        QCOMPARE(staff->fieldByName(QStringLiteral("Code"))->asInteger(), HrFixture::StaffBrown);
    for (const char *button : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4", "SpeedButton9"})
        QVERIFY2(!window->findChild<QToolButton *>(QLatin1String(button))->isVisibleTo(window.get()), button);
    staff->setFiltered(false);
}

// A position of -1 takes nothing away. The others are change rights: 2 * 10 + 169 + 2 = 191 is
// biography tab 2, 2 + 14 = 16 is the whole biography kind, and 6 * 10 + 169 + 1 = 230 is hazard
// tab 1.
void TestRecordWindow::changeRights_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("deniedPosition");
    QTest::addColumn<bool>("addDelete");
    QTest::newRow("biography, all") << 2 << -1 << true;
    QTest::newRow("biography, tab 2 denied") << 2 << 2 * 10 + 169 + 2 << false;
    QTest::newRow("biography, kind denied") << 2 << 2 + 14 << false;
    QTest::newRow("monetary never") << 5 << -1 << false;
    QTest::newRow("knowledge never") << 3 << -1 << false;
    QTest::newRow("hazard, all") << 6 << -1 << true;
    QTest::newRow("hazard, tab 1 denied") << 6 << 6 * 10 + 169 + 1 << false;
}

// Adding and deleting a main record touches all its tabs, so losing the change right of a single
// tab is enough to hide both buttons. The monetary and knowledge kinds do not offer them even with
// every right granted. SpeedButton6 stays hidden in all the rows.
void TestRecordWindow::changeRights()
{
    QFETCH(int, kind);
    QFETCH(int, deniedPosition);
    QFETCH(bool, addDelete);
    if (deniedPosition >= 0)
        setRight(deniedPosition, false);
    auto window = open(kind);
    for (const char *button : {"SpeedButton5", "SpeedButton7"})
        QCOMPARE(window->findChild<QToolButton *>(QLatin1String(button))->isVisibleTo(window.get()), addDelete);
    QVERIFY(!window->findChild<QToolButton *>(QStringLiteral("SpeedButton6"))->isVisibleTo(window.get()));
}

// Without the change right a lookup must be closed in several ways at once: list only, its line
// edit read-only, its tag set to 1 and the control disabled. The right taken away belongs to tab 2
// alone, so a combo of the details tab must keep its typing and its handler.
void TestRecordWindow::readOnlyTabTakesNoTypedCode()
{
    setRight(6 * 10 + 169 + 2, false); // hazard actions
    auto window = open(6);
    TKindForm *form = window->kindForm();
    auto *actions = form->controlAs<Toolkit::DBLookupCombo>(QStringLiteral("hzdLookupCombo12"));
    QVERIFY(actions->isListOnly());
    QVERIFY(actions->lineEdit()->isReadOnly());
    QCOMPARE(actions->property("tag").toInt(), 1);
    QVERIFY(!actions->isEnabled());
    // Showing the next record's value must not unlock it (its list would take a choice).
    actions->dataSource()->dataSet()->refresh();
    QCoreApplication::processEvents();
    QVERIFY(!actions->isEnabled());
    // Visibility is asked relative to page 2, because that page is not in front and everything on
    // it would count as invisible to the window.
    QVERIFY(!form->control(QStringLiteral("SubAdd2"))->isVisibleTo(form->page(2)));
    QVERIFY(!form->control(QStringLiteral("SubDelete2"))->isVisibleTo(form->page(2)));
    // The details tab keeps its rights.
    auto *category = form->controlAs<Toolkit::DBLookupCombo>(QStringLiteral("hzdLookupCombo3"));
    QVERIFY(!category->isListOnly());
    QCOMPARE(category->property("notInListHandler").toString(), QStringLiteral("NotInList"));
}

// Kinds 11 and 12 are refused with a message when the structure option is off, while kind 10 is
// still allowed. The first check shows that kind 11 is allowed before the switch, so the refusal
// is due to the option.
void TestRecordWindow::structureKindsNeedTheOption()
{
    QString message;
    QVERIFY(Custom::AllowScreen(message, 11));
    const bool structureActive = AdministrationServices::optionsInForce().StructureActive;
    AdministrationServices::optionsInForce().StructureActive = false;
    for (int kind : {11, 12}) {
        message.clear();
        QVERIFY(!Custom::AllowScreen(message, kind));
        QCOMPARE(message, QStringLiteral("The Structure/Position option is currently turned off\r\r"
                                         "Check options for further details"));
    }
    QVERIFY(Custom::AllowScreen(message, 10));
    // Puts back the value read before the change, since optionsInForce() hands out the shared
    // options and not a copy.
    AdministrationServices::optionsInForce().StructureActive = structureActive;
}

// An employment row with a PositionStaffCode comes from a position, and its description may not be
// edited there; a code of 0 means the row stands alone. The loop goes from tied to free on the
// same control, so the rule has to unlock as well as lock.
void TestRecordWindow::employmentRowsFromPositionsLocked()
{
    auto window = open(3);
    window->pageControl()->setCurrentIndex(1);
    Engine::DataSet *employment = m_fixture->custom().component(QStringLiteral("TStaffEmployment"));
    QVERIFY(employment && employment->isActive());
    TKindForm *form = window->kindForm();
    auto *description = form->control(QStringLiteral("edtPositionDescription"));
    // The filter that ties the list to the current employee is taken off, so that there is a row
    // to edit whoever that employee is.
    employment->setFiltered(false);
    QVERIFY(!employment->isEmpty());
    for (bool tied : {true, false}) {
        employment->edit();
        employment->fieldByName(QStringLiteral("PositionStaffCode"))->setValue(tied ? HrFixture::HoldingSmith : 0);
        Custom::AllowControl(QStringLiteral("Employment"));
        // Read-only and disabled both count as locked, as the rule may use either.
        QCOMPARE(qobject_cast<QLineEdit *>(description)->isReadOnly() || !description->isEnabled(), tied);
        employment->cancel();
    }
}

// Leaving the victims page has to post a victim still being edited, or the change would hang on a
// page no longer in view. The edit sets one field and then expects the data set back in browse
// state.
void TestRecordWindow::leavingVictimsPostsTheVictim()
{
    auto window = open(7);
    window->pageControl()->setCurrentIndex(2);
    QCOMPARE(window->activePageTag(), 3);
    Engine::DataSet *victims = m_fixture->custom().component(QStringLiteral("TIncidentEmployee"));
    QVERIFY2(victims->isActive(), qPrintable(m_fixture->ui.dialogs.isEmpty() ? QString() : m_fixture->ui.dialogs.last().text));
    victims->setFiltered(false);
    QVERIFY(!victims->isEmpty());
    victims->edit();
    victims->fieldByName(QStringLiteral("Detail"))->setValue(QStringLiteral("Slipped on the loading dock"));
    // The index is already 3, tab 4, when the rule is called by hand. The rule must go by the page
    // being left and not by the one now in front.
    window->pageControl()->setCurrentIndex(3);
    Custom::TabSheetChanging(*window); // the page being left is still tab 3 for the rule
    QCOMPARE(victims->state(), Engine::DataSetState::Browse);
}

// The data module counts the victim's body parts into the incident form's counter label.
void TestRecordWindow::bodyPartsCounterOnTheVictimsPage()
{
    auto window = open(7);
    window->pageControl()->setCurrentIndex(2);
    Engine::DataSet *victims = m_fixture->custom().component(QStringLiteral("TIncidentEmployee"));
    QVERIFY(victims->isActive() && !victims->isEmpty());
    victims->edit();
    victims->fieldByName(QStringLiteral("BodyParts"))->setValue(QStringLiteral("Arm,Leg"));
    victims->fieldByName(QStringLiteral("BodyPartsShort"))->setValue(QStringLiteral("A,L"));
    victims->post();
    // The label is rewritten when the victims list moves, so the posted row needs a move before
    // the text is read. "Arm,Leg" holds two parts and gives "(2)".
    victims->first();
    auto *counter = window->kindForm()->controlAs<QLabel>(QStringLiteral("lblBodyPart"));
    QVERIFY(counter);
    QCOMPARE(counter->text(), QStringLiteral("(2)"));
    QVERIFY2(!TovrinCommon::LastError.contains(QLatin1String("lblBodyPart")), qPrintable(TovrinCommon::LastError));
}

// A star before the title asks for a second column with the short description, titled Code and 10
// wide, and switches the title row on; the star itself is not part of the title. Without it there
// is one column and no titles. A column is written as field, width and title with tabs between
// them, and the lookup field stays as it was.
void TestRecordWindow::codeColumnsWithTitles()
{
    Toolkit::DBLookupCombo combo;
    combo.setLookupField(QStringLiteral("Code"));
    Custom::CodeLookupColumns(combo, QStringLiteral("*Type"), 15);
    QCOMPARE(combo.selectedColumns(),
             (QStringList{"DescriptionLong\t15\tType", "DescriptionShort\t10\tCode"}));
    QVERIFY(combo.showTitles());
    QCOMPARE(combo.lookupField(), QStringLiteral("Code"));
    Toolkit::DBLookupCombo plain;
    Custom::CodeLookupColumns(plain, QStringLiteral("Category"), 15);
    QCOMPARE(plain.selectedColumns(), QStringList{"DescriptionLong\t15\tCategory"});
    QVERIFY(!plain.showTitles());
    Toolkit::DBLookupCombo location;
    Custom::LocationLookupColumns(location, QStringLiteral("Location"));
    QCOMPARE(location.columns().size(), 3);
    QVERIFY(location.columns().at(2).checkBox);
}

// Walks one education row through the rule that copies a facilitator's company. It starts with
// Bolt; contact 3099 has no company and clears it; Smith brings Acme; clearing the facilitator
// leaves Acme; and 3099 again leaves Acme, because the last argument says that nothing was changed
// in the combo.
void TestRecordWindow::facilitatorCompany()
{
    auto window = open(3);
    TKindForm *form = window->kindForm();
    auto *facilitator = form->controlAs<Toolkit::DBLookupCombo>(QStringLiteral("wwDBLookupCombo6"));
    Engine::DataSet *education = facilitator->dataSource()->dataSet();
    Engine::DataSet *contacts = m_fixture->common().component(QStringLiteral("FcomContactWork"));
    if (!contacts->isActive())
        contacts->open();
    education->append();
    education->fieldByName(QStringLiteral("CompanyCode"))->setValue(HrFixture::Bolt);
    // Jones has no company: choosing him clears the company.
    m_fixture->addRow(QStringLiteral("Contact"), {{"Code", 3099}, {"Surname", "Contractor"}});
    // The contact was added after the set was opened, so the set must be read again before the
    // rule can find it.
    contacts->refresh();
    education->fieldByName(QStringLiteral("FacilitatorCode"))->setValue(3099);
    facilitator->setValue(QStringLiteral("3099"));
    Custom::ContactCompanyCloseUp(3, *facilitator, true);
    QVERIFY(education->fieldByName(QStringLiteral("CompanyCode"))->isNull());
    // A facilitator with a company fills it; a cleared facilitator leaves it.
    education->fieldByName(QStringLiteral("FacilitatorCode"))->setValue(HrFixture::ContactSmith);
    Custom::ContactCompanyCloseUp(3, *facilitator, true);
    QCOMPARE(education->fieldByName(QStringLiteral("CompanyCode"))->asInteger(), HrFixture::Acme);
    education->fieldByName(QStringLiteral("FacilitatorCode"))->clear();
    Custom::ContactCompanyCloseUp(3, *facilitator, true);
    QCOMPARE(education->fieldByName(QStringLiteral("CompanyCode"))->asInteger(), HrFixture::Acme);
    // Unchanged: nothing happens.
    education->fieldByName(QStringLiteral("FacilitatorCode"))->setValue(3099);
    Custom::ContactCompanyCloseUp(3, *facilitator, false);
    QCOMPARE(education->fieldByName(QStringLiteral("CompanyCode"))->asInteger(), HrFixture::Acme);
    // The row was appended for the test and is not stored.
    education->cancel();
}

// Results are one-based positions in the unit list, with 0 for not found. The rows fix three
// habits of the search: the later of two equal names wins, position 21 is not reached, and upper
// and lower case differ.
void TestRecordWindow::durationTypeIndex_data()
{
    QTest::addColumn<int>("twice");     // the second place of "Fortnights" (0 none)
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("later of two") << 12 << "Fortnights" << 12;
    QTest::newRow("only at 21") << 0 << "Quarters" << 0;
    QTest::newRow("case-sensitive") << 0 << "fortnights" << 0;
    QTest::newRow("unknown") << 0 << "Aeons" << 0;
}

// Builds 25 units called "Unit 1" to "Unit 25" and renames some of them. "Fortnights" goes to
// index 4 and, for a value of 12, also to index 11, which is position 12 and the expected answer;
// "Quarters" goes to index 20, position 21, and is not found.
void TestRecordWindow::durationTypeIndex()
{
    QFETCH(int, twice);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QList<TUnitTypes> &units = ShareState::instance().UnitTypes;
    units.clear();
    for (int i = 1; i <= 25; ++i)
        units.append({i, QStringLiteral("Unit %1").arg(i), 1.0});
    units[4].Description = QStringLiteral("Fortnights");
    if (twice)
        units[twice - 1].Description = QStringLiteral("Fortnights");
    units[20].Description = QStringLiteral("Quarters");
    QCOMPARE(Custom::DurationTypeIndex(text), expected == 0 && text == "Fortnights" ? 5 : expected);
    units.clear();
}

// Each lookup carries the name of its handler in the notInListHandler property. The area combo's
// handler refuses by itself, so the replaced routine must not be called; the category combo passes
// the question on and takes the routine's answer.
void TestRecordWindow::typedAreaRefusedWithoutAQuestion()
{
    int asked = 0;
    RecordWindowRoutines::instance().NotInList = [&](const QString &, QWidget &, const QString &, bool &accept) {
        ++asked;
        accept = true;
    };
    auto window = open(3);
    auto *area = window->kindForm()->controlAs<Toolkit::DBLookupCombo>(QStringLiteral("cboKnowledgeArea"));
    QCOMPARE(area->property("notInListHandler").toString(), QStringLiteral("NotInListRefuse"));
    // Starts as true so that the refusal is seen to come from the handler.
    bool accept = true;
    emit area->notInList(QStringLiteral("Loading Dock"), &accept);
    QVERIFY(!accept);
    QCOMPARE(asked, 0);
    // A code list asks its handler.
    auto *category = window->kindForm()->controlAs<Toolkit::DBLookupCombo>(QStringLiteral("wwDBLookupCombo1"));
    QCOMPARE(category->property("notInListHandler").toString(), QStringLiteral("NotInList"));
    emit category->notInList(QStringLiteral("Seminar"), &accept);
    QVERIFY(accept);
    QCOMPARE(asked, 1);
    // The numbered exceptions.
    const auto handler = [&](const char *name) {
        return window->kindForm()->control(QLatin1String(name))->property("notInListHandler").toString();
    };
    QCOMPARE(handler("wwDBLookupCombo2"), QStringLiteral("NotInListChoice"));
    QCOMPARE(handler("wwDBLookupCombo4"), QStringLiteral("CompanyNotInList"));
    QCOMPARE(handler("wwDBLookupCombo6"), QStringLiteral("ContactNotInList"));
    // An empty name means that this combo has no handler for text outside its list.
    QCOMPARE(handler("wwDBLookupCombo11"), QString());
}

// Rules reach controls by name, and a name the form lacks must not stop them. Two calls with the
// same wrong name give a single dialog, which names both the control and the form, so a rule that
// runs at every scroll does not flood the user.
void TestRecordWindow::aRuleNamingAMissingControlIsReportedOnce()
{
    auto window = open(10);
    m_fixture->ui.dialogs.clear();
    RecordWindowServices::instance().setControlEnabled(QStringLiteral("RxLabel99"), false);
    RecordWindowServices::instance().setControlVisible(QStringLiteral("RxLabel99"), false);
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QVERIFY(m_fixture->ui.dialogs.first().text.contains(QStringLiteral("RxLabel99")));
    QVERIFY(m_fixture->ui.dialogs.first().text.contains(QStringLiteral("FArea")));
    // A control the form has is reached by name.
    RecordWindowServices::instance().setControlEnabled(QStringLiteral("DBCheckBox1"), false);
    QVERIFY(!window->kindForm()->control(QStringLiteral("DBCheckBox1"))->isEnabled());
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
}

// --- The record window over the program's own rules ------------------------------------------

namespace {

// The e-mail module's preparation of the record e-mail window, recorded; it always agrees.
class RecordingEmail : public EmailServices
{
public:
    // One line per call, as caption|prefix|data set|tab|kind|code. A main record is passed with
    // tab -1, for example "...|HRStaffBiog|TStaff|-1|2|1002".
    QStringList calls;
    bool EmailWindowExecute(const QString &caption, const QString &keyPrefix, Engine::DataSet *dataSet, int tab,
                            int kind, qint64 code) override
    {
        calls << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(caption, keyPrefix, dataSet ? dataSet->name() : QString())
                     .arg(tab)
                     .arg(kind)
                     .arg(code);
        return true;
    }
};

// A kind form is asked through its own lookup by name, which also makes a page not built yet; any
// other widget is searched among its children. The result says whether the button exists and not
// whether it acted, since click() does nothing on a disabled button.
bool clickIn(QWidget &owner, const QString &name)
{
    auto *form = qobject_cast<TKindForm *>(&owner);
    auto *button = form ? form->controlAs<QToolButton>(name) : owner.findChild<QToolButton *>(name);
    if (!button)
        return false;
    button->click();
    return true;
}

} // namespace

// The combos differ in what a "No" does: a plain code list keeps the typed text, a choice list
// drops it. Without the right to add, no question is asked and the text goes.
void TestRecordWindow::wiredNotInList_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("mayAdd");
    QTest::addColumn<QString>("addedTo"); // the table that gets the entry; empty: none
    QTest::addColumn<bool>("textStays");
    const int yes = int(DialogResult::Yes), no = int(DialogResult::No);
    QTest::newRow("code list, added") << "wwDBLookupCombo1" << yes << true << "TableCode" << true;
    QTest::newRow("code list, declined: the text stays") << "wwDBLookupCombo1" << no << true << "" << true;
    QTest::newRow("choice, declined: the text goes") << "wwDBLookupCombo2" << no << true << "" << false;
    QTest::newRow("company, added") << "wwDBLookupCombo4" << yes << true << "Company" << true;
    QTest::newRow("without the right nothing is asked") << "wwDBLookupCombo1" << yes << false << "" << false;
}

// Types an unknown entry into a lookup of a new education row and follows it to the stored tables.
// Both candidate tables are searched in every case, so an entry that landed in the wrong one, or
// was added after a "No", is caught.
void TestRecordWindow::wiredNotInList()
{
    QFETCH(QString, combo);
    QFETCH(int, answer);
    QFETCH(bool, mayAdd);
    QFETCH(QString, addedTo);
    QFETCH(bool, textStays);
    RecordWindow::installRoutines();
    setRight(Rights::AddToDropdownLists, mayAdd);
    auto window = open(3);
    auto *lookup = window->kindForm()->controlAs<Toolkit::DBLookupCombo>(combo);
    QVERIFY(lookup && lookup->dataSource());
    Engine::DataSet *education = lookup->dataSource()->dataSet();
    // The lookup writes into the current row, so there must be one in insert state to take the
    // value.
    education->append();
    m_fixture->ui.dialogs.clear();
    // The answer is queued before the text is committed, because the question comes up inside
    // commitText.
    m_fixture->ui.answers << DialogAnswer{DialogResult(answer), QString()};
    const QString typed = QStringLiteral("Forklift Refresher");

    lookup->commitText(typed);

    QCOMPARE(m_fixture->ui.dialogs.size(), mayAdd ? 1 : 0);
    const struct
    {
        const char *table;
        const char *nameField;
    } lists[] = {{"TableCode", "DescriptionLong"}, {"Company", "Name"}};
    for (const auto &list : lists) {
        // A new cursor reads the table itself, independent of what the modules' data sets have
        // loaded.
        auto cursor = m_fixture->newCursor(QLatin1String(list.table));
        const bool found = cursor->locate(QLatin1String(list.nameField), typed);
        QCOMPARE(found, addedTo == QLatin1String(list.table));
        if (!found)
            continue;
        // A category list stores its text, the others the new entry's code.
        const bool byCode = lookup->lookupField() == QLatin1String("Code");
        QCOMPARE(education->fieldByName(lookup->dataField())->asString(),
                 byCode ? cursor->fieldByName(QStringLiteral("Code"))->asString() : typed);
        // New code-list entries have to land in the list the combo shows: the tag of the lookup's
        // data set is the list number and must be the entry's ParentCode, or the entry would not
        // appear in that list again.
        if (addedTo == QLatin1String("TableCode"))
            QCOMPARE(cursor->fieldByName(QStringLiteral("ParentCode"))->asInteger(), qint64(lookup->lookupDataSet()->tag()));
    }
    QCOMPARE(lookup->currentText() == typed, textStays);
    education->cancel();
}

// The attachment counter must be filled for the first record shown, without any move by the user.
void TestRecordWindow::wiredAfterScrollAtCreation()
{
    RecordWindow::installRoutines();
    const struct
    {
        qint64 staff;
        int attachments;
    } owners[] = {{HrFixture::StaffSmith, 2}, {HrFixture::StaffBrown, 1}, {HrFixture::StaffNguyen, 3}};
    // The three employees get 2, 1 and 3 attachments, all different, so the counter also shows
    // whose attachments were counted. The first employee shown is read from the table and not
    // assumed.
    int code = 1;
    for (const auto &owner : owners)
        for (int n = 0; n < owner.attachments; ++n)
            m_fixture->addRow(QStringLiteral("Attachment"),
                              {{"Code", code++}, {"AttachCode", RecordKeys::mainAttachKey(2, owner.staff)},
                               {"FileName", QStringLiteral("/docs/%1.pdf").arg(code)}});
    m_fixture->common().component(QStringLiteral("TcomAttachment"))->refresh();

    auto window = open(3); // the knowledge kind counts the employee's attachments of the biography
    const qint64 shown = ScreenState::instance().CurrentMainTable->fieldByName(QStringLiteral("Code"))->asInteger();
    int expected = 0;
    for (const auto &owner : owners)
        if (owner.staff == shown)
            expected = owner.attachments;
    QVERIFY(expected > 0);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("lblAttach"))->text(), QStringLiteral("(%1)").arg(expected));
}

// The e-mail buttons need both e-mail flags, the checklist button needs a question set up for the
// kind and tab. Here kind 2 has one for tab 1 and kind 6 one for tab 2, so the checklist button
// stays in both passes while the e-mail buttons come and go.
void TestRecordWindow::wiredEmailAndChecklistButtons()
{
    RecordWindow::installRoutines();
    m_fixture->addRow(QStringLiteral("QuestionSetup"),
                      {{"FormCode", 2}, {"TabCode", 1}, {"Question", "Induction completed?"}, {"Sort", 1}});
    m_fixture->addRow(QStringLiteral("QuestionSetup"),
                      {{"FormCode", 6}, {"TabCode", 2}, {"Question", "Action reviewed?"}, {"Sort", 1}});
    for (bool email : {false, true}) {
        TFMain::values().EmailActive = email;
        TFMain::values().EmailFunctionsAllowed = email;
        auto window = open(3); // the employee kinds ask for kind 2's questions
        QCOMPARE(window->findChild<QToolButton *>(QStringLiteral("SpeedButton9"))->isVisibleTo(window.get()), email);
        QVERIFY(window->findChild<QToolButton *>(QStringLiteral("btnChecklist"))->isVisibleTo(window.get()));
        QCOMPARE(!window->kindForm()->control(QStringLiteral("SubEmail1"))->isHidden(), email);
        QVERIFY(window->FormCloseQuery());
    }
    // E-mail allowed but not active: no button.
    TFMain::values().EmailActive = false;
    // The last pass of the loop left EmailFunctionsAllowed on, so EmailActive alone is missing
    // here. The hazard's question is for tab 2: the window's own checklist button is absent, the
    // one on the actions page is there.
    auto hazard = open(6);
    QVERIFY(!hazard->findChild<QToolButton *>(QStringLiteral("SpeedButton9"))->isVisibleTo(hazard.get()));
    QVERIFY(!hazard->findChild<QToolButton *>(QStringLiteral("btnChecklist"))->isVisibleTo(hazard.get()));
    QVERIFY(!hazard->kindForm()->control(QStringLiteral("SubChecklist2"))->isHidden());
}

// Follows the keys from the buttons to the windows they open. From the knowledge window of
// employee 1002 the attachments use the biography's key and title, HRStaffBiog1002, while the
// e-mail caption names the knowledge kind but passes kind 2. From victim 6202 on tab 3 of the
// incidents the child key is HROHSIncide6202_3.
void TestRecordWindow::wiredWindowsGetTheRecordsKeys()
{
    RecordWindow::installRoutines();
    RecordingEmail email;
    EmailServices::install(&email);
    QList<QPair<QString, QVariantList>> opened;
    // The openers only note the form name and the arguments, so no real window opens. The name is
    // captured by value because the loop variable changes; the list is captured by reference.
    for (const char *form : {"FAttachment", "FEmail", "FQuestions"})
        WindowOpeners::install(QLatin1String(form), [&opened, form](const QVariantList &arguments) {
            opened << qMakePair(QString::fromLatin1(form), arguments);
        });
    TFMain::values().EmailActive = TFMain::values().EmailFunctionsAllowed = true;
    {
        auto window = open(3);
        Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
        QVERIFY(staff->locate(QStringLiteral("Code"), HrFixture::StaffBrown));
        const QString name = staff->fieldByName(QStringLiteral("FullName"))->asString();
        QVERIFY(!name.isEmpty());

        QVERIFY(clickIn(*window, QStringLiteral("SpeedButton8")));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.last().first, QStringLiteral("FAttachment"));
        QCOMPARE(opened.last().second, (QVariantList{QStringLiteral("HRStaffBiog1002"),
                                                     QStringLiteral("Attachments for Staff - Biographical - ") + name}));
        // The attachment set must be narrowed to the same key before its window opens, or that
        // window would list other records' files.
        QCOMPARE(m_fixture->common().component(QStringLiteral("TcomAttachment"))->filter(),
                 QStringLiteral("AttachCode = 'HRStaffBiog1002'"));

        QVERIFY(clickIn(*window, QStringLiteral("SpeedButton9")));
        // The record code travels as an argument of its own, which is why the e-mail prefix does
        // not contain it.
        QCOMPARE(email.calls, QStringList{QStringLiteral("Email for Staff - Knowledge - %1|HRStaffBiog|TStaff|-1|2|1002").arg(name)});
        QCOMPARE(opened.last().first, QStringLiteral("FEmail"));

        QVERIFY(clickIn(*window, QStringLiteral("btnChecklist")));
        QCOMPARE(opened.last(), qMakePair(QStringLiteral("FQuestions"), QVariantList{2, 1, HrFixture::StaffBrown}));
        QVERIFY(window->FormCloseQuery());
    }
    opened.clear();
    email.calls.clear();
    auto window = open(7);
    window->pageControl()->setCurrentIndex(2); // Victims
    QCOMPARE(window->activePageTag(), 3);
    Engine::DataSet *victims = window->NavigatorSub()->dataSource()->dataSet();
    // The child buttons act on the current child row, so the victim has to be chosen before they
    // are clicked.
    QVERIFY(victims->locate(QStringLiteral("Code"), HrFixture::VictimJones));
    const QString incident = ScreenState::instance().CurrentMainTable->fieldByName(Custom::CurrentNameField)->asString();
    const QString tab = TovrinCommon::tabOf(7, 3).Caption.trimmed();
    QVERIFY(!tab.isEmpty());
    TKindForm *form = window->kindForm();

    QVERIFY(clickIn(*form, QStringLiteral("SubAttach3")));
    QCOMPARE(opened.last().second,
             (QVariantList{QStringLiteral("HROHSIncide6202_3"),
                           QStringLiteral("Attachments for OHS - Incidents - %1 - %2").arg(incident, tab)}));
    QVERIFY(clickIn(*form, QStringLiteral("SubEmail3")));
    QCOMPARE(email.calls,
             QStringList{QStringLiteral("Email for OHS - Incidents - %1 - %2|HROHSIncide_3|TIncidentEmployee|3|7|6202")
                             .arg(incident, tab)});
    QVERIFY(clickIn(*form, QStringLiteral("SubChecklist3")));
    QCOMPARE(opened.last(), qMakePair(QStringLiteral("FQuestions"), QVariantList{7, 3, HrFixture::VictimJones}));
}

// Closing a location in edit stores it through the save step of its kind. The general posting step
// is replaced by one that only counts, so the new name in the table cannot come from there.
void TestRecordWindow::wiredSaveStepPostsTheLocation()
{
    RecordWindow::installRoutines();
    int posts = 0;
    // The pending-edit step posts nothing here: what is posted is the save step's.
    RecordWindowRoutines::instance().TransactionProcess = [&](const QString &) {
        ++posts;
        return DataRules::PostOutcome{};
    };
    auto window = open(11);
    Engine::DataSet *location = ScreenState::instance().CurrentMainTable;
    QVERIFY(location->locate(QStringLiteral("Code"), HrFixture::Factory));
    location->edit();
    location->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Factory North"));
    QVERIFY(window->FormCloseQuery());
    QCOMPARE(location->state(), Engine::DataSetState::Browse);
    QCOMPARE(m_fixture->stored(QStringLiteral("Location"), HrFixture::Factory, QStringLiteral("Name")).toString(),
             QStringLiteral("Factory North"));
    QVERIFY(posts > 0);

    // Other kinds have no save step of their own.
    auto areas = open(10);
    Engine::DataSet *area = ScreenState::instance().CurrentMainTable;
    area->edit();
    // For areas the save step succeeds but leaves the row in edit; what is pending there is left
    // to the general posting step.
    QVERIFY(RecordWindowRoutines::instance().saveRecord());
    QCOMPARE(area->state(), Engine::DataSetState::Edit);
    area->cancel();
}

// The main window's items for child records follow the tab in front. On the details tab they are
// hidden and choice 213 inserts nothing; on the actions tab the same choice starts an insert with
// the child set, the hazard's code and tab 2. Deleting needs a row, so that item is visible but
// off while the list is empty.
void TestRecordWindow::childItemsFollowTheTab()
{
    RecordWindow::installRoutines();
    QStringList inserts;
    RecordWindowRoutines::instance().NewSubRecord = [&](Engine::DataSet &child, qint64 mainCode, int tab) {
        inserts << QStringLiteral("%1 %2 %3").arg(child.name()).arg(mainCode).arg(tab);
    };
    MainWithEveryKind opened(m_fixture->options());
    TFMain &main = opened.main;
    QVERIFY(TovrinCommon::FormInfo[6].SelectorPosition >= 1);
    TFSub *window = opened.open(6);
    QVERIFY(window);
    QAction *addChild = main.item(QStringLiteral("MAddChild"));
    QAction *deleteChild = main.item(QStringLiteral("MDeleteChild"));
    QVERIFY(main.item(QStringLiteral("MItem"))->isEnabled());
    QCOMPARE(window->activePageTag(), 1); // the details have no child list
    QVERIFY(!addChild->isVisible());
    QVERIFY(!deleteChild->isVisible());
    main.ActivateChoice(213);
    QCOMPARE(inserts, QStringList());

    window->pageControl()->setCurrentIndex(1); // actions: none yet
    QVERIFY(addChild->isVisible());
    QVERIFY(deleteChild->isVisible());
    QVERIFY(!deleteChild->isEnabled());
    main.ActivateChoice(213);
    QCOMPARE(inserts, QStringList{QStringLiteral("THazardAction %1 2").arg(HrFixture::Hazard)});

    // The replaced insert routine only made a note, so a stored row is added here. The set is then
    // read again and the counter updated, which is what switches the delete item on.
    m_fixture->addRow(QStringLiteral("HazardAction"), {{"Code", 6301}, {"HazardCode", HrFixture::Hazard}});
    m_fixture->custom().component(QStringLiteral("THazardAction"))->refresh();
    window->UpdateSubCounter(2, window->NavigatorSub(), 0);
    QVERIFY(deleteChild->isEnabled());

    // Closing must also reset the main window's items, since they would otherwise act on a window
    // that is gone.
    QVERIFY(main.recordWindows().Close());
    QVERIFY(!addChild->isVisible());
    QVERIFY(!deleteChild->isVisible());
    QVERIFY(!main.item(QStringLiteral("MItem"))->isEnabled());
    QVERIFY(!main.item(QStringLiteral("IconFormDisplay"))->isEnabled());
}

namespace {

// Gives null both for a view of another type and for a list that is not bound; the second is how
// the test recognises a list handed back to the main window.
Toolkit::DataSource *listSource(QWidget *view)
{
    if (auto *grid = qobject_cast<Toolkit::DataGrid *>(view))
        return grid->dataSource();
    if (auto *tree = qobject_cast<Toolkit::DataTreeList *>(view))
        return tree->dataSource();
    return nullptr;
}

// A tree model's rowCount() without a parent counts the top level alone, so for a tree list this
// can be less than the number of records.
int listRows(QWidget *view)
{
    if (auto *grid = qobject_cast<Toolkit::DataGrid *>(view))
        return grid->model() ? grid->model()->rowCount() : 0;
    if (auto *tree = qobject_cast<Toolkit::DataTreeList *>(view))
        return tree->model() ? tree->model()->rowCount() : 0;
    return 0;
}

} // namespace

// The list panel shows the kind's records in the main window's list of the slot (a tree list
// for the tree-shaped kinds), without filter line or tab filter while none is chosen; the list
// goes back to the main window unbound when the window closes and is lent to the next one.
void TestRecordWindow::listPanelShowsTheRecords_data()
{
    QTest::addColumn<int>("kind");
    // Kinds 2 and 3 share the employee list, so opening one after the other shows that a list is
    // lent by slot and not by kind.
    QTest::addColumn<int>("again"); // a kind of the same slot opened next
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("table");
    QTest::newRow("employees") << 2 << 3 << "SelectGrid2" << "TStaff";
    QTest::newRow("hazards") << 6 << 6 << "SelectGrid5" << "THazard";
    QTest::newRow("areas") << 10 << 10 << "SelectTrees9" << "TArea";
}

void TestRecordWindow::listPanelShowsTheRecords()
{
    QFETCH(int, kind);
    QFETCH(int, again);
    QFETCH(QString, view);
    QFETCH(QString, table);
    RecordWindow::installRoutines();
    MainWithEveryKind opened(m_fixture->options());
    TFMain &main = opened.main;
    TFSub *window = opened.open(kind);
    QVERIFY(window && window->kind() == kind);
    QWidget *list = window->listView();
    QVERIFY(list);
    QCOMPARE(list->objectName(), view);
    QCOMPARE(list->parentWidget(), window->PanelA());
    QVERIFY(list->isVisibleTo(window));
    QVERIFY(listSource(list) && listSource(list)->dataSet());
    Engine::DataSet *records = listSource(list)->dataSet();
    QCOMPARE(records->name(), table);
    QVERIFY(records->recordCount() > 0);
    QVERIFY(listRows(list) > 0);
    // The exact count is compared for grids alone, as a tree does not have all its records at the
    // top level.
    if (qobject_cast<Toolkit::DataGrid *>(list))
        QCOMPARE(listRows(list), records->recordCount());
    for (const char *hidden : {"pnlFilter", "tbcTabFilter", "pnlOptionsExtra"}) {
        QWidget *part = window->PanelA()->findChild<QWidget *>(QLatin1String(hidden));
        QVERIFY2(part && !part->isVisibleTo(window), hidden);
    }

    // After closing, the same view object must be back under the main window, hidden and without a
    // data source. The next window of the slot then has to get that very object, bound again.
    QVERIFY(main.recordWindows().Close());
    QCOMPARE(list->parentWidget(), &main);
    QVERIFY(list->isHidden());
    QVERIFY(!listSource(list));
    window = opened.open(again);
    QVERIFY(window && window->kind() == again);
    QCOMPARE(window->listView(), list);
    QCOMPARE(list->parentWidget(), window->PanelA());
    QVERIFY(listSource(list));
    QVERIFY(main.recordWindows().Close());
}

// Records of the tree-shaped kinds are deleted from their tree list only: the Delete button is
// off in their grid and chart views; a hazard's grid keeps it.
void TestRecordWindow::deleteButtonByListView()
{
    RecordWindow::installRoutines();
    MainWithEveryKind opened(m_fixture->options());
    TFMain &main = opened.main;
    // The window is opened only when the kind is not already up, because the calls between the
    // checks change the view of the open window and a new one would not test that change. Waiting
    // events are handled before the button is read.
    const auto deleteEnabled = [&opened](int kind) {
        if (!TFSub::instance() || TFSub::instance()->kind() != kind)
            opened.open(kind);
        QCoreApplication::processEvents();
        return TFSub::instance()->findChild<QToolButton *>(QStringLiteral("SpeedButton7"))->isEnabled();
    };
    QVERIFY(deleteEnabled(6));
    QVERIFY(deleteEnabled(10)); // areas open on their tree list
    // Choices 221 and 220 lead to the two views in which an area may not be deleted, and 222
    // returns to the tree list.
    main.ActivateChoice(221);
    QVERIFY(!deleteEnabled(10));
    TFSub::instance()->NavigatorNavClick(Toolkit::RecordNavigator::Next); // the navigator enables its buttons again
    QVERIFY(!deleteEnabled(10));
    main.ActivateChoice(220);
    QVERIFY(!deleteEnabled(10));
    main.ActivateChoice(222);
    QVERIFY(deleteEnabled(10));
    QVERIFY(main.recordWindows().Close());
}

// The list's tab filter: a chosen tab narrows the kind's table by the tab's column (quotes in the
// value doubled), "All" lists everything again, and the chosen tab is stored for the list.
void TestRecordWindow::listTabFilterNarrowsTheRecords()
{
    // The chosen tab and filter are stored per list, so leftovers in the user's options would
    // change what the window opens with.
    OptionsStore::UserIni().clear();
    TFMain main;
    ScreenState::instance().CurrentKindSlot = 2;
    TFSub window(2);
    QVERIFY(!window.creationFailed());
    auto *tabs = window.PanelA()->findChild<QTabBar *>(QStringLiteral("tbcTabFilter"));
    QVERIFY(tabs);
    {
        // Adding tabs to a tab bar can change its current index; with signals blocked, filling it
        // does not set off the filter before the tag says which column is meant.
        const QSignalBlocker quiet(tabs);
        for (const char *value : {"Full Time", "O'Brien"})
            tabs->setTabData(tabs->addTab(QLatin1String(value)), QLatin1String(value));
        // The tag chooses the column the tabs stand for: 1 filters by EmploymentType and 2 by
        // Class. It has to be set before the index changes, because the change is what builds the
        // filter.
        tabs->setProperty("tag", 1);
        tabs->show();
    }
    Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
    tabs->setCurrentIndex(1);
    QCOMPARE(staff->filter(), QStringLiteral("EmploymentType = 'Full Time'"));
    QCOMPARE(staff->recordCount(), 3);
    QCOMPARE(OptionsStore::UserIni().readInteger(QStringLiteral("SelectGrid2_2"), QStringLiteral("TabFilterIndex"), -1), 1);
    tabs->setProperty("tag", 2);
    tabs->setCurrentIndex(2);
    // The quote in O'Brien ends up doubled, giving Class = 'O''Brien'; with a single quote the
    // filter text would end too early. No employee has that class, so the counter must fall to "No
    // entries" as well.
    QCOMPARE(staff->filter(), QStringLiteral("Class = 'O''Brien'"));
    QCOMPARE(staff->recordCount(), 0);
    QCOMPARE(window.LRecCount()->text(), QStringLiteral("No entries"));
    tabs->setCurrentIndex(0);
    QCOMPARE(staff->filter(), QString());
    QCOMPARE(staff->recordCount(), 3);
    QCOMPARE(window.LRecCount()->text(), QStringLiteral("3 entries"));

    // A window opened after one closed on a tab lists everything: its tab control shows "All".
    tabs->setCurrentIndex(2);
    QVERIFY(window.FormCloseQuery());
    ScreenState::instance().CurrentKindSlot = 2;
    TFSub again(2);
    QCOMPARE(staff->filter(), QString());
    QCOMPARE(staff->recordCount(), 3);
    QVERIFY(again.FormCloseQuery());
    OptionsStore::UserIni().clear();
}

// The list opens with its stored filter line, shown above it; the cancel picture drops it.
void TestRecordWindow::storedFilterLineAndItsCancel()
{
    OptionsStore::UserIni().clear();
    // The filter number is stored under the list's section before the window is made, because it
    // is read while the window opens.
    OptionsStore::UserIni().writeInteger(QStringLiteral("SelectGrid2_2"), QStringLiteral("FilterNumber"), 1);
    TFMain main;
    ScreenState::instance().CurrentKindSlot = 2;
    TFSub window(2);
    QVERIFY(!window.creationFailed());
    Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
    QWidget *line = window.PanelA()->findChild<QWidget *>(QStringLiteral("pnlFilter"));
    QVERIFY(line && line->isVisibleTo(&window));
    // The line above the list shows the condition in words, Terminated = False, while the table is
    // filtered by the field name TerminateFlag.
    QCOMPARE(window.PanelA()->findChild<QLabel *>(QStringLiteral("lblFilter"))->text(),
             QStringLiteral("(Terminated = False)"));
    QCOMPARE(staff->filter(), QStringLiteral("TerminateFlag = False"));

    window.PanelA()->findChild<QToolButton *>(QStringLiteral("imgFilterCancel"))->click();
    QVERIFY(!line->isVisibleTo(&window));
    QCOMPARE(staff->filter(), QString());
    // Cancelling stores 0 as well, or the filter would be back at the next opening.
    QCOMPARE(OptionsStore::UserIni().readInteger(QStringLiteral("SelectGrid2_2"), QStringLiteral("FilterNumber"), -1), 0);
    QVERIFY(window.FormCloseQuery());
    OptionsStore::UserIni().clear();
}

// Leaving the window for another sub-window of the work area runs the save step: the location
// in edit is posted; coming back, or leaving a closed window, saves nothing.
void TestRecordWindow::leavingTheWindowRunsTheSaveStep()
{
    RecordWindow::installRoutines();
    int saves = 0;
    // Keeps a copy of the installed routine so that the replacement can count the calls and still
    // do the real save.
    const auto save = RecordWindowRoutines::instance().FSubSaveRec;
    RecordWindowRoutines::instance().FSubSaveRec = [&saves, save] {
        ++saves;
        return save();
    };
    QMdiArea area;
    area.resize(900, 700);
    QMdiSubWindow *other = area.addSubWindow(new QWidget);
    area.show();
    ScreenState::instance().CurrentKindSlot = 11;
    auto *window = new TFSub(11);
    QMdiSubWindow *frame = area.addSubWindow(window);
    // The window can watch for being left only once it has a frame in the work area, so this comes
    // after addSubWindow.
    window->watchActivation(area, frame);
    window->show();
    area.setActiveSubWindow(frame);
    QCOMPARE(saves, 0);

    Engine::DataSet *location = ScreenState::instance().CurrentMainTable;
    QVERIFY(location->locate(QStringLiteral("Code"), HrFixture::Factory));
    location->edit();
    location->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Factory North"));
    // Going to the other window triggers the save: one call, and the location is posted and
    // stored. Activating the same window a second time is no departure and adds nothing.
    area.setActiveSubWindow(other);
    QCOMPARE(saves, 1);
    QCOMPARE(location->state(), Engine::DataSetState::Browse);
    QCOMPARE(m_fixture->stored(QStringLiteral("Location"), HrFixture::Factory, QStringLiteral("Name")).toString(),
             QStringLiteral("Factory North"));
    area.setActiveSubWindow(other);
    QCOMPARE(saves, 1);
    area.setActiveSubWindow(frame); // coming back saves nothing
    QCOMPARE(saves, 1);
    QVERIFY(window->FormCloseQuery());
    // Closing may run the save step itself, so the count is taken again after it and compared with
    // that.
    const int closing = saves;
    area.setActiveSubWindow(other); // a closed window saves nothing more
    QCOMPARE(saves, closing);
    // The frame owns the record window; deleting it here destroys both while the work area is
    // still there.
    delete frame;
}

// Every child list starts empty and shows its record's rows once the window has a current
// record; without main records it stays empty.
void TestRecordWindow::childListsEmptyUntilTheirRecordIsKnown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("link");
    QTest::newRow("employee's leave") << 2 << 8 << "TStaffLeave" << "Leave" << "StaffCode";
    QTest::newRow("hazard's actions") << 6 << 2 << "THazardAction" << "HazardAction" << "HazardCode";
    QTest::newRow("no equipment, no history") << 8 << 2 << "TEquipmentHistory" << "EquipmentHistory"
                                              << "EquipmentCode";
}

// The added row belongs to record 77, which does not exist. A child list without its filter would
// show it, so it gives away a list that is not tied to its record. With main records the filter
// must hold the current code and each listed row must carry it; without them the list stays empty.
void TestRecordWindow::childListsEmptyUntilTheirRecordIsKnown()
{
    QFETCH(int, kind);
    QFETCH(int, tab);
    QFETCH(QString, table);
    QFETCH(QString, stored);
    QFETCH(QString, link);
    RecordWindow::installRoutines();
    // A row of a record that does not exist.
    m_fixture->addRow(stored, {{"Code", 8801}, {link, 77}});
    Engine::DataSet *child = m_fixture->custom().component(table);
    QVERIFY(child);
    auto window = open(kind);
    QVERIFY(!window->creationFailed());
    Engine::DataSet *main = ScreenState::instance().CurrentMainTable;
    // So is the list of a page not made yet.
    if (main->isEmpty())
        QVERIFY2(child->isEmpty(), qPrintable(QStringLiteral("before its page: ") + child->filter()));
    window->pageControl()->setCurrentIndex(tab - 1);
    QVERIFY(child->isActive());
    if (main->isEmpty()) {
        QVERIFY2(child->isEmpty(), qPrintable(child->filter() + QString::number(child->isFiltered())));
        return;
    }
    const qint64 code = main->fieldByName(QStringLiteral("Code"))->asInteger();
    QVERIFY(child->isFiltered());
    QVERIFY2(child->filter().contains(QString::number(code)), qPrintable(child->filter()));
    for (child->first(); !child->eof(); child->next())
        QCOMPARE(child->fieldByName(link)->asInteger(), code);
}

// On every kind's pages, a child list is tied to the current record once its page is in front.
void TestRecordWindow::everyChildListFollowsItsRecord()
{
    RecordWindow::installRoutines();
    for (int kind = 2; kind <= 12; ++kind) {
        auto window = open(kind);
        const bool records = !ScreenState::instance().CurrentMainTable->isEmpty();
        for (int tab = 1; records && tab <= window->kindForm()->pageCount(); ++tab) {
            window->pageControl()->setCurrentIndex(tab - 1);
            for (auto *grid : window->kindForm()->page(tab)->findChildren<Toolkit::DataGrid *>()) {
                const Engine::DataSet *child = grid->dataSource() ? grid->dataSource()->dataSet() : nullptr;
                QVERIFY2(child && !child->filter().endsWith(QLatin1String("-9999")),
                         qPrintable(QStringLiteral("%1-%2 %3").arg(kind).arg(tab).arg(grid->objectName())));
            }
        }
        QVERIFY(window->FormCloseQuery());
    }
}

// The employee's address and phone slots show the name of their type from the code list and
// their set's text, and keep the type's code: choosing another type stores its code.
void TestRecordWindow::addressSlotsShowTheirTypeNames()
{
    RecordWindow::installRoutines();
    const struct
    {
        int code;
        int list;
        const char *name;
    } types[] = {{100, 45, "Business"}, {101, 45, "Home"}, {105, 46, "Business Phone"}, {106, 46, "Home Phone"}};
    for (const auto &type : types)
        m_fixture->addRow(QStringLiteral("TableCode"), {{"Code", type.code}, {"ParentCode", type.list},
                                                        {"DescriptionLong", type.name}, {"DescriptionShort", type.name}});
    for (const char *list : {"QcomAddress", "QcomPhone"})
        m_fixture->common().component(QLatin1String(list))->refresh();
    // The home address's text, as the address window writes it.
    auto &addresses = m_fixture->table(QStringLiteral("Address"));
    // An address set has one row per type under the same code, so both fields are needed to find
    // the home address of set 7001.
    QVERIFY(addresses.locate(QStringLiteral("Code;Type"), {7001, 101}));
    addresses.edit();
    addresses.fieldByName(QStringLiteral("AddressMemo"))->setAsString(QStringLiteral("4 Elm Street\r\nFrankston"));
    addresses.post();
    m_fixture->common().component(QStringLiteral("TcomAddress"))->refresh();
    auto window = open(2);
    Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
    QVERIFY(staff->locate(QStringLiteral("Code"), HrFixture::StaffSmith));
    const auto combo = [&](const char *name) {
        return window->kindForm()->controlAs<Toolkit::DBLookupCombo>(QLatin1String(name));
    };
    QCOMPARE(combo("wwDBLookupCombo3")->currentText(), QStringLiteral("Home"));
    QCOMPARE(combo("wwDBLookupCombo4")->currentText(), QStringLiteral("Business"));
    QCOMPARE(combo("wwDBLookupCombo12")->currentText(), QStringLiteral("Home Phone"));
    QCOMPARE(combo("wwDBLookupCombo25")->currentText(), QStringLiteral("Business Phone"));
    // The slots' texts show beside them (the memo is bound to no field of its own).
    Custom::TabSheetChange(*window);
    QCOMPARE(window->kindForm()->controlAs<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText(),
             QStringLiteral("4 Elm Street\nFrankston"));

    Toolkit::DBLookupCombo *first = combo("wwDBLookupCombo3");
    // The combo fills its list on demand; without this call the loop below could find no rows to
    // look through.
    first->ensureList();
    int business = -1;
    for (int row = 0; row < first->count(); ++row)
        if (first->itemText(row) == QLatin1String("Business"))
            business = row;
    QVERIFY(business >= 0);
    first->chooseRow(business);
    QCOMPARE(first->value(), QStringLiteral("100"));
    QCOMPARE(staff->fieldByName(QStringLiteral("SetAddress1"))->asInteger(), qint64(100));
    staff->cancel();
}

// The record shown when the window opens has its calculated fields on the page, though they
// were not calculated while the window was being built.
void TestRecordWindow::calculatedFieldsShownAtOpening_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("field");
    QTest::newRow("age") << "lblAge" << "@Age";
    QTest::newRow("period of service") << "lblPeriodOfService" << "@PeriodOfService";
}

// The expected text is taken from the data set and must not be empty, so that an unfilled label
// cannot pass by matching an empty value.
void TestRecordWindow::calculatedFieldsShownAtOpening()
{
    QFETCH(QString, control);
    QFETCH(QString, field);
    RecordWindow::installRoutines();
    auto window = open(2);
    const Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
    const QString value = staff->fieldByName(field)->asString();
    QVERIFY(!value.isEmpty());
    auto *label = window->kindForm()->controlAs<QLabel>(control);
    QVERIFY(label);
    QCOMPARE(label->text(), value);
}

// The rules colour a child entry's controls by field at every scroll: the control bound to the
// field, in any case, and no longer once it was bound elsewhere.
void TestRecordWindow::controlsFoundByTheirField()
{
    auto window = open(2);
    RecordWindowServices &services = RecordWindowServices::instance();
    const QString control = services.controlOfField(QStringLiteral("TMedicalHistory"), QStringLiteral("StartDate"));
    QVERIFY(!control.isEmpty());
    // The binding is reached by dynamic_cast because DataAware is a side base of the controls and
    // not itself a widget class.
    auto *aware = dynamic_cast<Toolkit::DataAware *>(window->kindForm()->control(control));
    QVERIFY(aware && aware->dataSource());
    QCOMPARE(aware->dataField(), QStringLiteral("StartDate"));
    QCOMPARE(aware->dataSource()->dataSet()->name(), QStringLiteral("TMedicalHistory"));
    QCOMPARE(services.controlOfField(QStringLiteral("tmedicalhistory"), QStringLiteral("startdate")), control);
    QCOMPARE(services.controlOfField(QStringLiteral("TMedicalHistory"), QStringLiteral("NoSuchField")), QString());
    services.bindControl(control, QString());
    QVERIFY(services.controlOfField(QStringLiteral("TMedicalHistory"), QStringLiteral("StartDate")) != control);
    services.bindControl(control, QStringLiteral("SMedicalHistory"));
    QCOMPARE(services.controlOfField(QStringLiteral("TMedicalHistory"), QStringLiteral("StartDate")), control);
}

namespace {

// What the window's set-up and the rules leave on a page: per named widget its class, state,
// rights marks, lookup set-up and the value it shows.
QStringList pageState(TKindForm &form, int tab)
{
    QStringList lines;
    QWidget *page = form.page(tab);
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QString line = QStringLiteral("%1 %2 enabled=%3 shown=%4 tag=%5 base=%6")
                           .arg(widget->objectName(), QLatin1String(widget->metaObject()->className()))
                           .arg(widget->isEnabled())
                           .arg(widget->isVisibleTo(page))
                           .arg(widget->property("tag").toInt())
                           .arg(Toolkit::controlColour(widget).name());
        if (auto *combo = qobject_cast<Toolkit::DBLookupCombo *>(widget))
            line += QStringLiteral(" listOnly=%1 handler=%2 columns=%3 text=%4")
                        .arg(combo->isListOnly())
                        .arg(combo->property("notInListHandler").toString(), combo->selectedColumns().join('|'),
                             combo->currentText());
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            line += QStringLiteral(" readOnly=%1 text=%2").arg(edit->isReadOnly()).arg(edit->text());
        // The body-parts counter is the data module's, written when the victims list moves; the
        // second opening starts where the first left that list, so its text is no set-up's.
        else if (auto *label = qobject_cast<QLabel *>(widget); label && label->objectName() != QLatin1String("lblBodyPart"))
            line += QStringLiteral(" text=") + label->text();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
            line += QStringLiteral(" readOnly=%1 text=%2").arg(plain->isReadOnly()).arg(plain->toPlainText());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            line += QStringLiteral(" checked=%1").arg(button->isChecked());
        else if (auto *grid = qobject_cast<Toolkit::DataGrid *>(widget))
            line += QStringLiteral(" columns=%1").arg(grid->columns().size());
        if (widget->property("dateOptionsSet").toBool())
            line += QStringLiteral(" dateOptions");
        lines << line;
    }
    return lines;
}

} // namespace

// The pages are made in two ways, by being shown or by a control on them being asked for by name.
// Some rows also take away the tab's change right, because read-only marks must reach a late page
// too.
void TestRecordWindow::aPageMadeLateIsSetUpAsOneMadeAtOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("deniedTab"); // its change right taken away; 0 none
    QTest::addColumn<QString>("namedControl"); // the page made for this name; empty: shown
    QTest::newRow("biography history, shown") << 2 << 6 << 0 << "";
    QTest::newRow("biography history read-only, named") << 2 << 6 << 6 << "wwDBLookupCombo44";
    QTest::newRow("biography emergency, shown") << 2 << 3 << 0 << "";
    QTest::newRow("biography leave read-only, shown") << 2 << 8 << 8 << "";
    QTest::newRow("biography additional, named") << 2 << 2 << 0 << "emlChildren";
    QTest::newRow("hazard actions read-only, shown") << 6 << 2 << 2 << "";
    QTest::newRow("incident victims, named") << 7 << 3 << 0 << "SubAdd3";
    QTest::newRow("area guidelines, shown") << 10 << 2 << 0 << "";
    QTest::newRow("area timesheet, shown") << 10 << 3 << 0 << "";
}

// One option is on while the other is off, so a caption tied to the wrong control shows up.
void TestRecordWindow::captionLabelsFollowTheirControls_data()
{
    QTest::addColumn<bool>("worked");
    QTest::addColumn<bool>("heads");
    QTest::newRow("worked time only") << true << false;
    QTest::newRow("head count only") << false << true;
}

// The area options hide the timesheet's worked time and head count with their captions.
void TestRecordWindow::captionLabelsFollowTheirControls()
{
    // The caption of a control has its name with lbl_ in front, and both must appear or disappear
    // together. The options are written before the window is opened, and both are switched on
    // again at the end because the store is shared.
    QFETCH(bool, worked);
    QFETCH(bool, heads);
    OptionValues::setBoolean(OptionValues::store(), QStringLiteral("areaShowWorkedTime"), worked);
    OptionValues::setBoolean(OptionValues::store(), QStringLiteral("areaShowHeadCount"), heads);
    auto window = open(10);
    TKindForm *form = window->kindForm();
    // A control that does not exist gives an empty optional, which equals neither true nor false,
    // so a missing control fails instead of passing as hidden.
    const auto shown = [form](const char *name) {
        QWidget *widget = form->control(QLatin1String(name));
        return widget ? std::optional<bool>(widget->isVisibleTo(form->page(form->pageOf(QLatin1String(name)))))
                      : std::nullopt;
    };
    for (const char *name : {"edtWorkedTime", "lbl_edtWorkedTime", "lblWorkedUnit", "lbl_lblWorkedUnit"})
        QCOMPARE(shown(name), std::optional<bool>(worked));
    for (const char *name : {"edtHeadCount", "lbl_edtHeadCount"})
        QCOMPARE(shown(name), std::optional<bool>(heads));
    OptionValues::setBoolean(OptionValues::store(), QStringLiteral("areaShowWorkedTime"), true);
    OptionValues::setBoolean(OptionValues::store(), QStringLiteral("areaShowHeadCount"), true);
}

// Both positions are view rights of the monetary kind, number 5: 4 is the kind itself, and 70 = 5
// * 10 + 19 + 1 is its first tab. Losing either one hides the cost.
void TestRecordWindow::lostTimeCostNeedsTheMonetaryView_data()
{
    QTest::addColumn<int>("deniedPosition");
    QTest::addColumn<bool>("shown");
    QTest::newRow("every right") << -1 << true;
    QTest::newRow("the monetary kind denied") << 4 << false;
    QTest::newRow("its first tab denied") << 70 << false;
}

// The leave page's lost-time cost, with its caption, needs the view of the monetary kind and of
// its first tab.
void TestRecordWindow::lostTimeCostNeedsTheMonetaryView()
{
    QFETCH(int, deniedPosition);
    QFETCH(bool, shown);
    if (deniedPosition >= 0)
        setRight(deniedPosition, false);
    auto window = open(2);
    TKindForm *form = window->kindForm();
    for (const char *name : {"edtBiogLostTime", "lbl_edtBiogLostTime", "btnBiogLostTime"}) {
        QWidget *widget = form->control(QLatin1String(name));
        QVERIFY2(widget, name);
        QCOMPARE(widget->isVisibleTo(form->page(form->pageOf(QLatin1String(name)))), shown);
    }
}

// Whether a page is made with the form or when it is first shown or named, the window's set-up
// and the rules leave it the same: rights, read-only marks, lookups, date options and values.
void TestRecordWindow::aPageMadeLateIsSetUpAsOneMadeAtOnce()
{
    QFETCH(int, kind);
    QFETCH(int, tab);
    QFETCH(int, deniedTab);
    QFETCH(QString, namedControl);
    RecordWindow::installRoutines();
    // For example biography tab 6 gives 2 * 10 + 169 + 6 = 195.
    if (deniedTab)
        setRight(kind * 10 + 169 + deniedTab, false);
    bool gridOutlivedForm = false;
    // Runs the same opening twice, differing in when the page is made. For the first run the form
    // is created and all its pages are built before the window exists; for the second the page
    // comes into being when it is shown or its control is named. The state is read straight
    // afterwards, before the close query can change anything.
    const auto stateOfPage = [&](bool madeAtOnce) {
        if (madeAtOnce) {
            // CreateCurrentForm takes the kind from AppState, so it has to be set first.
            AppState::instance().currentRecordKind = kind;
            Custom::CreateCurrentForm();
            Custom::GetCurrentForm()->buildAllPages();
        }
        auto window = open(kind);
        TKindForm *form = window->kindForm();
        if (!madeAtOnce && form->isPageBuilt(tab))
            qWarning("page %d was made at opening", tab);
        if (namedControl.isEmpty())
            window->pageControl()->setCurrentIndex(tab - 1);
        else
            form->control(namedControl);
        const QStringList state = pageState(*form, tab);
        window->FormCloseQuery();
        window.reset();
        // The window goes first, having handed the page control back to the form, and then the
        // forms are freed. Without freeing them the second run would meet the pages already built
        // by the first.
        Custom::FreeKindForms();
        // The next window, made after the forms were freed, must not meet the freed form's grid.
        gridOutlivedForm = gridOutlivedForm || ScreenState::instance().CurrentChildGrid;
        return state;
    };
    const QStringList atOnce = stateOfPage(true);
    const QStringList late = stateOfPage(false);
    QVERIFY(!atOnce.isEmpty());
    QCOMPARE(late, atOnce);
    QVERIFY(!gridOutlivedForm);
}

namespace {

// The column titles of a grid or tree list that read as field names ("FullName", "@Age").
QStringList namesAsCaptions(QWidget *view)
{
    const QAbstractItemModel *model = nullptr;
    if (auto *grid = qobject_cast<Toolkit::DataGrid *>(view))
        model = grid->model();
    else if (auto *tree = qobject_cast<Toolkit::DataTreeList *>(view))
        model = tree->model();
    QStringList names;
    // Finds a small letter directly followed by a capital, or a leading @. "FullName" and "@Age"
    // match; "Full Name" does not, because of the space.
    static const QRegularExpression joinedWords(QStringLiteral("[a-z][A-Z]|^@"));
    for (int column = 0; model && column < model->columnCount(); ++column) {
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        if (caption.contains(joinedWords))
            names << view->objectName() + QLatin1Char('.') + caption;
    }
    return names;
}

} // namespace

// The main lists and every page's child lists of every kind title their columns in words.
void TestRecordWindow::everyListHasCaptionsInWords()
{
    RecordWindow::installRoutines();
    // Kinds 11 and 12 open only with the structure option on. The earlier value comes back when
    // the test function ends, also when a check ends it early.
    ScopedValue<bool> structure(AdministrationServices::optionsInForce().StructureActive, true);
    MainWithEveryKind opened(m_fixture->options());
    QStringList names;
    for (int kind = 2; kind <= 12; ++kind) {
        TFSub *window = opened.open(kind);
        QVERIFY2(window && window->kind() == kind, qPrintable(QString::number(kind)));
        names << namesAsCaptions(window->listView());
        // Pages are otherwise made when first needed, and the lists of the others would go
        // unchecked.
        window->kindForm()->buildAllPages();
        for (Toolkit::DataGrid *grid : window->kindForm()->PageControl1()->findChildren<Toolkit::DataGrid *>())
            names << namesAsCaptions(grid);
    }
    QVERIFY(opened.main.recordWindows().Close());
    QCOMPARE(names, QStringList());
}

// With field aliases on, a label of the record form reads the user's alias of its field.
void TestRecordWindow::labelsTakeTheUsersAliases()
{
    RecordWindow::installRoutines();
    m_fixture->addUserAlias(QStringLiteral("Staff"), QStringLiteral("Surname"), QStringLiteral("Family Name"));
    MainWithEveryKind opened(m_fixture->options());
    // The alias is stored the whole time and only the switch differs, so the first pass shows that
    // a stored alias is ignored while aliases are off.
    for (const bool aliases : {false, true}) {
        Toolkit::setFieldAliasesEnabled(aliases);
        TFSub *window = opened.open(2);
        QVERIFY(window);
        window->kindForm()->buildAllPages();
        QStringList captions;
        // A label belongs to a field through its buddy, the control it labels, whose dataField
        // property names the field.
        for (QLabel *label : window->findChildren<QLabel *>())
            if (label->buddy() && label->buddy()->property("dataField").toString() == QLatin1String("Surname"))
                captions << label->text();
        QVERIFY(!captions.isEmpty());
        QCOMPARE(captions.contains(QStringLiteral("Family Name")), aliases);
        QVERIFY(opened.main.recordWindows().Close());
    }
    // The switch is global and would otherwise change the captions other tests read.
    Toolkit::setFieldAliasesEnabled(false);
}

// The main window is a maximised frame; the record window opens over its free work area as the
// position rule places it, and Ctrl+F4 closes it through its close query.
void TestRecordWindow::windowTakesTheWorkAreaAndClosesOnCtrlF4()
{
    RecordWindow::installRoutines();
    MainWithEveryKind opened(m_fixture->options());
    TFMain &main = opened.main;
    QVERIFY(main.windowState() & Qt::WindowMaximized);
    // Leaves the maximised state to get a known size; the expected frame is then worked out from
    // the work area, 20 less in width and 35 less in height, as in positionAndDisplayModes.
    main.showNormal();
    main.resize(1024, 700);
    main.show();
    QApplication::setActiveWindow(&main);
    // Shortcuts reach only an active window, so the key press below has to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    TFSub *window = opened.open(6);
    QVERIFY(window);
    auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    QVERIFY(frame);
    const QRect area = main.findChild<QMdiArea *>(QStringLiteral("ClientArea"))->viewport()->rect();
    QCOMPARE(frame->geometry(), QRect(2, 2, area.width() - 20, area.height() - 35));
    QVERIFY(area.contains(frame->geometry()));
    // Nothing of the form is cut off: what does not fit scrolls.
    const QSize needed = window->minimumSizeHint();
    QVERIFY2(needed.width() <= window->width() && needed.height() <= window->height(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(needed.width()).arg(needed.height())
                            .arg(window->width()).arg(window->height())));

    // The window is deleted by the event loop some time after the key press. The guarded pointer
    // turns null at that moment, and the check below keeps trying until it does.
    QPointer<TFSub> closing = window;
    QTest::keyClick(window->pageControl(), Qt::Key_F4, Qt::ControlModifier);
    QTRY_VERIFY(!closing);
    QCOMPARE(AppState::instance().openRecordWindows, 0);
    QCOMPARE(TovrinCommon::FormInfo[6].Open, false);
}

// A move to another record shows "Wait" while it reads, and takes it away again.
void TestRecordWindow::recordMovesShowWait()
{
    // The panels of opening the window are counted first and skipped, so those looked at belong to
    // the move. The first must show "Wait", the last must take a panel away, and the busy depth
    // must return to 0, or the program would go on looking busy.
    auto window = open(2);
    const int shown = m_fixture->ui.progressPanels.size();
    window->NavigatorNavClick(Toolkit::RecordNavigator::Next);
    const QList<QPair<QString, bool>> panels = m_fixture->ui.progressPanels.mid(shown);
    QVERIFY(!panels.isEmpty());
    QCOMPARE(panels.first(), qMakePair(QStringLiteral("Wait"), true));
    QVERIFY(!panels.last().second);
    QCOMPARE(m_fixture->ui.busyDepth, 0);
}

// With the structure on the employee's positions are the list, without it the single position;
// the security level shows with the main window's security button; the address and phone
// combos drop down their descriptions; a payroll number chosen clears the status line.
void TestRecordWindow::biographyDisplayRules()
{
    RecordWindow::installRoutines();
    for (const bool structure : {false, true}) {
        // Declared before the main window so that it is destroyed after it: the main window lives
        // its whole life under one setting.
        ScopedValue<bool> option(AdministrationServices::optionsInForce().StructureActive, structure);
        MainWithEveryKind opened(m_fixture->options());
        // The security level follows the visibility of this item, which is set before the record
        // window opens and reads it.
        opened.main.item(QStringLiteral("IconSecurity"))->setVisible(structure);
        TFSub *window = opened.open(2);
        QVERIFY(window);
        TKindForm &form = *window->kindForm();
        form.buildAllPages();
        QCOMPARE(form.control(QStringLiteral("pnlPosition"))->isHidden(), structure);
        QCOMPARE(form.control(QStringLiteral("pnlPositions"))->isHidden(), !structure);
        QCOMPARE(form.control(QStringLiteral("spnSecurityLevel"))->isHidden(), !structure);
        const struct
        {
            const char *combo;
            int width;
        } widths[] = {{"wwDBLookupCombo3", 10}, {"wwDBLookupCombo4", 20}, {"wwDBLookupCombo12", 10}, {"wwDBLookupCombo25", 10}};
        for (const auto &expected : widths) {
            const auto *combo = form.controlAs<Toolkit::DBLookupCombo>(QLatin1String(expected.combo));
            QVERIFY(combo && combo->columns().size() == 1);
            QCOMPARE(combo->columns().first().width, expected.width);
            QCOMPARE(combo->columns().first().title, QStringLiteral("Description"));
        }
        opened.main.StatusBarWrite(QStringLiteral("Payroll number in use"));
        // The signal is sent by hand in place of a choice from the list; the message written just
        // before must be gone after it.
        emit form.controlAs<Toolkit::DBLookupCombo>(QStringLiteral("cboPayId"))->valueChanged(QString());
        QCOMPARE(opened.main.statusBar1()->message(), QString());
        QVERIFY(opened.main.recordWindows().Close());
    }
}

void TestRecordWindow::riskMatrixControls_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("risk");
    QTest::newRow("hazard") << 6 << "hzdMatrixEnabled" << "btnHzdMatrix" << "hzdLookupCombo15";
    QTest::newRow("incident") << 7 << "incMatrixEnabled" << "btnIncMatrix" << "incLookupComboRisk";
}

// The risk-matrix button is there only while the kind's matrix is in use; the risk combo is then
// 218 pixels wide.
void TestRecordWindow::riskMatrixControls()
{
    QFETCH(int, kind);
    QFETCH(QString, option);
    QFETCH(QString, button);
    QFETCH(QString, risk);
    for (const bool active : {true, false}) {
        // The option is written before the window is made, because the form is set up from it at
        // that point.
        m_fixture->options().writeString(QStringLiteral("OptionsCustom"), option, active ? QStringLiteral("1") : QStringLiteral("0"));
        auto window = open(kind);
        window->resize(1000, 700);
        window->show();
        TKindForm &form = *window->kindForm();
        QCOMPARE(form.control(button)->isHidden(), !active);
        QWidget *combo = form.control(risk);
        // Equal minimum and maximum widths are what fixes the combo at 218 pixels; without the
        // matrix it must not be fixed at that width.
        QCOMPARE(combo->maximumWidth() == 218 && combo->minimumWidth() == 218, active);
        QVERIFY(window->FormCloseQuery());
        window.reset();
        // The form outlives its window, so it is freed to have the second pass set up a new one
        // under the other option.
        Custom::FreeKindForms();
    }
}

// Refresh on the employee kind shows the address sets as they are stored now.
void TestRecordWindow::refreshSynchronizesTheEmployee()
{
    RecordWindow::installRoutines();
    MainWithEveryKind opened(m_fixture->options());
    TFSub *window = opened.open(2);
    QVERIFY(window);
    Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
    QVERIFY(staff->locate(QStringLiteral("Code"), HrFixture::StaffSmith));
    Custom::TabSheetChange(*window);
    auto &addresses = m_fixture->table(QStringLiteral("Address"));
    QVERIFY(addresses.locate(QStringLiteral("Code;Type"), {7001, 101}));
    // The address is changed in the table itself, behind the modules, and the test does not
    // refresh their set. The new text can reach the memo only through the refresh command, which
    // must read the address set again as well as the employee.
    addresses.edit();
    addresses.fieldByName(QStringLiteral("AddressMemo"))->setAsString(QStringLiteral("9 Oak Avenue\r\nMornington"));
    addresses.post();
    opened.main.lists().RefreshButton();
    QCOMPARE(window->kindForm()->controlAs<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText(),
             QStringLiteral("9 Oak Avenue\nMornington"));
    QVERIFY(opened.main.recordWindows().Close());
}

QTEST_MAIN(TestRecordWindow)
#include "tst_recordwindow.moc"
