// Areas through the custom module's handlers: the contact slots and the contact a child takes from
// its parent, the location's policies, the timesheet roll-up in both forms, the default periods of
// a new area and the subtraction of a deleted area's durations.

#include "tst_postingmodules.h"

#include "TestBackend.h"

#include "engine/Errors.h"
#include "engine/MemTable.h"
#include "shared/OptionValues.h"
#include "shared/custom/CustomDataShare.h"

using namespace Engine;

namespace {

constexpr qint64 Safety = 10501;                 // a contact type
// The period codes are built from these: chainOfAreas stores the March row of area n under 5000 +
// n, so area 33 has period 5033. The checks spell those codes out as numbers and have to change
// along with these values.
constexpr qint64 Sub33 = 33, Sub34 = 34, Sub35 = 35; // below Paint Shop: 33 -> 34, and 35 beside 33
const QDate March(2024, 3, 1), April(2024, 4, 1);

} // namespace

// Each test runs on its own set of modules. It puts rows into the tables with addRow, then sets a
// field, posts a dataset or calls a handler of m->custom, and reads the outcome back with stored,
// countRows or durationOf. The tree the tests lean on is Plant 30, Workshop 31 and Paint Shop 32,
// each the parent of the next; chainOfAreas adds 33, 34 and 35 below it.
class TestPostingAreas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    // Qt Test calls this after a failed test too. Without it the assignment in init would build
    // the new modules while the old ones still existed.
    void cleanup() { m.reset(); }

    void theSameContactTypeInBothSlotsIsRefusedSilently();
    void aContactPassesDownTheBranchesThatTakeIt();
    void policiesFollowTheAreasLocation();
    void newGuidelinesAndPoliciesTakeTheirWebVisibility();
    void parentAndFirstChildCodes();

    void aDurationChangeRollsUpAndDownTheTable();
    void aDurationChangeRollsUpAndDownTheScreensCopy();
    void aStoredCycleEndsTheWalks();
    void aNewAreaTakesThePeriodsOfTheNearestArea_data();
    void aNewAreaTakesThePeriodsOfTheNearestArea();
    void aDeletedAreasDurationsLeaveEveryAncestor();

private:
    void addArea(qint64 code, qint64 parent, const char *name);
    void addPeriod(qint64 code, qint64 area, const QDate &start, double duration);
    double durationOf(qint64 code) { return m->stored(QStringLiteral("AreaTimesheet"), code, QStringLiteral("Duration")).toDouble(); }
    void chainOfAreas();

    std::unique_ptr<PostingModules> m;
};

void TestPostingAreas::init()
{
    m = std::make_unique<PostingModules>();
    // AppState is shared by the whole program and is not renewed with m, so the record kind is set
    // before each test.
    AppState::instance().currentRecordKind = 10;
}

void TestPostingAreas::addArea(qint64 code, qint64 parent, const char *name)
{
    m->addRow(QStringLiteral("Area"), {{"Code", code}, {"Name", name}, {"ParentCode", parent}, {"Active", true}});
}

void TestPostingAreas::addPeriod(qint64 code, qint64 area, const QDate &start, double duration)
{
    // The end is the day before the same date of the next month: 1 March gives 31 March, 1 April
    // gives 30 April. The unit is hours, so Duration and DurationHours hold the same figure.
    m->addRow(QStringLiteral("AreaTimesheet"), {{"Code", code},
                                                {"AreaCode", area},
                                                {"PeriodStart", start},
                                                {"PeriodEnd", start.addMonths(1).addDays(-1)},
                                                {"Duration", duration},
                                                {"DurationType", HrFixture::UnitHours},
                                                {"DurationHours", duration}});
}

// Plant / Workshop / Paint Shop / 33 / 34, with 35 a later child of Paint Shop; a March row for
// each, and an April row for Workshop.
void TestPostingAreas::chainOfAreas()
{
    // Booth has a lower code than Drying Room, is added first and comes first by name, so 33 is
    // the first child of Paint Shop in whichever of these orders the children are read.
    addArea(Sub33, HrFixture::PaintShop, "Booth");
    addArea(Sub34, Sub33, "Booth Filter");
    addArea(Sub35, HrFixture::PaintShop, "Drying Room");
    const qint64 areas[] = {HrFixture::Plant, HrFixture::Workshop, HrFixture::PaintShop, Sub33, Sub34, Sub35};
    for (const qint64 area : areas)
        addPeriod(5000 + area, area, March, 10);
    // A roll-up that matched the area alone and not the period would change this row as well.
    addPeriod(6031, HrFixture::Workshop, April, 10);
}

void TestPostingAreas::theSameContactTypeInBothSlotsIsRefusedSilently()
{
    for (const char *slot : {"TAreaContact", "TAreaContact2"})
        m->filtered(QLatin1String(slot), QStringLiteral("AreaCode = 31"));
    DataSet &areas = m->opened(QStringLiteral("TArea"));
    QVERIFY(areas.locate(QStringLiteral("Code"), HrFixture::Workshop));
    areas.edit();
    areas.fieldByName(QStringLiteral("SetContactType1"))->setAsInteger(Safety);
    // The second slot is refused during the assignment, before any post. The exception leaves the
    // field empty and the edit open, so another type can still be entered in the same edit.
    QVERIFY_THROWS_EXCEPTION(Engine::Abort, areas.fieldByName(QStringLiteral("SetContactType2"))->setAsInteger(Safety));
    QVERIFY(areas.fieldByName(QStringLiteral("SetContactType2"))->isNull());
    areas.fieldByName(QStringLiteral("SetContactType2"))->setAsInteger(Safety + 1);
    QVERIFY2(m->fixture->ui.dialogs.isEmpty(), qPrintable(m->fixture->ui.dialogs.value(0).text));
    areas.cancel();
}

// Brown is handed down from Plant. A row with ParentFlag takes the new contact and passes it on; a
// row without it keeps its own and ends that branch, which is why 704 stays with Nguyen although
// its own flag is set.
void TestPostingAreas::aContactPassesDownTheBranchesThatTakeIt()
{
    addArea(Sub33, HrFixture::PaintShop, "Booth");
    addArea(Sub35, HrFixture::Workshop, "Store");
    const auto contactRow = [&](qint64 code, qint64 area, bool fromParent, qint64 contact) {
        m->addRow(QStringLiteral("AreaContact"), {{"Key", code},
                                                  {"AreaCode", area},
                                                  {"ContactType", Safety},
                                                  {"ParentFlag", fromParent},
                                                  {"ContactCode", contact}});
    };
    contactRow(701, HrFixture::Plant, false, HrFixture::ContactSmith);
    contactRow(702, HrFixture::Workshop, true, HrFixture::ContactSmith);
    contactRow(703, HrFixture::PaintShop, false, HrFixture::ContactNguyen); // its own contact
    contactRow(704, Sub33, true, HrFixture::ContactNguyen);
    contactRow(705, Sub35, true, HrFixture::ContactSmith);

    m->custom->AreaContactChildren(HrFixture::Plant, Safety, HrFixture::ContactBrown);
    // A new cursor is opened for every read, so the value does not come from a record buffered
    // earlier. An empty ContactCode turns into 0 through toLongLong, so the check after the
    // clearing call accepts null and 0 alike.
    const auto contactOf = [&](qint64 key) {
        std::unique_ptr<TtvnDBISAMTable> rows = m->fixture->newCursor(QStringLiteral("AreaContact"));
        return rows->lookup(QStringLiteral("Key"), {key}, QStringLiteral("ContactCode")).value(0).toLongLong();
    };
    QCOMPARE(contactOf(702), HrFixture::ContactBrown);
    QCOMPARE(contactOf(705), HrFixture::ContactBrown);
    QCOMPARE(contactOf(703), HrFixture::ContactNguyen);
    QCOMPARE(contactOf(704), HrFixture::ContactNguyen); // below an area with its own contact

    // No contact clears the inherited ones.
    m->custom->AreaContactChildren(HrFixture::Plant, Safety, 0);
    QCOMPARE(contactOf(702), 0);
    QVERIFY(m->errors().isEmpty());
}

void TestPostingAreas::policiesFollowTheAreasLocation()
{
    m->addRow(QStringLiteral("LocationPolicy"), {{"Code", 801}, {"LocationCode", HrFixture::Factory}, {"IsGuideline", true}});
    m->addRow(QStringLiteral("LocationPolicy"), {{"Code", 802}, {"LocationCode", HrFixture::Factory}});
    // Policy 801 is marked as a guideline and 811 shows itself in it, so 801 has to move with the
    // area. Policy 802 has neither mark and has to stay, although 812 names it.
    m->addRow(QStringLiteral("AreaGuideline"),
              {{"Code", 811}, {"AreaCode", HrFixture::Workshop}, {"PolicyCode", 801}, {"ShowInPolicyFlag", true}});
    m->addRow(QStringLiteral("AreaGuideline"),
              {{"Code", 812}, {"AreaCode", HrFixture::Workshop}, {"PolicyCode", 802}, {"ShowInPolicyFlag", false}});
    DataSet &areas = m->opened(QStringLiteral("TArea"));
    QVERIFY(areas.locate(QStringLiteral("Code"), HrFixture::Workshop));
    areas.edit();
    areas.fieldByName(QStringLiteral("LocationCode"))->setAsInteger(HrFixture::AssemblyLine);
    QCOMPARE(m->stored(QStringLiteral("LocationPolicy"), 801, QStringLiteral("LocationCode")).toLongLong(),
             HrFixture::AssemblyLine);
    QCOMPARE(m->stored(QStringLiteral("LocationPolicy"), 802, QStringLiteral("LocationCode")).toLongLong(), HrFixture::Factory);
    areas.cancel();

    // While a new area is made nothing follows.
    AppState::instance().newAreaRunning = true;
    areas.edit();
    areas.fieldByName(QStringLiteral("LocationCode"))->setAsInteger(HrFixture::HeadOffice);
    // Assembly Line is left from the first edit: the policy moved on the assignment itself, and
    // cancelling the area did not take it back. With newAreaRunning set, the assignment of Head
    // Office does not reach it.
    QCOMPARE(m->stored(QStringLiteral("LocationPolicy"), 801, QStringLiteral("LocationCode")).toLongLong(),
             HrFixture::AssemblyLine);
    areas.cancel();
}

void TestPostingAreas::newGuidelinesAndPoliciesTakeTheirWebVisibility()
{
    OptionValues::setBoolean(m->fixture->options(), QStringLiteral("areaGuidNewWebVisible"), true);
    OptionValues::setBoolean(m->fixture->options(), QStringLiteral("areaGuidNewToAll"), false);
    OptionValues::setBoolean(m->fixture->options(), QStringLiteral("strucPolNewWebVisible"), false);
    DataSet &guidelines = m->filtered(QStringLiteral("TAreaGuideline"), QStringLiteral("AreaCode = 31"));
    guidelines.append();
    QCOMPARE(guidelines.fieldByName(QStringLiteral("webVisible"))->asBoolean(), true);
    QCOMPARE(guidelines.fieldByName(QStringLiteral("webVisibleToAll"))->asBoolean(), false);
    QCOMPARE(guidelines.fieldByName(QStringLiteral("AreaCode"))->asInteger(), HrFixture::Workshop);
    guidelines.cancel();
    DataSet &policies = m->filtered(QStringLiteral("TLocationPolicy"), QStringLiteral("LocationCode = 11"));
    policies.append();
    // With its option off the policy's flag is left null, not set to false. The guideline above
    // gets a definite false in webVisibleToAll, because its first option is on.
    QVERIFY(policies.fieldByName(QStringLiteral("webVisible"))->isNull());
    QCOMPARE(policies.fieldByName(QStringLiteral("LocationCode"))->asInteger(), HrFixture::Factory);
    policies.cancel();
}

void TestPostingAreas::parentAndFirstChildCodes()
{
    chainOfAreas();
    DataSet &lookup = m->opened(QStringLiteral("FAreaLookup"));
    QCOMPARE(m->custom->GetParentAreaCode(lookup, HrFixture::PaintShop), HrFixture::Workshop);
    // The root area, code 0 and a code with no area all give 0, so a caller cannot tell a root
    // from an unknown area by the result.
    QCOMPARE(m->custom->GetParentAreaCode(lookup, HrFixture::Plant), 0);
    QCOMPARE(m->custom->GetParentAreaCode(lookup, 0), 0);
    QCOMPARE(m->custom->GetParentAreaCode(lookup, 999), 0);
    QCOMPARE(m->custom->GetChildAreaCode(lookup, HrFixture::PaintShop), Sub33);
    QCOMPARE(m->custom->GetChildAreaCode(lookup, Sub34), 0);
    // Whatever index the two methods search by, the caller's dataset must be on idxName
    // afterwards.
    QCOMPARE(dynamic_cast<Engine::Table &>(lookup).indexName(), QStringLiteral("idxName"));
}

void TestPostingAreas::aDurationChangeRollsUpAndDownTheTable()
{
    chainOfAreas();
    // Loaded before the post, so that the hours per unit are known when DurationHours is worked
    // out.
    CustomDataShare::LoadCodeTableFloat(m->dataSet(QStringLiteral("QCourseDur"))); // the hours of each unit
    DataSet &timesheets = m->filtered(QStringLiteral("TAreaTimesheet"), QStringLiteral("AreaCode = 32"));
    QVERIFY(timesheets.locate(QStringLiteral("Code"), 5032));
    timesheets.edit();
    // From 10 to 15 is a change of 5, and the March rows on the path go from 10 to 15 with it.
    // Upwards both ancestors are on the path; downwards it is one child per level, 33 and then 34,
    // which leaves 35 at 10.
    timesheets.fieldByName(QStringLiteral("Duration"))->setAsFloat(15);
    timesheets.post();
    QCOMPARE(durationOf(5032), 15.0);
    QCOMPARE(durationOf(5031), 15.0); // parent
    QCOMPARE(durationOf(5030), 15.0); // grandparent
    QCOMPARE(durationOf(5033), 15.0); // first child
    QCOMPARE(durationOf(5034), 15.0); // its first child
    QCOMPARE(durationOf(5035), 10.0); // a later child
    QCOMPARE(durationOf(6031), 10.0); // another period
    QCOMPARE(m->stored(QStringLiteral("AreaTimesheet"), 5030, QStringLiteral("DurationHours")).toDouble(), 15.0);
}

void TestPostingAreas::aDurationChangeRollsUpAndDownTheScreensCopy()
{
    // The copy holds the tree and the durations in one table, so parents and children can be found
    // in its own rows. PeriodStart is left empty in all of them, so they do not differ in period.
    MemTable copy;
    copy.addField(QStringLiteral("AreaCode"), FieldType::Integer);
    copy.addField(QStringLiteral("ParentCode"), FieldType::Integer);
    copy.addField(QStringLiteral("PeriodStart"), FieldType::Date);
    copy.addField(QStringLiteral("Duration"), FieldType::Float);
    copy.addField(QStringLiteral("ChangedFlag"), FieldType::Boolean);
    copy.open();
    const QList<QPair<qint64, qint64>> rows = {{30, 0}, {31, 30}, {32, 31}, {33, 32}, {34, 33}, {35, 32}};
    for (const auto &[area, parent] : rows) {
        copy.append();
        copy.fieldByName(QStringLiteral("AreaCode"))->setAsInteger(area);
        copy.fieldByName(QStringLiteral("ParentCode"))->setAsInteger(parent);
        copy.fieldByName(QStringLiteral("Duration"))->setAsFloat(10);
        copy.fieldByName(QStringLiteral("ChangedFlag"))->setAsBoolean(false);
        copy.post();
    }
    // AreaTimesheetRollUp gets no area code: it starts from the row the cursor is on, so the
    // locate has to come first.
    QVERIFY(copy.locate(QStringLiteral("AreaCode"), 32));
    m->custom->AreaTimesheetRollUp(copy, QStringLiteral("Duration"), 5);
    QCOMPARE(copy.fieldByName(QStringLiteral("AreaCode"))->asInteger(), 32); // back on its row
    QMap<qint64, QPair<double, bool>> seen;
    for (copy.first(); !copy.eof(); copy.next())
        seen[copy.fieldByName(QStringLiteral("AreaCode"))->asInteger()] = {
            copy.fieldByName(QStringLiteral("Duration"))->asFloat(),
            copy.fieldByName(QStringLiteral("ChangedFlag"))->asBoolean()};
    QCOMPARE(seen.value(30), qMakePair(15.0, true));
    QCOMPARE(seen.value(31), qMakePair(15.0, true));
    // The difference of 5 is added to the other rows on the path, not to the row the walk starts
    // from. That one stays at 10, so a caller has to set its new duration itself.
    QCOMPARE(seen.value(32), qMakePair(10.0, true)); // the changed row itself, marked to be saved
    QCOMPARE(seen.value(33), qMakePair(15.0, true));
    QCOMPARE(seen.value(34), qMakePair(15.0, true));
    QCOMPARE(seen.value(35), qMakePair(10.0, false));
}

void TestPostingAreas::aStoredCycleEndsTheWalks()
{
    // Plant's parent is stored as Paint Shop: parents and children go round until an area repeats.
    addPeriod(5030, HrFixture::Plant, March, 10);
    addPeriod(5031, HrFixture::Workshop, March, 10);
    addPeriod(5032, HrFixture::PaintShop, March, 10);
    std::unique_ptr<TtvnDBISAMTable> areas = m->fixture->newCursor(QStringLiteral("Area"));
    QVERIFY(areas->locate(QStringLiteral("Code"), HrFixture::Plant));
    areas->edit();
    // With this parent the chain closes: 30 goes to 32, 32 to 31 and 31 back to 30.
    areas->fieldByName(QStringLiteral("ParentCode"))->setAsInteger(HrFixture::PaintShop);
    areas->post();
    DataSet &work = m->opened(QStringLiteral("FAreaTimesheetWork"));
    QVERIFY(work.locate(QStringLiteral("Code"), 5031));
    m->custom->AreaTimesheetRollUp(work, QStringLiteral("Duration"), 1);
    // Going up from 31 and going down from it can each reach 30 and 32 once. At 1 hour a time that
    // gives at most 10 + 1 + 1 = 12; more would mean that one walk passed an area twice.
    QVERIFY(durationOf(5030) <= 12.0 && durationOf(5032) <= 12.0);
    m->custom->AreaTimesheetSubtractFromParents(HrFixture::PaintShop, HrFixture::Workshop);
    QVERIFY(m->errors().isEmpty());
}

void TestPostingAreas::aNewAreaTakesThePeriodsOfTheNearestArea_data()
{
    QTest::addColumn<qint64>("newArea");
    QTest::addColumn<int>("periods");
    // Area 110 is below 120 too but has one period, while 117 has two, so the count tells which
    // area was copied. The casts give the column's exact type, which Qt Test requires.
    QTest::newRow("117 is nearest below 120") << qint64(120) << 2;
    // 1117 less 117 is 1000, one past the limit of 999, and 110 is further away still.
    QTest::newRow("none within 999") << qint64(1117) << 0;
}

void TestPostingAreas::aNewAreaTakesThePeriodsOfTheNearestArea()
{
    QFETCH(qint64, newArea);
    QFETCH(int, periods);
    addArea(110, HrFixture::Plant, "Yard");
    addArea(117, HrFixture::Plant, "Dock");
    addPeriod(5110, 110, March, 7);
    addPeriod(5117, 117, March, 8);
    addPeriod(6117, 117, April, 9);
    addArea(newArea, HrFixture::Plant, "New");
    DataSet &timesheets = m->filtered(QStringLiteral("TAreaTimesheet"), QStringLiteral("AreaCode = %1").arg(newArea));
    m->custom->AddAreaTimeSheetDefault(newArea, timesheets);
    QCOMPARE(m->countRows(QStringLiteral("AreaTimesheet"), QStringLiteral("AreaCode = %1").arg(newArea)), periods);
    // The same count again, now with both durations at zero: the dates of 117's periods are taken
    // over, its 8 and 9 hours are not.
    QCOMPARE(m->countRows(QStringLiteral("AreaTimesheet"),
                          QStringLiteral("AreaCode = %1 and Duration = 0 and DurationHours = 0").arg(newArea)),
             periods);
    if (periods)
        QCOMPARE(m->countRows(QStringLiteral("AreaTimesheet"),
                              QStringLiteral("AreaCode = %1 and PeriodStart = '2024-04-01'").arg(newArea)),
                 1);
}

void TestPostingAreas::aDeletedAreasDurationsLeaveEveryAncestor()
{
    addPeriod(5030, HrFixture::Plant, March, 30);
    addPeriod(6030, HrFixture::Plant, April, 30);
    addPeriod(5031, HrFixture::Workshop, March, 20);
    addPeriod(5032, HrFixture::PaintShop, March, 4);
    // A period of Paint Shop that no ancestor has the same bounds for.
    m->addRow(QStringLiteral("AreaTimesheet"), {{"Code", 7032},
                                                {"AreaCode", HrFixture::PaintShop},
                                                {"PeriodStart", April},
                                                {"PeriodEnd", QDate(2024, 4, 15)},
                                                {"Duration", 3}});
    // The first argument is where the walk begins, the second the area whose periods are taken
    // off. Paint Shop's 4 hours for March leave Workshop with 20 - 4 = 16 and Plant with 30 - 4 =
    // 26.
    m->custom->AreaTimesheetSubtractFromParents(HrFixture::Workshop, HrFixture::PaintShop);
    QCOMPARE(durationOf(5031), 16.0);
    QCOMPARE(durationOf(5030), 26.0);
    // Period 7032 starts on 1 April like this one but ends on the 15th, not the 30th. Both dates
    // must agree, so its 3 hours are not taken off the 30.
    QCOMPARE(durationOf(6030), 30.0);
    QCOMPARE(m->stored(QStringLiteral("AreaTimesheet"), 5030, QStringLiteral("DurationHours")).toDouble(), 26.0);
    // Parent 0 means that nothing is above, so no row changes; a second subtraction would have
    // left 12.
    m->custom->AreaTimesheetSubtractFromParents(0, HrFixture::PaintShop);
    QCOMPARE(durationOf(5031), 16.0);
}

// The class with Q_OBJECT is declared in this .cpp, so the moc include has to follow it.
QTEST_GUILESS_MAIN(TestPostingAreas)
#include "tst_posting_areas.moc"
