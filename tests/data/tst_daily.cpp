/*
 * Tests the daily pass that brings stored active and termination flags into line with the current
 * date. Most tests seed rows whose flags contradict their dates, run the pass through a context
 * built from the real modules, then read the rows back and look at the dialogs it raised.
 * Replacing single functions in that context lets a test record calls or force one step to fail.
 * Two table-driven tests check the date rules alone, and the last one goes through the installed
 * routine with its once-a-day condition. Fixture and recorded calls are renewed for each test,
 * while the write counter runs on through the whole program.
 */
#include "tst_staffpay_modules.h"
#include "TestBackend.h"

#include "engine/Errors.h"

#include "data/daily/PreProcessing.h"
#include "data/staff/PrescriptionActive.h"
#include "foundation/OptionsStore.h"
#include "foundation/neighbours/MainWindowServices.h"

using HR = HrFixture;

namespace {

// Returns a reference so that the write observer can increment the same counter the tests read. It
// is not reset between tests, so only the difference between two readings means anything.
int &writes()
{
    static int count = 0;
    return count;
}

} // namespace

class TestDaily : public QObject
{
    Q_OBJECT
    std::unique_ptr<StaffPayModules> m;
    QList<QPair<qint64, int>> m_processed; // employee and mode of each termination process run

    // Both helpers count from StaffPayModules::today(), the same day the expectations use, so no
    // test depends on the calendar date it is run on.
    static QDate yesterday() { return StaffPayModules::today().addDays(-1); }
    static QDate tomorrow() { return StaffPayModules::today().addDays(1); }
    QVariant stored(const QString &table, qint64 code, const QString &field) const
    {
        return m->stored(table, code, field);
    }
    // Collects the text of every recorded dialog, whatever its kind. An empty result therefore
    // means that the pass showed no dialog at all, and the order is the order in which they were
    // recorded.
    QStringList errors() const
    {
        QStringList texts;
        for (const DialogRequest &dialog : m->fixture->ui.dialogs)
            texts << dialog.text;
        return texts;
    }
    // Starts from the real module context and wraps only its termination process, so the pass does
    // its full work while each call is noted. A test may replace further members of the returned
    // copy.
    Daily::PassContext context()
    {
        Daily::PassContext context = Daily::moduleContext(*m->custom);
        // The capture takes the original function before the assignment replaces it. Calling
        // context.terminateProcess inside the lambda instead would not reach the saved original.
        context.terminateProcess = [this, process = context.terminateProcess](qint64 staff, int mode,
                                                                               const QString &reason, const QDate &date) {
            // Noted before the real process runs, so a call that throws is still on record.
            m_processed.append({staff, mode});
            process(staff, mode, reason, date);
        };
        return context;
    }
    // Overwrites the given fields of the existing row with this code and leaves its other fields
    // alone.
    void setRow(const QString &table, qint64 code, const HR::Values &values)
    {
        TtvnDBISAMTable &cursor = m->fixture->table(table);
        cursor.refresh();
        // QVERIFY returns from this helper only. If the row is not found the test is marked as
        // failed, but the calling function carries on with its next statement.
        QVERIFY(cursor.locate(QStringLiteral("Code"), code));
        cursor.edit();
        for (const auto &[field, value] : values)
            cursor.fieldByName(field)->setValue(value);
        cursor.post();
    }
    // A day's worth of stale flags across the steps.
    void makeStale();

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        // Registered here because Qt Test calls initTestCase() once. The observer ignores the
        // table name, so writes to different tables add to one count.
        TtvnDBISAMTable::addWriteObserver([](const QString &) { ++writes(); });
    }
    // Qt Test calls this before each test function and again for each data row, so changes made to
    // m by one case do not carry over to the next.
    void init()
    {
        m = std::make_unique<StaffPayModules>();
        m_processed.clear();
    }
    // Runs after a failed test too. The installed routine and the day found at loading live
    // outside m, so they have to be put back separately or the next test would start with them.
    void cleanup()
    {
        MainWindowServices::recordRoutines().PreProcessing = nullptr;
        OptionsStore::setLastAccessedAtLoad(QDate());
        m.reset();
    }

    void passIsDueOnANewDayOrWhenForced_data();
    void passIsDueOnANewDayOrWhenForced();
    void prescriptionsStayActiveThroughTheirLastDay_data();
    void prescriptionsStayActiveThroughTheirLastDay();
    void everyStaleFlagFollowsTodayAndASecondPassWritesNothing();
    void anAreaBecomesActiveOnItsDay();
    void aFailingStepIsReportedAndTheNextRun();
    void aFailingTerminationProcessTakesTheFlagBack();
    void theInstalledRoutineRunsOncePerDay();
};

// The rule is more than "another day than last time": a last run three days ahead of today is not
// due, while a missing date is. Force overrides a run already made today.
void TestDaily::passIsDueOnANewDayOrWhenForced_data()
{
    QTest::addColumn<QDate>("lastRun");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("due");
    const QDate today = StaffPayModules::today();
    QTest::newRow("second start of the day") << today << false << false;
    QTest::newRow("after midnight") << today.addDays(-1) << false << true;
    QTest::newRow("forced") << today << true << true;
    QTest::newRow("first start") << QDate() << false << true;
    QTest::newRow("clock put back") << today.addDays(3) << false << false;
}

void TestDaily::passIsDueOnANewDayOrWhenForced()
{
    QFETCH(QDate, lastRun);
    QFETCH(bool, force);
    QFETCH(bool, due);
    QCOMPARE(Daily::passDue(lastRun, StaffPayModules::today(), force), due);
}

// A null date leaves that side open, so a prescription without dates is active. End and
// discontinued dates are inclusive: ending today gives true, ending yesterday gives false. The
// start date counts as well, so one starting tomorrow is not active yet.
void TestDaily::prescriptionsStayActiveThroughTheirLastDay_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QDate>("discontinued");
    QTest::addColumn<bool>("active");
    const QDate today = StaffPayModules::today();
    QTest::newRow("ends today") << today.addDays(-10) << today << QDate() << true;
    QTest::newRow("ended yesterday") << today.addDays(-10) << today.addDays(-1) << QDate() << false;
    QTest::newRow("discontinued today") << QDate() << QDate() << today << true;
    QTest::newRow("discontinued yesterday") << QDate() << QDate() << today.addDays(-1) << false;
    QTest::newRow("starts tomorrow") << today.addDays(1) << QDate() << QDate() << false;
    QTest::newRow("no dates") << QDate() << QDate() << QDate() << true;
}

// Of the data rows only "ends today" meets the condition below and is checked a second time with
// the clock moment moved on by a day.
void TestDaily::prescriptionsStayActiveThroughTheirLastDay()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QDate, discontinued);
    QFETCH(bool, active);
    QCOMPARE(CustomData::prescriptionActiveAt(start, end, discontinued, StaffPayModules::now()), active);
    // The next morning a prescription ending today is over.
    if (end == StaffPayModules::today())
        QVERIFY(!CustomData::prescriptionActiveAt(start, end, discontinued, StaffPayModules::now().addDays(1)));
}

// Seeds one contradiction or control row per case, and three tests rely on the codes and dates
// used here. Changing a row means checking the expectations in each of them.
void TestDaily::makeStale()
{
    HrFixture &f = *m->fixture;
    // Nguyen's only employment ended yesterday, still active; an entry tied to no position is left.
    setRow("Employment", 5005, {{"ToDate", yesterday()}});
    f.addRow("Employment", {{"Code", 5010}, {"StaffCode", HR::StaffSmith}, {"FromDate", QDate(2020, 1, 1)},
                            {"ToDate", yesterday()}, {"Active", true}});
    // Active a day too early: the area is created tomorrow, so the pass has to switch it off.
    f.addRow("Area", {{"Code", 33}, {"Name", "Loading Bay"}, {"Created", tomorrow()}, {"Active", true}});
    setRow("Location", HR::AssemblyLine, {{"Ceased", yesterday()}});
    setRow("Position", HR::QualityOfficer, {{"Ceased", yesterday()}});
    setRow("PositionStaff", HR::HoldingJones, {{"Finish", yesterday()}});
    // The opposite direction from most rows: today is still the last day, so the inactive flag has
    // to be switched on. Prescription 9002 ended yesterday and has to go off.
    f.addRow("Prescription", {{"Code", 9001}, {"StaffCode", HR::StaffBrown}, {"EndDate", StaffPayModules::today()},
                              {"ActiveFlag", false}});
    f.addRow("Prescription", {{"Code", 9002}, {"StaffCode", HR::StaffSmith}, {"EndDate", yesterday()},
                              {"ActiveFlag", true}});
    f.addRow("Remuneration", {{"Code", 9101}, {"StaffCode", HR::StaffSmith}, {"EffectiveDate", QDate(2023, 1, 1)},
                              {"ExpiryDate", yesterday()}, {"Amount", 1000.0}, {"Indicator", StaffPay::IndicatorCurrent},
                              {"Active", true}});
    // Nguyen leaves as of yesterday; Brown's terminate date was cleared; Smith is hired next year.
    setRow("Staff", HR::StaffNguyen, {{"TerminateDate", yesterday()}, {"TerminateReason", "Resigned"},
                                      {"TerminateFlag", false}});
    // The flag is set without a date to support it, so it has to be cleared. Nguyen above is the
    // reverse, with a date of yesterday and no flag.
    setRow("Staff", HR::StaffBrown, {{"TerminateFlag", true}});
    setRow("Staff", HR::StaffSmith, {{"HireDate", StaffPayModules::today().addYears(1)}, {"TerminateFlag", false}});
    setRow("Hazard", HR::Hazard, {{"CloseDate", yesterday()}});
}

void TestDaily::everyStaleFlagFollowsTodayAndASecondPassWritesNothing()
{
    makeStale();
    // Read before the pass, so that the comparison below shows Smith's audit value was left as it
    // was, not merely that the flag is still false.
    const QVariant smithAudit = stored("Staff", HR::StaffSmith, "TerminateAudit");
    Daily::runPass(context());
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));

    QCOMPARE(stored("Employment", 5005, "Active").toBool(), false);
    QCOMPARE(stored("Employment", 5010, "Active").toBool(), true); // no position: not the pass's
    QCOMPARE(stored("Staff", HR::StaffNguyen, "PositionCount").toInt(), 0);
    QCOMPARE(stored("Area", 33, "Active").toBool(), false);
    QCOMPARE(stored("Location", HR::AssemblyLine, "Active").toBool(), false);
    QCOMPARE(stored("Position", HR::QualityOfficer, "Active").toBool(), false);
    QCOMPARE(stored("PositionStaff", HR::HoldingJones, "Active").toBool(), false);
    QCOMPARE(stored("Prescription", 9001, "ActiveFlag").toBool(), true);
    QCOMPARE(stored("Prescription", 9002, "ActiveFlag").toBool(), false);
    QCOMPARE(stored("Remuneration", 9101, "Active").toBool(), false);
    QCOMPARE(stored("Remuneration", 9101, "Indicator").toLongLong(), StaffPay::IndicatorNotCurrent);
    QCOMPARE(stored("Hazard", HR::Hazard, "Active").toBool(), false);
    QCOMPARE(stored("Staff", HR::StaffNguyen, "TerminateFlag").toBool(), true);
    QCOMPARE(stored("Staff", HR::StaffBrown, "TerminateFlag").toBool(), false);
    // makeStale() sets no finish date on this holding, so the pass has to close it with the day
    // Nguyen left.
    QCOMPARE(stored("PositionStaff", HR::HoldingNguyen, "Finish").toDate(), yesterday());
    // The list comparison also fixes the order. Brown, whose flag is cleared, comes first with
    // mode 1; Nguyen, whose flag is set, follows with mode 2.
    QCOMPARE(m_processed, (QList<QPair<qint64, int>>{{HR::StaffBrown, 1}, {HR::StaffNguyen, 2}}));
    // A future hire without a terminate date is no termination.
    QCOMPARE(stored("Staff", HR::StaffSmith, "TerminateFlag").toBool(), false);
    QCOMPARE(stored("Staff", HR::StaffSmith, "TerminateAudit"), smithAudit);

    m_processed.clear();
    // Taken after the seeding and the first pass, so the comparison covers the writes of the
    // second pass alone.
    const int before = writes();
    Daily::runPass(context());
    QCOMPARE(writes(), before);
    QVERIFY(m_processed.isEmpty());
    QCOMPARE(stored("Staff", HR::StaffNguyen, "TerminateFlag").toBool(), true);
    QCOMPARE(stored("Area", 33, "Active").toBool(), false);
}

void TestDaily::anAreaBecomesActiveOnItsDay()
{
    m->fixture->addRow("Area", {{"Code", 33}, {"Name", "Loading Bay"}, {"Created", tomorrow()}, {"Active", true}});
    // Opened with a filter of its own before the pass runs, so the end of the test can tell
    // whether both the filter text and the filtered state survive two passes.
    Engine::DataSet &areas = m->opened(QStringLiteral("FAreaWork"), QStringLiteral("LocationCode = 11"));
    Daily::runPass(context());
    QCOMPARE(stored("Area", 33, "Active").toBool(), false);
    // The area's date was stored as day D+1 while the clock stood at D. Moving the clock on one
    // day makes that date today, and the next pass has to turn the flag from false to true.
    Clock::setFixed(StaffPayModules::now().addDays(1));
    Daily::runPass(context());
    QCOMPARE(stored("Area", 33, "Active").toBool(), true);
    // The cursor's own filter is back.
    QCOMPARE(areas.filter(), QStringLiteral("LocationCode = 11"));
    QVERIFY(areas.isFiltered());
}

void TestDaily::aFailingStepIsReportedAndTheNextRun()
{
    makeStale();
    Daily::PassContext broken = context();
    // Hides two data sets by name and hands the other names to the original lookup, which is
    // captured before being replaced. Two separate steps fail this way, so the test expects two
    // dialogs in step order.
    broken.dataSet = [own = broken.dataSet](const QString &name) {
        return name == QLatin1String("FAreaWork") || name == QLatin1String("FStaffRemunerationCalc") ? nullptr
                                                                                                      : own(name);
    };
    Daily::runPass(broken);
    const QStringList reported = errors();
    QCOMPARE(reported.size(), 2);
    QVERIFY2(reported.at(0).startsWith("(40) Problem performing pre-process position changes"), qPrintable(reported.at(0)));
    QVERIFY2(reported.at(1).startsWith("(40) Problem performing pre-process remuneration changes"),
             qPrintable(reported.at(1)));
    // The stale values of the area and the remuneration remain because their data sets were
    // missing, while the location and hazard flags are still corrected.
    QCOMPARE(stored("Area", 33, "Active").toBool(), true);
    QCOMPARE(stored("Location", HR::AssemblyLine, "Active").toBool(), false);
    QCOMPARE(stored("Remuneration", 9101, "Active").toBool(), true);
    QCOMPARE(stored("Hazard", HR::Hazard, "Active").toBool(), false);
}

void TestDaily::aFailingTerminationProcessTakesTheFlagBack()
{
    makeStale();
    Daily::PassContext failing = context();
    // Replaces the recording wrapper and the real process altogether, so m_processed stays empty
    // here. Only Nguyen's call throws; Brown's returns without doing anything.
    failing.terminateProcess = [](qint64 staff, int, const QString &, const QDate &) {
        if (staff == HR::StaffNguyen)
            throw Engine::StateError(QStringLiteral("the journal is locked"));
    };
    Daily::runPass(failing);
    QCOMPARE(errors().size(), 1);
    QVERIFY(errors().first().startsWith("(40) Problem performing employee termination changes"));
    QVERIFY(errors().first().contains("the journal is locked"));
    // False means different things in these two checks. For Nguyen it is the seeded value,
    // restored after the failure; for Brown it is the correction from true, which the later
    // failure must not undo.
    QCOMPARE(stored("Staff", HR::StaffNguyen, "TerminateFlag").toBool(), false);
    QCOMPARE(stored("Staff", HR::StaffBrown, "TerminateFlag").toBool(), false); // processed before
    QCOMPARE(stored("Hazard", HR::Hazard, "Active").toBool(), false);          // the later steps ran
}

void TestDaily::theInstalledRoutineRunsOncePerDay()
{
    Daily::install();
    // Fetched from the shared routine table, so the test calls what install() put there and not
    // Daily::runPass() directly.
    const auto pass = MainWindowServices::recordRoutines().PreProcessing;
    QVERIFY(pass);
    const auto staleArea = [this](qint64 code) {
        m->fixture->addRow("Area", {{"Code", code}, {"Name", "Bay"}, {"Created", tomorrow()}, {"Active", true}});
    };
    // The log-in of this start wrote today; the day found at loading was today already.
    OptionsStore::setLastAccessed(m->fixture->options(), StaffPayModules::today());
    OptionsStore::setLastAccessedAtLoad(StaffPayModules::today());
    staleArea(33);
    pass(0);
    // Still the stale value, which shows that the unforced call did nothing on a day already
    // handled.
    QCOMPARE(stored("Area", 33, "Active").toBool(), true);
    // The processes screen forces it.
    pass(1);
    QCOMPARE(stored("Area", 33, "Active").toBool(), false);
    QCOMPARE(m->fixture->ui.statusTexts.first(), QStringLiteral("Processing"));
    // A start after midnight runs it although the log-in wrote today.
    OptionsStore::setLastAccessedAtLoad(yesterday());
    // A second area is needed because the forced run has already corrected 33, whose flag would
    // read false whether or not the next call did any work.
    staleArea(34);
    // The stored day is still today and only the day found at loading is yesterday, so it is the
    // latter that makes the pass due.
    pass(0);
    QCOMPARE(stored("Area", 34, "Active").toBool(), false);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
}

// Provides a main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDaily)
#include "tst_daily.moc"
