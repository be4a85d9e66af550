// The edit rules bound by name on the real data modules: date checks, panel posts and counters,
// the pending edits of "End", and the restricted views.
#include "HrFixture.h"
#include "TestBackend.h"
#include "data/edits/PendingPosts.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "shared/LocationFile.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"

#include <QTest>

class TestEditHandlers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    // Qt Test calls init before and cleanup after each test function, so each one gets new modules
    // on new tables.
    void init();
    void cleanup();

    void everyDeclaredNameIsBoundOrPendingNotBoth();
    void refusedLeaveDateKeepsTheOldValue();
    void emptyPanelEntryIsDiscardedSilently();
    void newAilmentBelongsToTheEmployee();
    void endPostsTheKindsPendingEdits();
    void movingTheEmployeeSetsThePanelCounters();
    void restrictedViewShowsOnlyVisiblePositions();

private:
    LocationSettings settings() const;
    TtvnDBISAMTable &table(const QString &name) { return m_custom->table(name); }
    TtvnDBISAMTable &openOnSmith();

    // The modules work on the fixture's tables, so the fixture is declared first and is destroyed
    // last. cleanup resets the three in the same order.
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TCommonTables> m_common;
    std::unique_ptr<TCustomTables> m_custom;
};

void TestEditHandlers::init()
{
    m_fixture = std::make_unique<HrFixture>();
    // The tables of both databases are created before the modules that work on them.
    for (const char *database : {"DBCommon", "DBCustom"})
        m_fixture->createTables(QLatin1String(database));
    m_common = std::make_unique<TCommonTables>(TCommonTables::Security{});
    QVERIFY(m_common->create());
    m_custom = std::make_unique<TCustomTables>(settings());
    QVERIFY(m_custom->create());
    // Full rights keep permission checks from refusing the edits, so a refusal seen in a test
    // comes from the edit rule itself.
    AdministrationServices::values().UserRights = Rights::all(true);
    // Drops dialogs raised during setup, because the tests count dialogs from zero.
    m_fixture->ui.dialogs.clear();
}

void TestEditHandlers::cleanup()
{
    // The modules go first, while the fixture they use still exists. The application-wide values
    // below outlive a test, and a failed check leaves its function early, so they are put back
    // here and not at the end of each test.
    m_custom.reset();
    m_common.reset();
    AdministrationServices::values() = {};
    ShareState::instance().UserViewWhich = 1;
    AppState::instance().openRecordWindows = 0;
    AppState::instance().currentRecordKind = 0;
    AppState::instance().dateValidationPassed = true;
    m_fixture.reset();
}

LocationSettings TestEditHandlers::settings() const
{
    return m_fixture->locationSettings();
}

TtvnDBISAMTable &TestEditHandlers::openOnSmith()
{
    // Opens the employee table before any panel table. The panel rules take the current employee
    // from it, as the StaffCode of a new ailment shows.
    TtvnDBISAMTable &staff = table(QStringLiteral("TStaff"));
    staff.open();
    staff.locate(QStringLiteral("Code"), HrFixture::StaffSmith);
    return staff;
}

void TestEditHandlers::everyDeclaredNameIsBoundOrPendingNotBoth()
{
    // The second module has its own handlers and is checked separately. The cast gives both list
    // elements one pointer type, which the loop needs.
    for (DataModule *module : {static_cast<DataModule *>(m_custom.get()), m_custom->secondModule()}) {
        // Comparing with an empty list, rather than testing for emptiness, prints the differing
        // names when the check fails.
        QCOMPARE(module->unboundHandlers(), QStringList());
        const QStringList both = module->boundAndPending();
        QVERIFY2(both.isEmpty(), qPrintable(module->name() + QStringLiteral(": ") + both.join(QStringLiteral(", "))));
    }
}

void TestEditHandlers::refusedLeaveDateKeepsTheOldValue()
{
    // The record kind is set before the dates are edited. Kind 2 is also the one used for leave in
    // the data rows of tst_edits.cpp.
    AppState::instance().currentRecordKind = 2;
    openOnSmith();
    TtvnDBISAMTable &leave = table(QStringLiteral("TStaffLeave"));
    leave.open();
    leave.append();
    leave.fieldByName(QStringLiteral("StartDate"))->setAsDate(QDate(2024, 3, 10));
    leave.fieldByName(QStringLiteral("FinishDate"))->setAsDate(QDate(2024, 3, 20));
    // The start is 10 March, so 1 March is refused. The abort leaves the field at 20 March, and
    // the flag stays down so that later steps can tell the edit failed.
    QVERIFY_THROWS_EXCEPTION(Engine::Abort,
                             leave.fieldByName(QStringLiteral("FinishDate"))->setAsDate(QDate(2024, 3, 1)));
    QCOMPARE(leave.fieldByName(QStringLiteral("FinishDate"))->asDate(), QDate(2024, 3, 20));
    QVERIFY(!AppState::instance().dateValidationPassed);
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    // The message is the second line of the dialog. value gives an empty text when there is no
    // such line, so the check fails without an index error.
    QCOMPARE(m_fixture->ui.dialogs.first().lines.value(1),
             QStringLiteral("(C47) Finish Date must be later than Start Date"));
    leave.cancel();
}

void TestEditHandlers::emptyPanelEntryIsDiscardedSilently()
{
    openOnSmith();
    TtvnDBISAMTable &passports = table(QStringLiteral("TStaffPassport"));
    passports.open();
    // Taken before the append, so that it can serve both for the caption and for the final count.
    const int before = passports.recordCount();
    passports.append();
    // The caption already counts the unsaved entry: with no passports stored, it reads "(1)" as
    // soon as the append is done.
    QCOMPARE(m_fixture->ui.labelCaptions.value(0), qMakePair(QStringLiteral("lblPassport"),
                                                             QStringLiteral("(%1)").arg(before + 1)));
    // Discarding the entry may or may not surface as an abort, and both are accepted. What matters
    // is that the count is unchanged and no dialog appeared.
    try {
        passports.post();
    } catch (const Engine::Abort &) {
    }
    QCOMPARE(passports.recordCount(), before);
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
}

void TestEditHandlers::newAilmentBelongsToTheEmployee()
{
    openOnSmith();
    TtvnDBISAMTable &ailments = table(QStringLiteral("TMedical2"));
    ailments.open();
    ailments.append();
    // Nothing was typed yet: these values are filled in by the append itself. The indicator is
    // what separates ailments from other medical entries in the same table.
    QCOMPARE(ailments.fieldByName(QStringLiteral("Indicator"))->asString(), QStringLiteral("L"));
    QCOMPARE(ailments.fieldByName(QStringLiteral("StaffCode"))->asInteger(), HrFixture::StaffSmith);
    QCOMPARE(ailments.fieldByName(QStringLiteral("MedicineFlag"))->asBoolean(), false);
    ailments.cancel();
}

void TestEditHandlers::endPostsTheKindsPendingEdits()
{
    AppState &state = AppState::instance();
    state.currentRecordKind = 6;
    TtvnDBISAMTable &hazards = table(QStringLiteral("THazard"));
    hazards.open();
    QVERIFY(hazards.locate(QStringLiteral("Code"), HrFixture::Hazard));
    hazards.edit();
    hazards.fieldByName(QStringLiteral("Description"))->setValue(QStringLiteral("Guard rail fixed"));

    // Without a record window nothing is posted.
    QVERIFY(m_common->TransactionProcess(QStringLiteral("End")).posted);
    QCOMPARE(hazards.state(), Engine::DataSetState::Edit);

    state.openRecordWindows = 1;
    QVERIFY(m_common->TransactionProcess(QStringLiteral("End")).posted);
    QCOMPARE(hazards.state(), Engine::DataSetState::Browse);
    // Read back from the table, since the Browse state alone would also follow a cancelled edit.
    QCOMPARE(m_fixture->stored(QStringLiteral("Hazard"), HrFixture::Hazard, QStringLiteral("Description")).toString(),
             QStringLiteral("Guard rail fixed"));
}

void TestEditHandlers::movingTheEmployeeSetsThePanelCounters()
{
    AppState &state = AppState::instance();
    state.currentRecordKind = 2;
    TtvnDBISAMTable &staff = openOnSmith();
    table(QStringLiteral("TStaffPassport")).open();
    // Opening the tables may already have set captions, and the checks below must see just those
    // caused by the moves.
    m_fixture->ui.labelCaptions.clear();
    // Without a record window the move synchronises nothing.
    QVERIFY(staff.locate(QStringLiteral("Code"), HrFixture::StaffBrown));
    QVERIFY(m_fixture->ui.labelCaptions.isEmpty());

    state.openRecordWindows = 1;
    QVERIFY(staff.locate(QStringLiteral("Code"), HrFixture::StaffSmith));
    QVERIFY(m_fixture->ui.labelCaptions.contains(qMakePair(QStringLiteral("lblPassport"), QStringLiteral("(0)"))));
    // The employee last synchronised is remembered along with the new captions.
    QCOMPARE(m_custom->marks().edits.sync.lastStaff, HrFixture::StaffSmith);
}

void TestEditHandlers::restrictedViewShowsOnlyVisiblePositions()
{
    // This in-memory list names the positions the user may see. It gets a single code, so a
    // working restriction has to leave exactly one row.
    Engine::DataSet &visible = m_custom->secondModule()->dataSet(QStringLiteral("memPosition"));
    visible.open();
    visible.append();
    visible.fieldByName(QStringLiteral("PositionCode"))->setValue(HrFixture::LineSupervisor);
    visible.post();
    TtvnDBISAMTable &positions = table(QStringLiteral("TPosition"));
    positions.open();
    QVERIFY(positions.recordCount() > 1);

    // A user who sees everything keeps every position.
    QCOMPARE(m_custom->SecurityFiltersOn(1), 0);
    ShareState::instance().UserViewWhich = 2;
    // The return value tells whether restrictions were applied: zero for the unrestricted view, at
    // least one now.
    QVERIFY(m_custom->SecurityFiltersOn(1) >= 1);
    QCOMPARE(positions.recordCount(), 1);
    QCOMPARE(positions.fieldByName(QStringLiteral("Code"))->asInteger(), HrFixture::LineSupervisor);
    // A second call changes nothing.
    const QString filter = positions.filter();
    m_custom->SecurityFiltersOn(1);
    QCOMPARE(positions.filter(), filter);
}

QTEST_GUILESS_MAIN(TestEditHandlers)
#include "tst_edithandlers.moc"
