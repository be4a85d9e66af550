// Record visibility by user: the visibility lists a restricted user's view builds when a kind's
// tables open, and the security filters that hold the record tables and lookups to them.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/filters/ListFilters.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/panels/LocationPositionSync.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "shared/ShareState.h"

#include <QTest>

using HR = HrFixture;

namespace {

// These are separate bits of UserViewWhich and are combined with a bitwise or: Subordinates |
// Chosen gives 2 + 16 = 18.
constexpr int Subordinates = 2, OwnDetails = 4, Chosen = 16;
constexpr int StaffKind = 2, HazardKind = 6, StructureKind = 11;

// Opens the data set if it is closed and leaves it open at its end, so a caller that needs a
// current row must move there again. Equal codes fall together in the set; where the number of
// rows matters, recordCount is compared instead.
QSet<qint64> codesOf(Engine::DataSet &dataSet, const QString &field = QStringLiteral("Code"))
{
    if (!dataSet.isActive())
        dataSet.open();
    QSet<qint64> codes;
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        codes.insert(dataSet.fieldByName(field)->asInteger());
    return codes;
}

} // namespace

// Each test chooses a view with viewAs, opens the tables of a kind with open and compares the
// codes that codesOf reads through the filters. The view must be set first, because the lists are
// built while the tables open. Qt Test runs init and cleanup around every test function, so each
// starts with new tables and modules.
class TestVisibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void subordinatesAndLocationsBuildOnceAndFilterAgain();
    void aClosedListIsBuiltAgainAndTheLocationStepEndsTheRoutine();
    void subordinatesOfAnUnlinkedLoginSeeNoEmployee();
    void chosenLocationBringsTheEmployeesBelowIt();
    void areaUserSeesChosenAreasAndRowsWithoutArea();
    void listFiltersKeepTheSecurityFilter();

private:
    // Looks the data set up anew on each call, so the name reaches the present m_custom even after
    // a test has replaced the module.
    Engine::DataSet &custom(const char *name) { return m_custom->dataSet(QLatin1String(name)); }
    Engine::DataSet &second(const char *name) { return m_custom->secondModule()->dataSet(QLatin1String(name)); }
    // The contact goes to two places, as an int and as a qint64, and both must agree. This is
    // state of the whole process, which cleanup resets.
    void viewAs(int which, qint64 contact)
    {
        ShareState::instance().UserViewWhich = which;
        MainWindowServices::values().UserContactCode = int(contact);
        AdministrationServices::values().UserLinkedContact = contact;
    }
    void open(int kind)
    {
        // Without clearing these marks, a second open in the same test could find the kind already
        // opened and skip the step being tested.
        AppState::instance().kindTablesOpened.fill(false);
        m_custom->OpenTables(QStringLiteral("Screen"), kind);
    }

    // Declared in the order of creation, so destruction runs the other way, as in cleanup: the
    // modules go before the fixture they work on.
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TCommonTables> m_common;
    std::unique_ptr<TCustomTables> m_custom;
};

void TestVisibility::init()
{
    // The tables must exist in both databases before the modules are created on them.
    m_fixture = std::make_unique<HrFixture>();
    for (const char *database : {"DBCommon", "DBCustom"})
        m_fixture->createTables(QLatin1String(database));
    m_common = std::make_unique<TCommonTables>(TCommonTables::Security{});
    QVERIFY(m_common->create());
    m_custom = std::make_unique<TCustomTables>(m_fixture->locationSettings());
    QVERIFY(m_custom->create());
    // With every right granted, a row that is not seen is held back by the visibility lists and
    // not by a right.
    AdministrationServices::values().UserRights = Rights::all(true);
    AppState::instance().userCode = HR::UserCode;
    MainWindowServices::RecordKindServices &services = MainWindowServices::recordKindServices();
    services = {};
    services.FormVisible = [](int) { return true; };
    services.TabVisible = [](int, int) { return true; };
    CustomData::installLocationPositionSync();
}

void TestVisibility::cleanup()
{
    // The modules are released before the fixture whose tables they use. The shared values are
    // then emptied, or one test's view and options would carry over into the next.
    m_custom.reset();
    m_common.reset();
    MainWindowServices::recordKindServices() = {};
    MainWindowServices::values() = {};
    AdministrationServices::values() = {};
    AdministrationServices::optionsInForce() = {};
    ShareState::instance().UserViewWhich = 0;
    m_fixture.reset();
}

void TestVisibility::subordinatesAndLocationsBuildOnceAndFilterAgain()
{
    viewAs(Subordinates | Chosen, HR::ContactSmith);
    open(StaffKind);
    // Smith's position and everything below it, and everyone at the Factory and below.
    QCOMPARE(codesOf(second("memStaff"), "StaffCode"), (QSet<qint64>{HR::StaffSmith, HR::StaffBrown, HR::StaffNguyen, 0}));
    QCOMPARE(codesOf(second("memLocation"), "LocationCode"), (QSet<qint64>{HR::Factory, HR::AssemblyLine}));
    QCOMPARE(codesOf(custom("TStaff")), (QSet<qint64>{HR::StaffSmith, HR::StaffBrown, HR::StaffNguyen}));
    QCOMPARE(codesOf(custom("TLocation")), (QSet<qint64>{HR::Factory, HR::AssemblyLine}));
    QVERIFY(codesOf(custom("TPosition")).contains(HR::ProductionManager));

    // A list filter dropped the restriction once; the next opening puts it back without
    // building the lists again.
    custom("TStaff").setFilter(QString());
    custom("TPosition").setFilter(QString());
    // The extra row marks the list: a rebuilt list would lose it. The list had four rows, so 4 + 1
    // = 5 after the next opening proves it was kept.
    second("memStaff").append();
    second("memStaff").fieldByName("StaffCode")->setValue(4242);
    second("memStaff").post();
    open(StructureKind);
    QCOMPARE(second("memStaff").recordCount(), 5);
    QCOMPARE(codesOf(custom("TStaff")), (QSet<qint64>{HR::StaffSmith, HR::StaffBrown, HR::StaffNguyen}));
    // Comparing with the list itself shows that the filter emptied above is back and lets through
    // exactly the listed positions.
    QCOMPARE(codesOf(custom("TPosition")), codesOf(second("memPosition"), "PositionCode"));
}

void TestVisibility::aClosedListIsBuiltAgainAndTheLocationStepEndsTheRoutine()
{
    viewAs(Chosen | OwnDetails, HR::ContactSmith);
    open(StaffKind);
    // Own details add Smith to the employees at the chosen locations.
    QCOMPARE(codesOf(custom("TStaff")), (QSet<qint64>{HR::StaffSmith, HR::StaffBrown, HR::StaffNguyen}));

    // The contacts window closes the staff list: with the locations built, steps 3 and 4 do not
    // run again, so nothing reopens it.
    second("memStaff").close();
    open(StaffKind);
    QVERIFY(!second("memStaff").isActive());

    // A subordinate view builds a closed list again.
    viewAs(Subordinates | Chosen, HR::ContactBrown);
    open(StaffKind);
    QVERIFY(second("memStaff").isActive());
    // The view now belongs to Brown and lacks the own details bit, so Smith drops out.
    QCOMPARE(codesOf(custom("TStaff")), (QSet<qint64>{HR::StaffBrown, HR::StaffNguyen}));
}

void TestVisibility::subordinatesOfAnUnlinkedLoginSeeNoEmployee()
{
    viewAs(Subordinates, -1);
    open(StaffKind);
    // An empty list has to mean no rows; taken as no restriction, it would show every employee.
    QCOMPARE(custom("TStaff").recordCount(), 0);
    QCOMPARE(custom("TPosition").recordCount(), 0);

    // Linked to a contact without a staff row: the same.
    m_custom.reset();
    // A new module starts with unbuilt lists, so the result cannot come from those of the unlinked
    // login. The old module is released first, so the two never exist together.
    m_custom = std::make_unique<TCustomTables>(m_fixture->locationSettings());
    QVERIFY(m_custom->create());
    viewAs(Subordinates, HR::ContactJones);
    open(StaffKind);
    QCOMPARE(custom("TStaff").recordCount(), 0);
}

void TestVisibility::chosenLocationBringsTheEmployeesBelowIt()
{
    viewAs(Chosen, HR::ContactSmith);
    open(StructureKind);
    // Brown at the Factory, Nguyen at the Assembly Line below it; Smith at Head Office is not seen.
    QCOMPARE(codesOf(custom("TStaff")), (QSet<qint64>{HR::StaffBrown, HR::StaffNguyen}));
}

void TestVisibility::areaUserSeesChosenAreasAndRowsWithoutArea()
{
    constexpr qint64 PlantHazard = 6002, NoAreaHazard = 6003;
    // Plant is not among the chosen areas, so this hazard must stay hidden, while the next one has
    // no AreaCode and must be seen.
    m_fixture->addRow("Hazard", {{"Code", PlantHazard}, {"Description", "Spill"}, {"AreaCode", HR::Plant}, {"Active", true}});
    m_fixture->addRow("Hazard", {{"Code", NoAreaHazard}, {"Description", "Noise"}, {"Active", true}});
    viewAs(Chosen, HR::ContactSmith);
    // Must be set before the opening, which decides there whether to build the area list.
    AdministrationServices::optionsInForce().UserSelectedAreasOnly = true;
    open(HazardKind);
    QCOMPARE(codesOf(second("memArea"), "AreaCode"), (QSet<qint64>{HR::Workshop, HR::PaintShop}));
    QCOMPARE(codesOf(custom("TArea")), (QSet<qint64>{HR::Workshop, HR::PaintShop}));
    QCOMPARE(codesOf(custom("THazard")), (QSet<qint64>{HR::Hazard, NoAreaHazard}));
    // The selection combos' lookups offer the same rows.
    Engine::DataSet &lookup = custom("FHazardLookup");
    lookup.open();
    QCOMPARE(codesOf(lookup), (QSet<qint64>{HR::Hazard, NoAreaHazard}));
    // Only the filter text is checked for these lookups; the name is passed along to tell which
    // one failed.
    for (const char *name : {"FCommitteeLookup", "FEquipmentLookup", "FIncidentLookup"})
        QVERIFY2(CustomData::securityFilterOf(custom(name)).contains("AreaCode"), name);

    // Without the option no area list is built.
    second("memArea").close();
    // The list was closed first, since one left open from the earlier opening would still be
    // active and the check below would fail.
    AdministrationServices::optionsInForce().UserSelectedAreasOnly = false;
    open(HazardKind);
    QVERIFY(!second("memArea").isActive());
}

void TestVisibility::listFiltersKeepTheSecurityFilter()
{
    viewAs(Chosen, HR::ContactSmith);
    open(StructureKind);
    Engine::DataSet &staff = custom("TStaff");
    staff.open();
    CustomData::ApplyListFilters(staff, QStringLiteral("Surname = 'Nguyen'"), QString());
    QCOMPARE(codesOf(staff), QSet<qint64>{HR::StaffNguyen});
    // Smith exists but is outside the chosen location. Both filters together give 0 rows; a list
    // filter that replaced the security filter would give 1.
    CustomData::ApplyListFilters(staff, QStringLiteral("Surname = 'Smith'"), QString());
    QCOMPARE(staff.recordCount(), 0);
    // Empty list filters remove only their own part, so two employees remain and not the whole
    // table.
    CustomData::ApplyListFilters(staff, QString(), QString());
    QCOMPARE(codesOf(staff), (QSet<qint64>{HR::StaffBrown, HR::StaffNguyen}));
}

// Runs without a GUI application. The moc file is included below because the class with Q_OBJECT
// is declared in this source file.
QTEST_GUILESS_MAIN(TestVisibility)
#include "tst_visibility.moc"
