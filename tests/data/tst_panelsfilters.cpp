// Multi-entry panels and restricted views on the fixture: the "(n)" counters, emptied entries
// removed after their post, new medical rows, and the record filters as conditions the back end
// takes.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/edits/MultiEntryPosts.h"
#include "data/panels/MultiEntryPanels.h"
#include "data/panels/SecurityFilters.h"
#include "engine/Errors.h"
#include "engine/MemTable.h"
#include "platform/AppState.h"

#include <QTest>

using namespace Engine;
using namespace CustomData;

// Each case works on its own fixture, made in init and dropped in cleanup, which Qt Test calls
// around every test function and every data row. The recorded captions and dialogs therefore start
// afresh. Cursors are locals of the cases, so they are gone before the fixture is.
class TestPanelsFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init() { m_fixture = std::make_unique<HrFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void countersFollowAddsAndDeletes();
    void noCountersWhileStartingOrDisabled();
    void aCounterLabelTheFormLacksFailsTheOperation();
    void emptiedEntryIsDeletedAfterItsPost();
    void newMedicalRows_data();
    void newMedicalRows();

    void staffView_data();
    void staffView();
    void staffFilterOnTheBackEnd();
    void areaFilterSeesRecordsWithoutArea();
    void visibleCodesAreNotCapped();

private:
    std::unique_ptr<TtvnDBISAMTable> passports();

    std::unique_ptr<HrFixture> m_fixture;
};

// Hands the caller a passport cursor wired to the counter events. New and deleted records set the
// caption of lblPassport, which the fixture's ui records in labelCaptions.
std::unique_ptr<TtvnDBISAMTable> TestPanelsFilters::passports()
{
    auto table = m_fixture->newCursor("Passport");
    table->setName("TStaffPassport");
    table->onNewRecord = &spinNewRecord;
    table->afterDelete = &spinDeleteRecord;
    return table;
}

void TestPanelsFilters::countersFollowAddsAndDeletes()
{
    for (int number : {1, 2})
        m_fixture->addRow("Passport", {{"Code", HrFixture::StaffSmith}, {"Number", number}, {"Name", "AU"}});
    auto table = passports();
    // Two rows are stored, and the one being added already counts, hence "(3)" before any post.
    table->append();
    QCOMPARE(m_fixture->ui.labelCaptions.last(), qMakePair(QStringLiteral("lblPassport"), QStringLiteral("(3)")));
    table->cancel();
    QCOMPARE(m_fixture->ui.labelCaptions.size(), 1); // "(3)" stays until the next add or delete
    table->first();
    // The counter goes by the stored rows: two less the deleted one gives "(1)", whatever caption
    // the cancelled append left behind.
    table->deleteRecord();
    QCOMPARE(m_fixture->ui.labelCaptions.last(), qMakePair(QStringLiteral("lblPassport"), QStringLiteral("(1)")));
    m_fixture->addRow("Passport", {{"Code", HrFixture::StaffSmith}, {"Number", 3}, {"Name", "NZ"}});
    m_fixture->addRow("Passport", {{"Code", HrFixture::StaffSmith}, {"Number", 4}, {"Name", "UK"}});
    // The two rows were added past this cursor, so it is refreshed first. One remaining row plus
    // two makes three, and the delete leaves "(2)".
    table->refresh();
    table->first();
    table->deleteRecord();
    QCOMPARE(m_fixture->ui.labelCaptions.last(), qMakePair(QStringLiteral("lblPassport"), QStringLiteral("(2)")));
}

void TestPanelsFilters::noCountersWhileStartingOrDisabled()
{
    auto table = passports();
    {
        // The flag belongs to the whole application, not to the fixture, so it has to be set back
        // here or it would silence the counters in later cases.
        AppState::instance().starting = true;
        table->append();
        table->cancel();
        AppState::instance().starting = false;
    }
    // Disabled controls are the second reason to leave the captions alone. The list is checked
    // once at the end for both parts.
    table->disableControls();
    table->append();
    table->cancel();
    table->enableControls();
    QVERIFY(m_fixture->ui.labelCaptions.isEmpty());
}

void TestPanelsFilters::aCounterLabelTheFormLacksFailsTheOperation()
{
    m_fixture->addRow("Passport", {{"Code", HrFixture::StaffSmith}, {"Number", 1}, {"Name", "AU"}});
    // Makes the fixture's form lack the label, so that the counter has nothing to write to.
    m_fixture->ui.missingLabels << QStringLiteral("lblPassport");
    auto table = passports();
    try {
        table->append();
        QFAIL("the new entry went on");
    } catch (const Engine::EngineError &error) {
        QVERIFY2(error.message().contains(QLatin1String("lblPassport")), qPrintable(error.message()));
    }
    // The failed append must not leave the table in a half-started new record; the delete that
    // follows needs it back on its stored row.
    QVERIFY(!table->isEditing());
    table->first();
    QVERIFY_THROWS_EXCEPTION(Engine::EngineError, table->deleteRecord());
}

void TestPanelsFilters::emptiedEntryIsDeletedAfterItsPost()
{
    m_fixture->addRow("Children", {{"Code", HrFixture::StaffBrown}, {"Number", 1}, {"Name", "Tom"}});
    m_fixture->addRow("Children", {{"Code", HrFixture::StaffBrown}, {"Number", 2}, {"Name", "Sue"}});
    auto children = m_fixture->newCursor("Children");
    children->setName("TStaffChildren");
    // One flag links the two events: before the post it is set when the entry has been emptied,
    // and after the post it tells the handler to delete the row. It must come back false, or the
    // next ordinary post would delete its row as well.
    bool emptied = false;
    children->beforePost = [&emptied](DataSet &dataSet) { TStaffMultiBeforePost(dataSet, emptied); };
    children->afterPost = [&emptied](DataSet &dataSet) { TStaffMultiAfterPost(dataSet, emptied); };
    QVERIFY(children->locate("Name", "Tom"));
    children->edit();
    children->fieldByName("Name")->clear();
    children->post();
    QVERIFY(!emptied);
    // A new cursor reads what is stored, so the result does not depend on what the posting cursor
    // still holds.
    auto fresh = m_fixture->newCursor("Children");
    QCOMPARE(fresh->recordCount(), 1);
    QVERIFY(fresh->locate("Name", "Sue"));
    // An ordinary post deletes nothing.
    children->first();
    children->edit();
    children->fieldByName("Name")->setValue("Susan");
    children->post();
    QCOMPARE(m_fixture->newCursor("Children")->recordCount(), 1);
}

// The three cursors differ only in their component name, and TMedicalAfterInsert picks the
// indicator from it.
void TestPanelsFilters::newMedicalRows_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("indicator");
    QTest::newRow("allergy") << "TMedical" << "A";
    QTest::newRow("ailment") << "TMedical2" << "L";
    QTest::newRow("disability") << "TMedical3" << "D";
}

void TestPanelsFilters::newMedicalRows()
{
    QFETCH(QString, component);
    QFETCH(QString, indicator);
    auto staff = m_fixture->newCursor("Staff");
    QVERIFY(staff->locate("Code", HrFixture::StaffNguyen));
    auto medical = m_fixture->newCursor("Medical");
    medical->setName(component);
    // The staff code is taken from the row the staff cursor stands on, so that cursor has to be
    // placed before the append.
    medical->afterInsert = [&staff](DataSet &dataSet) { TMedicalAfterInsert(dataSet, *staff); };
    medical->append();
    QCOMPARE(medical->fieldByName("Indicator")->asString(), indicator);
    QCOMPARE(medical->fieldByName("StaffCode")->asInteger(), HrFixture::StaffNguyen);
    // The flag has to be an explicit false on a new row, not null.
    QCOMPARE(medical->fieldByName("MedicineFlag")->value(), QVariant(false));
    medical->cancel();
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
}

// The bits in which choose the tests, and passing one is enough. Bit 8 compares the security
// level: at 5 with below, level 3 is seen and 6 is not, and without below only 5 is. Bits 2, 4 and
// 16 go by the list of codes. A missing level never passes the level test.
void TestPanelsFilters::staffView_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("below");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QVariant>("securityLevel");
    QTest::addColumn<bool>("seen");
    QTest::newRow("level 3 at 5 with below") << 8 << 5 << true << qint64(1) << QVariant(3) << true;
    QTest::newRow("level 3 at 5 without below") << 8 << 5 << false << qint64(1) << QVariant(3) << false;
    QTest::newRow("level 5 at 5 without below") << 8 << 5 << false << qint64(1) << QVariant(5) << true;
    QTest::newRow("level 6 at 5 with below") << 8 << 5 << true << qint64(1) << QVariant(6) << false;
    QTest::newRow("no level") << 8 << 5 << true << qint64(1) << QVariant() << false;
    QTest::newRow("subordinate in the list") << 2 << 0 << false << qint64(1001) << QVariant() << true;
    QTest::newRow("own details in the list") << 4 << 0 << false << qint64(1001) << QVariant() << true;
    QTest::newRow("chosen locations, not in the list") << 16 << 0 << false << qint64(1) << QVariant() << false;
    // Code 1 is not in the list, but level 4 lies below 5, so the level bit alone lets it through.
    QTest::newRow("list or level") << (2 | 8) << 5 << true << qint64(1) << QVariant(4) << true;
    // The code is in the list, but no bit asks for the list, and level 1 is not 5, so the record
    // stays hidden.
    QTest::newRow("the list without a list bit") << 8 << 5 << false << qint64(1001) << QVariant(1) << false;
}

void TestPanelsFilters::staffView()
{
    QFETCH(int, which);
    QFETCH(int, level);
    QFETCH(bool, below);
    QFETCH(qint64, code);
    QFETCH(QVariant, securityLevel);
    QFETCH(bool, seen);
    const QSet<qint64> visible{1001, 1002};
    const ViewScope scope{which, level, below};
    QCOMPARE(staffVisible(code, securityLevel, visible, scope), seen);

    // The back end's condition agrees with the record callback.
    auto staff = m_fixture->newCursor("Staff");
    // For code 1001 the new row is stored as 5001 and the lookup below goes to
    // HrFixture::StaffSmith. The other code, 1, is stored and looked up as it is.
    m_fixture->addRow("Staff", {{"Code", code == 1001 ? 5001 : code}, {"SecurityLevel", securityLevel}});
    staff->setFilter(staffFilter(visible, scope));
    staff->setFiltered(true);
    // A locate on a filtered cursor finds only rows that pass, so its result can be compared
    // directly with what the callback answered.
    QCOMPARE(staff->locate("Code", code == 1001 ? HrFixture::StaffSmith : code), seen);
}

void TestPanelsFilters::staffFilterOnTheBackEnd()
{
    auto staff = m_fixture->newCursor("Staff");
    staff->setFilter("Surname <> 'Nobody'");
    staff->setFiltered(true);
    // The security condition is joined to the filter already set, with each part in brackets, so
    // neither can loosen the other.
    applySecurityFilter(*staff, staffFilter({HrFixture::StaffSmith, HrFixture::StaffNguyen}, {2, 0, false}));
    QCOMPARE(staff->recordCount(), 2);
    QVERIFY(!staff->locate("Code", HrFixture::StaffBrown));
    QVERIFY(staff->filter().startsWith("(Surname <> 'Nobody') and ("));
    // An empty list sees nobody.
    staff->setFilter(staffFilter({}, {2, 0, false}));
    // An empty list has to become a condition that no row meets. Dropping the condition instead
    // would show everybody.
    QCOMPARE(staff->recordCount(), 0);
}

void TestPanelsFilters::areaFilterSeesRecordsWithoutArea()
{
    // Area 0 and a null area both mean no area, and such hazards stay visible whatever areas the
    // user may see. Only 6004, in an area outside the list, is hidden.
    m_fixture->addRow("Hazard", {{"Code", 6002}, {"AreaCode", 0}});
    m_fixture->addRow("Hazard", {{"Code", 6003}});
    m_fixture->addRow("Hazard", {{"Code", 6004}, {"AreaCode", HrFixture::PaintShop}});
    m_fixture->addRow("Hazard", {{"Code", 6005}, {"AreaCode", HrFixture::Workshop}});
    auto hazards = m_fixture->newCursor("Hazard");
    applySecurityFilter(*hazards, areaFilter(true, {HrFixture::Workshop}));
    for (qint64 code : {6002, 6003, 6005})
        QVERIFY2(hazards->locate("Code", code), qPrintable(QString::number(code)));
    QVERIFY(!hazards->locate("Code", 6004));
    QVERIFY(areaCodeVisible(QVariant(), {}));
    QVERIFY(areaCodeVisible(0, {}));
    QVERIFY(!areaCodeVisible(HrFixture::PaintShop, {HrFixture::Workshop}));
    // The area tables themselves go by their own code.
    auto areas = m_fixture->newCursor("Area");
    // With false the condition goes by the table's own Code and not by AreaCode, so a single area
    // is left.
    applySecurityFilter(*areas, areaFilter(false, {HrFixture::Workshop}));
    QCOMPARE(areas->recordCount(), 1);
    QVERIFY(areas->locate("Code", HrFixture::Workshop));
}

void TestPanelsFilters::visibleCodesAreNotCapped()
{
    MemTable list;
    list.addField("StaffCode", FieldType::Integer);
    list.open();
    // The list is long enough to show a limit on the number of codes taken over, and the last code
    // is checked by itself as the first one a limit would lose.
    for (int code = 1; code <= 2500; ++code) {
        list.append();
        list.fieldByName("StaffCode")->setValue(code);
        list.post();
    }
    const QSet<qint64> codes = visibleCodes(list, "StaffCode");
    QCOMPARE(codes.size(), 2500);
    QVERIFY(codes.contains(2500));
}

QTEST_GUILESS_MAIN(TestPanelsFilters)
#include "tst_panelsfilters.moc"
