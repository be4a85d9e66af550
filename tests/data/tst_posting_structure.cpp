// Location and position posts through the custom module's handlers: the employment company of a
// location's positions, and a rename that reaches the positions and incumbents of every location
// below, not only of its direct children.

#include "tst_postingmodules.h"

#include "TestBackend.h"

using namespace Engine;

// Edits rows through the custom module's datasets as a window would, then reads the tables back to
// see what the handlers wrote into positions, areas, staff and employment entries. A test first
// stages its starting state with addRow or with setStored, which writes through a cursor of its
// own, then makes one change on a module dataset and compares m->stored values. Handler failures
// don't throw into the test: they arrive as error dialogs, which m->errors() lists. The record
// kind in AppState has to be set before the post.
class TestPostingStructure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    // QtTest calls this after a test that stopped at a failed check too, so the routines and the
    // fixed clock that PostingModules installs globally are undone before the next test.
    void cleanup() { m.reset(); }

    void level1SetsTheEmploymentCompanyOfTheLocationsPositions();
    void aRenameReachesThePositionsAreasAndIncumbentsBelow();
    void aRenameRewritesAnEmploymentEntryOfAnotherCompany();
    void aRowAnotherProgramHoldsFailsTheWholeRename_data();
    void aRowAnotherProgramHoldsFailsTheWholeRename();
    void aTrackedStaffCursorPostsEachRowItself_data();
    void aTrackedStaffCursorPostsEachRowItself();
    void anIncumbentsActiveFlagKeepsThePositionsLists();
    void aPositionScreenPostAsksTheFirstTabsChecklist();

private:
    // Head Office renamed through the location window's post; errors are the caller's to check.
    void renameHeadOffice()
    {
        DataSet &locations = m->opened(QStringLiteral("TLocation"));
        // A failed QVERIFY returns from this helper only, not from the test that called it; the
        // caller then goes on without the rename and fails at its own comparisons.
        QVERIFY(locations.locate(QStringLiteral("Code"), HrFixture::HeadOffice));
        locations.edit();
        locations.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Head Office East"));
        locations.post();
    }
    void setStored(const QString &table, qint64 code, const HrFixture::Values &values);
    QString staffLevel(qint64 staff, int level)
    {
        return m->stored(QStringLiteral("Staff"), staff, QStringLiteral("LocLevelDescription%1").arg(level)).toString();
    }

    std::unique_ptr<PostingModules> m;
};

void TestPostingStructure::init()
{
    // New modules for each test: rows added or dataset hooks set by one test are gone in the next.
    m = std::make_unique<PostingModules>();
    // The kind the location tests run under. Tests for the staff and position windows overwrite it
    // before they open their dataset.
    AppState::instance().currentRecordKind = 11;
}

void TestPostingStructure::setStored(const QString &table, qint64 code, const HrFixture::Values &values)
{
    // A separate cursor keeps the staging apart from the module's own datasets: their position and
    // edit state are not touched by it.
    std::unique_ptr<TtvnDBISAMTable> cursor = m->fixture->newCursor(table);
    QVERIFY(cursor->locate(QStringLiteral("Code"), code));
    cursor->edit();
    for (const auto &[field, value] : values)
        cursor->fieldByName(field)->setValue(value);
    cursor->post();
}

void TestPostingStructure::level1SetsTheEmploymentCompanyOfTheLocationsPositions()
{
    // A third position at Assembly Line, held by Smith with an employment entry of its own.
    m->addRow(QStringLiteral("Position"), {{"Code", 24}, {"Description", "Fitter"}, {"LocationCode", HrFixture::AssemblyLine}});
    // An employment entry reaches its location in steps: entry 5008 names holding 4008, the
    // holding names position 24, and the position names the Assembly Line. The company change has
    // to follow that chain backwards.
    m->addRow(QStringLiteral("PositionStaff"),
              {{"Code", 4008}, {"PositionCode", 24}, {"ContactCode", HrFixture::ContactSmith}, {"Active", true}});
    m->addRow(QStringLiteral("Employment"), {{"Code", 5008},
                                             {"StaffCode", HrFixture::StaffSmith},
                                             {"PositionStaffCode", 4008},
                                             {"CompanyCode", HrFixture::Acme}});
    // Location 13 is a top level of its own, as its Level1 is its own code, and it belongs to the
    // other company. Pointing Assembly Line at it therefore changes the company too.
    m->addRow(QStringLiteral("Location"),
              {{"Code", 13}, {"Name", "Depot"}, {"Level", 1}, {"Level1", 13}, {"CompanyCode", HrFixture::Bolt}});
    m->opened(QStringLiteral("TStaffEmployment"));
    DataSet &locations = m->opened(QStringLiteral("TLocation"));
    QVERIFY(locations.locate(QStringLiteral("Code"), HrFixture::AssemblyLine));
    locations.edit();
    // Assigning the field is the trigger; the location is not posted in this test.
    locations.fieldByName(QStringLiteral("Level1"))->setAsInteger(13);
    // The edit is dropped, yet the employment entries below are expected to keep the new company:
    // the handler writes them when the field changes, not when the location posts.
    locations.cancel();
    const auto company = [&](qint64 employment) {
        return m->stored(QStringLiteral("Employment"), employment, QStringLiteral("CompanyCode")).toLongLong();
    };
    for (const qint64 employment : {5002, 5004, 5005, 5008}) // the holdings of positions 22, 23 and 24
        QCOMPARE(company(employment), HrFixture::Bolt);
    // Entries outside the moved location keep their company. Entry 5001, for one, belongs to the
    // Managing Director's position at Head Office.
    QCOMPARE(company(5001), HrFixture::Acme);
    QCOMPARE(company(5003), HrFixture::Acme);
    QVERIFY(m->errors().isEmpty());
}

void TestPostingStructure::aRenameReachesThePositionsAreasAndIncumbentsBelow()
{
    // The positions' copies as the location rules left them; Nguyen holds only the grandchild's position.
    setStored(QStringLiteral("Position"), HrFixture::ProductionManager,
              {{"LocLevelDescription1", "Head Office"}, {"LocLevelDescription2", "Factory"}});
    setStored(QStringLiteral("Position"), HrFixture::LineSupervisor,
              {{"LocLevelDescription1", "Head Office"}, {"LocLevelDescription2", "Factory"},
               {"LocLevelDescription3", "Assembly Line"}});
    // PositionCurrentCodes is a list separated by semicolons and is what ties a staff row to its
    // positions here; "22" is the Line Supervisor, two levels below the renamed location.
    setStored(QStringLiteral("Staff"), HrFixture::StaffNguyen, {{"PositionCurrentCodes", "22"}});
    setStored(QStringLiteral("Staff"), HrFixture::StaffBrown, {{"PositionCurrentCodes", "21;22"}});
    renameHeadOffice();
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join('\n')));
    const QString renamed = QStringLiteral("Head Office East");
    // The positions and areas of the location and of both levels below copy the new name.
    for (const qint64 position : {HrFixture::ManagingDirector, HrFixture::ProductionManager, HrFixture::LineSupervisor,
                                  HrFixture::QualityOfficer})
        QCOMPARE(m->stored(QStringLiteral("Position"), position, QStringLiteral("LocLevelDescription1")).toString(), renamed);
    // Only the level that was renamed changes in the copies; the deeper levels keep their text.
    QCOMPARE(m->stored(QStringLiteral("Position"), HrFixture::LineSupervisor, QStringLiteral("LocLevelDescription3")).toString(),
             QStringLiteral("Assembly Line"));
    // The path also holds the names of the lower levels, so the test looks for the new name inside
    // it and doesn't compare the whole text.
    QVERIFY(m->stored(QStringLiteral("Position"), HrFixture::LineSupervisor, QStringLiteral("LocNameWithParents"))
                .toString()
                .contains(renamed));
    for (const qint64 area : {HrFixture::Plant, HrFixture::Workshop, HrFixture::PaintShop}) {
        QCOMPARE(m->stored(QStringLiteral("Area"), area, QStringLiteral("LocLevelDescription1")).toString(), renamed);
        QCOMPARE(m->stored(QStringLiteral("Area"), area, QStringLiteral("LocLevelDescription2")).toString(),
                 QStringLiteral("Factory"));
    }
    // The incumbents' summaries follow their positions' copies.
    QCOMPARE(staffLevel(HrFixture::StaffNguyen, 3), QStringLiteral("Assembly Line"));
    QCOMPARE(staffLevel(HrFixture::StaffNguyen, 1), renamed);
    QCOMPARE(staffLevel(HrFixture::StaffBrown, 1), renamed);
    // Both positions of this employee, 21 and 22, have Factory at level 2, and the summary shows
    // it once, not once per position.
    QCOMPARE(staffLevel(HrFixture::StaffBrown, 2), QStringLiteral("Factory"));
    // Position 21 has no third level, so the text comes from position 22 alone and the empty one
    // adds nothing to it.
    QCOMPARE(staffLevel(HrFixture::StaffBrown, 3), QStringLiteral("Assembly Line"));
    // The marks note changes that a post still has to carry downwards. Once the post is through,
    // both must be down.
    QVERIFY(!m->custom->marks().locationNameChanged);
    QVERIFY(!m->custom->marks().positionDescriptionsChanged);
}

void TestPostingStructure::aRenameRewritesAnEmploymentEntryOfAnotherCompany()
{
    // Smith's entry of the Managing Director's post at Head Office, an Acme location.
    setStored(QStringLiteral("Employment"), 5001, {{"CompanyCode", HrFixture::Bolt}});
    renameHeadOffice();
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join('\n')));
    // The rename touched the name only, but the pass also writes the location's company into the
    // employment entries below, so the differing company staged above is overwritten.
    QCOMPARE(m->stored(QStringLiteral("Employment"), 5001, QStringLiteral("CompanyCode")).toLongLong(), HrFixture::Acme);
}

void TestPostingStructure::aRowAnotherProgramHoldsFailsTheWholeRename_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("code");
    // The two rows stop the pass at different tables, one at a position and one at a staff
    // summary, and both must leave the same untouched state.
    QTest::newRow("a position below") << QStringLiteral("Position") << HrFixture::LineSupervisor;
    QTest::newRow("an incumbent") << QStringLiteral("Staff") << HrFixture::StaffNguyen;
}

void TestPostingStructure::aRowAnotherProgramHoldsFailsTheWholeRename()
{
    QFETCH(QString, table);
    QFETCH(qint64, code);
    // Without position 22 in the list the rename would have no reason to write this staff row, and
    // the held incumbent would not get in its way.
    setStored(QStringLiteral("Staff"), HrFixture::StaffNguyen, {{"PositionCurrentCodes", "22"}});
    // Reads the value stored at the moment of the call: once before the rename for heldLevel, and
    // again at the end to compare with it.
    const auto before = [&](const QString &field) { return m->stored(table, code, field); };
    const QVariant heldLevel = before(QStringLiteral("LocLevelDescription1"));
    std::unique_ptr<TtvnDBISAMTable> other = m->fixture->newCursor(table);
    QVERIFY(other->locate(QStringLiteral("Code"), code));
    // The open edit holds the row for the whole rename, as another program would. It is cancelled
    // only afterwards, so it writes nothing itself and the later reads find the row released.
    other->edit();
    renameHeadOffice();
    other->cancel();
    // One failed pass gives one error, not one for each row that could not be written.
    QCOMPARE(m->errors().size(), 1);
    // Nothing of the pass is kept: not the location's name, its children's copies, the other
    // positions' copies nor the incumbents' summaries.
    QCOMPARE(m->stored(QStringLiteral("Location"), HrFixture::HeadOffice, QStringLiteral("Name")).toString(),
             QStringLiteral("Head Office"));
    QVERIFY(!m->stored(QStringLiteral("Location"), HrFixture::AssemblyLine, QStringLiteral("NameWithParents"))
                 .toString()
                 .contains(QStringLiteral("East")));
    QVERIFY(!m->stored(QStringLiteral("Position"), HrFixture::ManagingDirector, QStringLiteral("LocLevelDescription1"))
                 .toString()
                 .contains(QStringLiteral("East")));
    QVERIFY(!staffLevel(HrFixture::StaffBrown, 1).contains(QStringLiteral("East")));
    QCOMPARE(before(QStringLiteral("LocLevelDescription1")), heldLevel);
}

void TestPostingStructure::aTrackedStaffCursorPostsEachRowItself_data()
{
    QTest::addColumn<bool>("rename");
    QTest::newRow("location rename") << true;
    QTest::newRow("company registration") << false;
}

// Tracking hooks run only in the work cursor's own posts: the staff rows a pass writes go through it.
void TestPostingStructure::aTrackedStaffCursorPostsEachRowItself()
{
    QFETCH(bool, rename);
    setStored(QStringLiteral("Staff"), HrFixture::StaffNguyen, {{"PositionCurrentCodes", "22"}});
    // Audit and its hook belong to the table class, not to DataSet, hence the cast; a dataset of
    // another type gives null and fails the check below.
    auto *staff = dynamic_cast<TtvnDBISAMTable *>(&m->dataSet(QStringLiteral("FStaffWork")));
    QVERIFY(staff);
    QList<qint64> tracked;
    staff->Audit = true;
    // The hook keeps a reference to the local list, so it may run only while this test function
    // does.
    staff->AuditAfterPost = [&tracked](TtvnDBISAMTable &row) {
        tracked << row.fieldByName(QStringLiteral("Code"))->asInteger();
    };
    if (rename) {
        renameHeadOffice();
        QCOMPARE(staffLevel(HrFixture::StaffNguyen, 1), QStringLiteral("Head Office East"));
    } else {
        m->custom->RegistrationChange(HrFixture::Acme, QStringLiteral("Acme Pty Ltd"), QStringLiteral("AC02"));
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffNguyen, QStringLiteral("CompanyRegCode")).toString(),
                 QStringLiteral("AC02"));
    }
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join('\n')));
    // A pass may write other staff rows as well, so the test asks only that this one is among
    // those tracked.
    QVERIFY(tracked.contains(HrFixture::StaffNguyen));
}

void TestPostingStructure::anIncumbentsActiveFlagKeepsThePositionsLists()
{
    AppState::instance().currentRecordKind = 2;
    DataSet &staff = m->opened(QStringLiteral("TStaff"));
    QVERIFY(staff.locate(QStringLiteral("Code"), HrFixture::StaffNguyen));
    DataSet &holdings = m->filtered(QStringLiteral("TStaffPosition"), QStringLiteral("ContactCode = 3003"));
    QVERIFY(holdings.locate(QStringLiteral("Code"), HrFixture::HoldingNguyen));
    holdings.edit();
    holdings.fieldByName(QStringLiteral("Active"))->setAsBoolean(false);
    // The position's list is read while the holding is still being edited: clearing the flag alone
    // takes holding 4005 out of it.
    QVERIFY(!m->stored(QStringLiteral("Position"), HrFixture::LineSupervisor, QStringLiteral("IncumbentCodesCurrent"))
                 .toString()
                 .contains(QStringLiteral("4005")));
    // Setting the flag again in the same edit has to bring the incumbent back, this time checked
    // by name.
    holdings.fieldByName(QStringLiteral("Active"))->setAsBoolean(true);
    const QString names =
        m->stored(QStringLiteral("Position"), HrFixture::LineSupervisor, QStringLiteral("IncumbentNamesCurrent")).toString();
    QVERIFY2(names.contains(QStringLiteral("Nguyen")), qPrintable(names));
    holdings.cancel();
}

// Expands to main without a GUI application. The test defined below it still runs, since the class
// declaration above already lists its slot.
QTEST_GUILESS_MAIN(TestPostingStructure)

// The position screens post through their own cursor; its post is a position's post, checklist
// of the form's first tab included.
void TestPostingStructure::aPositionScreenPostAsksTheFirstTabsChecklist()
{
    QList<QVariantList> opened;
    // Stands in for the checklist window and only notes the call. The destructor of PostingModules
    // clears the routines, so the reference to the local list doesn't outlive the test by long.
    MainWindowServices::recordRoutines().ShowChecklist = [&](int form, int tab, qint64 key) {
        opened << QVariantList{form, tab, key};
    };
    // The question is tied to form 12 and tab 1, the same pair the call is expected to carry.
    m->addRow(QStringLiteral("QuestionSetup"), {{"Code", 9603}, {"FormCode", 12}, {"TabCode", 1},
                                                {"Question", "Duties listed?"}, {"Mandatory", true}, {"Sort", 1}});
    AppState::instance().currentRecordKind = 12;
    Engine::DataSet &positions = m->opened(QStringLiteral("FPosition"));
    QVERIFY(positions.locate(QStringLiteral("Code"), HrFixture::ProductionManager));
    positions.edit();
    positions.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Production Lead"));
    positions.post();
    // Comparing the whole list also proves that the checklist was asked for once, not again for a
    // second tab.
    QCOMPARE(opened, (QList<QVariantList>{{12, 1, HrFixture::ProductionManager}}));
    QCOMPARE(m->stored(QStringLiteral("Position"), HrFixture::ProductionManager, QStringLiteral("Description")).toString(),
             QStringLiteral("Production Lead"));
}

#include "tst_posting_structure.moc"
