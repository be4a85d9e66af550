// Positions, assignments and employment: position texts and dates reach the assignments and
// their entries, a new incumbent moves the entry (old employee recalculated, then the new), the
// employees' position summaries and job positions follow their current assignments, and the
// location descriptions and ASCO description of a position.

#include "tst_staffpay_modules.h"
#include "TestBackend.h"

#include "data/staffpay/EmploymentSummary.h"

#include <QTest>

namespace {

// Supervisor is held by Brown and Nguyen in the fixture, Manager by Brown, so the tests get one
// employee with two positions and one with a single position without adding rows.
constexpr qint64 Smith = HrFixture::StaffSmith, Brown = HrFixture::StaffBrown, Nguyen = HrFixture::StaffNguyen;
constexpr qint64 Supervisor = HrFixture::LineSupervisor, Manager = HrFixture::ProductionManager;
// Codes for rows the tests add themselves. The assignment 4020 stands on Supervisor in one test
// and on Manager in another, so the name does not fix its position.
constexpr qint64 SmithSupervisor = 4020, SmithSupervisorEntry = 5020;

} // namespace

// Each test function runs on modules and a fixture built afresh by init(), so the rows and dates
// one test changes never reach the next. Most tests set a field on a cursor and then read other
// tables, because the handlers behind the field or the post do the work being checked.
class TestStaffPayPositions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void renameRewritesEveryIncumbentsEntry();
    void createdAndCeasedMoveTheAssignments();
    void clearingCeasedReopensOnlyWhatItFinished();
    void newIncumbentMovesTheEntry();
    void newIncumbentWithoutEntryGetsOne();
    void summaryOfSeveralOneAndNone();
    void yesterdaysEndIsNotCurrent();
    void positionCodesKeepWholeCodes();
    void previousColumnsKeepTheSummaryHeld();
    void locationDescriptionsFollowTheLocation();
    void ascoDescription_data();
    void ascoDescription();
    void newRowsKeepTheirListsFilter_data();
    void newRowsKeepTheirListsFilter();

private:
    // Reads the stored row through the fixture and not the cursor under edit. A comparison
    // therefore shows what the handlers have written to other tables, even while the position
    // itself is still unposted.
    QVariant value(const char *table, qint64 code, const char *field) const
    {
        return m->stored(QLatin1String(table), code, QLatin1String(field));
    }
    // Leaves the named cursor open, refreshed and standing on the row. A missing row ends the
    // whole program, since the fixture's data would then be wrong for the test. An empty filter
    // leaves a filter set earlier on the same cursor in place. The cursor belongs to the modules,
    // so the reference is good only until cleanup().
    Engine::DataSet &row(const char *cursor, qint64 code, const QString &filter = QString())
    {
        Engine::DataSet &dataSet = m->opened(QLatin1String(cursor), filter);
        if (!dataSet.locate(QStringLiteral("Code"), code))
            qFatal("no row %lld in %s", code, cursor);
        return dataSet;
    }
    // Runs the summary calculation directly, without editing an entry. The first lookup, at 5001,
    // serves to open or refresh the cursor; the second moves it to an entry of the wanted
    // employee, and EmploymentChange works from the row the cursor stands on.
    void rebuild(qint64 staffCode)
    {
        Engine::DataSet &entries = row("FStaffEmploymentWork", 5001);
        QVERIFY(entries.locate(QStringLiteral("StaffCode"), staffCode));
        m->custom->EmploymentChange(entries, QStringLiteral("Other"));
    }

    std::unique_ptr<StaffPayModules> m;
};

void TestStaffPayPositions::init()
{
    // The constructor fixes the clock and resets the pay settings, but it does not touch
    // savePreviousPosition. AppState is shared by the whole process, so the flag is put back here
    // in case an earlier test switched it on.
    m = std::make_unique<StaffPayModules>();
    AppState::instance().savePreviousPosition = false;
}

void TestStaffPayPositions::cleanup()
{
    // Destroying the modules here closes their cursors and the fixture before the next init()
    // builds new ones.
    m.reset();
}

// Smith is given the supervisor's position as well, so the new text has to reach three employees'
// entries: Brown's 5004, Nguyen's 5005 and the added one.
void TestStaffPayPositions::renameRewritesEveryIncumbentsEntry()
{
    m->fixture->addRow("PositionStaff", {{"Code", SmithSupervisor}, {"PositionCode", Supervisor},
                                         {"ContactCode", HrFixture::ContactSmith}, {"Start", QDate(2023, 1, 1)},
                                         {"Active", true}});
    m->fixture->addRow("Employment", {{"Code", SmithSupervisorEntry}, {"StaffCode", Smith},
                                      {"PositionStaffCode", SmithSupervisor}, {"PositionDescription", "Line Supervisor"},
                                      {"FromDate", QDate(2023, 1, 1)}, {"Active", true}});
    Engine::DataSet &position = row("TPosition", Supervisor);
    // The position is never posted in this test, only cancelled at the end. Setting the field is
    // what rewrites the entries, so the checks can follow the assignment at once.
    position.edit();
    position.fieldByName("Description")->setAsString(QStringLiteral("Line Lead"));
    QVERIFY2(TovrinCommon::LastError.isEmpty(), qPrintable(TovrinCommon::LastError));
    for (const qint64 entry : {qint64(5004), qint64(5005), SmithSupervisorEntry})
        QCOMPARE(value("Employment", entry, "PositionDescription").toString(), QStringLiteral("Line Lead"));
    // Entry 5003 belongs to another position and must keep its text, which shows that the rewrite
    // is limited to the renamed position.
    QCOMPARE(value("Employment", 5003, "PositionDescription").toString(), QStringLiteral("Production Manager"));
    QCOMPARE(position.fieldByName("NameWithParents")->asString(),
             QStringLiteral("Line Lead (Managing Director/Production Manager)"));
    // The change goes one step further than the entries: the employee's own summary is rebuilt
    // from them. Nguyen holds one position, so the summary is just the new text.
    QCOMPARE(value("Staff", Nguyen, "Position").toString(), QStringLiteral("Line Lead"));
    position.fieldByName("Identifier")->setAsString(QStringLiteral("LS-1"));
    QCOMPARE(value("Employment", 5005, "PositionIdentifier").toString(), QStringLiteral("LS-1"));
    position.cancel();
}

// A position's life bounds its assignments: a start before Created is moved up to it, and Ceased
// finishes what is still open. The employment entries take over the same dates.
void TestStaffPayPositions::createdAndCeasedMoveTheAssignments()
{
    Engine::DataSet &position = row("TPosition", Supervisor);
    position.edit();
    position.fieldByName("Created")->setAsDate(QDate(2021, 1, 1));
    QCOMPARE(value("PositionStaff", HrFixture::HoldingBrown22, "Start").toDate(), QDate(2021, 1, 1));
    QCOMPARE(value("PositionStaff", HrFixture::HoldingNguyen, "Start").toDate(), QDate(2021, 2, 1)); // later already
    QCOMPARE(value("Employment", 5004, "FromDate").toDate(), QDate(2021, 1, 1));
    // 9 March 2024 is the day before the fixed clock's date, so the position and its assignments
    // stop being active at once and Nguyen's count drops from one to none. Today's date would not
    // show this, because an end date still counts on its own day.
    position.fieldByName("Ceased")->setAsDate(QDate(2024, 3, 9));
    QCOMPARE(value("PositionStaff", HrFixture::HoldingNguyen, "Finish").toDate(), QDate(2024, 3, 9));
    QCOMPARE(value("Employment", 5005, "ToDate").toDate(), QDate(2024, 3, 9));
    QVERIFY(!value("PositionStaff", HrFixture::HoldingNguyen, "Active").toBool());
    QVERIFY(!position.fieldByName("Active")->asBoolean());
    QCOMPARE(value("Staff", Nguyen, "PositionCount").toInt(), 0);
    position.cancel();
}

void TestStaffPayPositions::clearingCeasedReopensOnlyWhatItFinished()
{
    // The supervisor's position ceases on 30 June 2029: Brown's assignment finished with it,
    // Nguyen's on a date of its own.
    Engine::DataSet &assignments = m->opened(QStringLiteral("FStaffPositionWork"));
    QVERIFY(assignments.locate(QStringLiteral("Code"), HrFixture::HoldingBrown22));
    // Both finish dates are set before the position is edited, because clearing Ceased compares
    // them with the date being cleared: 30 June 2029 matches and is reopened, 31 January 2025 does
    // not and stays.
    assignments.edit();
    assignments.fieldByName("Finish")->setAsDate(QDate(2029, 6, 30));
    assignments.post();
    QVERIFY(assignments.locate(QStringLiteral("Code"), HrFixture::HoldingNguyen));
    assignments.edit();
    assignments.fieldByName("Finish")->setAsDate(QDate(2025, 1, 31));
    assignments.post();

    Engine::DataSet &position = row("TPosition", Supervisor);
    position.edit();
    position.fieldByName("Ceased")->clear();
    // An empty date reads back as an invalid QVariant, so this checks that Finish is null again
    // and not merely some other date. The entry's ToDate must be emptied along with it.
    QVERIFY(!value("PositionStaff", HrFixture::HoldingBrown22, "Finish").isValid());
    QVERIFY(!value("Employment", 5004, "ToDate").isValid());
    QCOMPARE(value("PositionStaff", HrFixture::HoldingNguyen, "Finish").toDate(), QDate(2025, 1, 31));
    QVERIFY(position.fieldByName("Active")->asBoolean());
    position.cancel();
}

// Changing the contact of an assignment hands its existing entry to the new employee. Entry 5005
// keeps its code and gets Smith's StaffCode, and then both employees' summaries have to be right.
void TestStaffPayPositions::newIncumbentMovesTheEntry()
{
    Engine::DataSet &assignments = row("FStaffPositionWork", HrFixture::HoldingNguyen);
    assignments.edit();
    assignments.fieldByName("ContactCode")->setAsInteger(HrFixture::ContactSmith);
    assignments.post();
    // Failures inside the handlers can end up in LastError without reaching the caller, so it is
    // checked first; its text then explains any wrong value further down.
    QVERIFY2(TovrinCommon::LastError.isEmpty(), qPrintable(TovrinCommon::LastError));
    QCOMPARE(value("Employment", 5005, "StaffCode").toLongLong(), Smith);
    // The employee the entry left has no position now, the new one two.
    QCOMPARE(value("Staff", Nguyen, "PositionCount").toInt(), 0);
    QVERIFY(!value("Staff", Nguyen, "Position").isValid());
    QVERIFY(!value("Contact", HrFixture::ContactNguyen, "JobPosition").isValid());
    QCOMPARE(value("Staff", Smith, "PositionCount").toInt(), 2);
    QCOMPARE(value("Staff", Smith, "Position").toString(), QStringLiteral("Managing Director;Line Supervisor"));
    // With more than one current position the contact's JobPosition holds the marker "*** Multi",
    // while the employee's Position lists the texts joined by semicolons.
    QCOMPARE(value("Contact", HrFixture::ContactSmith, "JobPosition").toString(), QStringLiteral("*** Multi"));
    // Brown still holds the position, so both names are listed. Here each name is followed by a
    // semicolon, the last one too, unlike the joined position texts.
    QCOMPARE(value("Position", Supervisor, "IncumbentNamesCurrent").toString(),
             QStringLiteral("Brown, Ann Ms;Smith, John Mr;"));
}

void TestStaffPayPositions::newIncumbentWithoutEntryGetsOne()
{
    // The assignment starts without a contact and without an employment entry, so the contact
    // posted below finds nothing to move and an entry has to be created.
    m->fixture->addRow("PositionStaff", {{"Code", SmithSupervisor}, {"PositionCode", Manager}, {"Active", true}});
    Engine::DataSet &assignments = row("FStaffPositionWork", SmithSupervisor);
    assignments.edit();
    assignments.fieldByName("ContactCode")->setAsInteger(HrFixture::ContactSmith);
    assignments.post();
    Engine::DataSet &entries = m->opened(QStringLiteral("FStaffEmploymentWork"));
    QVERIFY(entries.locate(QStringLiteral("PositionStaffCode"), SmithSupervisor));
    QCOMPARE(entries.fieldByName("Code")->asInteger(), 5101); // counter 303
    QCOMPARE(entries.fieldByName("StaffCode")->asInteger(), Smith);
    QCOMPARE(entries.fieldByName("CompanyCode")->asInteger(), HrFixture::Acme); // Head Office's company
    QCOMPARE(entries.fieldByName("PositionDescription")->asString(), QStringLiteral("Production Manager"));
    // The assignment was added without a Start, and the new entry begins on the fixed clock's
    // date.
    QCOMPARE(entries.fieldByName("FromDate")->asDate(), StaffPayModules::today());
    // Position 20 is the one Smith already held and 21 is Manager, so the new entry counts in his
    // summary straight away.
    QCOMPARE(value("Staff", Smith, "PositionCurrentCodes").toString(), QStringLiteral("20;21"));
}

void TestStaffPayPositions::summaryOfSeveralOneAndNone()
{
    Engine::DataSet &positions = m->opened(QStringLiteral("FPositionWork"));
    // Both positions share the first level and differ in the second. In the summary the shared
    // text must appear once, "Head Office", while the differing ones are joined as
    // "Factory;Assembly Line".
    for (const auto &[code, level2] : {std::pair{Manager, "Factory"}, std::pair{Supervisor, "Assembly Line"}}) {
        QVERIFY(positions.locate(QStringLiteral("Code"), code));
        positions.edit();
        positions.fieldByName("LocLevelDescription1")->setAsString(QStringLiteral("Head Office"));
        positions.fieldByName("LocLevelDescription2")->setAsString(QLatin1String(level2));
        positions.post();
    }
    // The changed location texts were posted on the positions, so the summary is recalculated
    // explicitly before it is read.
    rebuild(Brown);
    QCOMPARE(value("Staff", Brown, "Position").toString(), QStringLiteral("Production Manager;Line Supervisor"));
    QCOMPARE(value("Staff", Brown, "PositionCount").toInt(), 2);
    QCOMPARE(value("Staff", Brown, "PositionCurrentCodes").toString(), QStringLiteral("21;22"));
    QCOMPARE(value("Staff", Brown, "LocLevelDescription1").toString(), QStringLiteral("Head Office"));
    QCOMPARE(value("Staff", Brown, "LocLevelDescription2").toString(), QStringLiteral("Factory;Assembly Line"));
    // A full location name and a commencement date describe a single position. With two, the name
    // becomes the marker and the date is left null.
    QCOMPARE(value("Staff", Brown, "LocNameWithParents").toString(), QStringLiteral("*** Multi"));
    QVERIFY(!value("Staff", Brown, "PositionCommenced").isValid());
    QCOMPARE(value("Contact", HrFixture::ContactBrown, "JobPosition").toString(), QStringLiteral("*** Multi"));

    rebuild(Nguyen);
    QCOMPARE(value("Staff", Nguyen, "Position").toString(), QStringLiteral("Line Supervisor"));
    QCOMPARE(value("Staff", Nguyen, "PositionCommenced").toDate(), QDate(2021, 2, 1));
    // With one position the name is put together from its level descriptions, from the top down
    // and separated by a slash. This differs from the position's own LocNameWithParents, which
    // puts the parents in brackets.
    QCOMPARE(value("Staff", Nguyen, "LocNameWithParents").toString(), QStringLiteral("Head Office/Assembly Line"));
    QCOMPARE(value("Contact", HrFixture::ContactNguyen, "JobPosition").toString(), QStringLiteral("Line Supervisor"));
}

// An end date is inclusive. With the clock at 10 March 2024, an entry ending on the 9th no longer
// counts and one ending on the 10th still does. Posting the entry is enough to rebuild the summary
// both times.
void TestStaffPayPositions::yesterdaysEndIsNotCurrent()
{
    Engine::DataSet &entries = row("FStaffEmploymentWork", 5005);
    entries.edit();
    entries.fieldByName("ToDate")->setAsDate(QDate(2024, 3, 9));
    entries.post();
    QCOMPARE(value("Staff", Nguyen, "PositionCount").toInt(), 0);
    QVERIFY(!value("Staff", Nguyen, "PositionCurrentCodes").isValid());
    QVERIFY(!value("Contact", HrFixture::ContactNguyen, "JobPosition").isValid());
    entries.edit();
    entries.fieldByName("ToDate")->setAsDate(QDate(2024, 3, 10));
    entries.post();
    QCOMPARE(value("Staff", Nguyen, "PositionCount").toInt(), 1);
}

// Twelve positions of seven characters each: the list keeps the whole codes that fit in 50.
void TestStaffPayPositions::positionCodesKeepWholeCodes()
{
    HrFixture &f = *m->fixture;
    // Each round adds a position, an assignment and an entry that refer to each other by code, for
    // example 100001, 40001 and 50001. With position 20, which Smith already holds, that makes
    // thirteen current positions.
    for (int i = 1; i <= 12; ++i) {
        const qint64 position = 100000 + i;
        f.addRow("Position", {{"Code", position}, {"Description", QStringLiteral("Post %1").arg(i)}, {"Active", true}});
        f.addRow("PositionStaff", {{"Code", 40000 + i}, {"PositionCode", position}, {"ContactCode", HrFixture::ContactSmith},
                                   {"Active", true}});
        f.addRow("Employment", {{"Code", 50000 + i}, {"StaffCode", Smith}, {"PositionStaffCode", 40000 + i},
                                {"PositionDescription", QStringLiteral("Post %1").arg(i)}, {"Active", true}});
    }
    rebuild(Smith);
    const QString codes = value("Staff", Smith, "PositionCurrentCodes").toString();
    // Starting from "20", each further code takes seven characters with its separator: six of them
    // give 2 + 6 * 7 = 44, and a seventh would give 51, over the limit of 50.
    QVERIFY2(codes.size() <= 50, qPrintable(codes));
    // A code cut off at the limit would be shorter than six characters, so checking the length of
    // every part catches a list that was simply truncated.
    for (const QString &code : codes.split(u';'))
        QVERIFY2(code == u"20" || (code.size() == 6 && code.startsWith(u"1000")), qPrintable(codes));
    // The limit applies to the text only; the count still covers all thirteen positions.
    QCOMPARE(value("Staff", Smith, "PositionCount").toInt(), 13);
    // "123;456" fills the limit of 7 exactly and is kept whole, while the third code does not fit
    // and is dropped completely.
    QCOMPARE(StaffPay::joinWhole({"123", "456", "789"}, 7), QStringLiteral("123;456"));
}

void TestStaffPayPositions::previousColumnsKeepTheSummaryHeld()
{
    AppState::instance().savePreviousPosition = true;
    // The first calculation fills the current columns with both positions. Without it there would
    // be no full summary for the previous columns to take over when the entry ends below.
    rebuild(Brown);
    Engine::DataSet &entries = row("FStaffEmploymentWork", 5004);
    entries.edit();
    // 1 March lies before the fixed date, so the supervisor's position drops out. The current
    // columns then show Manager alone, and the previous ones keep what stood there before this
    // post.
    entries.fieldByName("ToDate")->setAsDate(QDate(2024, 3, 1));
    entries.post();
    QCOMPARE(value("Staff", Brown, "Position").toString(), QStringLiteral("Production Manager"));
    QCOMPARE(value("Staff", Brown, "PositionPrevious").toString(), QStringLiteral("Production Manager;Line Supervisor"));
    QCOMPARE(value("Staff", Brown, "PositionCountPrevious").toInt(), 2);
    QCOMPARE(value("Staff", Brown, "PositionCurrentCodesPrevious").toString(), QStringLiteral("21;22"));
}

void TestStaffPayPositions::locationDescriptionsFollowTheLocation()
{
    Engine::DataSet &position = row("TPosition", HrFixture::QualityOfficer);
    position.edit();
    position.fieldByName("LocationCode")->setAsInteger(HrFixture::Factory);
    QVERIFY2(TovrinCommon::LastError.isEmpty(), qPrintable(TovrinCommon::LastError));
    QCOMPARE(position.fieldByName("LocLevelDescription1")->asString(), QStringLiteral("Head Office"));
    QCOMPARE(position.fieldByName("LocLevelDescription2")->asString(), QStringLiteral("Factory"));
    // Factory lies on the second level, so the level below it must be null and not keep a text.
    QVERIFY(position.fieldByName("LocLevelDescription3")->isNull());
    QCOMPARE(position.fieldByName("LocNameWithParents")->asString(), QStringLiteral("Factory (Head Office)"));
    // No location is found for this code. The descriptions have to be emptied, otherwise the
    // position would go on showing those of the Factory.
    position.fieldByName("LocationCode")->setAsInteger(999);
    QVERIFY(position.fieldByName("LocLevelDescription1")->isNull());
    QVERIFY(position.fieldByName("LocNameWithParents")->isNull());
    position.cancel();
}

void TestStaffPayPositions::ascoDescription_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::newRow("known") << "2511" << "Production Managers";
    QTest::newRow("unknown") << "9999" << "Before";
    // Code 2512 does exist in the table, but with type 4 and not 5. It must be treated like an
    // unknown code, so a lookup by code alone would fail this row.
    QTest::newRow("another type") << "2512" << "Before";
}

void TestStaffPayPositions::ascoDescription()
{
    QFETCH(QString, code);
    QFETCH(QString, description);
    m->fixture->addRow("ASCO", {{"Code", "2511"}, {"Description", "Production Managers"}, {"Type", 5.0}});
    m->fixture->addRow("ASCO", {{"Code", "2512"}, {"Description", "A group"}, {"Type", 4.0}});
    Engine::DataSet &position = row("TPosition", Manager);
    position.edit();
    // The marker text is written before the code. In this order a lookup that finds nothing leaves
    // "Before" standing, which tells an untouched description from one that was emptied.
    position.fieldByName("AscoDescription")->setAsString(QStringLiteral("Before"));
    position.fieldByName("AscoCode")->setAsString(code);
    QCOMPARE(position.fieldByName("AscoDescription")->asString(), description);
    position.cancel();
}

// Each row names a list cursor, the filter set on it, and the field and value that a new row must
// take from that filter.
void TestStaffPayPositions::newRowsKeepTheirListsFilter_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("code");
    const qint64 position = HrFixture::LineSupervisor, staff = HrFixture::StaffBrown;
    QTest::newRow("position skills") << "TPositionSkill" << QStringLiteral("PositionCode = %1").arg(position)
                                     << "PositionCode" << position;
    // The second condition is a comparison and not an equality, so it has no value to give. The
    // equality beside it must still be picked up.
    QTest::newRow("position education") << "TPositionEducation"
                                        << QStringLiteral("PositionCode = %1 and Code > 0").arg(position)
                                        << "PositionCode" << position;
    QTest::newRow("remuneration") << "TStaffRemuneration" << QStringLiteral("StaffCode = %1").arg(staff) << "StaffCode"
                                  << staff;
    QTest::newRow("leave") << "TStaffLeave" << QStringLiteral("StaffCode = %1").arg(staff) << "StaffCode" << staff;
}

// A row added under a filtered list takes the filter's values, so that it stays in the list.
void TestStaffPayPositions::newRowsKeepTheirListsFilter()
{
    QFETCH(QString, list);
    QFETCH(QString, filter);
    QFETCH(QString, field);
    QFETCH(qint64, code);
    Engine::DataSet &rows = m->opened(list, filter);
    // The field is checked right after the append, before anything is typed or posted, so its
    // value can only come from the handling of new rows. The cancel afterwards leaves nothing
    // stored.
    rows.append();
    QCOMPARE(rows.fieldByName(field)->asInteger(), code);
    rows.cancel();
}

QTEST_GUILESS_MAIN(TestStaffPayPositions)
#include "tst_staffpay_positions.moc"
