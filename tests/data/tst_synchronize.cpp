// Moving between records with the scripted record window: detail filters, the per-kind steps,
// counters, the area contact slots, the termination of the employee left, and the guards.

#include "HrFixture.h"
#include "ScriptedRecordWindow.h"
#include "TestBackend.h"

#include "data/sync/Synchronizer.h"
#include "engine/Errors.h"
#include "platform/AppState.h"

#include <QTest>

using namespace Engine;
using namespace CustomData;

// Drives a Synchronizer against fixture tables and a scripted window that logs the calls made to
// it. A test sets the record kind in AppState, opens cursors under the component names the
// synchronizer looks up, places the main cursor on a record and then calls the synchronizer
// directly. Results are read from the cursors' filters, the window's log and the dialogs collected
// by the fixture. The cursor map and m_state are shared between the helpers and the synchronizer,
// so a component must be opened before the step that needs it.
class TestSynchronize : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void pageTables_data();
    void pageTables();
    void detailFiltersFollowTheMainRecord_data();
    void detailFiltersFollowTheMainRecord();
    void missingContactIsReportedOnEachVisit();
    void biographyTerminationAndCounters();
    void areaContactSlots();
    void guardsKeepEverythingQuiet();
    void mainCounterUsesTheGridOnlyWhenFiltered();
    void failedPostsStopTheMove();
    void linkedEntriesTakeTheSharedColour();

private:
    TtvnDBISAMTable &component(const QString &table, const QString &name);
    Synchronizer synchronizer(SyncRoutines routines = {});

    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<ScriptedRecordWindow> m_window;
    // Keyed by the component name in lower case, so lookups ignore case. The map owns the cursors,
    // and several of them may stand on one table under different names.
    std::map<QString, std::unique_ptr<TtvnDBISAMTable>> m_components;
    // The synchronizer writes its memory of the last visit here, and the tests read lastStaff and
    // areaContactsSyncing back from it.
    SyncState m_state;
};

// Runs before each test case, so no cursor, log entry or remembered record passes from one to the
// next. The record kind is not reset, which is why a test that synchronizes sets its own.
void TestSynchronize::init()
{
    m_fixture = std::make_unique<HrFixture>();
    m_window = std::make_unique<ScriptedRecordWindow>();
    m_state = {};
    // With 0 open windows the scroll handlers do nothing, as guardsKeepEverythingQuiet() shows, so
    // one window has to count as open.
    AppState::instance().openRecordWindows = 1;
}

// The cursors came from the fixture's newCursor(), so they are released while the fixture is still
// alive.
void TestSynchronize::cleanup()
{
    m_components.clear();
    m_window.reset();
    m_fixture.reset();
}

// Opens a cursor on the first use of a component name. The table argument counts only then: a
// later call with the same name returns the existing cursor, even if it names another table.
// References stay valid until cleanup(), because the map holds pointers that do not change as it
// grows.
TtvnDBISAMTable &TestSynchronize::component(const QString &table, const QString &name)
{
    auto &slot = m_components[name.toLower()];
    if (!slot) {
        slot = m_fixture->newCursor(table);
        slot->setName(name);
    }
    return *slot;
}

Synchronizer TestSynchronize::synchronizer(SyncRoutines routines)
{
    // The search runs when the synchronizer asks, so a component opened after it was built is
    // still found. An unknown name gives null and creates no cursor, which lets a test open just
    // the components it needs.
    return Synchronizer([this](const QString &name) -> DataSet * {
        const auto found = m_components.find(name.toLower());
        return found == m_components.end() ? nullptr : found->second.get();
    }, std::move(routines), m_state);
}

void TestSynchronize::pageTables_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("table");
    // An empty name is the expected answer for a pair without a detail table, such as 2/1 or 13/1.
    const QList<std::tuple<int, int, const char *>> map = {
        {2, 5, "TPrescription"},        {2, 6, "TMedicalHistory"},     {2, 7, "TStaffLeaveAccrual"},
        {2, 8, "TStaffLeave"},          {2, 1, ""},                    {3, 1, "TStaffEducation"},
        {3, 2, "TStaffEmployment"},     {3, 3, "TStaffPerformance"},   {3, 4, "TStaffMembership"},
        {3, 5, "TStaffSkill"},          {4, 3, "TStaffIssue"},         {5, 9, "TStaffRemuneration"},
        {6, 2, "THazardAction"},        {6, 3, "TIncidentHazard"},     {6, 1, ""},
        {7, 3, "TIncidentEmployee"},    {7, 4, "TIncidentAction"},     {7, 5, "TIncidentRTW"},
        {7, 6, "TIncidentCompensation"}, {8, 1, "TEquipmentHistory"},  {9, 1, "TCommitteePosition"},
        {9, 2, "TCommitteeMeeting"},    {9, 3, "TCommitteeAudit"},     {9, 4, "TCommitteeIssue"},
        {10, 1, ""},                    {11, 1, "FPosition"},          {11, 2, "TLocationPolicy"},
        {12, 1, "TPositionStaff"},      {12, 2, "TPositionEducation"}, {12, 3, "TPositionSkill"},
        {12, 4, "TPositionSuccessor"},  {1, 1, ""},                    {13, 1, ""},
    };
    for (const auto &[kind, tab, table] : map)
        QTest::addRow("%d/%d", kind, tab) << kind << tab << QString::fromLatin1(table);
}

void TestSynchronize::pageTables()
{
    QFETCH(int, kind);
    QFETCH(int, tab);
    QFETCH(QString, table);
    QCOMPARE(Synchronizer::detailTableOf(kind, tab), table);
}

// Pairs a main table with the detail cursor that must follow it. The file columns name the stored
// table and the table columns the component, and the two can differ: TIncidentHazard opens
// Incident, since a hazard's details are the incidents whose HazardCode points to it. An empty
// tabFilter means that no tab handler call is checked.
void TestSynchronize::detailFiltersFollowTheMainRecord_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("mainFile");
    QTest::addColumn<QString>("mainTable");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("detailFile");
    QTest::addColumn<QString>("detailTable");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("tabFilter");
    QTest::newRow("hazard") << 6 << "Hazard" << "THazard" << HrFixture::Hazard << "Incident" << "TIncidentHazard"
                            << "HazardCode = 6001" << "TFHazard.tbcActionTabFilterChange";
    QTest::newRow("incident") << 7 << "Incident" << "TIncident" << HrFixture::Incident << "IncidentEmployee"
                              << "TIncidentEmployee" << "IncidentCode = 6101" << "TFIncident.tbcRTWTabFilterChange";
    QTest::newRow("position") << 12 << "Position" << "TPosition" << HrFixture::LineSupervisor << "PositionStaff"
                              << "TPositionStaff" << "PositionCode = 22" << "";
    QTest::newRow("location") << 11 << "Location" << "TLocation" << HrFixture::Factory << "Position" << "FPosition"
                              << "LocationCode = 11" << "TFStructure.tbcPolicyTabFilterChange";
}

void TestSynchronize::detailFiltersFollowTheMainRecord()
{
    QFETCH(int, kind);
    QFETCH(QString, mainFile);
    QFETCH(QString, mainTable);
    QFETCH(qint64, code);
    QFETCH(QString, detailFile);
    QFETCH(QString, detailTable);
    QFETCH(QString, filter);
    QFETCH(QString, tabFilter);
    AppState::instance().currentRecordKind = kind;
    TtvnDBISAMTable &main = component(mainFile, mainTable);
    TtvnDBISAMTable &detail = component(detailFile, detailTable);
    // TIncidentEmployee gets its own table, while the other four names share PositionStaff. In the
    // incident case TIncidentEmployee is already in the map, so the detail cursor fetched above is
    // returned and no second one is opened.
    for (const char *other : {"TIncidentEmployee", "TPositionEducation", "TPositionSkill", "TPositionSuccessor",
                              "FSuccessorRequired"})
        component(QString::fromLatin1(other) == "TIncidentEmployee" ? "IncidentEmployee" : "PositionStaff",
                  QLatin1String(other));
    component("Area", "TArea");
    // The filter is built from the record under the main cursor, so this has to come before the
    // synchronization. In the hazard case the cursor lands on code 6001 and the detail filter
    // becomes HazardCode = 6001.
    QVERIFY(main.locate("Code", code));
    synchronizer().SynchronizeTables();
    QCOMPARE(detail.filter(), filter);
    // Filter text alone restricts nothing; filtering has to be switched on as well.
    QVERIFY(detail.isFiltered());
    if (!tabFilter.isEmpty())
        QVERIFY(m_window->calls.contains(tabFilter));
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
}

void TestSynchronize::missingContactIsReportedOnEachVisit()
{
    AppState::instance().currentRecordKind = 3;
    // Contact 3999 has no row, so the lookup for this staff member fails.
    m_fixture->addRow("Staff", {{"Code", 1009}, {"ContactCode", 3999}, {"FullName", "Ghost, Gary"}});
    TtvnDBISAMTable &staff = component("Staff", "TStaff");
    component("Contact", "FContactStaff");
    QVERIFY(staff.locate("Code", 1009));
    Synchronizer sync = synchronizer();
    sync.AllAfterScroll(&staff);
    // The record has not changed, yet a second message must appear: a missing contact is not
    // remembered as already reported.
    sync.AllAfterScroll(&staff);
    QCOMPARE(m_fixture->ui.dialogs.size(), 2);
    // Entry 1 is the second line of the dialog. It carries the message number, the text and, after
    // a carriage return, the FullName of the staff row.
    QCOMPARE(m_fixture->ui.dialogs.last().lines.value(1),
             QStringLiteral("(32) Cannot find contact info for staff member \rGhost, Gary"));
    // The steps went on after the message.
    QVERIFY(m_window->calls.contains("TFKnowledge.tbcSkillsTabFilterChange"));
    // Back on a staff member whose contact exists, the same synchronizer must be quiet again.
    QVERIFY(staff.locate("Code", HrFixture::StaffSmith));
    m_fixture->ui.dialogs.clear();
    sync.AllAfterScroll(&staff);
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
}

// Follows Smith's termination date while it is set, moved and removed. The synchronizer keeps the
// date it finds on arriving at a record and compares it with the stored one when the main cursor
// has moved on. Each change is therefore made after a visit to Smith and before the move to Brown.
void TestSynchronize::biographyTerminationAndCounters()
{
    AppState::instance().currentRecordKind = 2;
    TtvnDBISAMTable &staff = component("Staff", "TStaff");
    // A second cursor on Staff. An edit through it changes the stored row while the main cursor
    // stays on its record.
    TtvnDBISAMTable &work = component("Staff", "FStaffWork");
    for (const auto &[file, name] : QList<QPair<const char *, const char *>>{
             {"Contact", "FContactStaff"}, {"Emergency", "TStaffEmergency"}, {"Emergency", "TStaffEmergency2"},
             {"EmergencyConsideration", "TStaffEmergencyCon"}, {"EmergencyConsideration", "TStaffEmergencyCon2"},
             {"EmergencyConsideration", "TStaffEmergencyCon3"}, {"PositionStaff", "TStaffPosition"},
             {"LeaveAccrual", "TStaffLeaveAccrual"}, {"Children", "TStaffChildren"}, {"Passport", "TStaffPassport"}})
        component(QLatin1String(file), QLatin1String(name));
    m_fixture->addRow("Children", {{"Code", HrFixture::StaffSmith}, {"Number", 1}, {"Name", "Tom"}});
    m_fixture->addRow("Children", {{"Code", HrFixture::StaffSmith}, {"Number", 2}, {"Name", "Sue"}});
    // Limits the cursor to Smith's rows, the two added above, which is the count the lblChildren
    // caption must show.
    component("Children", "TStaffChildren").setFilter("Code = 1001");
    component("Children", "TStaffChildren").setFiltered(true);
    QList<std::tuple<qint64, QDate, QDate, int>> terminations;
    SyncRoutines routines;
    // Notes the call instead of carrying out a termination. An invalid QDate stands for no date.
    routines.HRTerminateProcess = [&](qint64 code, const QString &, const QDate &before, const QDate &after, int mode) {
        terminations << std::make_tuple(code, before, after, mode);
    };
    routines.registration = &m_fixture->table("Registration");
    Synchronizer sync = synchronizer(routines);

    // The first visit finds no termination date, and that becomes the starting value for the
    // comparison below.
    QVERIFY(staff.locate("Code", HrFixture::StaffSmith));
    sync.SynchronizeTables();
    QCOMPARE(m_state.lastStaff, HrFixture::StaffSmith);
    QVERIFY(m_fixture->ui.labelCaptions.contains(qMakePair(QStringLiteral("lblChildren"), QStringLiteral("(2)"))));
    QVERIFY(m_fixture->ui.labelCaptions.contains(qMakePair(QStringLiteral("lblPassport"), QStringLiteral("(0)"))));
    QCOMPARE(m_window->texts.value("cboCompany"), QStringLiteral("Acme Manufacturing"));
    QCOMPARE(component("PositionStaff", "TStaffPosition").filter(), QStringLiteral("ContactCode = 3001"));
    QCOMPARE(component("LeaveAccrual", "TStaffLeaveAccrual").filter(), QStringLiteral("StaffCode = 1001"));

    // Smith's termination is set elsewhere, then the user moves on: mode 2, once.
    QVERIFY(work.locate("Code", HrFixture::StaffSmith));
    work.edit();
    work.fieldByName("TerminateDate")->setAsDate(QDate(2024, 3, 31));
    work.post();
    // The main cursor already stands on Brown when the change is noticed, but the call must carry
    // Smith's code: lastStaff still names the record being left.
    QVERIFY(staff.locate("Code", HrFixture::StaffBrown));
    sync.SynchronizeTables();
    QCOMPARE(terminations.size(), 1);
    QCOMPARE(terminations.last(), std::make_tuple(HrFixture::StaffSmith, QDate(), QDate(2024, 3, 31), 2));
    // This visit also takes 31 March as the new starting value, which the next change is measured
    // against.
    QVERIFY(staff.locate("Code", HrFixture::StaffSmith));
    sync.SynchronizeTables();
    QCOMPARE(terminations.size(), 1); // Brown was not changed
    // Moved (0), then removed (1).
    work.locate("Code", HrFixture::StaffSmith);
    work.edit();
    work.fieldByName("TerminateDate")->setAsDate(QDate(2024, 4, 30));
    work.post();
    staff.locate("Code", HrFixture::StaffBrown);
    sync.SynchronizeTables();
    QCOMPARE(std::get<3>(terminations.last()), 0);
    // Smith has to be visited again before the date is cleared. Otherwise 30 April would not be
    // known as the earlier date.
    staff.locate("Code", HrFixture::StaffSmith);
    sync.SynchronizeTables();
    work.locate("Code", HrFixture::StaffSmith);
    work.edit();
    work.fieldByName("TerminateDate")->clear();
    work.post();
    staff.locate("Code", HrFixture::StaffBrown);
    sync.SynchronizeTables();
    // Three changes give three calls, so the visits back to Smith added none. The last one goes
    // from 30 April to no date, with mode 1.
    QCOMPARE(terminations.size(), 3);
    QCOMPARE(terminations.last(), std::make_tuple(HrFixture::StaffSmith, QDate(2024, 4, 30), QDate(), 1));
}

void TestSynchronize::areaContactSlots()
{
    AppState::instance().currentRecordKind = 10;
    TtvnDBISAMTable &area = component("Area", "TArea");
    TtvnDBISAMTable &first = component("AreaContact", "TAreaContact");
    component("AreaContact", "TAreaContact2");
    component("AreaTimesheet", "TAreaTimesheet");
    QVERIFY(area.locate("Code", HrFixture::Workshop));
    area.edit();
    // A type of 0 leaves a slot unused, so both slots start out empty whatever the fixture stored
    // for this area.
    area.fieldByName("SetContactType1")->setValue(0);
    area.fieldByName("SetContactType2")->setValue(0);
    area.post();
    Synchronizer sync = synchronizer();
    sync.SynchronizeTables();
    QCOMPARE(m_window->bindings.value("areComboBox3"), QString());
    QCOMPARE(m_window->bindings.value("areRich2"), QString());
    QVERIFY(m_window->calls.contains("visible RxLabel4 1"));
    QCOMPARE(component("AreaTimesheet", "TAreaTimesheet").filter(), QStringLiteral("AreaCode = 31"));

    area.edit();
    area.fieldByName("SetContactType1")->setValue(88001);
    area.post();
    // The log is emptied so that the control call checked below can come only from the two direct
    // calls.
    m_window->calls.clear();
    sync.SynchronizeAreaContact(1);
    // The repeat must find the row made by the first call. Adding one without looking would leave
    // two rows for area 31.
    sync.SynchronizeAreaContact(1);
    // A fresh cursor shows what was really stored, independent of any filter or position on the
    // synchronizer's own cursors.
    auto stored = m_fixture->newCursor("AreaContact");
    stored->setFilter("AreaCode = 31");
    stored->setFiltered(true);
    QCOMPARE(stored->recordCount(), 1);
    QCOMPARE(stored->fieldByName("ContactType")->asInteger(), 88001);
    // The new row needs an explicit false, since a flag left null would not equal QVariant(false).
    QCOMPARE(stored->fieldByName("ParentFlag")->value(), QVariant(false));
    QCOMPARE(m_window->bindings.value("areComboBox3"), QStringLiteral("SAreaContact"));
    QVERIFY(m_window->calls.contains("Custom.AreaContactControlSet 1,true,false"));
    // The flag must be down again once the calls have returned, and the contact cursor must not be
    // left in an edit or insert.
    QVERIFY(!m_state.areaContactsSyncing);
    QCOMPARE(first.state(), DataSetState::Browse);
}

// Puts up one guard after another and calls the handlers under each. The checks come after all of
// these calls, so a single transaction, window call or filter from any of them fails the test.
void TestSynchronize::guardsKeepEverythingQuiet()
{
    AppState::instance().currentRecordKind = 6;
    TtvnDBISAMTable &hazards = component("Hazard", "THazard");
    TtvnDBISAMTable &incidents = component("Incident", "TIncidentHazard");
    int transactions = 0;
    SyncRoutines routines;
    routines.TransactionProcess = [&](const QString &) {
        ++transactions;
        return DataRules::PostOutcome{};
    };
    Synchronizer sync = synchronizer(routines);
    // Only the main list's handlers are called here, because disabled controls do not hold back
    // the detail handler.
    hazards.disableControls();
    sync.AllBeforeScroll(hazards);
    sync.AllAfterScroll(&hazards);
    hazards.enableControls();
    AppState::instance().starting = true;
    sync.AllAfterScroll(&hazards);
    sync.AllSubAfterScroll(incidents);
    // AppState is one shared object and init() does not reset this flag, so it is lowered here,
    // both for the next guard and for later tests.
    AppState::instance().starting = false;
    AppState::instance().openRecordWindows = 0;
    sync.AllBeforeScroll(hazards);
    sync.AllAfterScroll(&hazards);
    sync.AllSubAfterScroll(incidents);
    sync.AllAfterScroll(nullptr);
    QCOMPARE(transactions, 0);
    QVERIFY(m_window->calls.isEmpty());
    QVERIFY(incidents.filter().isEmpty());
    // Disabled controls do not stop a detail entry's handler.
    AppState::instance().openRecordWindows = 1;
    incidents.disableControls();
    sync.AllSubAfterScroll(incidents);
    incidents.enableControls();
    QVERIFY(!m_window->calls.isEmpty());
}

// Runs the main handler twice, first with the grid unfiltered and then filtered, and expects the
// argument of UpdateCounter to go from 0 to 1. The log is not cleared in between, so it holds both
// passes.
void TestSynchronize::mainCounterUsesTheGridOnlyWhenFiltered()
{
    AppState::instance().currentRecordKind = 8;
    TtvnDBISAMTable &equipment = component("Equipment", "TEquipment");
    component("EquipmentHistory", "TEquipmentHistory");
    m_fixture->addRow("Equipment", {{"Code", 6301}});
    // The row was added after this cursor was opened, so the cursor is refreshed before it is
    // placed.
    equipment.refresh();
    equipment.first();
    m_window->pageTag = 1;
    Synchronizer sync = synchronizer();
    sync.AllAfterScroll(&equipment);
    QVERIFY(m_window->calls.contains("UpdateCounter 0"));
    QVERIFY(m_window->calls.contains("DisplayAttachSubNbr 1"));
    QVERIFY(m_window->calls.contains("UpdateSubCounter 1"));
    m_window->gridFiltered = true;
    sync.AllAfterScroll(&equipment);
    // The search compares whole entries, so UpdateSubCounter 1 from the first pass cannot be taken
    // for this one.
    QVERIFY(m_window->calls.contains("UpdateCounter 1"));
    const QStringList expectedOrder{"TFEquipment.tbcHistoryTabFilterChange", "DisplayAttachNbr", "UpdateCounter 1",
                                    "Custom.TabPageSetup", "DisplayAttachSubNbr 1"};
    // The last tab filter call belongs to the second pass. The five entries from there on must
    // match in order, with the detail filter set before any counter is updated.
    const int start = m_window->calls.lastIndexOf("TFEquipment.tbcHistoryTabFilterChange");
    QCOMPARE(m_window->calls.mid(start, expectedOrder.size()), expectedOrder);
    QVERIFY(AppState::instance().recordWindowMayClose);
}

// A move is stopped by an exception: AllBeforeScroll() throws Abort when the routine reports that
// the record was not posted.
void TestSynchronize::failedPostsStopTheMove()
{
    AppState::instance().currentRecordKind = 6;
    TtvnDBISAMTable &hazards = component("Hazard", "THazard");
    SyncRoutines routines;
    // Captured by reference, so one synchronizer can be refused first and let through later.
    bool posted = false;
    QStringList steps;
    routines.TransactionProcess = [&](const QString &step) {
        steps << step;
        DataRules::PostOutcome outcome;
        outcome.posted = posted;
        return outcome;
    };
    Synchronizer sync = synchronizer(routines);
    QVERIFY_THROWS_EXCEPTION(Abort, sync.AllBeforeScroll(hazards));
    posted = true;
    sync.AllBeforeScroll(hazards);
    // Two entries, because the refused attempt reached the routine too.
    QCOMPARE(steps, (QStringList{"End", "End"}));
    QVERIFY(Synchronizer::AllowNavigation());
}

// IsAction picks between two looks. True gives the shared colour and a label text; false gives the
// window colour and an empty label.
void TestSynchronize::linkedEntriesTakeTheSharedColour()
{
    AppState::instance().currentRecordKind = 7;
    TtvnDBISAMTable &compensation = component("IncidentCompensation", "TIncidentCompensation");
    m_fixture->addRow("IncidentCompensation", {{"Code", 6501}, {"IncidentCode", HrFixture::Incident}, {"IsAction", true}});
    compensation.refresh();
    QVERIFY(compensation.locate("Code", 6501));
    // Tells the scripted window which control shows the Cost field. The key is the component and
    // field name in lower case.
    m_window->fieldControls["tincidentcompensation.cost"] = "incCompCost";
    Synchronizer sync = synchronizer();
    sync.AllSubAfterScroll(compensation);
    QCOMPARE(m_window->colours.value("incCompCost"), RecordWindowServices::Colour::Shared);
    QCOMPARE(m_window->texts.value("lblIsWhat"), QStringLiteral("From Actions"));
    // The record and the synchronizer stay the same, so the second call has to undo the first look
    // and not merely skip it.
    compensation.edit();
    compensation.fieldByName("IsAction")->setValue(false);
    compensation.post();
    sync.AllSubAfterScroll(compensation);
    QCOMPARE(m_window->colours.value("incCompCost"), RecordWindowServices::Colour::Window);
    QCOMPARE(m_window->texts.value("lblIsWhat"), QString());
    // A locked page keeps its colours.
    m_window->colours.clear();
    // The colours were emptied just before, so an entry afterwards would mean that the handler
    // painted in spite of the lock.
    m_window->locked = true;
    sync.AllSubAfterScroll(compensation);
    QVERIFY(m_window->colours.isEmpty());
}

// Runs without a GUI application, since the scripted window stands in for a real one. The include
// below brings in the meta-object code that Q_OBJECT needs for a class declared in a source file.
QTEST_GUILESS_MAIN(TestSynchronize)
#include "tst_synchronize.moc"
