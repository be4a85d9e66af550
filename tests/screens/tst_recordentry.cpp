// Insert and Delete pressed on the record window over the real data modules: the record rules
// installed as the window's routines make the new employee, a new committee with a meeting on its
// page, and delete the committee with its meeting. With PS_SCREENSHOT_DIR set the window after
// the employee's Insert is written there as record_insert_employee.png.

#include "RecordWindowFixture.h"
#include "TestBackend.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "screens/main/KindLists.h"
#include "screens/main/ScreenState.h"
#include "screens/record/KindForm.h"
#include "screens/record/KindForms.h"
#include "screens/record/window/RecordWindowRoutines.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/record/window/TFSub.h"
#include "shared/ShareState.h"
#include "shared/catalogue/CodeLists.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataSource.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

// Drives the real record window through navigator calls, mouse clicks and keys, then checks the
// outcome in two places: the window's controls and the rows read back with the fixture's stored().
// The tests add, change and delete rows, so init builds a new fixture for each test and cleanup
// drops it; no test may count on rows left by another.
class TestRecordEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void insertMakesTheEmployee();
    void insertAndDeleteOnACommittee();
    void employmentRowsTiedToPositionsLocked();
    void newLeaveRowOnTheDetailsPage();
    void typedDatesAreStoredAsTyped();
    void aNewHazardIsInTheIncidentsList();
    void noRuleNamesAMissingControl();

private:
    std::unique_ptr<RecordWindowFixture> m_fixture;
};

// The order matters: the fixture's tables come first, then the data modules over them, then the
// window's routines. A test then picks a kind slot and opens its TFSub.
void TestRecordEntry::init()
{
    m_fixture = std::make_unique<RecordWindowFixture>();
    // With the counters at 7000 the next code given out is 7001, the number
    // insertAndDeleteOnACommittee expects for both its committee and its meeting.
    for (const int counter : {317, 824, 832})
        m_fixture->addRow(QStringLiteral("TableCode"), {{"Code", counter}, {"ParameterNumber1", 7000}});
    TCommonTables::Security security;
    security.registration = &m_fixture->table(QStringLiteral("Registration"));
    QVERIFY(m_fixture->createModules(security));
    ShareState::instance().RegisteredCompanyCode = HrFixture::Acme;
    RecordWindow::install();
}

void TestRecordEntry::cleanup()
{
    // The routines and the company code are process-wide, so dropping the fixture alone would
    // leave them set for the next test. The routines are emptied first, while the fixture still
    // exists.
    MainWindowServices::recordRoutines() = {};
    ShareState::instance().RegisteredCompanyCode = 0;
    m_fixture.reset();
}

void TestRecordEntry::insertMakesTheEmployee()
{
    // The type combos checked below show texts from the code lists, so the delivered entries are
    // loaded before the window opens.
    for (const Catalogue::DeliveredEntry &entry : Catalogue::deliveredEntries())
        m_fixture->addRow(QStringLiteral("TableCode"), {{"Code", entry.code}, {"ParentCode", entry.list},
                                                        {"DescriptionShort", entry.shortText},
                                                        {"DescriptionLong", entry.longText}});
    ScreenState::instance().CurrentKindSlot = 2;
    TFSub window(2);
    QVERIFY(!window.creationFailed());
    window.resize(1000, 700);
    window.show();
    // Another page is brought to the front on purpose: the later check for index 0 then proves
    // that the insert itself returned to the first page.
    window.pageControl()->setCurrentIndex(2);
    window.StartNewEntry();
    Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
    QVERIFY(staff);
    QCOMPARE(staff->fieldByName(QStringLiteral("Code"))->asInteger(), qint64(1101));
    // Reads the stored row and not the window's dataset, so the contact code must have been saved
    // with the new employee. Any number above zero will do.
    QVERIFY(m_fixture->stored(QStringLiteral("Staff"), 1101, QStringLiteral("ContactCode")).toLongLong() > 0);
    QCOMPARE(window.pageControl()->currentIndex(), 0);
    QCOMPARE(window.LRecCount()->text(), QStringLiteral("4 entries"));
    // The new employee's address and phone slots name their types.
    const char *const typeSlots[][2] = {{"wwDBLookupCombo3", "Home Address"}, {"wwDBLookupCombo4", "Business Address"},
                                    {"wwDBLookupCombo12", "Home Phone"}, {"wwDBLookupCombo25", "Business Phone"}};
    for (const auto &[name, type] : typeSlots) {
        auto *combo = window.kindForm()->controlAs<Toolkit::DBLookupCombo>(QLatin1String(name));
        QVERIFY(combo);
        // Compares the text shown, so both the type code set by the insert and the combo's lookup
        // of that code have to work.
        QCOMPARE(combo->currentText(), QLatin1String(type));
    }
    const QString folder = qEnvironmentVariable("PS_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        // Lets pending layout and paint events run first, so the picture shows the window after
        // the insert.
        QCoreApplication::processEvents();
        QVERIFY(window.grab().save(folder + QStringLiteral("/record_insert_employee.png")));
    }
    QVERIFY(window.FormCloseQuery());
}

void TestRecordEntry::insertAndDeleteOnACommittee()
{
    ScreenState::instance().CurrentKindSlot = 9;
    TFSub window(9);
    QVERIFY(!window.creationFailed());
    window.show();
    window.StartNewEntry();
    // One above the counter value that init sets. The meeting inserted below gets 7001 too, from
    // its own table's numbering, so the two equal codes do not make the rows one record.
    const qint64 committee = 7001;
    QCOMPARE(m_fixture->stored(QStringLiteral("Committee"), committee, QStringLiteral("Level")).toInt(), 1);

    window.pageControl()->setCurrentIndex(1); // the meetings
    // Page tags count from 1 and tab indexes from 0, so index 1 has tag 2.
    QCOMPARE(window.activePageTag(), 2);
    // The sub-navigator works on the rows of the page in front, here the meetings. The main
    // navigator used for the delete below works on the committee itself.
    window.NavigatorSubNavClick(Toolkit::RecordNavigator::Insert);
    QCOMPARE(m_fixture->stored(QStringLiteral("CommitteeMeeting"), 7001, QStringLiteral("CommitteeCode")).toLongLong(),
             committee);

    window.NavigatorNavClick(Toolkit::RecordNavigator::Delete);
    QCOMPARE(m_fixture->ui.deleteDialogs.size(), 1);
    // The synopsis counts the rows tied to the record, here the one meeting just added. Only its
    // beginning is compared, so further lines may follow.
    QVERIFY2(m_fixture->ui.deleteDialogs.first().synopsis.startsWith(QLatin1String("0 Committee entries\r\r0 Position entries\r1 Meeting entries")),
             qPrintable(m_fixture->ui.deleteDialogs.first().synopsis));
    // An invalid value means that no row with this code is stored any more, so the delete has to
    // reach the meeting as well as the committee.
    QVERIFY(!m_fixture->stored(QStringLiteral("Committee"), committee, QStringLiteral("Code")).isValid());
    QVERIFY(!m_fixture->stored(QStringLiteral("CommitteeMeeting"), 7001, QStringLiteral("Code")).isValid());
    QVERIFY(window.FormCloseQuery());
}

namespace {

// Counts a control as locked when it is disabled or, for a line edit, when it is read-only, so a
// caller need not know which way a rule locks it. The control must not be null.
bool locked(QWidget *control)
{
    auto *edit = qobject_cast<QLineEdit *>(control);
    return !control->isEnabled() || (edit && edit->isReadOnly());
}

} // namespace

// With the structure on, an employment row that a position assignment made keeps its position
// and dates locked as the rows scroll; a row added by hand on the page is editable.
void TestRecordEntry::employmentRowsTiedToPositionsLocked()
{
    ScopedValue<bool> structure(AdministrationServices::optionsInForce().StructureActive, true);
    // The slot is not the kind number: kind 3 opens here with slot 2, the same slot that kind 2
    // uses, and the incident test opens kind 7 with slot 6.
    ScreenState::instance().CurrentKindSlot = 2;
    TFSub window(3);
    QVERIFY(!window.creationFailed());
    window.show();
    Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
    // The employee is chosen before the page is turned, because the employment rows looked up
    // below belong to this employee.
    QVERIFY(staff->locate(QStringLiteral("Code"), HrFixture::StaffSmith));
    window.pageControl()->setCurrentIndex(1);
    QCOMPARE(window.activePageTag(), 2);
    Engine::DataSet *employment = m_fixture->custom().component(QStringLiteral("TStaffEmployment"));
    QVERIFY(employment && employment->isActive());
    QVERIFY(employment->locate(QStringLiteral("Code"), 5001)); // the managing director's holding
    QWidget *description = window.kindForm()->control(QStringLiteral("edtPositionDescription"));
    QVERIFY(description);
    QVERIFY(locked(description));

    window.NavigatorSubNavClick(Toolkit::RecordNavigator::Insert);
    // The code is kept while the new row is still the current one, so that the test can come back
    // to it after scrolling away.
    const qint64 added = employment->fieldByName(QStringLiteral("Code"))->asInteger();
    QVERIFY(added != 5001);
    // Zero means that no position assignment stands behind the row, which is why its controls must
    // be open.
    QCOMPARE(employment->fieldByName(QStringLiteral("PositionStaffCode"))->asInteger(), qint64(0));
    for (const char *name : {"edtPositionDescription", "wwDBLookupCombo8", "wwDBLookupCombo5", "DBDateEdit8",
                             "DBDateEdit9"})
        QVERIFY2(!locked(window.kindForm()->control(QLatin1String(name))), name);

    // Goes to the tied row and back without turning the page. The lock has to follow the row in
    // both directions, not just be set when the page opens or a row is inserted.
    QVERIFY(employment->locate(QStringLiteral("Code"), 5001));
    QVERIFY(locked(description));
    QVERIFY(employment->locate(QStringLiteral("Code"), added));
    QVERIFY(!locked(description));
    QVERIFY(window.FormCloseQuery());
}

// A new leave row is entered on the leave details, also when the status page was in front.
void TestRecordEntry::newLeaveRowOnTheDetailsPage()
{
    m_fixture->addRow(QStringLiteral("TableCode"), {{"Code", 365}, {"ParameterNumber1", 7000}}); // the leave counter
    ScreenState::instance().CurrentKindSlot = 2;
    TFSub window(2);
    QVERIFY(!window.creationFailed());
    window.show();
    window.pageControl()->setCurrentIndex(7);
    QCOMPARE(window.activePageTag(), 8);
    auto *pages = window.kindForm()->controlAs<QTabWidget>(QStringLiteral("pcLeave"));
    QVERIFY(pages);
    // Brings the second inner page forward, so the index 0 found after the insert shows that the
    // insert changed it.
    pages->setCurrentIndex(1);
    Engine::DataSet *leave = m_fixture->custom().component(QStringLiteral("TStaffLeave"));
    const int before = leave->recordCount();
    window.NavigatorSubNavClick(Toolkit::RecordNavigator::Insert);
    QCOMPARE(leave->recordCount(), before + 1);
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(window.FormCloseQuery());
}

namespace {

// How the caret gets into the box before typing. Empty is a plain click on a box whose stored date
// was cleared beforehand; the other ways start with a date in the box.
enum class Way { ClickSelectAll, TabIn, ClickHome, Empty };

void reachTheBox(Toolkit::DBDateEdit &box, Way way)
{
    if (way == Way::TabIn) {
        box.setFocus(Qt::TabFocusReason); // a box reached by Tab has its text selected
        return;
    }
    // Clicks near the left edge at half height, inside the text area. ClickHome then leaves the
    // old text in place with the caret in front of it, so typing has to replace what is there;
    // Empty sends no further key.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(4, box.height() / 2));
    if (way == Way::ClickSelectAll)
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    else if (way == Way::ClickHome)
        QTest::keyClick(&box, Qt::Key_Home);
}

// Finds the box by the field it is bound to, on the first page only, and gives null when none
// matches. The field name must match in case as well.
Toolkit::DBDateEdit *dateBox(TFSub &window, const QString &field)
{
    for (Toolkit::DBDateEdit *box : window.kindForm()->page(1)->findChildren<Toolkit::DBDateEdit *>())
        if (box->dataField() == field)
            return box;
    return nullptr;
}

} // namespace

// Dates typed key by key in the ways people type them reach the stored row as typed; an
// impossible one is refused with the field named and the stored date kept.
void TestRecordEntry::typedDatesAreStoredAsTyped()
{
    ScreenState::instance().CurrentKindSlot = 2;
    TFSub window(2);
    QVERIFY(!window.creationFailed());
    window.resize(1000, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus and key handling need an active window; without the wait the first case could type
    // before the box can take the focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
    QVERIFY(staff->locate(QStringLiteral("Code"), HrFixture::StaffSmith));
    Toolkit::DBDateEdit *box = dateBox(window, QStringLiteral("BirthDate"));
    QVERIFY(box);
    const QDate before(1970, 7, 17), march(2024, 3, 1);
    // Each spelling must arrive as 1 March 2024: "010324" is read as day 01, month 03 and year 24.
    // 31 February does not exist, so that case expects the starting date, 17 July 1970, to stay.
    const struct
    {
        Way way;
        const char *typed;
        QDate stored;
    } cases[] = {
        {Way::ClickSelectAll, "01/03/2024", march}, {Way::ClickSelectAll, "1/3/2024", march},
        {Way::TabIn, "01032024", march},           {Way::TabIn, "1-3-24", march},
        {Way::ClickHome, "01/03/2024", march},     {Way::ClickHome, "01032024", march},
        {Way::Empty, "1.3.2024", march},           {Way::Empty, "010324", march},
        {Way::ClickSelectAll, "31/02/2024", before},
    };
    for (const auto &entry : cases) {
        const QString row = QStringLiteral("%1 %2").arg(int(entry.way)).arg(QLatin1String(entry.typed));
        // Every case starts from a posted row, so a date stored by the case before cannot make
        // this one pass.
        staff->edit();
        staff->fieldByName(QStringLiteral("BirthDate"))->setValue(entry.way == Way::Empty ? QVariant() : QVariant(before));
        staff->post();
        // Cleared for each case, so the count below covers this entry alone.
        m_fixture->ui.dialogs.clear();
        reachTheBox(*box, entry.way);
        QTest::keyClicks(box, QLatin1String(entry.typed));
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY2(!box->hasFocus(), qPrintable(row));
        window.Navigator()->dataSource()->post();
        const QVariant stored = m_fixture->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("BirthDate"));
        QVERIFY2(stored.toDate() == entry.stored, qPrintable(row + QStringLiteral(": ") + stored.toString()));
        // The expected date doubles as the marker: only the refused case expects the starting
        // date, and only that one may show a dialog.
        const bool refused = entry.stored == before;
        QVERIFY2(m_fixture->ui.dialogs.size() == (refused ? 1 : 0), qPrintable(row));
        if (refused)
            QVERIFY2(m_fixture->ui.dialogs.first().text.contains(QLatin1String("not a valid date for Birth Date")),
                     qPrintable(m_fixture->ui.dialogs.first().text));
    }
    QVERIFY(window.FormCloseQuery());
}

// A hazard posted through another cursor after the incident window opened is in the incident's
// hazard list when it drops down, when it has a case number.
void TestRecordEntry::aNewHazardIsInTheIncidentsList()
{
    ScreenState::instance().CurrentKindSlot = 6;
    TFSub window(7);
    QVERIFY(!window.creationFailed());
    window.show();
    auto *hazards = window.kindForm()->controlAs<Toolkit::DBLookupCombo>(QStringLiteral("incLookupCombo15"));
    QVERIFY(hazards);
    // Opens and closes the list once before the rows are added, so the second drop-down must fetch
    // again and not reuse what it first read.
    hazards->showPopup();
    hazards->hidePopup();
    const int listed = hazards->count();
    QVERIFY(hazards->findText(QStringLiteral("Loose handrail")) < 0);
    // The list offers hazards with a case number only.
    m_fixture->addRow(QStringLiteral("Hazard"), {{"Code", 6002}, {"Description", "Loose handrail"}, {"CaseCode", "H-2"}});
    m_fixture->addRow(QStringLiteral("Hazard"), {{"Code", 6003}, {"Description", "Wet floor"}});
    hazards->showPopup();
    // Two hazards were added but the count may grow by one, because "Wet floor" has no case
    // number.
    QCOMPARE(hazards->count(), listed + 1);
    QVERIFY(hazards->findText(QStringLiteral("Loose handrail")) >= 0);
    QVERIFY(hazards->findText(QStringLiteral("Wet floor")) < 0);
    hazards->hidePopup();
    QVERIFY(window.FormCloseQuery());
}

// Opening every kind, adding an employee and showing every page names no control a form lacks.
void TestRecordEntry::noRuleNamesAMissingControl()
{
    ScopedValue<bool> structure(AdministrationServices::optionsInForce().StructureActive, true);
    for (int kind = 2; kind <= 12; ++kind) {
        ScreenState::instance().CurrentKindSlot = KindLists::KindViewIndex(kind);
        TFSub window(kind);
        QVERIFY2(!window.creationFailed(), qPrintable(QString::number(kind)));
        window.show();
        if (kind == 2)
            window.StartNewEntry();
        for (int page = 0; page < window.pageControl()->count(); ++page)
            window.pageControl()->setCurrentIndex(page);
        QVERIFY(window.FormCloseQuery());
    }
    // The dialogs of all kinds are gathered over the whole loop and searched once here, so a
    // failure lists every message together.
    QStringList missing;
    for (const DialogRequest &dialog : std::as_const(m_fixture->ui.dialogs))
        if (dialog.text.contains(QLatin1String("has no control")))
            missing << dialog.text;
    QCOMPARE(missing, QStringList());
}

QTEST_MAIN(TestRecordEntry)
#include "tst_recordentry.moc"
