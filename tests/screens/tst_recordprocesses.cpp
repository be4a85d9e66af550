// The record window's sub-process menu by kind, page, rights and options; the checklist set-up and
// the checklist window over the real data modules; the captions and keys of the windows that hang
// off a record; and the form utilities that read the data modules. With PS_SCREENSHOT_DIR set the
// leave page's menu, the set-up and a checklist are written there.

#include "RecordWindowFixture.h"
#include "TestBackend.h"

#include "data/associations/FindDataSet.h"
#include "data/dictionary/FieldListAliases.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/modules/CustomTables1.h"
#include "data/staff/EducationFacilitator.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/PayrollServices.h"
#include "foundation/neighbours/ProcessServices.h"
#include "foundation/neighbours/RuvasterTables.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/ModuleLookup.h"
#include "screens/main/ScreenState.h"
#include "screens/record/attachments/TFAttachment.h"
#include "screens/record/checklists/TFQuestionSetup.h"
#include "screens/record/checklists/TFQuestions.h"
#include "screens/record/processes/SubProcessMenus.h"
#include "screens/record/window/RecordKeys.h"
#include "screens/record/KindForm.h"
#include "screens/record/window/RecordWindowWiring.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/record/window/KindFiles.h"
#include "screens/record/window/TFSub.h"
#include "shared/DataSetUtilities.h"
#include "shared/OptionValues.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DataSource.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The payroll link as the menu sees it: a rostering export for Acme, and the processes asked for.
class RecordingPayroll : public PayrollServices
{
public:
    // Off by default, so a test that does not mention the link gets a payroll that denies having
    // one.
    bool rostering = false;
    // Kept in call order with repeats, so comparing the whole list proves which process was asked
    // for and that it was asked for once.
    QList<int> processes;
    // Runs inside the call to the payroll. A test uses it to sample state at that moment, which
    // could no longer be told apart once the menu action has returned. Empty unless a test sets
    // it.
    std::function<void()> onProcess;
    void RecordFormProcess(int number) override
    {
        processes << number;
        if (onProcess)
            onProcess();
    }
    // Both conditions must hold: the switch is on and the code is Acme's number written as text. A
    // menu that passed another company's code would get no even with the switch on.
    bool RosteringExportConnection(const QString &companyCode) const override
    {
        return rostering && companyCode == QString::number(HrFixture::Acme);
    }
};

// A copy of the menu at one moment, so a later rebuild does not change it. The two lists run in
// parallel in menu order: enabled.at(2) belongs to captions.at(2).
struct Shown
{
    QStringList captions;
    QList<bool> enabled;
    bool button = false;
};

} // namespace

class TestRecordProcesses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test runs this before the function of the same name without _data, then calls that
    // function once per row. init() and cleanup() run around each row, so a right refused for one
    // row is set on that row's own fixture.
    void menusByPageRightsAndOptions_data();
    void menusByPageRightsAndOptions();
    void webLoginEntryFollowsTheLogin();
    void rosteringEntriesNeedTheLink();
    void leaveOptionsAndTheirPanels();
    void quickAddFollowsTheIncumbent();
    void aLeaveProcessPostsThePendingLeaveFirst();
    void captionsAndKeys();

    void setUpTreeLeavesTabsOut();
    void setUpNewQuestionDefaultsAndOrder();
    void setUpSingleBoxIsNeverMandatory();

    void checklistPanelsAndHeight();
    void singleBoxStoresYesOrNothing();
    void mandatoryQuestionKeepsTheWindowOpen();
    void answersAreWrittenOnce();
    void withoutTheRightNothingIsWritten();

    void utilitiesOverTheModules();
    void screenshots();

private:
    // The caller owns the window. Tests hold it in a local, so it is destroyed when the test
    // function returns, before cleanup() takes the fixture away.
    std::unique_ptr<TFSub> open(int kind, int page = 0);
    Shown shown(TFSub &window);
    void setRight(int position, bool granted);
    // The values in extra replace the defaults of the same name in every row added by the call.
    void addQuestions(int form, int tab, int count, const HrFixture::Values &extra = {});
    std::unique_ptr<TFQuestions> checklist(int form, int tab, qint64 key);
    int answerRows();

    // Holds the tables and modules that the windows work on, so it must outlive each window a test
    // opens.
    std::unique_ptr<RecordWindowFixture> m_fixture;
    // Owned here, while PayrollServices gets a plain pointer. It must therefore be uninstalled
    // before it is replaced or destroyed, which cleanup() does.
    std::unique_ptr<RecordingPayroll> m_payroll;
};

// Runs once before all tests, so the record window's wiring is installed a single time and not per
// test.
void TestRecordProcesses::initTestCase()
{
    PS_REQUIRE_BACKEND();
    RecordWindow::install();
}

// The fixture comes first because the modules are created through it. Assigning the new payroll
// destroys the one from the previous test, which cleanup() has already uninstalled.
void TestRecordProcesses::init()
{
    m_fixture = std::make_unique<RecordWindowFixture>();
    QVERIFY(m_fixture->createModules());
    m_payroll = std::make_unique<RecordingPayroll>();
    PayrollServices::install(m_payroll.get());
}

// Qt Test calls this after a failed test too, which is why the global resets stand here and not at
// the end of each test. Clearing the routines also drops callbacks that refer to a test's locals,
// such as the panel counter in leaveOptionsAndTheirPanels(). The fixture goes last.
void TestRecordProcesses::cleanup()
{
    PayrollServices::install(nullptr);
    ProcessServices::routines() = {};
    AdministrationServices::optionsInForce() = {};
    m_fixture.reset();
}

// Rights are single characters, Y or N, at a numeric position. Tests set them before opening a
// window, because the menu is built from them while the window opens.
void TestRecordProcesses::setRight(int position, bool granted)
{
    AdministrationServices::values().UserRights[position] = granted ? QLatin1Char('Y') : QLatin1Char('N');
}

std::unique_ptr<TFSub> TestRecordProcesses::open(int kind, int page)
{
    // Set before the window is constructed, so the current kind already agrees with the window
    // while its constructor runs.
    ScreenState::instance().CurrentKindSlot = kind;
    auto window = std::make_unique<TFSub>(kind);
    // Pages count from 0, while tab codes elsewhere in these tests count from 1: the leave tab is
    // page 7 here and tab 8 in checklistCaption(2, 8). Page 0 means the window stays on the page
    // it opened with.
    if (page > 0)
        window->pageControl()->setCurrentIndex(page);
    return window;
}

// Reads the popup's actions without opening it. An entry counts when it is visible and its tag
// property is above 10. An action without that property gives an invalid variant, which converts
// to 0, so it is left out.
Shown TestRecordProcesses::shown(TFSub &window)
{
    Shown result;
    for (QAction *action : window.popProcess()->actions())
        if (action->isVisible() && action->property("tag").toInt() > 10) {
            result.captions << action->text();
            result.enabled << action->isEnabled();
        }
    // The tests do not show the window, so isVisible() would be false for any child. isVisibleTo()
    // tells whether the button would appear if the window were shown.
    result.button = window.findChild<QToolButton *>(QStringLiteral("sbSubProcess"))->isVisibleTo(&window);
    return result;
}

// The tab rights refused in these rows fit 170 + 10 * kind + page. Leave is kind 2, page 7: 170 +
// 20 + 7 = 197. Timesheets are kind 10, page 2: 170 + 100 + 2 = 272, and that kind's first page
// gives 270. Position 17 is outside this pattern because it is the right for the whole kind.
void TestRecordProcesses::menusByPageRightsAndOptions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("refused"); // a rights position taken away, -1 none
    QTest::addColumn<QStringList>("captions");
    const QStringList education{"Bulk Add", "Bulk Modify", "Bulk Remove", "Update Approvals"};
    QTest::newRow("education") << 3 << 0 << -1 << education;
    // With the next row this shows that both rights are needed: losing either the tab's or the
    // kind's empties the menu.
    QTest::newRow("education without the tab right") << 3 << 0 << 200 << QStringList();
    QTest::newRow("education without the kind right") << 3 << 0 << 17 << QStringList();
    QTest::newRow("remuneration") << 5 << 0 << -1 << QStringList{"Bulk Update", "Individual Update"};
    QTest::newRow("remuneration without the right") << 5 << 0 << 220 << QStringList();
    QTest::newRow("leave") << 2 << 7 << -1 << QStringList{"Update Leave Approval/Taken"};
    QTest::newRow("leave without the tab right") << 2 << 7 << 197 << QStringList();
    QTest::newRow("timesheets") << 10 << 2 << -1 << QStringList{"Update Timesheets"};
    // The timesheet tab's own change right decides, not the details tab's.
    QTest::newRow("timesheets without their tab right") << 10 << 2 << 272 << QStringList();
    // The counterpart of the row above: refusing 270 must change nothing, which proves that 272
    // alone made the difference there.
    QTest::newRow("timesheets without the details tab right") << 10 << 2 << 270 << QStringList{"Update Timesheets"};
    QTest::newRow("area details offer nothing") << 10 << 0 << -1 << QStringList();
    QTest::newRow("hazards offer nothing") << 6 << 0 << -1 << QStringList();
    QTest::newRow("positions without the right") << 12 << 0 << 290 << QStringList();
}

// One row of the table. The right is refused before open(), since the menu is filled during
// opening. The button must be visible exactly when there is at least one entry.
void TestRecordProcesses::menusByPageRightsAndOptions()
{
    QFETCH(int, kind);
    QFETCH(int, page);
    QFETCH(int, refused);
    QFETCH(QStringList, captions);
    if (refused >= 0)
        setRight(refused, false);
    auto window = open(kind, page);
    const Shown menu = shown(*window);
    QCOMPARE(menu.captions, captions);
    QCOMPARE(menu.button, !captions.isEmpty());
    // Goes over every visible action that is not a separator, including any that shown() skips
    // because of its tag.
    for (QAction *action : window->popProcess()->actions())
        if (action->isVisible() && !action->isSeparator())
            QCOMPARE(action->toolTip().isEmpty(), false);
    // The close query must also agree to close, so that opening a window and reading its menu
    // leaves nothing pending that would hold it back.
    QVERIFY(window->FormCloseQuery());
}

// Three stages: without the right there is no entry, with it the entry offers to create a login,
// and once a login row exists for the staff member it offers to edit it.
void TestRecordProcesses::webLoginEntryFollowsTheLogin()
{
    // The first window lives in its own block, so it is gone before the right is granted and the
    // second one opens with the new value.
    setRight(570, false);
    {
        auto window = open(2);
        QCOMPARE(shown(*window).captions, QStringList());
        QVERIFY(!shown(*window).button);
        QVERIFY(window->FormCloseQuery());
    }
    setRight(570, true);
    {
        auto window = open(2);
        // The menu depends on the current staff record, so it is rebuilt explicitly after each
        // move or data change. The test thus does not rely on the move itself triggering a
        // rebuild.
        QVERIFY(ScreenState::instance().CurrentMainTable->locate(QStringLiteral("Code"), HrFixture::StaffBrown));
        Custom::SubProcessMenus();
        QCOMPARE(shown(*window).captions, QStringList{"Create web login"});
        m_fixture->addRow(QStringLiteral("WebLogin"), {{"UserName", "BROWN"}, {"StaffCode", HrFixture::StaffBrown}});
        // The new row was added outside this module table. Closing the table drops what it had
        // read before, so the rebuild has to look the login up afresh.
        ModuleLookup::customDataSet(QStringLiteral("TWebLogin"))->close();
        Custom::SubProcessMenus();
        QCOMPARE(shown(*window).captions, QStringList{"Edit web login"});
        // The tool tip has to change together with the caption, not keep the wording for creating
        // a login.
        QCOMPARE(window->popProcess()->findChild<QAction *>(QStringLiteral("mnuSubProcess3"))->toolTip(),
                 QStringLiteral("Edit web login"));
        QVERIFY(window->FormCloseQuery());
    }
}

void TestRecordProcesses::rosteringEntriesNeedTheLink()
{
    // Refusing 570 keeps the web login entry out of the menu, so the lists below hold rostering
    // entries and nothing else.
    setRight(570, false);
    m_payroll->rostering = true;
    {
        auto window = open(2); // no rostering module yet
        QCOMPARE(shown(*window).captions, QStringList());
        QVERIFY(window->FormCloseQuery());
    }
    // The module's existence is itself a condition: with the link already on, the block above
    // still found no entries. It is declared before the window, so it is destroyed after it.
    RuvasterTablesModule rostering;
    auto window = open(2);
    QVERIFY(ScreenState::instance().CurrentMainTable->locate(QStringLiteral("Code"), HrFixture::StaffSmith));
    Custom::SubProcessMenus();
    QCOMPARE(shown(*window).captions, (QStringList{"Send To Ruvaster", "Unlink From Ruvaster"}));
    // Takes the link away while the module stays, which shows that the module alone is not enough
    // either.
    m_payroll->rostering = false;
    Custom::SubProcessMenus();
    QCOMPARE(shown(*window).captions, QStringList());
    QVERIFY(window->FormCloseQuery());
}

// The menu of the leave page grows with the leave options. One option is given a start-up value
// that contradicts the stored one, to show which of them wins when the window opens.
void TestRecordProcesses::leaveOptionsAndTheirPanels()
{
    int panels = 0;
    // Counts the calls only. The test asks for at least one and does not fix how often the window
    // refreshes its panels.
    ProcessServices::routines().SetLeavePanels = [&panels] { ++panels; };
    // In force as true while the next line stores false. Opening the window must write true into
    // the store, and the entry Leave To Payroll then follows from it.
    AdministrationServices::optionsInForce().values.insert(QStringLiteral("LVEUSEPAYROLL"), true);
    OptionValues::setBoolean(m_fixture->options(), QStringLiteral("lveUsePayroll"), false);
    OptionValues::setBoolean(m_fixture->options(), QStringLiteral("lvePrintLeave"), true);
    auto window = open(2, 7);
    // The start-up value went back into the store before the options were read.
    QVERIFY(OptionValues::boolean(m_fixture->options(), QStringLiteral("lveUsePayroll")));
    // The first entry needs no option, the second comes from lveUsePayroll and the third from
    // lvePrintLeave.
    QCOMPARE(shown(*window).captions,
             (QStringList{"Update Leave Approval/Taken", "Leave To Payroll", "Print - Leave Taken"}));
    QCOMPARE(window->popProcess()->findChild<QAction *>(QStringLiteral("mnuSubProcess2"))->toolTip(),
             QStringLiteral("Leave Taken process for transferral to a linked payroll"));
    QVERIFY(panels > 0);
    // Changed while the window is open, so the rebuild must read the stored options again and not
    // keep those from opening. The fourth entry appears without reopening the window.
    OptionValues::setBoolean(m_fixture->options(), QStringLiteral("lveExportLeave"), true);
    Custom::SubProcessMenus();
    QCOMPARE(shown(*window).captions.size(), 4);
    QVERIFY(window->FormCloseQuery());
}

// The quick-add entries act on the selected incumbent, so their captions carry that person's name.
// The test reads the menu once with an incumbent selected and once with none.
void TestRecordProcesses::quickAddFollowsTheIncumbent()
{
    auto window = open(12);
    Engine::DataSet *positions = ScreenState::instance().CurrentMainTable;
    QVERIFY(positions->locate(QStringLiteral("Code"), HrFixture::ManagingDirector));
    // The child records come from the window's second navigator. This is the same data set the
    // menu looks at, so moving or filtering it here changes what the menu sees.
    Engine::DataSet *incumbents = window->NavigatorSub()->dataSource()->dataSet();
    QVERIFY(incumbents->locate(QStringLiteral("ContactCode"), HrFixture::ContactSmith));
    Custom::SubProcessMenus();
    Shown menu = shown(*window);
    QCOMPARE(menu.captions.size(), 8);
    QCOMPARE(menu.captions.at(0), QStringLiteral("Quick Add Educ/Train to Smith, John Mr"));
    QCOMPARE(menu.captions.at(1), QStringLiteral("Quick Add Skills to Smith, John Mr"));
    QCOMPARE(window->popProcess()->findChild<QAction *>(QStringLiteral("mnuSubProcess2"))->toolTip(),
             QStringLiteral("Quick Add Skills to Smith, John Mr"));
    // Only the first three entries are compared. The third is included to show that it stays
    // enabled when the first two are switched off below.
    QCOMPARE(menu.enabled.mid(0, 3), (QList<bool>{true, true, true}));

    // A position without incumbents: the two entries stay, disabled, with their own captions.
    QVERIFY(positions->locate(QStringLiteral("Code"), HrFixture::QualityOfficer));
    incumbents->setFilter(QStringLiteral("Code = -1"));
    // No record matches the filter, so the child list is empty whatever incumbents the fixture
    // holds for this position.
    incumbents->setFiltered(true);
    Custom::SubProcessMenus();
    menu = shown(*window);
    QCOMPARE(menu.captions.mid(0, 2), (QStringList{"Quick Add Educ/Train", "Quick Add Skills"}));
    QCOMPARE(menu.enabled.mid(0, 3), (QList<bool>{false, false, true}));
    // The tool tips of the two entries fall back differently: the first has a wording of its own,
    // while the second repeats its caption.
    QCOMPARE(window->popProcess()->findChild<QAction *>(QStringLiteral("mnuSubProcess1"))->toolTip(),
             QStringLiteral("Add Education Items"));
    QCOMPARE(window->popProcess()->findChild<QAction *>(QStringLiteral("mnuSubProcess2"))->toolTip(),
             QStringLiteral("Quick Add Skills"));
    // The filter is lifted before closing, so the close query works on the child table in its
    // usual state.
    incumbents->setFiltered(false);
    QVERIFY(window->FormCloseQuery());
}

// A leave process reads stored leave, so a row still being edited has to be posted before the
// process starts. The test leaves such a row open and triggers the menu entry.
void TestRecordProcesses::aLeaveProcessPostsThePendingLeaveFirst()
{
    auto window = open(2, 7);
    Engine::DataSet *leave = ModuleLookup::customDataSet(QStringLiteral("TStaffLeave"));
    QVERIFY(leave && leave->isActive());
    // Puts the table into an editing state, and nothing here posts it. If the menu action did not
    // post either, the callback below would still find it editing.
    leave->append();
    leave->fieldByName(QStringLiteral("Code"))->setAsInteger(90001);
    // Ties the new leave row to the staff record the window is on.
    leave->fieldByName(QStringLiteral("StaffCode"))->setAsInteger(
        ScreenState::instance().CurrentMainTable->fieldByName(QStringLiteral("Code"))->asInteger());
    bool postedFirst = false;
    // The state is sampled while the payroll is being called. A check after trigger() could not
    // tell posting before the process from posting after it.
    m_payroll->onProcess = [&] { postedFirst = !leave->isEditing(); };
    window->popProcess()->findChild<QAction *>(QStringLiteral("mnuSubProcess1"))->trigger();
    // One entry in the list: the action asked for process 11 exactly once.
    QCOMPARE(m_payroll->processes, QList<int>{11});
    QVERIFY(postedFirst);
    QVERIFY(window->FormCloseQuery());
}

// Covers the texts and keys that link other windows to a record. The expected keys matter beyond
// display, since attachments are found again by them.
void TestRecordProcesses::captionsAndKeys()
{
    auto window = open(2);
    Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
    QVERIFY(staff->locate(QStringLiteral("Code"), HrFixture::StaffSmith));
    const QString name = staff->fieldByName(QStringLiteral("FullName"))->asString();
    // The first tab adds nothing after the name, while tab 8 appends its caption. Both calls take
    // the staff name from the current record, so the locate above must come first.
    QCOMPARE(TFQuestions::checklistCaption(2, 1), QStringLiteral("Checklist for Staff - Biographical - ") + name);
    QCOMPARE(TFQuestions::checklistCaption(2, 8), QStringLiteral("Checklist for Staff - Biographical - ") + name
                                                      + QStringLiteral(" - Leave"));
    QVERIFY(window->FormCloseQuery());
    // Kinds 2 to 5 share one key for the same code, so an attachment added under one of them is
    // found under the others.
    for (int kind = 2; kind <= 5; ++kind)
        QCOMPARE(RecordKeys::mainAttachKey(kind, 1001), QStringLiteral("HRStaffBiog1001"));
    // A child key is the kind's prefix, the record's code, an underscore and the last argument: 77
    // and 2 give 77_2.
    QCOMPARE(RecordKeys::childAttachKey(11, 77, 2), QStringLiteral("HRCompStruc77_2"));

    // The positions' incumbents are described by name in a child caption.
    auto positions = open(12);
    QVERIFY(ScreenState::instance().CurrentMainTable->locate(QStringLiteral("Code"), HrFixture::ManagingDirector));
    QVERIFY(positions->NavigatorSub()->dataSource()->dataSet()->locate(QStringLiteral("ContactCode"), HrFixture::ContactSmith));
    // Index 1 describes the selected incumbent by name. An index with nothing to describe, here 9,
    // yields an empty text and not an error.
    QCOMPARE(Custom::AttachSubDescription(1), QStringLiteral("Smith, John Mr"));
    QCOMPARE(Custom::AttachSubDescription(9), QString());
    // The child's attachments carry its description in their caption.
    RecordWindow::installRoutines();
    // Declared before the opener that fills it, because the opener keeps a reference to it.
    QVariantList opened;
    WindowOpeners::install(QStringLiteral("FAttachment"), [&opened](const QVariantList &arguments) { opened = arguments; });
    positions->AttachmentSubShow(1);
    const QString position =
        ScreenState::instance().CurrentMainTable->fieldByName(Custom::CurrentNameField)->asString();
    // The caption is the second argument passed to the opener. The two-argument form of arg()
    // fills both places in one pass, so a percent sign in a position's name cannot be taken for a
    // placeholder.
    QCOMPARE(opened.value(1).toString(), QStringLiteral("Attachments for Company - Positions - %1 - %2 - Smith, John Mr")
                                             .arg(position, TovrinCommon::tabOf(12, 1).Caption.trimmed()));
    // Registers the attachment window again, since the recording opener refers to a local that
    // ends with this function.
    TFAttachment::install();
    QVERIFY(positions->FormCloseQuery());
}

// The set-up tree lists kinds at the top and their tabs below, with some tabs left out. Nodes are
// looked up by caption, so the test does not depend on where Issue stands among the kinds.
void TestRecordProcesses::setUpTreeLeavesTabsOut()
{
    TFQuestionSetup setup(m_fixture->custom().database());
    QTreeWidget *tree = setup.tree();
    QStringList biography, issue;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        QStringList children;
        for (int c = 0; c < top->childCount(); ++c)
            children << top->child(c)->text(0);
        if (top->text(0) == QLatin1String("Biographical"))
            biography = children;
        if (top->text(0) == QLatin1String("Issue"))
            issue = children;
    }
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Biographical"));
    QCOMPARE(biography, (QStringList{"Details", "Prescription", "History", "Accrual", "Leave"}));
    QCOMPARE(issue, QStringList{"General/Clothing"});
    // A tab that is left out has no node, and focusNode() reports that by returning false.
    QVERIFY(!setup.focusNode(7, 2)); // incident victims
    QVERIFY(setup.focusNode(7, 3));
    // Kind 4 has a single child node, and focusing its tab 1 must make that node the current one,
    // as the next line checks.
    QVERIFY(setup.focusNode(4, 1));
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("General/Clothing"));
    // The first tab node is focused at the start.
    TFQuestionSetup again(m_fixture->custom().database());
    QCOMPARE(again.tree()->currentItem()->text(0), QStringLiteral("Details"));
    QCOMPARE(again.counterText(), QStringLiteral("No entries"));
}

// Follows one question list through adding, saving, moving and deleting. The steps build on each
// other: the fourth question must be posted before the moves, and the answer row must exist before
// the delete.
void TestRecordProcesses::setUpNewQuestionDefaultsAndOrder()
{
    addQuestions(6, 2, 3);
    TFQuestionSetup setup(m_fixture->custom().database());
    QVERIFY(setup.focusNode(6, 2));
    QCOMPARE(setup.counterText(), QStringLiteral("3 entries"));
    TtvnDBISAMTable &table = setup.table();
    // The new row is still unposted here, yet the counter already includes it. Its Sort is one
    // more than the three existing rows, hence 4.
    setup.btnNewClick();
    QCOMPARE(setup.counterText(), QStringLiteral("4 entries"));
    const auto value = [&table](const char *field) { return table.fieldByName(QLatin1String(field))->value(); };
    QCOMPARE(value("FormCode").toInt(), 6);
    QCOMPARE(value("TabCode").toInt(), 2);
    QCOMPARE(value("Sort").toInt(), 4);
    for (const char *on : {"ShowYesNo", "ShowCheckedBy", "ShowCheckedWhen", "ShowNotes"})
        QVERIFY2(value(on).toBool(), on);
    QVERIFY(!value("ShowSingle").toBool());
    QVERIFY(!value("Mandatory").toBool());
    table.fieldByName(QStringLiteral("Question"))->setAsString(QStringLiteral("Question four?"));
    // The module hands out its components as a general data set, so the cast is needed to reach
    // the SQL text.
    auto *work = dynamic_cast<Engine::Query *>(m_fixture->custom().component(QStringLiteral("qWork")));
    QVERIFY(work);
    // Any non-empty text will do: it makes the clearing visible after the post.
    work->setSql(QStringLiteral("SELECT 1"));
    table.post();
    QCOMPARE(work->sql(), QString()); // every save clears the work query

    // Down then Up brings the first question back to where it was.
    table.first();
    const QString first = value("Question").toString();
    QCOMPARE(setup.questionCaption(), QStringLiteral("Question 1"));
    // Moving down exchanges places with the next question: Sort goes from 1 to 2 and the cursor
    // stays on the moved question.
    setup.btnDownClick();
    QCOMPARE(value("Question").toString(), first);
    QCOMPARE(value("Sort").toInt(), 2);
    // The top place must now belong to another question. The moved one is second, so one step
    // forward reaches it for the way back up.
    table.first();
    QVERIFY(value("Question").toString() != first);
    table.next();
    setup.btnUpClick();
    table.first();
    QCOMPARE(value("Question").toString(), first);
    QCOMPARE(value("Sort").toInt(), 1);

    // Delete asks and leaves the answers.
    m_fixture->addRow(QStringLiteral("Questions"), {{"Key", 6001}, {"QuestionCode", value("Code")}, {"Yes", true}});
    // Removes the question the cursor is on, for which an answer has just been stored. The entries
    // go from 4 to 3 and the answer row remains.
    setup.btnDelClick();
    QCOMPARE(m_fixture->ui.dialogs.last().kind, DialogKind::DeleteConfirm);
    QCOMPARE(setup.counterText(), QStringLiteral("3 entries"));
    QCOMPARE(answerRows(), 1);
}

// A single box can only say yes or nothing, so it excludes both the yes/no pair and the mandatory
// mark. The question starts as mandatory to show that the mark is taken away and not merely
// blocked.
void TestRecordProcesses::setUpSingleBoxIsNeverMandatory()
{
    addQuestions(6, 2, 1, {{"Mandatory", true}});
    TFQuestionSetup setup(m_fixture->custom().database());
    QVERIFY(setup.focusNode(6, 2));
    auto *single = qobject_cast<QCheckBox *>(setup.control(QStringLiteral("cbSingle")));
    auto *mandatory = qobject_cast<QCheckBox *>(setup.control(QStringLiteral("cbMandatory")));
    auto *yesNo = qobject_cast<QCheckBox *>(setup.control(QStringLiteral("cbYesNo")));
    QVERIFY(mandatory->isChecked());
    // One click changes three fields: ShowSingle goes on, ShowYesNo and Mandatory go off. The
    // checks read the table as well as the boxes, because the two have to stay in step.
    single->click();
    QVERIFY(!mandatory->isEnabled());
    TtvnDBISAMTable &table = setup.table();
    QVERIFY(table.fieldByName(QStringLiteral("ShowSingle"))->asBoolean());
    QVERIFY(!table.fieldByName(QStringLiteral("ShowYesNo"))->asBoolean());
    QVERIFY(!table.fieldByName(QStringLiteral("Mandatory"))->asBoolean());
    QVERIFY(!yesNo->isChecked());
    // Going back to yes/no switches the single box off and makes the mandatory box available
    // again.
    yesNo->click();
    QVERIFY(mandatory->isEnabled());
    QVERIFY(!table.fieldByName(QStringLiteral("ShowSingle"))->asBoolean());
}

// Sort starts at 1 on every call. To put a second question on the same tab, pass its place in
// extra: {{"Mandatory", true}, {"Sort", 2}} with a count of 1 adds a row still named "Question 1?"
// but sorted second.
void TestRecordProcesses::addQuestions(int form, int tab, int count, const HrFixture::Values &extra)
{
    for (int i = 1; i <= count; ++i) {
        HrFixture::Values row{{"FormCode", form},    {"TabCode", tab},           {"Question", QStringLiteral("Question %1?").arg(i)},
                              {"ShowYesNo", true},   {"ShowSingle", false},      {"ShowCheckedBy", true},
                              {"ShowCheckedWhen", true}, {"ShowNotes", true},     {"Mandatory", false},
                              {"Sort", i}};
        // Only fields already in the row are replaced. A name in extra that matches none of them
        // is ignored without a message, so a misspelt one has no effect.
        for (const auto &value : extra)
            for (auto &field : row)
                if (field.first == value.first)
                    field.second = value.second;
        m_fixture->addRow(QStringLiteral("QuestionSetup"), row);
    }
}

// The window reads its answers through the second module, which must exist by now. Panels are
// built by LoadQuestions(), so the window is of use to a test only after that call.
std::unique_ptr<TFQuestions> TestRecordProcesses::checklist(int form, int tab, qint64 key)
{
    TCustomTables1 *second = TCustomTables1::instance();
    Q_ASSERT(second);
    auto window = std::make_unique<TFQuestions>(*second, m_fixture->common().component(QStringLiteral("TcomContact")));
    window->LoadQuestions(form, tab, key);
    return window;
}

// Opens a cursor of its own, so it counts what has been stored and not what a window still holds.
// It counts the whole table, over all records and forms.
int TestRecordProcesses::answerRows()
{
    auto answers = m_fixture->newCursor(QStringLiteral("Questions"));
    return answers->recordCount();
}

void TestRecordProcesses::checklistPanelsAndHeight()
{
    addQuestions(6, 1, 5, {{"Mandatory", true}});
    // Needed to learn the code of the first question, which the answer row has to refer to.
    auto setUp = m_fixture->newCursor(QStringLiteral("QuestionSetup"));
    QVERIFY(setUp->locate(QStringLiteral("Sort"), 1));
    // Only Yes is given, as false, and No is left out. The window must still read this as a No
    // answer and tick the second box.
    m_fixture->addRow(QStringLiteral("Questions"), {{"Key", HrFixture::Hazard}, {"QuestionCode", setUp->fieldValue("Code")}, {"Yes", false},
                                                    {"CheckedBy", 99999}, {"When", QDateTime(QDate(2024, 3, 1), QTime(14, 5))}});
    auto window = checklist(6, 1, HrFixture::Hazard);
    QCOMPARE(window->panels().size(), 5);
    // Each question takes 60 and the rest of the window 35, so five questions give 335.
    QCOMPARE(window->height(), 5 * 60 + 35);
    // Control names count from 0: qPanel4 is the fifth panel, and lblQuestion2 below holds the
    // third question.
    QVERIFY(window->findChild<QWidget *>(QStringLiteral("qPanel4")));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("lblQuestion2"))->text(), QStringLiteral("Question 3?"));
    const TQuestionPanel &answered = window->panels().at(0);
    QVERIFY(!answered.YesBox->isChecked());
    QVERIFY(answered.NoBox->isChecked());
    // The contact who checked it is gone: the lookup shows nothing.
    QCOMPARE(answered.AnsweredByLookup->currentText(), QString());
    QCOMPARE(answered.WhenLabel->text(), QStringLiteral("01/03/2024  02:05 PM"));
    // This mandatory question has no answer yet, so its asterisk shows as soon as the list is
    // loaded. The window is not shown, hence isVisibleTo().
    QVERIFY(window->panels().at(1).AsteriskLabel->isVisibleTo(window.get()));
}

// Ticks a single box, saves, reopens the list, clears the box and saves again. The row is updated
// in place, so clearing must leave one row with empty answer fields.
void TestRecordProcesses::singleBoxStoresYesOrNothing()
{
    addQuestions(6, 1, 1, {{"ShowSingle", true}, {"ShowYesNo", false}});
    // The user's contact is what a tick fills in as the person who checked. The user code below is
    // a separate value and ends up in CreatedBy.
    MainWindowServices::values().UserContactCode = int(HrFixture::ContactSmith);
    AppState::instance().userCode = HrFixture::UserCode;
    {
        auto window = checklist(6, 1, HrFixture::Hazard);
        TQuestionPanel &panel = window->panel(0);
        QCOMPARE(panel.YesBox->text(), QString());
        QVERIFY(panel.NoBox->isHidden());
        // Ticking fills in the time and the contact by itself. Both are checked before the close
        // query, so they are set by the click and not by saving.
        panel.YesBox->click();
        QCOMPARE(panel.WhenLabel->text(), HrFixture::now().toString(QStringLiteral("dd/MM/yyyy  hh:mm AP")));
        QCOMPARE(panel.AnsweredByLookup->currentData().toLongLong(), HrFixture::ContactSmith);
        QVERIFY(window->FormCloseQuery());
    }
    QCOMPARE(answerRows(), 1);
    auto answers = m_fixture->newCursor(QStringLiteral("Questions"));
    QCOMPARE(answers->fieldByName(QStringLiteral("Yes"))->value(), QVariant(true));
    // A tick writes false into No and does not leave it empty, in contrast to the cleared box
    // below.
    QCOMPARE(answers->fieldByName(QStringLiteral("No"))->value(), QVariant(false));
    QCOMPARE(answers->fieldByName(QStringLiteral("CheckedBy"))->asInteger(), HrFixture::ContactSmith);
    QCOMPARE(answers->fieldByName(QStringLiteral("CreatedBy"))->asString(), HrFixture::UserCode);
    {
        auto window = checklist(6, 1, HrFixture::Hazard);
        TQuestionPanel &panel = window->panel(0);
        QVERIFY(panel.YesBox->isChecked());
        panel.YesBox->click();
        QCOMPARE(panel.WhenLabel->text(), QString());
        QVERIFY(window->FormCloseQuery());
    }
    // The cursor was opened before the second window saved, so it has to be refreshed to see the
    // change.
    answers->refresh();
    QCOMPARE(answers->recordCount(), 1);
    // Null and not false: a false here would read as the answer No, as the stored row in
    // checklistPanelsAndHeight() shows.
    QVERIFY(answers->fieldByName(QStringLiteral("Yes"))->isNull());
    QVERIFY(answers->fieldByName(QStringLiteral("No"))->isNull());
    QVERIFY(answers->fieldByName(QStringLiteral("When"))->isNull());
    // These two globals are not among those cleanup() resets, so the test puts them back itself.
    MainWindowServices::values().UserContactCode = -1;
    AppState::instance().userCode.clear();
}

// Two questions, and only the optional one is answered. Closing must be refused with one message,
// and nothing may be stored.
void TestRecordProcesses::mandatoryQuestionKeepsTheWindowOpen()
{
    addQuestions(6, 1, 1);
    addQuestions(6, 1, 1, {{"Mandatory", true}, {"Sort", 2}});
    auto window = checklist(6, 1, HrFixture::Hazard);
    // The window has to be shown, since its staying visible is how the refusal is recognised after
    // close().
    window->show();
    window->panel(0).YesBox->click();
    window->close();
    QVERIFY(window->isVisible());
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QVERIFY(m_fixture->ui.dialogs.first().text.contains(
        "Mandatory questions have not been answered as denoted by a red asterisk (*)"));
    QVERIFY(window->panel(1).AsteriskLabel->isVisible());
    QVERIFY(!window->panel(0).AsteriskLabel->isVisible());
    // The optional answer is held back too: saving is all or nothing, so a refused close leaves no
    // partial list behind.
    QCOMPARE(answerRows(), 0);
}

// The life of an answer over several closes: refused, inserted, unchanged and updated. The row
// count shows which of these happened each time.
void TestRecordProcesses::answersAreWrittenOnce()
{
    addQuestions(6, 1, 1);
    addQuestions(6, 1, 1, {{"Mandatory", true}, {"Sort", 2}});
    auto window = checklist(6, 1, HrFixture::Hazard);
    window->panel(0).YesBox->click();
    window->panel(0).NotesEdit->setText(QStringLiteral("Checked on site"));
    QVERIFY(!window->FormCloseQuery());
    QCOMPARE(answerRows(), 0);
    // No is a full answer, so it satisfies the mandatory question just as Yes would.
    window->panel(1).NoBox->click();
    QVERIFY(window->FormCloseQuery());
    QCOMPARE(answerRows(), 2);
    // After saving, the panel knows the code of its stored row and no longer counts as changed.
    // The first leads a later save to the same row, and the second keeps an untouched panel from
    // being written again.
    QVERIFY(window->panel(0).AnswerCode > 0);
    QVERIFY(!window->panel(0).Changed);
    // A second close writes nothing new; a change updates the same row.
    QVERIFY(window->FormCloseQuery());
    QCOMPARE(answerRows(), 2);
    // The same question goes from Yes to No. The count stays at 2, so the existing row was
    // rewritten.
    window->panel(0).NoBox->click();
    QVERIFY(window->FormCloseQuery());
    QCOMPARE(answerRows(), 2);
    auto answers = m_fixture->newCursor(QStringLiteral("Questions"));
    QVERIFY(answers->locate(QStringLiteral("Code"), window->panel(0).AnswerCode));
    QCOMPARE(answers->fieldByName(QStringLiteral("No"))->value(), QVariant(true));
    QCOMPARE(answers->fieldByName(QStringLiteral("Key"))->asInteger(), HrFixture::Hazard);
    // Nothing changed, nothing optional asked: closing writes nothing.
    addQuestions(8, 1, 2);
    // Two optional questions without answers must neither block closing nor create empty rows, so
    // the total is still 2 from the first list.
    auto optional = checklist(8, 1, 7001);
    QVERIFY(optional->FormCloseQuery());
    QCOMPARE(answerRows(), 2);
}

// The mandatory question is unanswered and its boxes are disabled. Insisting on an answer would
// trap a user without the change right in the window, so closing must succeed without a message.
void TestRecordProcesses::withoutTheRightNothingIsWritten()
{
    addQuestions(6, 1, 1, {{"Mandatory", true}});
    setRight(Rights::changeTab(6, 1), false); // the hazard details tab's change right
    auto window = checklist(6, 1, HrFixture::Hazard);
    QVERIFY(!window->mayChange());
    QVERIFY(!window->panel(0).YesBox->isEnabled());
    QVERIFY(window->FormCloseQuery());
    QCOMPARE(answerRows(), 0);
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
}

void TestRecordProcesses::utilitiesOverTheModules()
{
    m_fixture->addRow(QStringLiteral("rbField"),
                      {{"TableName", "Staff.dat"}, {"FieldName", "FullName"}, {"UserAlias", "Employee Name"}});
    m_fixture->addRow(QStringLiteral("rbField"), {{"TableName", "Staff.dat"}, {"FieldName", "BirthDate"}, {"UserAlias", "Born"}});
    Engine::DataSet *dictionary = m_fixture->common().component(QStringLiteral("TcomFieldDef"));
    // The alias rows were added just before, so a table that is already open has to be refreshed
    // to see them.
    dictionary->isActive() ? dictionary->refresh() : dictionary->open();
    QString text;
    Custom::FieldListAliases(m_fixture->common(), QStringLiteral("Staff.dat"), QStringLiteral("FullName;BirthDate;Surname"),
                             text);
    // Order and separators are kept. Surname has no alias row and stays as its own name.
    QCOMPARE(text, QStringLiteral("Employee Name;Born;Surname"));

    // Compares pointers: the lookup must return the module's own component and not a second data
    // set of that name.
    QCOMPARE(Custom::FindDataSet(QStringLiteral("TStaff")), m_fixture->custom().component(QStringLiteral("TStaff")));
    QVERIFY(Custom::FindDataSet(QStringLiteral("TWebLogin")));
    // An unknown name gives a null pointer, so callers have to check the result.
    QCOMPARE(Custom::FindDataSet(QStringLiteral("NoSuchComponent")), nullptr);

    // A contact without a company leaves the education row's company as it was.
    m_fixture->addRow(QStringLiteral("Contact"), {{"Code", 3999}, {"Surname", "Loner"}, {"CompanyCode", 0}});
    TtvnDBISAMTable &contacts = m_fixture->table(QStringLiteral("Contact"));
    Engine::MemTable target;
    target.addField(QStringLiteral("CompanyCode"), Engine::FieldType::Integer);
    target.open();
    target.append();
    target.fieldByName(QStringLiteral("CompanyCode"))->setAsInteger(55);
    // Posted so that the row starts in the browse state. The state check after the first copy then
    // shows that no edit was left open.
    target.post();
    // Contact 3999 has company code 0, which counts as no company. The 55 already in the row must
    // survive.
    StaffWork::CopyCompanyCode(3999, QStringLiteral("CompanyCode"), contacts, target);
    QCOMPARE(target.fieldByName(QStringLiteral("CompanyCode"))->asInteger(), 55);
    QCOMPARE(target.state(), Engine::DataSetState::Browse);
    StaffWork::CopyCompanyCode(HrFixture::ContactSmith, QStringLiteral("CompanyCode"), contacts, target);
    QCOMPARE(target.fieldByName(QStringLiteral("CompanyCode"))->asInteger(), HrFixture::Acme);
    // Drops any edit the second copy may have left open.
    target.cancel();

    // A closed table gets its stored columns back as fields, none required.
    auto questions = m_fixture->newCursor(QStringLiteral("QuestionSetup"));
    // The fields are rebuilt on a closed table, so it is closed first.
    questions->close();
    Custom::RebuildFields(*questions);
    QVERIFY(questions->findField(QStringLiteral("Question")));
    QVERIFY(!questions->fieldByName(QStringLiteral("Sort"))->isRequired());
}

// Takes part only when a target folder is given, and skips otherwise. It checks that the pictures
// can be saved, not how they look.
void TestRecordProcesses::screenshots()
{
    const QString folder = qEnvironmentVariable("PS_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("PS_SCREENSHOT_DIR is not set");
    // Set before the window opens, as the start-up value is written to the store during opening.
    // The menu in the picture then includes the payroll entry.
    AdministrationServices::optionsInForce().values.insert(QStringLiteral("LVEUSEPAYROLL"), true);
    auto window = open(2, 7);
    window->resize(900, 640);
    window->show();
    // Runs the event loop for a while, so that the window is laid out and painted before it is
    // grabbed.
    QTest::qWait(200);
    QMenu *menu = window->popProcess();
    // popup() returns at once, whereas exec() would wait here until the menu was closed.
    menu->popup(window->mapToGlobal(QPoint(600, 30)));
    QTest::qWait(300);
    QVERIFY(window->grab().save(folder + QStringLiteral("/process-menu-window.png")));
    QVERIFY(menu->grab().save(folder + QStringLiteral("/process-menu.png")));
    menu->hide();
    QVERIFY(window->FormCloseQuery());

    addQuestions(6, 2, 3, {{"Mandatory", true}});
    TFQuestionSetup setup(m_fixture->custom().database());
    QVERIFY(setup.focusNode(6, 2));
    setup.show();
    QTest::qWait(200);
    QVERIFY(setup.grab().save(folder + QStringLiteral("/question-setup.png")));

    auto questions = checklist(6, 2, 7001);
    // One answer is ticked so the picture shows an answered question beside open ones. The list is
    // never asked to close, so this answer is not stored.
    questions->panel(0).YesBox->click();
    questions->show();
    QTest::qWait(200);
    QVERIFY(questions->grab().save(folder + QStringLiteral("/checklist.png")));
}

// Supplies main() and, because widgets are used, a QApplication. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestRecordProcesses)
#include "tst_recordprocesses.moc"
