// Leave accruals: every employee's rows, one per accrual type, keyed from counter 317 in blocks;
// a new type's rows in one unit with the type; the hours of a row; the payroll import's door.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/accruals/LeaveAccrualRules.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/LocationFile.h"
#include "shared/ShareState.h"
#include "shared/custom/CustomDataShare.h"
#include "shared/custom/LeaveAccrualRows.h"

#include <QProcess>
#include <QSet>
#include <QTest>

#include <limits>

namespace {

// The last key already drawn, not the next one: the first accrual row made in a test gets 5001,
// and after n new rows the counter stands at 5000 + n.
constexpr qint64 CounterStart = 5000;
constexpr qint64 UnitShifts = 10004; // a unit of 7.6 hours

// One LeaveAccrual row as rows() reads it back, so that the tests compare what the table holds and
// not what a cursor shows.
struct AccrualRow
{
    qint64 staff;
    qint64 code;
    qint64 leave;
    // Kept as a variant so that a null unit can be told from 0, which toLongLong() would hide.
    // AddLeaveAccrual with unit 0 has to leave null here.
    QVariant unit;
    // Ten amounts in the order of the SELECT in rows(): 0 InitialAccrued, 1 its hours, 2 Accrued,
    // 3 its hours, 4 Prorata, 5 its hours, 6 Total, 7 its hours, 8 Taken, 9 its hours. The import
    // test picks amounts by these positions.
    QList<double> balances;
    QDate updated;
};

} // namespace

// Every test runs against its own fixture and its own pair of modules, built in init() and dropped
// in cleanup(). The tests act through the custom module, by its methods or by posting to its data
// sets, and then read the table with rows() and the key counter with counter(). Because the
// counter restarts at CounterStart each time, expected keys are written as offsets from it.
class TestAccruals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void newEmployeeGetsOneZeroRowPerType();
    void secondRunAddsNothingAndDatesTheRows();
    void newRowsCarryTheCreatorsStamps_data();
    void newRowsCarryTheCreatorsStamps();
    void everyEmployeeGetsEveryTypeWithProgress();
    void progressEndsAfterAFailure();
    void newTypeGivesEveryEmployeeARowWithConsecutiveKeys();
    void editingATypeWritesNothing();
    void aFailedTypePostLeavesNoRows();
    void newTypeDefaults();
    void oneTypeForEveryEmployeeWithoutAUnit();
    void noCounterStopsBeforeAnyRow();
    void keysInUseArePassedOver();
    void twoProgramsNeverDrawTheSameKey();
    void hoursFollowTheAmounts_data();
    void hoursFollowTheAmounts();
    void theUnitLookupRecomputesWithItsNewValue();
    void importFindsTheEmployeeByPayrollKey();
    void importWritesTheEmployeesRow();
    void importWithoutAnEmployeeWritesNothing();
    void importOfAnUnknownTypeIsRefused();

private:
    LocationSettings settings() const;
    QList<AccrualRow> rows(const QString &where = QString());
    // ParameterNumber1 of a counter's TableCode row is the last number drawn. The code is a
    // parameter because new types draw theirs from counter 12, accrual rows from
    // LeaveAccrualCounter.
    qint64 counter(qint64 code) { return m_fixture->stored(QStringLiteral("TableCode"), code, "ParameterNumber1").toLongLong(); }
    void addStaff(int count);
    Engine::Database *custom() { return m_fixture->database(QStringLiteral("DBCustom")); }
    Engine::DataSet &accrualTypes() { return m_custom->dataSet(QStringLiteral("QAccrualType")); }
    // The cast is unchecked, so qryAccrualLeave has to be declared as a Query in the module. A row
    // posted here does not stay a row of this query: it ends up as an update or an insert in
    // LeaveAccrual.
    Engine::Query &door() { return static_cast<Engine::Query &>(m_custom->dataSet(QStringLiteral("qryAccrualLeave"))); }

    // Declared in the order of dependence, so implicit destruction also runs from the custom
    // module back to the fixture, the same order as in cleanup().
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TCommonTables> m_common;
    std::unique_ptr<TCustomTables> m_custom;
};

// The order matters: tables first, then the counter and the unit row, then the modules that work
// on them. The common module is created before the custom one.
void TestAccruals::init()
{
    m_fixture = std::make_unique<HrFixture>();
    for (const char *database : {"DBCommon", "DBCustom"})
        m_fixture->createTables(QLatin1String(database));
    // Without this row no accrual key can be drawn, and every method that makes rows throws. Two
    // tests delete it to show that.
    m_fixture->addRow("TableCode", {{"Code", CustomDataShare::LeaveAccrualCounter}, {"ParameterNumber1", CounterStart}});
    // ParameterNumber2 holds the hours of one unit; the expected hours in
    // hoursFollowTheAmounts_data are amounts times this 7.6.
    m_fixture->addRow("TableCode", {{"Code", UnitShifts}, {"ParentCode", 352}, {"DescriptionLong", "Shifts"},
                                    {"ParameterNumber2", 7.6}});
    m_common = std::make_unique<TCommonTables>(TCommonTables::Security{});
    QVERIFY(m_common->create());
    m_custom = std::make_unique<TCustomTables>(settings());
    QVERIFY(m_custom->create());
    // LastError outlives a single test, so an error left by the one before is wiped here.
    TovrinCommon::LastError.clear();
}

// The modules go before the fixture, since the fixture owns the databases they are connected to.
void TestAccruals::cleanup()
{
    // A key drawn for a product table leaves the check cursor on the product session.
    m_common->dataSet("TcomCheckKey").close();
    m_custom.reset();
    m_common.reset();
    m_fixture.reset();
}

LocationSettings TestAccruals::settings() const
{
    return m_fixture->locationSettings();
}

// The condition is pasted into the SQL as it stands, so callers pass only fixed text and numbers.
// The order by Code lets a test take first() and last() as the lowest and highest key.
QList<AccrualRow> TestAccruals::rows(const QString &where)
{
    Engine::Query query;
    query.setDatabase(custom());
    query.setSql("SELECT StaffCode, Code, LeaveCode, UnitCode, InitialAccrued, InitialAccruedHours, Accrued, "
                 "AccruedHours, Prorata, ProRataHours, Total, TotalHours, Taken, TakenHours, LastUpdateDate "
                 "FROM LeaveAccrual "
                 + (where.isEmpty() ? QString() : "WHERE " + where) + " ORDER BY Code");
    query.open();
    QList<AccrualRow> found;
    // Asks for everything from the first row on; row numbers start at 1.
    for (const Engine::RowValues &row : query.rowsAt(1, std::numeric_limits<int>::max())) {
        AccrualRow accrual{row.values.at(0).toLongLong(), row.values.at(1).toLongLong(), row.values.at(2).toLongLong(),
                           row.values.at(3), {}, row.values.at(14).toDate()};
        // Columns 4 to 13 are the ten amounts and 14 is the date, so a column added to the SELECT
        // shifts these indexes. A null amount reads as 0.0, the same as a stored zero.
        for (int i = 4; i < 14; ++i)
            accrual.balances << row.values.at(i).toDouble();
        found << accrual;
    }
    return found;
}

// Adds to the three employees the fixture brings, so addStaff(17) gives 20. Codes run up from
// 2000, so a second call within one test would repeat them.
void TestAccruals::addStaff(int count)
{
    Engine::Database *db = custom();
    db->startTransaction();
    for (int i = 0; i < count; ++i)
        m_fixture->addRow("Staff", {{"Code", 2000 + i}, {"Surname", QStringLiteral("Extra%1").arg(i)},
                                    {"PayrollKey", QStringLiteral("X%1").arg(i)}});
    // The rows have to be committed before other programs can see them, which
    // twoProgramsNeverDrawTheSameKey relies on.
    db->commit();
}

void TestAccruals::newEmployeeGetsOneZeroRowPerType()
{
    // One call makes a row for each of the fixture's three leave types, with the unit taken from
    // the type.
    m_custom->AddEmployeeLeaveAccrualDefaults(HrFixture::StaffSmith);

    const QList<AccrualRow> made = rows();
    QCOMPARE(made.size(), 3);
    // A leave code outside this map gives unit 0 and fails the comparison, so the loop also
    // catches a row for an unexpected type.
    QMap<qint64, qint64> unitOf{{HrFixture::AnnualLeave, HrFixture::UnitDays},
                                {HrFixture::SickLeave, HrFixture::UnitDays},
                                {HrFixture::LongServiceLeave, HrFixture::UnitWeeks}};
    QSet<qint64> leaves;
    for (const AccrualRow &row : made) {
        QCOMPARE(row.staff, HrFixture::StaffSmith);
        QCOMPARE(row.unit.toLongLong(), unitOf.value(row.leave));
        QCOMPARE(row.balances, QList<double>(10, 0.0));
        QCOMPARE(row.updated, HrFixture::now().date());
        leaves.insert(row.leave);
    }
    // Three rows alone could be one type repeated; three distinct leave codes show there is one of
    // each.
    QCOMPARE(leaves.size(), 3);
    QCOMPARE(made.first().code, CounterStart + 1);
    QCOMPARE(made.last().code, CounterStart + 3);
    QCOMPARE(counter(CustomDataShare::LeaveAccrualCounter), CounterStart + 3);
    // The work cursor shows the rows it was handed.
    QCOMPARE(m_custom->secondModule()->dataSet("FStaffLeaveAccrualWork").recordCount(), 3);
}

void TestAccruals::secondRunAddsNothingAndDatesTheRows()
{
    m_custom->AddEmployeeLeaveAccrualDefaults(HrFixture::StaffSmith);
    m_custom->AddEmployeeLeaveAccrualDefaults(HrFixture::StaffBrown);
    // Only Smith is run again after the clock moves. Brown's rows must keep the first date, which
    // shows that the dating is limited to the employee asked for.
    const QDateTime later = HrFixture::now().addDays(9);
    Clock::setFixed(later);
    m_custom->AddEmployeeLeaveAccrualDefaults(HrFixture::StaffSmith);

    QCOMPARE(rows().size(), 6);
    for (const AccrualRow &row : rows())
        QCOMPARE(row.updated, row.staff == HrFixture::StaffSmith ? later.date() : HrFixture::now().date());
    // Three keys for Smith and three for Brown, 5006 in all: the repeated run draws none.
    QCOMPARE(counter(CustomDataShare::LeaveAccrualCounter), CounterStart + 6);
}

void TestAccruals::newRowsCarryTheCreatorsStamps_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("fullName");
    QTest::newRow("user") << "MJONES" << "Mary Jones";
    QTest::newRow("no user") << QString() << QString();
}

// The stamps are bound once for every row of a statement, beside each row's own values.
void TestAccruals::newRowsCarryTheCreatorsStamps()
{
    QFETCH(QString, user);
    QFETCH(QString, fullName);
    AppState &state = AppState::instance();
    // The user is process-wide state. It is put back before the first check, because a failing
    // QCOMPARE returns at once and would leave the changed user to the following tests.
    const QString savedUser = std::exchange(state.userCode, user);
    const QString savedName = std::exchange(state.userFullName, fullName);
    m_custom->AddEmployeeLeaveAccrualDefaults(HrFixture::StaffSmith);
    state.userCode = savedUser;
    state.userFullName = savedName;

    Engine::Query query;
    query.setDatabase(custom());
    query.setSql("SELECT CreatedBy, CreatedByEmployee, CreatedWhen FROM LeaveAccrual");
    query.open();
    const QList<Engine::RowValues> stamped = query.rowsAt(1, std::numeric_limits<int>::max());
    QCOMPARE(stamped.size(), 3);
    for (const Engine::RowValues &row : stamped) {
        // Without a user the stamp must be null, not an empty string; toString() below could not
        // tell the two apart.
        QCOMPARE(row.values.at(0).isNull(), user.isEmpty());
        QCOMPARE(row.values.at(0).toString(), user);
        QCOMPARE(row.values.at(1).toString(), fullName);
        QCOMPARE(row.values.at(2).toDateTime(), HrFixture::now());
    }
}

void TestAccruals::everyEmployeeGetsEveryTypeWithProgress()
{
    addStaff(17); // 20 employees
    // Nguyen already has all three rows when the full run starts, so that run has to add 57, not
    // 60.
    m_custom->AddEmployeeLeaveAccrualDefaults(HrFixture::StaffNguyen);
    // Emptied after the single run, so that only the panels of the full run are compared.
    m_fixture->ui.progressPanels.clear();
    m_custom->AddEmployeeLeaveAccrualDefaultsAll();

    const QList<AccrualRow> made = rows();
    QCOMPARE(made.size(), 60);
    QSet<QPair<qint64, qint64>> pairs;
    for (const AccrualRow &row : made)
        pairs.insert({row.staff, row.leave});
    // 20 employees times 3 types with no pair repeated.
    QCOMPARE(pairs.size(), 60);
    // The counter moves by exactly the rows made: 3 for Nguyen and 57 for the rest. No key is
    // spent on a row that already exists.
    QCOMPARE(counter(CustomDataShare::LeaveAccrualCounter), CounterStart + 60);
    QCOMPARE(made.last().code, CounterStart + 60);

    // "Step 2 of 2", the gauge at 10 and 20 of 20, then the panel switched off.
    QCOMPARE(m_fixture->ui.progressPanels,
             (QList<QPair<QString, bool>>{{"Step 2 of 2", true}, {QString(), false}}));
    // 10 of 20 employees is 50 percent and 20 of 20 is 100, so the gauge moves once per ten
    // employees.
    QCOMPARE(m_fixture->ui.progress, (QList<QPair<int, int>>{{0, 100}, {50, 100}, {100, 100}}));
}

void TestAccruals::progressEndsAfterAFailure()
{
    // Without the accrual counter no key can be drawn.
    m_fixture->ui.progressPanels.clear();
    Engine::Query counterGone;
    counterGone.setDatabase(m_fixture->database("DBCommon"));
    counterGone.setSql("DELETE FROM TableCode WHERE Code = :Code");
    counterGone.setParam("Code", CustomDataShare::LeaveAccrualCounter);
    counterGone.execSql();
    // The common module has TableCode open, and the delete went past it through a separate query.
    // The refresh makes it see that the counter is gone.
    m_common->dataSet("TcomTableCode").refresh();

    QVERIFY_THROWS_EXCEPTION(Engine::EngineError, m_custom->AddEmployeeLeaveAccrualDefaultsAll());
    // The last entry must be the switch-off, so the panel has to be closed on the way out of an
    // exception too.
    QCOMPARE(m_fixture->ui.progressPanels.last(), qMakePair(QString(), false));
    QCOMPARE(rows().size(), 0);
}

void TestAccruals::newTypeGivesEveryEmployeeARowWithConsecutiveKeys()
{
    addStaff(197); // 200 employees
    Engine::DataSet &types = accrualTypes();
    types.open();
    types.append();
    types.fieldByName("DescriptionLong")->setAsString("Parental Leave");
    types.fieldByName("ParameterNumber1")->setAsInteger(HrFixture::UnitDays);
    // The code can be read before the post because append() has already drawn it. The accrual rows
    // must carry this same code as their LeaveCode.
    const qint64 code = types.fieldByName("Code")->asInteger();
    types.post();

    const QList<AccrualRow> made = rows();
    QCOMPARE(made.size(), 200);
    // With the rows sorted by key, the i-th one must have 5001 + i: 5001 to 5200 without a gap.
    for (int i = 0; i < made.size(); ++i) {
        QCOMPARE(made.at(i).code, CounterStart + 1 + i);
        QCOMPARE(made.at(i).leave, code);
        QCOMPARE(made.at(i).unit.toLongLong(), HrFixture::UnitDays);
        QCOMPARE(made.at(i).updated, HrFixture::now().date());
    }
    QCOMPARE(counter(CustomDataShare::LeaveAccrualCounter), CounterStart + 200);
    QCOMPARE(m_fixture->stored("TableCode", code, "DescriptionLong").toString(), QStringLiteral("Parental Leave"));
    // Type and rows are written in one transaction, which must be finished once post() returns.
    QVERIFY(!custom()->inTransaction());
}

// Rows are made only when a type is inserted. An edited type, even a renamed one, must neither add
// rows nor draw keys.
void TestAccruals::editingATypeWritesNothing()
{
    Engine::DataSet &types = accrualTypes();
    types.open();
    QVERIFY(types.locate("Code", HrFixture::AnnualLeave));
    types.edit();
    types.fieldByName("DescriptionLong")->setAsString("Annual Holidays");
    types.post();
    QCOMPARE(rows().size(), 0);
    QCOMPARE(counter(CustomDataShare::LeaveAccrualCounter), CounterStart);
}

// Shows that a new type and its rows stand or fall together: the refusal of the type row takes
// back the accrual rows written just before it.
void TestAccruals::aFailedTypePostLeavesNoRows()
{
    Engine::DataSet &types = accrualTypes();
    types.open();
    types.append();
    // A code already taken: the type row is refused after its rows were written.
    types.fieldByName("Code")->setAsInteger(HrFixture::AnnualLeave);
    types.fieldByName("DescriptionLong")->setAsString("Twice");
    QVERIFY_THROWS_EXCEPTION(Engine::EngineError, types.post());
    // After a refused post the record is still being inserted, so it is dropped before the next
    // append().
    types.cancel();

    QCOMPARE(rows().size(), 0);
    QVERIFY(!custom()->inTransaction());
    // The next type posts with its rows.
    types.append();
    types.fieldByName("DescriptionLong")->setAsString("Study Leave");
    types.post();
    // One row for each of the three employees, so the failed post left nothing behind that blocks
    // the next one.
    QCOMPARE(rows().size(), 3);
}

void TestAccruals::newTypeDefaults()
{
    Engine::DataSet &types = accrualTypes();
    types.open();
    types.append();
    QCOMPARE(types.fieldByName("ParentCode")->asInteger(), 365);
    QCOMPARE(types.fieldByName("Protected")->asString(), QStringLiteral("DMN"));
    // Counter 12 stands at the fixture's last code; the code is the next one, counter set to it.
    QCOMPARE(types.fieldByName("Code")->asInteger(), 10101);
    // The number is taken at append(), not at post(): counter 12 already stands at 10101 although
    // this row is cancelled.
    QCOMPARE(counter(12), 10101);
    types.cancel();
}

void TestAccruals::oneTypeForEveryEmployeeWithoutAUnit()
{
    m_custom->AddEmployeeLeaveAccrualDefaults(HrFixture::StaffSmith);
    Clock::setFixed(HrFixture::now().addDays(1));
    m_custom->AddLeaveAccrual(HrFixture::AnnualLeave, 0);
    // The unit 0 passed here means no unit and is stored as null, as the loop below checks.
    m_custom->AddLeaveAccrual(777, 0);

    QCOMPARE(rows("LeaveCode = 777").size(), 3);
    for (const AccrualRow &row : rows("LeaveCode = 777"))
        QVERIFY(row.unit.isNull());
    // Smith's existing row is dated, the others are new.
    const QList<AccrualRow> annual = rows(QStringLiteral("LeaveCode = %1").arg(HrFixture::AnnualLeave));
    QCOMPARE(annual.size(), 3);
    for (const AccrualRow &row : annual)
        QCOMPARE(row.updated, HrFixture::now().date().addDays(1));
    // Smith's first run draws 3 keys, annual leave 2 for the other two employees, and type 777
    // draws 3: 5008.
    QCOMPARE(counter(CustomDataShare::LeaveAccrualCounter), CounterStart + 3 + 2 + 3);
}

// Both ways of making rows, by type and by employee, must throw when the counter is missing,
// before anything is inserted.
void TestAccruals::noCounterStopsBeforeAnyRow()
{
    Engine::Query counterGone;
    counterGone.setDatabase(m_fixture->database("DBCommon"));
    counterGone.setSql("DELETE FROM TableCode WHERE Code = :Code");
    counterGone.setParam("Code", CustomDataShare::LeaveAccrualCounter);
    counterGone.execSql();
    m_common->dataSet("TcomTableCode").refresh();

    QVERIFY_THROWS_EXCEPTION(Engine::EngineError, m_custom->AddLeaveAccrual(HrFixture::AnnualLeave, 0));
    QVERIFY_THROWS_EXCEPTION(Engine::EngineError, m_custom->AddEmployeeLeaveAccrualDefaults(HrFixture::StaffSmith));
    QCOMPARE(rows().size(), 0);
}

void TestAccruals::keysInUseArePassedOver()
{
    // Rows numbered by the highest-code rule of older programs, ahead of the counter.
    m_fixture->addRow("LeaveAccrual", {{"Code", CounterStart + 1}, {"StaffCode", 9}, {"LeaveCode", 9}});
    m_fixture->addRow("LeaveAccrual", {{"Code", CounterStart + 3}, {"StaffCode", 9}, {"LeaveCode", 9}});
    m_custom->AddEmployeeLeaveAccrualDefaults(HrFixture::StaffSmith);

    QList<qint64> codes;
    for (const AccrualRow &row : rows("StaffCode <> 9"))
        codes << row.code;
    // 5001 and 5003 are taken, so the three new rows get 5002, 5004 and 5005. The counter ends at
    // the last key used, 5005, not at 5003.
    QCOMPARE(codes, (QList<qint64>{CounterStart + 2, CounterStart + 4, CounterStart + 5}));
    QCOMPARE(counter(CustomDataShare::LeaveAccrualCounter), CounterStart + 5);
}

// Two separate processes each add one type for the same 63 employees. Keys stay distinct only if
// drawing from the counter holds across connections, which a test inside one process would not
// show.
void TestAccruals::twoProgramsNeverDrawTheSameKey()
{
    addStaff(60);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // On PostgreSQL the helpers get the connection through the environment; the data folder is
    // passed as an argument in either case.
    if (m_fixture->data().isPostgres())
    {
        const Engine::ServerSettings &server = m_fixture->data().serverSettings();
        environment.insert(QStringLiteral("PS_TEST_PG"), QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                                             .arg(server.host)
                                                             .arg(server.port)
                                                             .arg(server.user, server.password, server.database));
    }
    QList<QProcess *> programs;
    // Both are started before either is waited for, so that their draws can overlap.
    for (const qint64 type : {901, 902}) {
        // Owned by the test object, so a process is still cleaned up when a check below returns
        // before the delete.
        auto *program = new QProcess(this);
        program->setProcessEnvironment(environment);
        // ACCRUALS_HELPER is a macro that must expand to a string literal with the path of the
        // helper program.
        program->start(QStringLiteral(ACCRUALS_HELPER), {QString::number(type), m_fixture->data().folder()});
        programs << program;
    }
    for (QProcess *program : programs) {
        QVERIFY(program->waitForFinished(120000));
        QVERIFY2(program->exitCode() == 0, program->readAllStandardError().constData());
        delete program;
    }
    const QList<AccrualRow> made = rows();
    QCOMPARE(made.size(), 2 * 63);
    QSet<qint64> codes;
    for (const AccrualRow &row : made)
        codes.insert(row.code);
    // 126 rows with 126 different keys. The counter check that follows adds that no number was
    // skipped either.
    QCOMPARE(codes.size(), made.size());
    QCOMPARE(counter(CustomDataShare::LeaveAccrualCounter), CounterStart + 2 * 63);
}

void TestAccruals::hoursFollowTheAmounts_data()
{
    QTest::addColumn<qint64>("unit");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<double>("value");
    // Total is Accrued plus Prorata; the opening amount of 2 and the leave taken do not enter it.
    // For the first row 12 + 3 = 15, and times 7.6 that gives 114, 91.2 and 22.8 hours.
    QTest::addColumn<QList<double>>("expected"); // Total, TotalHours, AccruedHours, ProRataHours
    QTest::newRow("accrued 10 to 12") << UnitShifts << "Accrued" << 12.0 << QList<double>{15, 114, 91.2, 22.8};
    QTest::newRow("prorata 3 to 1") << UnitShifts << "Prorata" << 1.0 << QList<double>{11, 83.6, 76, 7.6};
    QTest::newRow("taken leaves the total") << UnitShifts << "Taken" << 4.0 << QList<double>{13, 98.8, 76, 22.8};
    // A unit without known hours counts as 0 hours, so the hour fields become 0 while Total is
    // still summed.
    QTest::newRow("unknown unit") << qint64(4242) << "Accrued" << 12.0 << QList<double>{15, 0, 0, 0};
}

void TestAccruals::hoursFollowTheAmounts()
{
    QFETCH(qint64, unit);
    QFETCH(QString, changed);
    QFETCH(double, value);
    QFETCH(QList<double>, expected);
    // Loads the hours per unit that the calculation looks up; it has to come before the first
    // amount is set.
    CustomDataShare::LoadCodeTableFloat(m_custom->dataSet("QCourseDur"));
    Engine::DataSet &accruals = m_custom->dataSet("TStaffLeaveAccrual");
    accruals.open();
    accruals.append();
    // The opening and taken hours are deliberately at odds with their amounts: 2 units would be
    // 15.2 hours, not 5, and 1 unit 7.6, not 6. A recalculation that touched them would show in
    // the checks below.
    for (const auto &[field, start] : QList<QPair<QString, double>>{
             {"InitialAccrued", 2}, {"InitialAccruedHours", 5}, {"Accrued", 10}, {"Prorata", 3}, {"Taken", 1},
             {"TakenHours", 6}})
        accruals.fieldByName(field)->setAsFloat(start);
    accruals.fieldByName("UnitCode")->setAsInteger(unit);
    accruals.fieldByName("Code")->setAsInteger(1);
    // The change under test comes last, when unit and other amounts are in place. The
    // recalculation runs from the field change itself, without a post.
    accruals.fieldByName(changed)->setAsFloat(value);

    QList<double> got;
    for (const char *name : {"Total", "TotalHours", "AccruedHours", "ProRataHours"})
        got << accruals.fieldByName(name)->asFloat();
    QCOMPARE(got.size(), expected.size());
    // Products with 7.6 are not exact in binary, so a small tolerance is allowed; the message
    // gives the position and the value found.
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(qAbs(got.at(i) - expected.at(i)) < 1e-9, qPrintable(QStringLiteral("%1: %2").arg(i).arg(got.at(i))));
    QCOMPARE(accruals.fieldByName("InitialAccruedHours")->asFloat(), 5.0);
    QCOMPARE(accruals.fieldByName("TakenHours")->asFloat(), 6.0);
    // The recalculation sets fields itself, so it must leave the running flag cleared, or later
    // changes would be ignored.
    QVERIFY(!AppState::instance().fieldChangeRunning);
    accruals.cancel();
}

void TestAccruals::theUnitLookupRecomputesWithItsNewValue()
{
    CustomDataShare::LoadCodeTableFloat(m_custom->dataSet("QCourseDur"));
    Engine::DataSet &accruals = m_custom->dataSet("TStaffLeaveAccrual");
    accruals.open();
    accruals.append();
    accruals.fieldByName("Accrued")->setAsFloat(2);
    accruals.fieldByName("UnitCode")->setAsInteger(UnitShifts);
    // Called directly with the unit field, as a lookup would do it: 2 units of 7.6 hours give
    // 15.2.
    TCustomTables::CalcLeaveAccrualHours(*accruals.fieldByName("UnitCode"));
    QCOMPARE(accruals.fieldByName("TotalHours")->asFloat(), 15.2);
    // While another field rule runs, the change handler leaves the row alone.
    AppState::instance().fieldChangeRunning = true;
    accruals.fieldByName("Accrued")->setAsFloat(3);
    // Cleared before the check, so that a failure there does not leave the flag set for later
    // tests. Total stays at 2 although Accrued is now 3.
    AppState::instance().fieldChangeRunning = false;
    QCOMPARE(accruals.fieldByName("Total")->asFloat(), 2.0);
    accruals.cancel();
}

void TestAccruals::importFindsTheEmployeeByPayrollKey()
{
    m_fixture->addRow("Staff", {{"Code", 2500}, {"Surname", "Keyed"}, {"PayrollKey", "PK77"}});
    Engine::Query &row = door();
    row.open();
    row.append();
    row.fieldByName("PayrollKey")->setAsString("PK77");
    QCOMPARE(row.fieldByName("StaffCode")->asInteger(), 2500);
    // An unknown key does not clear the employee already found; StaffCode keeps 2500.
    row.fieldByName("PayrollKey")->setAsString("NOBODY");
    QCOMPARE(row.fieldByName("StaffCode")->asInteger(), 2500);
    row.cancel();
}

// The import names the employee by StaffCode and the leave type by its description. Posting
// updates the matching row if there is one and otherwise adds it.
void TestAccruals::importWritesTheEmployeesRow()
{
    m_custom->AddEmployeeLeaveAccrualDefaults(HrFixture::StaffSmith);
    Engine::Query &row = door();
    row.open();
    QCOMPARE(row.recordCount(), 3);

    // An existing row takes the imported amounts; a null one becomes 0.
    row.append();
    row.fieldByName("StaffCode")->setAsInteger(HrFixture::StaffSmith);
    row.fieldByName("DescriptionLong")->setAsString("Sick Leave");
    row.fieldByName("Accrued")->setAsFloat(4.5);
    row.fieldByName("Total")->setAsFloat(6);
    row.fieldByName("UnitCode")->setAsInteger(HrFixture::UnitDays);
    row.post();
    QList<AccrualRow> sick = rows(QStringLiteral("LeaveCode = %1 AND StaffCode = %2").arg(HrFixture::SickLeave).arg(HrFixture::StaffSmith));
    // Still one row, so the post changed Smith's existing sick leave row instead of adding a
    // second.
    QCOMPARE(sick.size(), 1);
    QCOMPARE(sick.first().balances.at(2), 4.5); // Accrued
    // Prorata was never set in the imported row, and is written as 0.
    QCOMPARE(sick.first().balances.at(4), 0.0); // Prorata
    QCOMPARE(sick.first().balances.at(6), 6.0); // Total

    // A missing one is appended with a key of the accrual counter.
    row.append();
    row.fieldByName("StaffCode")->setAsInteger(HrFixture::StaffBrown);
    row.fieldByName("DescriptionLong")->setAsString("Annual Leave");
    row.fieldByName("Prorata")->setAsFloat(1.25);
    row.post();
    const QList<AccrualRow> brown = rows(QStringLiteral("StaffCode = %1").arg(HrFixture::StaffBrown));
    QCOMPARE(brown.size(), 1);
    QCOMPARE(brown.first().leave, HrFixture::AnnualLeave);
    // Smith's rows used 5001 to 5003 and updating one drew nothing, so Brown's new row gets 5004.
    QCOMPARE(brown.first().code, CounterStart + 4);
    QCOMPARE(brown.first().balances.at(4), 1.25);
    // No unit was given; toLongLong() yields 0 for a null as well, so this holds for either.
    QCOMPARE(brown.first().unit.toLongLong(), 0);
    QCOMPARE(counter(CustomDataShare::LeaveAccrualCounter), CounterStart + 4);
}

// The key matches nobody and StaffCode was never set. The post then passes quietly without a row,
// unlike an unknown leave type, which throws.
void TestAccruals::importWithoutAnEmployeeWritesNothing()
{
    Engine::Query &row = door();
    row.open();
    row.append();
    row.fieldByName("PayrollKey")->setAsString("NOBODY");
    row.fieldByName("DescriptionLong")->setAsString("Annual Leave");
    row.fieldByName("Accrued")->setAsFloat(3);
    row.post();
    QCOMPARE(rows().size(), 0);
}

void TestAccruals::importOfAnUnknownTypeIsRefused()
{
    Engine::Query &row = door();
    row.open();
    row.append();
    row.fieldByName("StaffCode")->setAsInteger(HrFixture::StaffSmith);
    row.fieldByName("DescriptionLong")->setAsString("Gardening Leave");
    row.fieldByName("Accrued")->setAsFloat(3);
    // Caught by hand because the message is checked too: it has to name the type that was not
    // found.
    try {
        row.post();
        QFAIL("the row was taken");
    } catch (const Engine::EngineError &error) {
        QVERIFY2(error.message().contains("Gardening Leave"), qPrintable(error.message()));
    }
    // The refused row is still pending in the import query and has to be dropped.
    row.cancel();
    QCOMPARE(rows().size(), 0);
    // The refusal comes before a key is drawn, so the counter has not moved.
    QCOMPARE(counter(CustomDataShare::LeaveAccrualCounter), CounterStart);
    // The work cursor must not be left in the middle of an edit, or the next use of it would start
    // from a half-written row.
    QVERIFY(!m_custom->secondModule()->dataSet("FStaffLeaveAccrualWork").isEditing());
}

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestAccruals)
#include "tst_accruals.moc"
