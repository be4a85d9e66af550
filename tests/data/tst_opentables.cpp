// Opening a record kind's tables: once per kind for the record windows, always for reports, in
// each kind's order; the master tables' field sets, pay-field Tags by the user's rights, and the
// lookup cursors' copies of their masters' fields.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/modules/OpenTables.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "shared/DataModule.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/LocationFile.h"

#include <QTest>

using CustomData::KindTables;

namespace {

// Records each opening and refresh of the modules' datasets, in order.
class OpeningTrace : public Engine::DataSetListener
{
public:
    // Subscribes to each component's state changes and wraps its afterRefresh, since opening is a
    // state change but a refresh is reported only through that handler. Components opened before
    // this call are not logged as openings.
    void watch(const DataModule &module)
    {
        for (Engine::DataSet *component : module.components()) {
            component->addListener(this);
            // The dataset's own handler is copied into the closure and run after the event is
            // recorded. Without that copy, watching would switch off the module's refresh
            // behaviour. The closure also holds this, so no dataset may refresh once the trace is
            // gone.
            component->afterRefresh = [this, own = component->afterRefresh](Engine::DataSet &dataSet) {
                events << "refresh " + dataSet.name();
                if (own)
                    own(dataSet);
            };
            // Stores the starting state, so a dataset that is active already does not log a false
            // opening at its next state change.
            m_active.insert(component, component->isActive());
        }
    }
    // Logs only the step from inactive to active. Other notifications, such as entering edit on an
    // open dataset, find the stored value already true and add nothing. Storing false on a close
    // lets a later reopening count as a new event.
    void dataSetStateChanged(Engine::DataSet &dataSet) override
    {
        const bool active = dataSet.isActive();
        if (active && !m_active.value(&dataSet))
            events << "open " + dataSet.name();
        m_active[&dataSet] = active;
    }

    QStringList events;

private:
    QHash<const Engine::DataSet *, bool> m_active;
};

// Builds expected events in the exact form the trace writes, so TArea becomes "open TArea".
// Refreshes have to be written out by hand.
QStringList opened(const QStringList &names)
{
    QStringList events;
    for (const QString &name : names)
        events << "open " + name;
    return events;
}

// Reduces the dialogs held by the scripted interface to their texts, in the order they are stored,
// so a test can check both how many errors appeared and what they said.
QStringList errorsShown(const ScriptedUiServices &ui)
{
    QStringList texts;
    for (const DialogRequest &request : ui.dialogs)
        texts << request.text;
    return texts;
}

} // namespace

// Each test gets newly created tables and modules with every right granted. Most cases are then
// set up by altering process-wide state, such as the opened flags, the view number or the
// visibility callbacks, before calling OpenTables.
class TestOpenTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void screenOpensOnceUntilTheWindowsClose();
    void reportOpensEveryTimeAndLeavesTheFlags();
    void otherKindsAndModesOpenNothing_data();
    void otherKindsAndModesOpenNothing();
    void incidentKindOpensInItsOrder();
    void everyKindOpensWithoutAReport_data();
    void everyKindOpensWithoutAReport();
    void aFailingDatasetIsReportedAndTheNextOpened();
    void levelLabelErrorsAreIgnored();
    void otherFailuresAreReportedByTheRoutine_data();
    void otherFailuresAreReportedByTheRoutine();
    void sharedStepSyncsTheStaffListsOnce_data();
    void sharedStepSyncsTheStaffListsOnce();
    void safetyKindsSyncTheAreaList();
    void payFieldsFollowTheRights_data();
    void payFieldsFollowTheRights();
    void hiddenTagsStayForTheRun();
    void securityLevelShownWithTheSecurityButton();
    void staffCursorCopiedOnce();
    void staffContactLookupsGetTheStaffCode();
    void staffContactsCopyTheContactTable();
    void staffContactPostsRebuildTheFullName();
    void openingPositionsClearsTheDescriptionsMark();
    void registeredHandlersAnswerTheDeclaredNames();

private:
    // Builds a new KindTables over the three modules at each call, for running the shared step
    // without the rest of OpenTables. It dereferences all three pointers, so it is valid only
    // between init and cleanup.
    KindTables opening() const { return KindTables({*m_common, *m_custom, *m_custom1}); }
    void open(const QString &mode, int kind) { m_custom->OpenTables(mode, kind); }
    LocationSettings settings() const;
    void grantAll() { AdministrationServices::values().UserRights = Rights::all(true); }

    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TCommonTables> m_common;
    std::unique_ptr<TCustomTables> m_custom;
    // Not owned here: it comes from m_custom's secondModule, so it is cleared before m_custom is
    // released.
    DataModule *m_custom1 = nullptr;
    std::unique_ptr<OpeningTrace> m_trace;
    // Counts the calls of the level fields routine, which shows whether OpenTables accepted the
    // mode even when no dataset was opened.
    int m_levelLabels = 0;
    // The arguments passed to LocationPositionSync, in call order. In these tests 1 stands for the
    // staff lists and 2 for the area list.
    QList<int> m_syncs;
};

// The order matters: the fixture's tables must exist before the modules are created on them, and
// the trace is attached after creation so that only what the test itself opens is recorded.
void TestOpenTables::init()
{
    m_fixture = std::make_unique<HrFixture>();
    for (const char *database : {"DBCommon", "DBCustom"})
        m_fixture->createTables(QLatin1String(database));
    m_common = std::make_unique<TCommonTables>(TCommonTables::Security{});
    QVERIFY(m_common->create());
    m_custom = std::make_unique<TCustomTables>(settings());
    QVERIFY(m_custom->create());
    m_custom1 = m_custom->secondModule();
    QVERIFY(m_custom1);
    m_trace = std::make_unique<OpeningTrace>();
    // Only the two custom modules are watched, so an opening in m_common, such as TcomContact,
    // does not appear in the expected events.
    m_trace->watch(*m_custom);
    m_trace->watch(*m_custom1);

    grantAll();
    m_levelLabels = 0;
    AdministrationServices::setLevelFieldsRoutine([this] { ++m_levelLabels; });
    m_syncs.clear();
    MainWindowServices::RecordKindServices &services = MainWindowServices::recordKindServices();
    // Clears whatever callbacks were set before, then makes every form and tab visible.
    // SecurityButtonVisible stays unset, and one test relies on that.
    services = {};
    services.LocationPositionSync = [this](int which) { m_syncs << which; };
    services.FormVisible = [](int) { return true; };
    services.TabVisible = [](int, int) { return true; };
    // LastError is process-wide, and several tests compare it with an empty string, so a message
    // left by an earlier test would fail them.
    TovrinCommon::LastError.clear();
}

// Releases the modules before the fixture whose database they use. The callbacks and rights are
// process-wide and some of the lambdas capture this object, so they are emptied here instead of
// being left for the next user of those services.
void TestOpenTables::cleanup()
{
    m_trace.reset();
    m_custom1 = nullptr;
    m_custom.reset();
    m_common.reset();
    MainWindowServices::recordKindServices() = {};
    AdministrationServices::setLevelFieldsRoutine({});
    AdministrationServices::values() = {};
    m_fixture.reset();
}

// The product database in the fixture's folder (or its server database).
LocationSettings TestOpenTables::settings() const
{
    return m_fixture->locationSettings();
}

void TestOpenTables::screenOpensOnceUntilTheWindowsClose()
{
    open(QStringLiteral("Screen"), 1);
    // The leading space ties the match to the start of a dataset name. It would also match
    // TStaffLeave, so the single result shows that kind 1 opens TStaff and no other dataset
    // beginning with that name.
    QCOMPARE(m_trace->events.filter(QStringLiteral(" TStaff")), QStringList{"open TStaff"});
    QVERIFY(m_trace->events.contains("open FContactStaff"));
    // Flags are indexed from 0 and kinds from 1, so kind 1 is kept at index 0 and kind 7 at index
    // 6.
    QVERIFY(AppState::instance().kindTablesOpened[0]);
    QCOMPARE(m_levelLabels, 1);

    // A second record window of the kind opens and refreshes nothing.
    m_trace->events.clear();
    open(QStringLiteral("Screen"), 1);
    QCOMPARE(m_trace->events, QStringList());
    QCOMPARE(m_levelLabels, 1);

    // Closing a record window clears every kind: the next one refreshes its tables.
    AppState::instance().kindTablesOpened.fill(false);
    open(QStringLiteral("Screen"), 1);
    // Clearing the flags closes no dataset, so the tables are still open and the second pass
    // refreshes them. The two contact lookups, opened in the first pass, get no refresh of their
    // own.
    QCOMPARE(m_trace->events, (QStringList{"refresh TStaff", "refresh FContactStaff"}));
    QCOMPARE(m_levelLabels, 2);
    QCOMPARE(TovrinCommon::LastError, QString());
}

// A report neither reads nor sets the opened flags. Its second run therefore goes through the
// tables again, refreshing TStaff because it is still open, and repeats the level labels.
void TestOpenTables::reportOpensEveryTimeAndLeavesTheFlags()
{
    open(QStringLiteral("Report"), 1);
    open(QStringLiteral("Report"), 1);
    QCOMPARE(m_trace->events.filter(QStringLiteral(" TStaff")), (QStringList{"open TStaff", "refresh TStaff"}));
    QCOMPARE(m_levelLabels, 2);
    for (bool opened : AppState::instance().kindTablesOpened)
        QVERIFY(!opened);
}

void TestOpenTables::otherKindsAndModesOpenNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("kind");
    // The mode is checked before the kind. "Screen" or "Report" with an unknown kind still runs
    // the level labels once, while an unknown mode does nothing at all. The comparison is
    // case-sensitive, so "screen" counts as unknown.
    QTest::addColumn<int>("levelLabels");
    QTest::newRow("screen, kind 0") << "Screen" << 0 << 1;
    QTest::newRow("report, kind 0") << "Report" << 0 << 1;
    QTest::newRow("screen, kind 13") << "Screen" << 13 << 1;
    QTest::newRow("report, kind 255") << "Report" << 255 << 1;
    QTest::newRow("another mode") << "Print" << 7 << 0;
    QTest::newRow("mode in lower case") << "screen" << 7 << 0;
    QTest::newRow("no mode") << "" << 1 << 0;
}

void TestOpenTables::otherKindsAndModesOpenNothing()
{
    QFETCH(QString, mode);
    QFETCH(int, kind);
    QFETCH(int, levelLabels);
    open(mode, kind);
    QCOMPARE(m_trace->events, QStringList());
    QCOMPARE(m_levelLabels, levelLabels);
    QCOMPARE(m_syncs, QList<int>());
    QCOMPARE(TovrinCommon::LastError, QString());
    // Checks the flags of the twelve real kinds. Kinds 0, 13 and 255 have no flag of their own, so
    // marking one of them would write outside that range.
    for (int other = 1; other <= 12; ++other)
        QVERIFY(!AppState::instance().kindTablesOpened[size_t(other - 1)]);
}

void TestOpenTables::incidentKindOpensInItsOrder()
{
    open(QStringLiteral("Screen"), 7);

    // The code lists, then the shared step and the rest in the kind's order; each master's
    // BeforeOpen opens its work cursors first and its AfterOpen its lookups after it. A
    // dataset that is open already is refreshed.
    QStringList expected = opened({"QIncCat", "QIncCat2", "QIncCat3", "QIncCat4", "QIncCat5", "QIncCat6", "QIncCat7",
                                   "QIncCat8", "QIncCat9", "QIncBody", "QIncAction", "QIncReason", "QIncActCat",
                                   "QIncComp", "QMedAction", "QCourseDur", "QAccrualType", "QIncProportionWorked",
                                   "QHzdRisk", "QIncTravelling", "QIncTransportMode", "QIncRTW", "QIncRTWStatus",
                                   "QIncCompensationStatus", "QEmployType", "QClass"});
    // The shared step: staff contacts, positions, areas and equipment.
    expected << opened({"FStaffWork", "FContactStaff", "FContactStaffLookup", "FContactStaffLookup2"})
             << opened({"FPositionWork", "FLocationWork", "TPosition", "FPositionLookup"})
             << opened({"TArea", "FAreaLookup", "FAreaWork", "FAreaWork1"})
             << opened({"TEquipment", "FEquipmentLookup", "FEquipmentWork"});
    // The rest of the kind.
    expected << opened({"THazard", "FHazardLookup", "FHazardWork", "FStaffPositionWork"}) << "refresh FStaffWork"
             << "refresh FPositionWork"
             << opened({"FIncidentCompensationWork", "FIncidentActionWork", "FMedicalHistoryWork", "FStaffLeaveWork",
                        "TIncident", "FIncidentLookup", "FIncidentBodyParts", "FIncidentWork", "TIncidentEmployee",
                        "FIncidentEmployeeLookup", "TIncidentAction", "TIncidentRTW", "TIncidentCompensation",
                        "TStaff", "FStaff", "TStaffLeaveAccrual", "TStaffLeave"});
    // Compares the whole sequence, so a dataset that is added, dropped or moved fails the test.
    // FStaffWork and FPositionWork are expected as refreshes in the last part because the shared
    // step has already opened them.
    QCOMPARE(m_trace->events, expected);
    // The single 2 is the area list. The staff lists, which would add a 1, are not built for this
    // kind.
    QCOMPARE(m_syncs, QList<int>{2});
    QCOMPARE(m_levelLabels, 1);
    QCOMPARE(TovrinCommon::LastError, QString());
}

void TestOpenTables::everyKindOpensWithoutAReport_data()
{
    QTest::addColumn<int>("kind");
    for (int kind = 1; kind <= 12; ++kind)
        QTest::addRow("kind %d", kind) << kind;
}

// Every dataset a kind names is one of the modules', and opens on the catalogue's tables.
void TestOpenTables::everyKindOpensWithoutAReport()
{
    QFETCH(int, kind);
    open(QStringLiteral("Screen"), kind);
    // Joining the texts makes a failure print what was reported, where comparing a count would
    // show only a number.
    QCOMPARE(m_fixture->ui.statusTexts.join(u'|'), QString());
    QVERIFY(m_custom->dataSet(QStringLiteral("FContactStaff")).isActive());
    QVERIFY(!m_trace->events.isEmpty());
}

void TestOpenTables::aFailingDatasetIsReportedAndTheNextOpened()
{
    // The name has to be changed while the table is still closed. TIncidentAction stands in the
    // middle of the kind's order, so there are datasets after it to show that the opening went on.
    m_custom->table(QStringLiteral("TIncidentAction")).setTableName(QStringLiteral("NoSuchFile.DAT"));
    open(QStringLiteral("Screen"), 7);

    const QStringList errors = errorsShown(m_fixture->ui);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QLatin1String("TIncidentAction")), qPrintable(errors.first()));
    QVERIFY(!m_custom->dataSet(QStringLiteral("TIncidentAction")).isActive());
    QVERIFY(m_custom->dataSet(QStringLiteral("TIncidentRTW")).isActive());
    QVERIFY(m_custom->dataSet(QStringLiteral("TStaffLeave")).isActive());
    // The kind stays marked: it is not tried again until the record windows close.
    QVERIFY(AppState::instance().kindTablesOpened[6]);
}

void TestOpenTables::levelLabelErrorsAreIgnored()
{
    // Replaces the counting routine from init with one that throws. The error must neither reach
    // LastError nor stop the opening of TStaff that follows.
    AdministrationServices::setLevelFieldsRoutine([] { throw Engine::EngineError(QStringLiteral("no level names")); });
    open(QStringLiteral("Report"), 1);
    QCOMPARE(TovrinCommon::LastError, QString());
    QVERIFY(m_custom->dataSet(QStringLiteral("TStaff")).isActive());
}

void TestOpenTables::otherFailuresAreReportedByTheRoutine_data()
{
    QTest::addColumn<int>("kind");
    // The report names the routine that caught the error, then two carriage returns, then the
    // message. Kind 7 syncs the area list in OpenTables itself and kind 2 syncs the staff lists in
    // OpenTablesShared, so the same exception gives two different prefixes.
    QTest::addColumn<QString>("report");
    QTest::newRow("area list") << 7 << "(PRG) CustomData.OpenTables\r\rno area list";
    QTest::newRow("staff lists") << 2 << "(PRG) CustomData.OpenTablesShared\r\rno area list";
}

void TestOpenTables::otherFailuresAreReportedByTheRoutine()
{
    QFETCH(int, kind);
    QFETCH(QString, report);
    // Kind 2 syncs only for certain views, and 2 is one of them. With view 1 the throwing callback
    // would not be reached. Kind 7 syncs whatever the view.
    ShareState::instance().UserViewWhich = 2;
    MainWindowServices::recordKindServices().LocationPositionSync = [](int) {
        throw Engine::EngineError(QStringLiteral("no area list"));
    };
    open(QStringLiteral("Screen"), kind);
    QVERIFY2(m_fixture->ui.statusTexts.contains(report), qPrintable(m_fixture->ui.statusTexts.join(u'|')));
    QVERIFY(AppState::instance().kindTablesOpened[size_t(kind - 1)]);
}

// Views 2, 8 and 16 need the staff lists, while 1 and 4 do not. The lists are skipped if another
// staff kind has been opened, since they are then built already. The kind's own flag does not
// count, nor does the flag of kind 5: kind 2 still syncs with {5} marked.
void TestOpenTables::sharedStepSyncsTheStaffListsOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("viewWhich");
    QTest::addColumn<QList<int>>("openedKinds");
    QTest::addColumn<bool>("synced");
    QTest::newRow("subordinates") << 2 << 2 << QList<int>{} << true;
    QTest::newRow("security level") << 3 << 8 << QList<int>{} << true;
    QTest::newRow("chosen locations") << 5 << 16 << QList<int>{} << true;
    QTest::newRow("all employees") << 2 << 1 << QList<int>{} << false;
    QTest::newRow("own details") << 4 << 4 << QList<int>{} << false;
    QTest::newRow("the kind itself opened") << 3 << 2 << QList<int>{3} << true;
    QTest::newRow("payroll opened before") << 3 << 2 << QList<int>{1} << false;
    QTest::newRow("another staff kind opened") << 5 << 2 << QList<int>{4} << false;
    QTest::newRow("monetary is not counted") << 2 << 2 << QList<int>{5} << true;
    QTest::newRow("a safety kind") << 7 << 2 << QList<int>{} << false;
}

void TestOpenTables::sharedStepSyncsTheStaffListsOnce()
{
    QFETCH(int, kind);
    QFETCH(int, viewWhich);
    QFETCH(QList<int>, openedKinds);
    QFETCH(bool, synced);
    ShareState::instance().UserViewWhich = viewWhich;
    for (int opened : openedKinds)
        AppState::instance().kindTablesOpened[size_t(opened - 1)] = true;
    // Calls the shared step directly, so the datasets checked below were opened by it and not by
    // the rest of the kind's list.
    opening().OpenTablesShared(kind);
    QCOMPARE(m_syncs, synced ? QList<int>{1} : QList<int>{});
    QVERIFY(m_custom->dataSet(QStringLiteral("FContactStaff")).isActive());
    QVERIFY(m_custom->dataSet(QStringLiteral("TPosition")).isActive());
    // The shared step opens TStaff for kinds 2 to 5 and TArea for kinds 6 to 10, while the staff
    // contacts and positions are open in every row.
    QCOMPARE(m_custom->dataSet(QStringLiteral("TStaff")).isActive(), kind >= 2 && kind <= 5);
    QCOMPARE(m_custom->dataSet(QStringLiteral("TArea")).isActive(), kind >= 6 && kind <= 10);
}

void TestOpenTables::safetyKindsSyncTheAreaList()
{
    // Kinds 6 to 10 build the area list whatever the view; kinds 11 and 12 the staff lists only
    // for a view of subordinates or chosen locations.
    ShareState::instance().UserViewWhich = 8;
    open(QStringLiteral("Report"), 8);
    open(QStringLiteral("Report"), 11);
    ShareState::instance().UserViewWhich = 16;
    open(QStringLiteral("Report"), 12);
    // Kind 8 gives the 2. Kind 11 under view 8 adds nothing, although the same view does sync kind
    // 3. Kind 12 under view 16 gives the 1.
    QCOMPARE(m_syncs, (QList<int>{2, 1}));
}

void TestOpenTables::payFieldsFollowTheRights_data()
{
    QTest::addColumn<QList<int>>("refused"); // positions counted from 1
    QTest::addColumn<int>("rightsLength");
    // Remuneration needs both position 5 and position 71. Payroll needs positions 2 and 49 and
    // also a visible tab. Losing one condition hides that group and leaves the other group alone.
    QTest::addColumn<bool>("payrollTabShown");
    QTest::addColumn<bool>("remunerationHidden");
    QTest::addColumn<bool>("payrollHidden");
    QTest::newRow("every right") << QList<int>{} << Rights::Length << true << false << false;
    QTest::newRow("remuneration tab refused, monetary kind granted")
        << QList<int>{71} << Rights::Length << true << true << false;
    QTest::newRow("monetary kind refused") << QList<int>{5} << Rights::Length << true << true << false;
    QTest::newRow("biography refused") << QList<int>{2} << Rights::Length << true << false << true;
    QTest::newRow("payroll tab refused") << QList<int>{49} << Rights::Length << true << false << true;
    QTest::newRow("payroll tab not in the catalogue") << QList<int>{} << Rights::Length << false << false << true;
    // Only "Y" grants: a text too short to reach position 71 hides remuneration.
    QTest::newRow("short rights text") << QList<int>{} << 60 << true << true << false;
}

void TestOpenTables::payFieldsFollowTheRights()
{
    QFETCH(QList<int>, refused);
    QFETCH(int, rightsLength);
    QFETCH(bool, payrollTabShown);
    QFETCH(bool, remunerationHidden);
    QFETCH(bool, payrollHidden);
    QString rights = Rights::all(true).left(rightsLength);
    // Positions count from 1 and the string from 0, so 71 changes index 70. A refused position
    // must lie within rightsLength; the row with 60 characters refuses none for that reason.
    for (int position : refused)
        rights[position - 1] = QLatin1Char('N');
    AdministrationServices::values().UserRights = rights;
    // Hides only tab 9 of kind 2, so a lookup of a different kind or tab would still be answered
    // with true and the payroll fields would stay shown.
    MainWindowServices::recordKindServices().TabVisible = [payrollTabShown](int kind, int tab) {
        return payrollTabShown || kind != 2 || tab != 9;
    };

    // Kind 7 is used because it opens both TStaff and TStaffLeave, and the remuneration rule
    // covers fields in each.
    open(QStringLiteral("Report"), 7);

    const Engine::DataSet &staff = m_custom->dataSet(QStringLiteral("TStaff"));
    // A Tag of 9 marks a hidden field. Comparing the test for 9 with the expected flag covers both
    // directions, so a field hidden without cause fails as well.
    for (const char *name : {"RemAmount", "RemOnCost", "RemAmountTotal", "RemFBT", "RemAmountTotalPlusFBT",
                             "RemHoursWorked", "RemAvgEarn", "RemHourlyRate", "RemTotalSuper", "RemAward",
                             "RemHrsWorkedType"})
        QCOMPARE(staff.fieldByName(name)->tag() == 9, remunerationHidden);
    QCOMPARE(m_custom->dataSet(QStringLiteral("TStaffLeave")).fieldByName("CostLostTime")->tag() == 9,
             remunerationHidden);
    for (const char *name : {"payTFN", "payTFNDeclaredOn", "payTaxScale", "payTaxWeeks", "payAustralianResident",
                             "payAboriginal", "sprFundName", "sprProvider", "sprMemberNbr", "sprTFNSupplied",
                             "payYTDGross", "payYTDTax", "payYTDNet", "payYTDNonTax", "payYTDSuper", "payBankActive1",
                             "payBankBSB3", "payBankName2", "payBankBranch1", "payBankAccountNbr3",
                             "payBankAccountName2", "payNotes", "payNotesPlain"})
        QCOMPARE(staff.fieldByName(name)->tag() == 9, payrollHidden);
    // A control: a field in neither group keeps its Tag of 0 whatever the rights.
    QCOMPARE(staff.fieldByName("Surname")->tag(), 0);
    // The staff cursor's copy carries the Tags.
    QCOMPARE(m_custom->dataSet(QStringLiteral("FStaff")).fieldByName("RemAmount")->tag() == 9, remunerationHidden);
}

void TestOpenTables::hiddenTagsStayForTheRun()
{
    QString rights = Rights::all(true);
    rights[70] = QLatin1Char('N');
    AdministrationServices::values().UserRights = rights;
    open(QStringLiteral("Report"), 7);
    Engine::DataSet &staff = m_custom->dataSet(QStringLiteral("TStaff"));
    QCOMPARE(staff.fieldByName("RemAmount")->tag(), 9);

    // A later opening with the right granted does not show the field again.
    grantAll();
    // The table must be closed first, as an open one would only be refreshed. Even a real second
    // opening leaves the Tag at 9, because granting a right does not reset it.
    staff.close();
    open(QStringLiteral("Report"), 7);
    QVERIFY(staff.isActive());
    QCOMPARE(staff.fieldByName("RemAmount")->tag(), 9);
}

// With no SecurityButtonVisible callback the Tag of 9 set by the test survives the opening. Once
// the callback answers true, the next opening sets it to 0. The close in between makes that a true
// opening and not a refresh.
void TestOpenTables::securityLevelShownWithTheSecurityButton()
{
    Engine::DataSet &staff = m_custom->dataSet(QStringLiteral("TStaff"));
    staff.fieldByName("SecurityLevel")->setTag(9);
    open(QStringLiteral("Report"), 1);
    QCOMPARE(staff.fieldByName("SecurityLevel")->tag(), 9);

    MainWindowServices::recordKindServices().SecurityButtonVisible = [] { return true; };
    staff.close();
    open(QStringLiteral("Report"), 1);
    QCOMPARE(staff.fieldByName("SecurityLevel")->tag(), 0);
}

void TestOpenTables::staffCursorCopiedOnce()
{
    Engine::DataSet &staff = m_custom->dataSet(QStringLiteral("TStaff"));
    Engine::DataSet &copy = m_custom->dataSet(QStringLiteral("FStaff"));
    // The label and the calculated field are changed before the first opening, so finding them in
    // FStaff shows that its fields came from TStaff as it stood at that moment, not from its own
    // definition.
    staff.fieldByName("Surname")->setDisplayLabel(QStringLiteral("Family Name"));
    staff.addField(QStringLiteral("@Tenure"), Engine::FieldType::Integer, 0, Engine::FieldKind::Calculated);
    copy.open(); // open at the moment of the copy: closed first
    open(QStringLiteral("Report"), 1);

    // The cursor's Tag of 1 marks the copy as made, which is what keeps later openings from
    // repeating it.
    QCOMPARE(copy.tag(), 1);
    QVERIFY(copy.isActive());
    QCOMPARE(copy.fieldNames(), staff.fieldNames());
    QCOMPARE(copy.fieldByName("Surname")->displayLabel(), QStringLiteral("Family Name"));
    const Engine::Field *calculated = copy.findField(QStringLiteral("@Tenure"));
    QVERIFY(calculated);
    QCOMPARE(calculated->fieldKind(), Engine::FieldKind::Calculated);
    QCOMPARE(copy.recordCount(), staff.recordCount());

    // Opening the staff table again keeps the copy's fields as they are.
    copy.fieldByName("Surname")->setDisplayLabel(QStringLiteral("Kept"));
    staff.close();
    AppState::instance().kindTablesOpened.fill(false);
    open(QStringLiteral("Screen"), 1);
    QVERIFY(staff.isActive());
    QCOMPARE(copy.fieldByName("Surname")->displayLabel(), QStringLiteral("Kept"));
    QCOMPARE(copy.fieldNames(), staff.fieldNames());
}

void TestOpenTables::staffContactLookupsGetTheStaffCode()
{
    open(QStringLiteral("Report"), 1);
    // The second run guards against adding the calculated field twice: the count below must still
    // be the contact fields plus one.
    open(QStringLiteral("Report"), 1);
    const Engine::DataSet &contacts = m_custom->dataSet(QStringLiteral("FContactStaff"));
    for (const char *name : {"FContactStaffLookup", "FContactStaffLookup2"}) {
        const Engine::DataSet &lookup = m_custom->dataSet(QLatin1String(name));
        QCOMPARE(lookup.tag(), 1);
        QVERIFY(lookup.isActive());
        QCOMPARE(lookup.fieldCount(), contacts.fieldCount() + 1);
        const Engine::Field *staffCode = lookup.findField(QStringLiteral("@StaffCode"));
        QVERIFY(staffCode);
        QCOMPARE(staffCode->fieldKind(), Engine::FieldKind::Calculated);
        QCOMPARE(staffCode->dataType(), Engine::FieldType::Integer);
        QCOMPARE(staffCode->displayLabel(), QStringLiteral("Staff Code"));
        QCOMPARE(staffCode->displayWidth(), 5);
        QCOMPARE(staffCode->alignment(), 1);
        QCOMPARE(staffCode->tag(), 9);
        QCOMPARE(staffCode->size(), 0);
        QVERIFY(!staffCode->isRequired());
        QVERIFY(!staffCode->isReadOnly());
    }
}

void TestOpenTables::staffContactsCopyTheContactTable()
{
    int validated = 0;
    // Registers the handlers again with a counting function in place of the usual one, before
    // anything is opened, so that the staff contact cursor's field reports to this test.
    KindTables::registerHandlers({*m_common, *m_custom, *m_custom1},
                                 {[&validated](Engine::Field &) { ++validated; }, nullptr});
    Engine::DataSet &contact = m_common->dataSet(QStringLiteral("TcomContact"));
    contact.fieldByName("Surname")->setDisplayLabel(QStringLiteral("Last Name"));
    contact.fieldByName("Surname")->setTag(1);

    open(QStringLiteral("Report"), 1);
    Engine::DataSet &contactStaff = m_custom->dataSet(QStringLiteral("FContactStaff"));
    QCOMPARE(contactStaff.fieldNames(), contact.fieldNames());
    QCOMPARE(contactStaff.fieldByName("Surname")->displayLabel(), QStringLiteral("Last Name"));
    QCOMPARE(contactStaff.fieldByName("Surname")->tag(), 1);
    QVERIFY(m_custom1->dataSet(QStringLiteral("FStaffWork")).isActive());
    // Only the staff contacts, by the cursor's filter.
    const int staffContacts = contactStaff.recordCount();
    // The two bounds together show that the filter works: an empty result would pass the upper one
    // alone, and an unfiltered cursor the lower one alone.
    QVERIFY(staffContacts > 0);
    QVERIFY(staffContacts < m_fixture->table(QStringLiteral("Contact")).recordCount());

    contactStaff.edit();
    // One assignment must reach the counting handler exactly once. The edit is then cancelled, so
    // the stored contact does not change.
    contactStaff.fieldByName("CompanyCode")->setValue(HrFixture::Bolt);
    contactStaff.cancel();
    QCOMPARE(validated, 1);
}

// Each staff contact cursor runs the contact's name rule before it posts.
void TestOpenTables::staffContactPostsRebuildTheFullName()
{
    open(QStringLiteral("Report"), 1);
    for (const char *name : {"FContactStaff", "FContactStaffLookup", "FContactStaffLookup2"}) {
        Engine::DataSet &contacts = m_custom->dataSet(QLatin1String(name));
        QVERIFY(contacts.locate(QStringLiteral("Code"), HrFixture::ContactSmith));
        contacts.edit();
        // The cursor's own name serves as the surname, so each pass expects a different value,
        // such as "FContactStaffLookup, John Mr". A full name left by the previous cursor's post
        // could not satisfy the check.
        contacts.fieldByName(QStringLiteral("Surname"))->setAsString(QLatin1String(name));
        contacts.post();
        QCOMPARE(m_fixture->stored(QStringLiteral("Contact"), HrFixture::ContactSmith, QStringLiteral("FullName")).toString(),
                 QLatin1String(name) + QStringLiteral(", John Mr"));
    }
    QCOMPARE(TovrinCommon::LastError, QString());
}

void TestOpenTables::openingPositionsClearsTheDescriptionsMark()
{
    // A reference into the module's marks, so the checks below read the live value. Kind 7 clears
    // it because its shared step opens TPosition, which kind 1 does not.
    bool &mark = m_custom->marks().positionDescriptionsChanged;
    mark = true;
    open(QStringLiteral("Report"), 1); // the shared step is not run by kind 1
    QVERIFY(mark);
    open(QStringLiteral("Report"), 7);
    QVERIFY(!mark);
    QVERIFY(m_custom1->dataSet(QStringLiteral("FLocationWork")).isActive());
}

void TestOpenTables::registeredHandlersAnswerTheDeclaredNames()
{
    // Comparing with an empty list, and not just its size, makes a failure print the names that
    // have no handler.
    QCOMPARE(m_custom->unboundHandlers(), QStringList());
}

QTEST_GUILESS_MAIN(TestOpenTables)
#include "tst_opentables.moc"
