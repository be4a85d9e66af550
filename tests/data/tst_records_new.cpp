// Insert on the record windows through the record rules: each kind's new main record with its key
// and place in its tree, the new employee as one unit with its alerts and follow-up, and the new
// child rows of every kind and tab with their defaults.

#include "tst_postingmodules.h"

#include "TestBackend.h"

#include "data/records/RecordRules.h"
#include "data/records/RecordTables.h"
#include "engine/Errors.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/EmailServices.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"

using namespace Engine;

namespace {

// The key that init writes into the counters it seeds. A counter holds the last key drawn, so the
// first new record on such a counter gets 50001.
constexpr qint64 CounterStart = 50000;
// init adds both as codes. The review and training options of the employee tests point at them.
constexpr qint64 ReviewType = 10701, Induction = 10702;
// init adds a row for Equipment, while Committee is only handed over as a master key in these
// tests.
constexpr qint64 Equipment = 6301, Committee = 6401;

// Raises an alert for a post that carries the insert mark, as the e-mail module does.
class CountingEmail : public EmailServices
{
public:
    // The object registers itself for as long as it lives and takes itself out again when
    // destroyed, so only one may exist at a time. init and cleanup keep to that.
    CountingEmail() { install(this); }
    ~CountingEmail() override { install(nullptr); }
    // Only a post in Insert state sets the mark, and only while triggers are not suspended. A post
    // of an edited row therefore raises an alert only if a mark is still pending from earlier.
    void ProcessEmailBeforePost(TtvnDBISAMTable &table) override
    {
        if (!triggersSuspended && table.state() == DataSetState::Insert)
            table.InsertedFlags.EmailPending = true;
    }
    void ProcessEmailAfterPost(TtvnDBISAMTable &table) override
    {
        // Returning before the mark is cleared matters: a mark that is pending while triggers are
        // suspended survives until the first post after they are released.
        if (triggersSuspended)
            return;
        if (table.InsertedFlags.EmailPending)
            raised << table.name();
        // Clearing the mark limits one insert to one alert. Without it, later edits posted through
        // the same table would add its name again.
        table.InsertedFlags.EmailPending = false;
    }
    // Table names in the order their alerts were raised. The tests compare this order as well as
    // the number of entries.
    QStringList raised;
};

} // namespace

// Qt Test runs init and cleanup around each test function and each of its data rows, so no test
// may count on records, counters or options left by another.
class TestRecordsNew : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void aTreeRecordTakesItsPlace_data();
    void aTreeRecordTakesItsPlace();
    void caseRecordsTakeTheNextCaseNumber();
    void theEmployeeViewsMakeNothing_data();
    void theEmployeeViewsMakeNothing();
    void aNewEmployeeIsMadeWhole();
    void aNewEmployeeRaisesItsAlertsAtTheFirstPost();
    void aFailedEmployeeLeavesNothing();
    void theQuickAssignment_data();
    void theQuickAssignment();

    void everyTabDrawsItsKeyAndLinksItsRow_data();
    void everyTabDrawsItsKeyAndLinksItsRow();
    void anUnknownTabDrawsNothing();
    void leaveTakesTheOptionsDefaults_data();
    void leaveTakesTheOptionsDefaults();
    void aTerminatedEmployeeGetsNoEntries();
    void anInteractiveRowIsPostedAndCounted();
    void aFailingPostKeepsTheRowAndTheKey();

private:
    // Reads the last key drawn from the stored TableCode row rather than from an open cursor. The
    // next record on that counter is expected to take this value plus one.
    qint64 counter(int code) { return m->stored(QStringLiteral("TableCode"), code, QStringLiteral("ParameterNumber1")).toLongLong(); }
    // Opens the named table and, for a positive key, moves it to that record, which then serves as
    // the current one for the insert. Zero skips the move.
    DataSet &main(const QString &name, qint64 current);
    qint64 newRecord(int kind, const QString &table, qint64 current = 0, bool topLevel = false);

    std::unique_ptr<PostingModules> m;
    std::unique_ptr<CountingEmail> email;
};

void TestRecordsNew::init()
{
    m = std::make_unique<PostingModules>();
    email = std::make_unique<CountingEmail>();
    RecordRules::install();
    RecordRules::services() = {};
    // Starts with counters that are added by hand, then takes in those of the child tables. Being
    // a set, it gives a counter shared by several child tables a single TableCode row.
    QSet<int> counters{317, 823, 824, 825};
    for (const RecordTables::SubTable &row : RecordTables::subTables())
        counters << row.counter;
    // These codes do not start at CounterStart. Tests that touch them read the counter first or
    // expect a number of their own, such as 1101 for the new employee.
    for (const int code : {301, 303, 310, 311, 313})
        counters.remove(code);
    // as_const keeps the range loop from detaching, and so copying, the Qt container.
    for (const int code : std::as_const(counters))
        m->addRow(QStringLiteral("TableCode"), {{"Code", code}, {"ParameterNumber1", CounterStart}});
    // The master record for the child rows of kind 8.
    m->addRow(QStringLiteral("Equipment"), {{"Code", Equipment}, {"Description", "Press"}, {"Active", true}});
    m->addCode(ReviewType, 371, QStringLiteral("Induction review"));
    // What the biography kind's scroll keeps in step.
    m->opened(QStringLiteral("FContactStaff"));
    m->addCode(Induction, 351, QStringLiteral("Site induction"));
    // The company that a new employee is expected to carry in CompanyCode.
    ShareState::instance().RegisteredCompanyCode = HrFixture::Acme;
    // The contact expected in ApprovedBy when leave is approved automatically.
    MainWindowServices::values().UserContactCode = int(HrFixture::ContactSmith);
}

void TestRecordsNew::cleanup()
{
    // The services, window values and view number live outside the test object, so they must be
    // put back by hand. The quick assignment's lambdas hold references to locals of a finished
    // test and must not stay installed.
    RecordRules::services() = {};
    MainWindowServices::values() = {};
    AdministrationServices::values().UserViewNbr = 0;
    // The reverse of the order in init: the e-mail service is uninstalled while the modules still
    // exist.
    email.reset();
    m.reset();
}

DataSet &TestRecordsNew::main(const QString &name, qint64 current)
{
    DataSet &table = m->opened(name);
    // Calls qVerify directly because the QVERIFY macro returns without a value, which does not
    // compile in a function that returns a reference. A failed search is recorded as a failure,
    // but the function still goes on and returns the table.
    if (current > 0)
        QTest::qVerify(table.locate(QStringLiteral("Code"), current), "locate", "", __FILE__, __LINE__);
    return table;
}

qint64 TestRecordsNew::newRecord(int kind, const QString &table, qint64 current, bool topLevel)
{
    // NewRecord has no parameter for the kind, so it must be set here before the call.
    AppState::instance().currentRecordKind = kind;
    DataSet &dataSet = main(table, current);
    RecordRules::NewRecord(*m->custom, dataSet, topLevel);
    // Reads the key from wherever the cursor stands afterwards. It is the new record's key only if
    // the insert succeeded, which is why callers check the errors too, and why the test of a
    // refused employee ignores the result.
    return dataSet.fieldByName(QStringLiteral("Code"))->asInteger();
}

// Table names come without their leading T, which the test adds for the window's table and leaves
// off for the stored one. A root has level 1 and parent 0. Below a current record the level is one
// deeper: the position under LineSupervisor is expected at level 4, so LineSupervisor itself
// stands at level 3.
void TestRecordsNew::aTreeRecordTakesItsPlace_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<bool>("topLevel");
    QTest::addColumn<int>("counterCode");
    QTest::addColumn<int>("level");
    QTest::addColumn<qint64>("parent");
    QTest::addColumn<qint64>("location");

    QTest::newRow("first committee is a root") << 9 << "Committee" << qint64(0) << false << 824 << 1 << qint64(0) << qint64(0);
    QTest::newRow("area below the current one") << 10 << "Area" << HrFixture::PaintShop << false << 825 << 4
                                                << HrFixture::PaintShop << HrFixture::Factory;
    // Same current area as in the row before. The flag alone must turn level 4 under PaintShop
    // into level 1 without parent or location.
    QTest::newRow("area at the top") << 10 << "Area" << HrFixture::PaintShop << true << 825 << 1 << qint64(0) << qint64(0);
    QTest::newRow("position below the current one") << 12 << "Position" << HrFixture::LineSupervisor << false << 311 << 4
                                                    << HrFixture::LineSupervisor << HrFixture::AssemblyLine;
    QTest::newRow("position at the top has no location") << 12 << "Position" << HrFixture::LineSupervisor << true << 311
                                                         << 1 << qint64(0) << qint64(0);
    QTest::newRow("location below the current one") << 11 << "Location" << HrFixture::Factory << false << 310 << 3
                                                    << HrFixture::Factory << qint64(0);
    // For locations the flag must change nothing: the expected values equal those of the row
    // above.
    QTest::newRow("a location stays a child at the top") << 11 << "Location" << HrFixture::Factory << true << 310 << 3
                                                         << HrFixture::Factory << qint64(0);
}

void TestRecordsNew::aTreeRecordTakesItsPlace()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(qint64, current);
    QFETCH(bool, topLevel);
    QFETCH(int, counterCode);
    QFETCH(int, level);
    QFETCH(qint64, parent);
    QFETCH(qint64, location);
    // Read beforehand because the counters do not share one starting value: 824 and 825 begin at
    // CounterStart, while 310 and 311 do not.
    const qint64 before = counter(counterCode);
    const qint64 code = newRecord(kind, QLatin1String("T") + table, current, topLevel);
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join(u'\n')));
    QCOMPARE(code, before + 1);
    QCOMPARE(counter(counterCode), before + 1);
    QCOMPARE(m->stored(table, code, QStringLiteral("Level")).toInt(), level);
    QCOMPARE(m->stored(table, code, QStringLiteral("ParentCode")).toLongLong(), parent);
    // Only areas and positions are checked for a location, so the location column has no effect in
    // the rows of the other kinds.
    if (kind == 10 || kind == 12)
        QCOMPARE(m->stored(table, code, QStringLiteral("LocationCode")).toLongLong(), location);
    if (kind == 11) {
        QCOMPARE(m->stored(table, code, QStringLiteral("SetAddress1")).toInt(), 110);
        QCOMPARE(m->stored(table, code, QStringLiteral("SetPhone2")).toInt(), 116);
        QVERIFY(m->stored(table, code, QStringLiteral("AddressCode")).toLongLong() > 0);
        QCOMPARE(m->stored(table, code, QStringLiteral("ProtectedFlag")).toBool(), false);
    }
    if (kind == 12) {
        QCOMPARE(m->stored(table, code, QStringLiteral("Equivalence")).toInt(), 100);
        QCOMPARE(m->stored(table, code, QStringLiteral("Created")).toDate(), PostingModules::now().date());
        // The flag marks a position being created. It must be off again once NewRecord returns, or
        // later work would still see a creation under way.
        QVERIFY(!AppState::instance().newPositionRunning);
    }
    if (kind == 10) {
        // An area is expected to carry this fixed date, unlike a position, whose Created follows
        // PostingModules::now().
        QCOMPARE(m->stored(table, code, QStringLiteral("Created")).toDate(), QDate(2010, 1, 1));
        QVERIFY(!AppState::instance().newAreaRunning);
    }
    QVERIFY(m->window->calls.contains(QStringLiteral("UpdateCounter 0")));
}

void TestRecordsNew::caseRecordsTakeTheNextCaseNumber()
{
    // Both options have to be on before the records are made, since the case number is filled in
    // during the insert.
    OptionValues::setBoolean(m->fixture->options(), QStringLiteral("AutoNumberHazard"), true);
    OptionValues::setBoolean(m->fixture->options(), QStringLiteral("AutoNumberIncident"), true);
    const qint64 hazard = newRecord(6, QStringLiteral("THazard"));
    // The case number is a two-letter prefix and a number padded to six digits. It runs separately
    // from the record's key, so the key is used only to find the row.
    QCOMPARE(m->stored(QStringLiteral("Hazard"), hazard, QStringLiteral("CaseCode")).toString(), QStringLiteral("HZ000124"));
    const qint64 incident = newRecord(7, QStringLiteral("TIncident"));
    QCOMPARE(m->stored(QStringLiteral("Incident"), incident, QStringLiteral("CaseCode")).toString(),
             QStringLiteral("IN000042"));
    QCOMPARE(m->stored(QStringLiteral("Incident"), incident, QStringLiteral("RegisterFlag")).toBool(), false);
    const qint64 equipment = newRecord(8, QStringLiteral("TEquipment"));
    // Equipment draws from a seeded counter, so its first key is 50000 + 1 = 50001.
    QCOMPARE(equipment, CounterStart + 1);
    QCOMPARE(m->stored(QStringLiteral("Equipment"), equipment, QStringLiteral("Active")).toBool(), true);
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join(u'\n')));
}

// Kind 2 is the employee view that does create a record. These kinds share its table but must
// leave it alone.
void TestRecordsNew::theEmployeeViewsMakeNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::newRow("knowledge") << 3 << "TStaff";
    QTest::newRow("issues") << 4 << "TStaff";
    QTest::newRow("monetary") << 5 << "TStaff";
    QTest::newRow("no kind") << 1 << "TStaff";
}

void TestRecordsNew::theEmployeeViewsMakeNothing()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    const qint64 before = counter(301);
    const int rows = m->countRows(QStringLiteral("Staff"), QString());
    AppState::instance().currentRecordKind = kind;
    DataSet &staff = main(table, HrFixture::StaffBrown);
    // Opening and positioning the table may already have been logged. Clearing the list here makes
    // the last check speak for NewRecord alone.
    m->window->calls.clear();
    RecordRules::NewRecord(*m->custom, staff, false);
    QCOMPARE(counter(301), before);
    QCOMPARE(m->countRows(QStringLiteral("Staff"), QString()), rows);
    QVERIFY(m->window->calls.isEmpty());
}

void TestRecordsNew::aNewEmployeeIsMadeWhole()
{
    ShareState::instance().UserViewWhich = 8;
    // The expected source of the new employee's SecurityLevel, checked below as 5. cleanup sets it
    // back to 0.
    AdministrationServices::values().UserViewNbr = 5;
    const qint64 code = newRecord(2, QStringLiteral("TStaff"), HrFixture::StaffBrown);
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join(u'\n')));
    QCOMPARE(code, qint64(1101));
    QCOMPARE(m->stored(QStringLiteral("Staff"), code, QStringLiteral("SecurityLevel")).toInt(), 5);
    QCOMPARE(m->stored(QStringLiteral("Staff"), code, QStringLiteral("HireDate")).toDate(), PostingModules::now().date());
    QCOMPARE(m->stored(QStringLiteral("Staff"), code, QStringLiteral("CompanyCode")).toLongLong(), HrFixture::Acme);
    const qint64 contact = m->stored(QStringLiteral("Staff"), code, QStringLiteral("ContactCode")).toLongLong();
    QVERIFY(contact > 0);
    QCOMPARE(m->stored(QStringLiteral("Contact"), contact, QStringLiteral("Type")).toString(), QStringLiteral("HRStaff"));
    // One accrual row is expected per code under parent 365. The number is counted rather than
    // written out, so codes added to the fixture do not break the test.
    QCOMPARE(m->countRows(QStringLiteral("LeaveAccrual"), QStringLiteral("StaffCode = %1").arg(code)),
             m->countRows(QStringLiteral("TableCode"), QStringLiteral("ParentCode = 365")));
    // Creation must put both switches back. With triggers still suspended, the e-mail module would
    // pass over every later post.
    QVERIFY(!AppState::instance().starting);
    QVERIFY(!EmailServices::instance().triggersSuspended);
}

void TestRecordsNew::aNewEmployeeRaisesItsAlertsAtTheFirstPost()
{
    MemIniFile &options = m->fixture->options();
    OptionValues::setBoolean(options, QStringLiteral("bioInitReview"), true);
    OptionValues::setInteger(options, QStringLiteral("bioInitReviewType"), ReviewType);
    OptionValues::setInteger(options, QStringLiteral("bioInitReviewMonths"), 3);
    DataSet &staff = main(QStringLiteral("TStaff"), HrFixture::StaffBrown);
    DataSet &hazards = m->opened(QStringLiteral("THazard"));
    // Joins the two tables to the posting hooks, which lead to the e-mail service. It has to come
    // before the first insert, or the posts below would raise nothing.
    MainWindowServices::AssignTableHooks({&m->custom->table(QStringLiteral("TStaff")), &m->custom->table(QStringLiteral("THazard"))},
                                         nullptr, true, 0, false);

    const qint64 code = newRecord(2, QStringLiteral("TStaff"));
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join(u'\n')));
    // Making the employee takes posts of its own, but none of them may raise the alert. It has to
    // wait for the user's first post, by which time the row holds real data.
    QVERIFY(email->raised.isEmpty());
    // The key by which the test follows the review created along with the employee. It must still
    // be set after the cursor has moved to the new row.
    const qint64 review = m->custom->marks().initialReviewCode;
    QVERIFY2(review > 0, "the review code outlives the creation's scroll");
    QCOMPARE(staff.fieldByName(QStringLiteral("Code"))->asInteger(), code);
    staff.edit();
    staff.fieldByName(QStringLiteral("HireDate"))->setAsDate(QDate(2024, 3, 1));
    staff.post();
    QCOMPARE(email->raised, QStringList{QStringLiteral("TStaff")});
    // The review moves with the hire date: 1 March 2024 plus the three months from the options
    // gives 1 June 2024.
    QCOMPARE(m->stored(QStringLiteral("Performance"), review, QStringLiteral("Date")).toDate(), QDate(2024, 6, 1));
    staff.edit();
    staff.fieldByName(QStringLiteral("Initials"))->setAsString(QStringLiteral("Q"));
    staff.post();
    // The first post used up the mark, so a second edit of the same employee adds no alert.
    QCOMPARE(email->raised.size(), 1);

    AppState::instance().currentRecordKind = 6;
    RecordRules::NewRecord(*m->custom, hazards, false);
    // A hazard is not held back like an employee: its alert is raised within NewRecord itself,
    // without a further post.
    QCOMPARE(email->raised, (QStringList{QStringLiteral("TStaff"), QStringLiteral("THazard")}));
}

void TestRecordsNew::aFailedEmployeeLeavesNothing()
{
    // The staff row is refused after the contact, its sets and the accrual rows are written.
    DataSet &staff = main(QStringLiteral("TStaff"), HrFixture::StaffBrown);
    staff.beforePost = [](DataSet &) { throw Engine::EngineError(QStringLiteral("Refused by the test")); };
    QMap<QString, int> counts;
    // Counts the rows of every table checked here before the attempt. Equal counts afterwards show
    // that the writes made before the refusal were undone along with the staff row.
    for (const char *table : {"Contact", "Address", "Phone", "LeaveAccrual", "Staff"})
        counts.insert(QLatin1String(table), m->countRows(QLatin1String(table), QString()));
    // The exception does not reach the test. NewRecord is expected to catch it and report it as
    // exactly one error.
    newRecord(2, QStringLiteral("TStaff"));
    QVERIFY2(m->errors().size() == 1, qPrintable(m->errors().join(u'\n')));
    QVERIFY2(m->errors().first().contains(QLatin1String("Refused by the test")), qPrintable(m->errors().first()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        QCOMPARE(m->countRows(it.key(), QString()), it.value());
    // The half-made staff row must be cancelled too. A cursor left in Insert would try to post it
    // again on the next move.
    QCOMPARE(staff.state(), DataSetState::Browse);
    QVERIFY(!AppState::instance().starting);
}

// A position code of 0 stands for a cancelled question.
void TestRecordsNew::theQuickAssignment_data()
{
    QTest::addColumn<qint64>("chosen");
    QTest::newRow("cancelled") << qint64(0);
    QTest::newRow("a position") << HrFixture::QualityOfficer;
}

void TestRecordsNew::theQuickAssignment()
{
    QFETCH(qint64, chosen);
    MemIniFile &options = m->fixture->options();
    OptionValues::setBoolean(options, QStringLiteral("bioInitReview"), true);
    OptionValues::setInteger(options, QStringLiteral("bioInitReviewType"), ReviewType);
    OptionValues::setBoolean(options, QStringLiteral("bioInitTrain"), true);
    OptionValues::setInteger(options, QStringLiteral("bioInitTrainType"), Induction);
    OptionValues::setBoolean(options, QStringLiteral("bioPositionAssign"), true);
    int asked = 0;
    // Stands in for the position dialog and counts how often it is asked. It captures locals by
    // reference, so it is valid only while this test runs.
    RecordRules::services().QuickPosition = [&] {
        ++asked;
        return chosen;
    };
    QList<qint64> employment;
    // Records the staff key and the holding key one after the other in a flat list. One call
    // leaves two entries, and a second call would make it four and fail the comparison below.
    RecordRules::services().CreateEmployment = [&](const CommonDataShare::KeyCursors &, DataSet &, qint64 staff, qint64,
                                                   qint64 holding, const QString &, const QString &, const QString &) {
        employment << staff << holding;
        return qint64(1);
    };
    const qint64 code = newRecord(2, QStringLiteral("TStaff"));
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join(u'\n')));
    QCOMPARE(asked, 1);
    const qint64 contact = m->stored(QStringLiteral("Staff"), code, QStringLiteral("ContactCode")).toLongLong();
    const int holdings = m->countRows(QStringLiteral("PositionStaff"), QStringLiteral("ContactCode = %1").arg(contact));
    QCOMPARE(holdings, chosen > 0 ? 1 : 0);
    // Employment may be created only when a position was chosen. A cancelled question must leave
    // the list empty.
    QCOMPARE(employment.isEmpty(), chosen == 0);
    if (chosen > 0)
        QCOMPARE(employment, (QList<qint64>{code, m->custom->marks().newPositionStaffCode}));
    // The review and the training entry do not hang on the position: one of each is expected even
    // when the question is cancelled.
    QCOMPARE(m->countRows(QStringLiteral("Performance"), QStringLiteral("StaffCode = %1").arg(code)), 1);
    QCOMPARE(m->countRows(QStringLiteral("Education"), QStringLiteral("StaffCode = %1").arg(code)), 1);
}

void TestRecordsNew::everyTabDrawsItsKeyAndLinksItsRow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("counterCode");
    QTest::addColumn<QString>("link");
    QTest::addColumn<qint64>("master");
    // Picks an existing key, or for committees a plain number, as the parent of the child row.
    // Kinds not listed are treated as employee views and share one employee.
    const auto masterOf = [](int kind) -> qint64 {
        switch (kind) {
        case 6: return HrFixture::Hazard;
        case 7: return HrFixture::Incident;
        case 8: return Equipment;
        case 9: return Committee;
        case 10: return HrFixture::Plant;
        case 11: return HrFixture::Factory;
        case 12: return HrFixture::LineSupervisor;
        default: return HrFixture::StaffBrown;
        }
    };
    // The cases come from the rule table itself, so a row added there is tested without further
    // work here.
    for (const RecordTables::SubTable &row : RecordTables::subTables()) {
        // An entry with tab 0 is tried with tab 7, as a page number has to be passed.
        const int tab = row.tab == 0 ? 7 : row.tab;
        QTest::addRow("%d/%d %s", row.kind, tab, row.table)
            << row.kind << tab << QString::fromLatin1(row.table) << row.counter << QString::fromLatin1(row.linkField)
            << masterOf(row.kind);
    }
    // Pins the size of the table, so that adding or losing an entry shows up here instead of
    // silently changing the number of cases.
    QCOMPARE(RecordTables::subTables().size(), size_t(29));
}

// Calls NewSubRecord twice. Without a cursor it only draws a key. With a cursor it also starts a
// row, fills in key and link, and leaves it unposted because the interactive flag is false.
void TestRecordsNew::everyTabDrawsItsKeyAndLinksItsRow()
{
    QFETCH(int, kind);
    QFETCH(int, tab);
    QFETCH(QString, table);
    QFETCH(int, counterCode);
    QFETCH(QString, link);
    QFETCH(qint64, master);
    m->window->pageTag = tab;
    AppState::instance().currentRecordKind = kind;
    const qint64 before = counter(counterCode);
    // The kind's high bit (a second view of the kind) does not count.
    const qint64 key = RecordRules::NewSubRecord(*m->custom, kind | 0x80, nullptr, false, kind == 8 ? 99 : tab, master);
    std::unique_ptr<TtvnDBISAMTable> rows = m->fixture->newCursor(table);
    // Some child tables have no Code field. For them no key is drawn and 0 is the normal result,
    // so only the link can be checked.
    const bool ownKey = !rows->hasField(QStringLiteral("Code"));
    if (ownKey) {
        QCOMPARE(key, qint64(0));
    } else {
        QVERIFY(key > before);
        QCOMPARE(counter(counterCode), key);
        // An invalid value means that no row with this key was stored: the key was drawn, but
        // nothing was inserted.
        QCOMPARE(m->stored(table, key, QStringLiteral("Code")), QVariant());
    }

    const qint64 second = RecordRules::NewSubRecord(*m->custom, kind, rows.get(), false, tab, master);
    QVERIFY2(m->errors().isEmpty(), qPrintable(m->errors().join(u'\n')));
    QCOMPARE(rows->state(), DataSetState::Insert);
    if (!ownKey) {
        // The first key counts as used although no row ever took it, so the second call gets the
        // number after it.
        QCOMPARE(second, key + 1);
        QCOMPARE(rows->fieldByName(QStringLiteral("Code"))->asInteger(), second);
    }
    QCOMPARE(rows->fieldByName(link)->asInteger(), master);
    // Drops the unposted row before the cursor goes away.
    rows->cancel();
}

void TestRecordsNew::anUnknownTabDrawsNothing()
{
    std::unique_ptr<TtvnDBISAMTable> rows = m->fixture->newCursor(QStringLiteral("Prescription"));
    // Three ways to get nothing: a tab without a child table, an unknown kind, and a master key of
    // 0. In each case the result is 0.
    QCOMPARE(RecordRules::NewSubRecord(*m->custom, 2, rows.get(), false, 4, HrFixture::StaffBrown), qint64(0));
    QCOMPARE(RecordRules::NewSubRecord(*m->custom, 13, nullptr, false, 1, 1), qint64(0));
    QCOMPARE(RecordRules::NewSubRecord(*m->custom, 9, rows.get(), false, 1, 0), qint64(0));
    // Returning 0 is not enough: no insert may have been started and no key taken from the
    // counter.
    QCOMPARE(rows->state(), DataSetState::Browse);
    QCOMPARE(counter(330), CounterStart);
}

// The preferred unit is a position in UnitTypes counted from 1. With Weeks, Days and Hours, 2
// gives Days, while 0 and 4 lie outside the list and leave the field null.
void TestRecordsNew::leaveTakesTheOptionsDefaults_data()
{
    QTest::addColumn<int>("preferredUnit");
    QTest::addColumn<bool>("autoApprove");
    QTest::addColumn<QVariant>("unit");
    QTest::newRow("no preferred unit") << 0 << false << QVariant();
    QTest::newRow("the second unit") << 2 << true << QVariant(HrFixture::UnitDays);
    QTest::newRow("beyond the units") << 4 << false << QVariant();
}

void TestRecordsNew::leaveTakesTheOptionsDefaults()
{
    QFETCH(int, preferredUnit);
    QFETCH(bool, autoApprove);
    QFETCH(QVariant, unit);
    ShareState::instance().UnitTypes = {{HrFixture::UnitWeeks, QStringLiteral("Weeks"), 40},
                                        {HrFixture::UnitDays, QStringLiteral("Days"), 8},
                                        {HrFixture::UnitHours, QStringLiteral("Hours"), 1}};
    MemIniFile &options = m->fixture->options();
    OptionValues::setInteger(options, QStringLiteral("bioLeavePrefUnit"), preferredUnit);
    OptionValues::setBoolean(options, QStringLiteral("lveUseAutoApprove"), autoApprove);
    std::unique_ptr<TtvnDBISAMTable> leave = m->fixture->newCursor(QStringLiteral("Leave"));
    const qint64 key = RecordRules::NewSubRecord(*m->custom, 2, leave.get(), false, 8, HrFixture::StaffBrown);
    QVERIFY(key > 0);
    const auto value = [&](const char *field) { return leave->fieldByName(QLatin1String(field))->value(); };
    QCOMPARE(value("DurationType").isNull(), !unit.isValid());
    if (unit.isValid())
        QCOMPARE(value("DurationType").toLongLong(), unit.toLongLong());
    QCOMPARE(value("Status").toString(), QStringLiteral("R"));
    QCOMPARE(value("ApprovedYes").toBool(), autoApprove);
    // Without automatic approval an empty field reads as 0, and the empty date on the next line as
    // an invalid QDate. With it, the approver is the user's contact set in init.
    QCOMPARE(value("ApprovedBy").toLongLong(), autoApprove ? HrFixture::ContactSmith : 0);
    QCOMPARE(value("ApprovedDate").toDate(), autoApprove ? PostingModules::now().date() : QDate());
    QCOMPARE(value("TakenYes").toBool(), false);
    // The row was made without the interactive flag and is still in Insert. It must be posted
    // before the stored table can show it.
    leave->post();
    QCOMPARE(m->stored(QStringLiteral("Leave"), key, QStringLiteral("StaffCode")).toLongLong(), HrFixture::StaffBrown);
}

void TestRecordsNew::aTerminatedEmployeeGetsNoEntries()
{
    TtvnDBISAMTable &staff = m->fixture->table(QStringLiteral("Staff"));
    QVERIFY(staff.locate(QStringLiteral("Code"), HrFixture::StaffBrown));
    staff.edit();
    staff.fieldByName(QStringLiteral("TerminateFlag"))->setAsBoolean(true);
    staff.post();
    std::unique_ptr<TtvnDBISAMTable> leave = m->fixture->newCursor(QStringLiteral("Leave"));
    // Called interactively, so the refusal arrives as a message and not only as a 0.
    QCOMPARE(RecordRules::NewSubRecord(*m->custom, 2, leave.get(), true, 8, HrFixture::StaffBrown), qint64(0));
    QCOMPARE(m->errors(), QStringList{QStringLiteral("You cannot add an entry because this person is terminated.")});
    // The refusal has to come before a key is drawn, otherwise each attempt would leave a gap in
    // the numbering.
    QCOMPARE(counter(365), CounterStart);
    QCOMPARE(leave->state(), DataSetState::Browse);
}

void TestRecordsNew::anInteractiveRowIsPostedAndCounted()
{
    m->window->pageTag = 2;
    std::unique_ptr<TtvnDBISAMTable> meetings = m->fixture->newCursor(QStringLiteral("CommitteeMeeting"));
    const qint64 key = RecordRules::NewSubRecord(*m->custom, 9, meetings.get(), true, 2, Committee);
    // With the interactive flag set, NewSubRecord posts the row itself, so the cursor is back in
    // Browse and the row can be read from the stored table.
    QCOMPARE(meetings->state(), DataSetState::Browse);
    QCOMPARE(m->stored(QStringLiteral("CommitteeMeeting"), key, QStringLiteral("CommitteeCode")).toLongLong(), Committee);
    // The whole list is compared, so the order counts: the panel is enabled before the focus moves
    // into it, and the tab's counter is refreshed last.
    QCOMPARE(m->window->calls, (QStringList{QStringLiteral("Custom.PanelEnable 2,1"),
                                            QStringLiteral("Custom.FocusFirstEntry 2,false"),
                                            QStringLiteral("UpdateSubCounter 2")}));
}

void TestRecordsNew::aFailingPostKeepsTheRowAndTheKey()
{
    std::unique_ptr<TtvnDBISAMTable> audits = m->fixture->newCursor(QStringLiteral("CommitteeAudit"));
    // Makes the post inside NewSubRecord fail after the key has been drawn.
    audits->beforePost = [](DataSet &) { throw Engine::EngineError(QStringLiteral("Audit refused")); };
    const qint64 key = RecordRules::NewSubRecord(*m->custom, 9, audits.get(), true, 3, Committee);
    // The key is returned despite the failure and the row stays in Insert, so what was entered can
    // be corrected and posted again.
    QCOMPARE(key, CounterStart + 1);
    QCOMPARE(audits->state(), DataSetState::Insert);
    QCOMPARE(m->errors().size(), 1);
    // The error text follows the method's name with no space between them, so the expected start
    // runs the two together.
    QVERIFY2(m->errors().first().startsWith(QLatin1String("(23) Custom.NewSubRecordAudit refused")),
             qPrintable(m->errors().first()));
    audits->cancel();
}

// Runs the tests under QCoreApplication, without a GUI. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecordsNew)
#include "tst_records_new.moc"
