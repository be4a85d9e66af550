// Remuneration entries while they are edited (indicator from dates or by hand, totals with
// on-cost, superannuation and FBT in exact four-place arithmetic, halves to even), the staff
// totals rebuilt from the entries in force, and the membership contribution.

#include "tst_staffpay_modules.h"
#include "TestBackend.h"

#include "engine/Errors.h"
#include "platform/AppState.h"

#include <QTest>

using StaffPay::IndicatorCurrent;
using StaffPay::IndicatorNotCurrent;

namespace {

// Edited is the entry each test adds and changes. The other two are added by init() for every
// test: 9101 adds 500 to Smith's totals whenever they are rebuilt, and 9102 must never add
// anything.
constexpr qint64 Edited = 9001, OtherInForce = 9101, OtherNotInForce = 9102;
constexpr qint64 Smith = HrFixture::StaffSmith;

// What is stored before the user types. The two totals are missing here because addEntry() works
// them out from the amount, on-cost, FBT and super.
struct Entry
{
    double amount;
    double onCost;
    double fbt;
    // Decides whether the super amount counts in the employee's super total. It does not keep a
    // typed super out of the entry's own total with FBT: 1125 + 50 + 10 gives 1185 even with the
    // flag off.
    bool superFlag;
    // Active is not listed, since addEntry() derives it: it is true just when this is
    // IndicatorCurrent.
    qint64 indicator;
    QDate effective;
    QDate expiry;
    double superAmount;
};

// The stored entry after the rule has run. The on-cost and FBT are left out because no case types
// either of them.
struct Expected
{
    double amount;
    // Amount plus on-cost, rounded to four places with halves going to the even digit. At 12.5
    // percent, 0.0012 gives 0.00135 and becomes 0.0014, while 0.0004 gives 0.00045 and becomes
    // 0.0004.
    double total;
    // Worked out on the amount, not on the total: 1000 gives 90, which is 9 percent. A super typed
    // by hand is kept as typed, and one on an entry without the flag comes out as 0 when the
    // amount changes.
    double superAmount;
    // The total plus super plus FBT, for example 1125 + 90 + 10 = 1225.
    double totalPlusFbt;
    qint64 indicator;
    bool active;
    // Invalid when the expiry must be empty. Choosing the indicator by hand changes this date: not
    // in force stamps today over 31 March 2024, and in force removes a date already past.
    QDate expiry;
};

// The employee's sums over the entries in force, including the 500 of 9101. An edited entry of
// 1000 gives 1000 + 500 = 1500 and 1125 + 500 = 1625. If it is not in force, 500, 500, 0 and 545
// remain.
struct StaffTotals
{
    double amount;
    double total;
    double superTotal;
    // The 45 of super on 9101 is part of this sum although it is missing from the super total:
    // 1225 + 545 = 1770 beside a super total of 90.
    double totalPlusFbt;
};

// One change by the user: the entry as stored, the field typed into, the value typed, and what the
// entry and the employee must hold afterwards.
struct Case
{
    const char *name;
    Entry entry;
    const char *field;
    // A QVariant because the cases type amounts, dates and indicator codes through the same call.
    QVariant typed;
    Expected expected;
    StaffTotals staff;
};

const QDate March31 = QDate(2024, 3, 31);

// Smith's other entries: one in force (500, super not applying, so its 45 never counts) and one
// not in force (300), which never counts.
const Case Cases[] = {
    {"amount gives total, super and total with FBT",
     {0, 12.5, 10, true, IndicatorCurrent, {}, {}, 0}, "Amount", 1000.0,
     {1000, 1125, 90, 1225, IndicatorCurrent, true, {}}, {1500, 1625, 90, 1770}},
    {"typed total gives the amount",
     {0, 12.5, 10, true, IndicatorCurrent, {}, {}, 0}, "AmountTotal", 1125.0,
     {1000, 1125, 90, 1225, IndicatorCurrent, true, {}}, {1500, 1625, 90, 1770}},
    {"typed super stays",
     {1000, 12.5, 10, true, IndicatorCurrent, {}, {}, 90}, "SuperAmount", 50.0,
     {1000, 1125, 50, 1185, IndicatorCurrent, true, {}}, {1500, 1625, 50, 1730}},
    {"typed super without super applying is no super total",
     {1000, 12.5, 10, false, IndicatorCurrent, {}, {}, 0}, "SuperAmount", 50.0,
     {1000, 1125, 50, 1185, IndicatorCurrent, true, {}}, {1500, 1625, 0, 1730}},
    {"on-cost half rounds up to even",
     {0, 12.5, 0, false, IndicatorCurrent, {}, {}, 0}, "Amount", 0.0012,
     {0.0012, 0.0014, 0, 0.0014, IndicatorCurrent, true, {}}, {500.0012, 500.0014, 0, 545.0014}},
    {"on-cost half rounds down to even",
     {0, 12.5, 0, false, IndicatorCurrent, {}, {}, 0}, "Amount", 0.0004,
     {0.0004, 0.0004, 0, 0.0004, IndicatorCurrent, true, {}}, {500.0004, 500.0004, 0, 545.0004}},
    {"future effective date is not in force",
     {1000, 12.5, 10, true, IndicatorCurrent, {}, {}, 90}, "EffectiveDate", QDate(2024, 4, 1),
     {1000, 1125, 90, 1225, IndicatorNotCurrent, false, {}}, {500, 500, 0, 545}},
    {"expiry today is in force",
     {1000, 12.5, 10, true, IndicatorNotCurrent, {}, {}, 90}, "ExpiryDate", QDate(2024, 3, 10),
     {1000, 1125, 90, 1225, IndicatorCurrent, true, QDate(2024, 3, 10)}, {1500, 1625, 90, 1770}},
    {"expiry yesterday is not in force",
     {1000, 12.5, 10, true, IndicatorCurrent, {}, {}, 90}, "ExpiryDate", QDate(2024, 3, 9),
     {1000, 1125, 90, 1225, IndicatorNotCurrent, false, QDate(2024, 3, 9)}, {500, 500, 0, 545}},
    {"not in force by hand stamps today",
     {1000, 12.5, 10, true, IndicatorCurrent, {}, March31, 90}, "Indicator", IndicatorNotCurrent,
     {1000, 1125, 90, 1225, IndicatorNotCurrent, false, QDate(2024, 3, 10)}, {500, 500, 0, 545}},
    {"in force by hand clears the expiry",
     {1000, 12.5, 10, true, IndicatorNotCurrent, {}, QDate(2024, 1, 31), 90}, "Indicator", IndicatorCurrent,
     {1000, 1125, 90, 1225, IndicatorCurrent, true, {}}, {1500, 1625, 90, 1770}},
    {"another indicator keeps itself and counts nothing",
     {1000, 12.5, 10, true, 1061, {}, {}, 90}, "EffectiveDate", QDate(2024, 1, 1),
     {1000, 1125, 90, 1225, 1061, false, {}}, {500, 500, 0, 545}},
};

} // namespace

// Every test starts from Smith's two other entries and adds its own. Usually addEntry() stores a
// row, type() plays the user's change, and the results are read back from the tables and not from
// the cursor.
class TestStaffPayRemuneration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void entryRule_data();
    void entryRule();
    void changingAnotherFieldRecomputesATypedSuper();
    void insertedEntryStaysForTheUsersPost();
    void noAmountGivesNoOnCost();
    void onCostOfMinus100RefusesATypedTotal();
    void amountBeyondTheCurrencyRangeIsRefused();
    void failedPostOfTheEntryIsReported();
    void bulkTotalsCountTheEntrysOwnSuperFlag();
    void noStaffCodeWritesNothing();
    void membership_data();
    void membership();

private:
    void addEntry(qint64 code, const Entry &entry, qint64 staff = Smith);
    Engine::DataSet &entries(qint64 staff = Smith);
    void type(qint64 code, const char *field, const QVariant &value);
    double staffValue(const char *field, qint64 staff = Smith) const
    {
        // A null column also reads as 0.0 here, so a comparison with 0 does not tell an empty
        // total from a calculated zero.
        return m->stored(QStringLiteral("Staff"), staff, QLatin1String(field)).toDouble();
    }

    std::unique_ptr<StaffPayModules> m;
};

void TestStaffPayRemuneration::init()
{
    m = std::make_unique<StaffPayModules>();
    // Super does not apply to this entry although it carries an amount, so an employee's super
    // total that includes the 45 shows up as an error in the tests.
    addEntry(OtherInForce, {500, 0, 0, false, IndicatorCurrent, {}, {}, 45});
    addEntry(OtherNotInForce, {300, 0, 0, true, IndicatorNotCurrent, {}, {}, 27});
}

void TestStaffPayRemuneration::cleanup()
{
    m.reset();
}

void TestStaffPayRemuneration::addEntry(qint64 code, const Entry &entry, qint64 staff)
{
    // Plain floating point is enough for preparing rows: 1000 at 12.5 percent gives 1125. An
    // on-cost of -100 gives a total of 0, which the test of that case relies on.
    const double total = entry.amount + entry.amount * entry.onCost / 100;
    m->fixture->addRow("Remuneration", {{"Code", code},
                                        {"StaffCode", staff},
                                        {"Amount", entry.amount},
                                        {"OnCost", entry.onCost},
                                        {"AmountTotal", total},
                                        {"FBT", entry.fbt},
                                        {"SuperFlag", entry.superFlag},
                                        {"SuperAmount", entry.superAmount},
                                        {"AmountTotalPlusFBT", total + entry.fbt + entry.superAmount},
                                        {"Indicator", entry.indicator},
                                        {"Active", entry.indicator == IndicatorCurrent},
                                        {"EffectiveDate", entry.effective},
                                        {"ExpiryDate", entry.expiry}});
}

// The record window's entries of the employee and the calculation cursor, as the monetary
// synchronisation leaves them.
Engine::DataSet &TestStaffPayRemuneration::entries(qint64 staff)
{
    const QString filter = QStringLiteral("StaffCode = %1").arg(staff);
    // Both cursors get the same filter and are opened or refreshed together. The refresh makes
    // rows added since the last call visible, and the calculation reads its entries from the
    // second cursor, so it must cover the same employee.
    Engine::DataSet &shown = m->opened(QStringLiteral("TStaffRemuneration"), filter);
    m->opened(QStringLiteral("FStaffRemunerationCalc"), filter);
    return shown;
}

// Plays a user's change to one field of one of Smith's entries. There is no post here: setting the
// value starts the rule, which posts an existing entry itself. An exception from the rule passes
// through to the caller.
void TestStaffPayRemuneration::type(qint64 code, const char *field, const QVariant &value)
{
    Engine::DataSet &shown = entries();
    QVERIFY(shown.locate(QStringLiteral("Code"), code));
    shown.edit();
    shown.fieldByName(QLatin1String(field))->setValue(value);
}

void TestStaffPayRemuneration::entryRule_data()
{
    // The data row carries only the index into Cases, as Case is not a type the test framework
    // knows; the case's name becomes the row's name in the output.
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(Cases)); ++i)
        QTest::newRow(Cases[i].name) << i;
}

void TestStaffPayRemuneration::entryRule()
{
    QFETCH(int, index);
    const Case &c = Cases[index];
    // The entry is stored before type() opens the cursors, which is how it comes to be among their
    // rows.
    addEntry(Edited, c.entry);
    type(Edited, c.field, c.typed);

    // Fetched without opening or refreshing, so the state and position seen are those the rule
    // left behind.
    Engine::DataSet &shown = m->dataSet(QStringLiteral("TStaffRemuneration"));
    QCOMPARE(shown.state(), Engine::DataSetState::Browse); // an existing entry is posted by the rule
    QCOMPARE(shown.fieldByName("Code")->asInteger(), Edited);
    const auto entry = [&](const char *field) { return m->stored(QStringLiteral("Remuneration"), Edited, QLatin1String(field)); };
    // QCOMPARE allows a tiny relative difference for doubles. That absorbs binary rounding but
    // still tells 0.0014 from 0.0013, so the rounding cases stay meaningful.
    QCOMPARE(entry("Amount").toDouble(), c.expected.amount);
    QCOMPARE(entry("AmountTotal").toDouble(), c.expected.total);
    QCOMPARE(entry("SuperAmount").toDouble(), c.expected.superAmount);
    QCOMPARE(entry("AmountTotalPlusFBT").toDouble(), c.expected.totalPlusFbt);
    QCOMPARE(entry("Indicator").toLongLong(), c.expected.indicator);
    QCOMPARE(entry("Active").toBool(), c.expected.active);
    QCOMPARE(entry("ExpiryDate").toDate(), c.expected.expiry);

    QCOMPARE(staffValue("RemAmount"), c.staff.amount);
    QCOMPARE(staffValue("RemAmountTotal"), c.staff.total);
    QCOMPARE(staffValue("RemTotalSuper"), c.staff.superTotal);
    QCOMPARE(staffValue("RemAmountTotalPlusFBT"), c.staff.totalPlusFbt);
    // The employee's on-cost is worked back from the sums: (1625 - 1500) / 1500 * 100 is 8.333 and
    // so on without end, hence the tolerance. The divisor is never 0, because 9101 always
    // contributes 500.
    const double onCost = (c.staff.total - c.staff.amount) / c.staff.amount * 100;
    QVERIFY(qAbs(staffValue("RemOnCost") - onCost) < 1e-9);
    // The flag is shared by the whole process and must be down again once the rule has finished.
    QVERIFY(!AppState::instance().calculationRunning);
}

// A super typed by hand lasts only until another field of the entry is changed. Typing the FBT
// brings it back from 50 to the calculated 90, and the total becomes 1125 + 90 + 20 = 1235.
void TestStaffPayRemuneration::changingAnotherFieldRecomputesATypedSuper()
{
    addEntry(Edited, {1000, 12.5, 10, true, IndicatorCurrent, {}, {}, 90});
    type(Edited, "SuperAmount", 50.0);
    QCOMPARE(m->stored("Remuneration", Edited, "SuperAmount").toDouble(), 50.0);
    type(Edited, "FBT", 20.0);
    QCOMPARE(m->stored("Remuneration", Edited, "SuperAmount").toDouble(), 90.0);
    QCOMPARE(m->stored("Remuneration", Edited, "AmountTotalPlusFBT").toDouble(), 1235.0);
}

void TestStaffPayRemuneration::insertedEntryStaysForTheUsersPost()
{
    Engine::DataSet &shown = entries();
    shown.append();
    shown.fieldByName("Code")->setAsInteger(Edited);
    shown.fieldByName("StaffCode")->setAsInteger(Smith);
    // The indicator and on-cost are filled in before the amount, so that the amount's own change
    // already finds them: 200 plus 10 percent is 220.
    shown.fieldByName("Indicator")->setAsInteger(IndicatorCurrent);
    shown.fieldByName("OnCost")->setAsFloat(10);
    shown.fieldByName("Amount")->setAsCurrency(200);
    // Unlike an existing entry, a new one is not posted by the rule. It stays in insert state and
    // the table has no such row yet.
    QCOMPARE(shown.state(), Engine::DataSetState::Insert);
    QCOMPARE(shown.fieldByName("AmountTotal")->asCurrency(), 220.0);
    QVERIFY(!m->stored("Remuneration", Edited, "Code").isValid());
    // 500 from 9101 and 200 from the entry still being inserted, so the employee's row is written
    // before the entry itself.
    QCOMPARE(staffValue("RemAmount"), 700.0); // the new entry counts at once
}

void TestStaffPayRemuneration::noAmountGivesNoOnCost()
{
    constexpr qint64 Brown = HrFixture::StaffBrown;
    addEntry(9201, {0, 15, 5, false, IndicatorCurrent, {}, {}, 0}, Brown);
    // The second entry has no amounts at all, so the sums also have to cope with nulls. Together
    // the two entries in force come to an amount of 0, by which the on-cost percentage would have
    // to be divided.
    m->fixture->addRow("Remuneration", {{"Code", 9202}, {"StaffCode", Brown}, {"Indicator", IndicatorCurrent}});
    entries(Brown);
    // The calculation is called directly, with no separate totals dataset, so the results go to
    // the employee's stored row.
    m->custom->RemunerationTotalCalc(m->dataSet(QStringLiteral("FStaffRemunerationCalc")), nullptr, true, Brown, 9201);
    QCOMPARE(staffValue("RemOnCost", Brown), 0.0);
    QCOMPARE(staffValue("RemAmount", Brown), 0.0);
    // The missing amount affects the percentage only; the FBT of 9201 is still counted.
    QCOMPARE(staffValue("RemFBT", Brown), 5.0);
}

// Typing a total means dividing it by 1 + on-cost / 100, which is 0 at -100. The change must be
// refused with an error that names the amount, as that is the field left without a value.
void TestStaffPayRemuneration::onCostOfMinus100RefusesATypedTotal()
{
    addEntry(Edited, {1000, -100, 0, false, IndicatorCurrent, {}, {}, 0});
    try {
        type(Edited, "AmountTotal", 50.0);
        // Reached only if nothing was thrown. QFAIL records the failure and returns, so the
        // handler below does not catch it.
        QFAIL("a total cannot be worked back through an on-cost of -100");
    } catch (const Engine::ConversionError &error) {
        QVERIFY2(error.message().contains("TStaffRemuneration.Amount"), qPrintable(error.message()));
    }
    Engine::DataSet &shown = m->dataSet(QStringLiteral("TStaffRemuneration"));
    QCOMPARE(shown.fieldByName("Amount")->asCurrency(), 1000.0); // nothing half-written
    shown.cancel();
    // The stored total is still the one addEntry() wrote, 1000 - 1000 = 0, and not the 50 typed.
    QCOMPARE(m->stored("Remuneration", Edited, "AmountTotal").toDouble(), 0.0);
    QVERIFY(!AppState::instance().calculationRunning);
}

void TestStaffPayRemuneration::amountBeyondTheCurrencyRangeIsRefused()
{
    addEntry(Edited, {0, 12.5, 0, false, IndicatorCurrent, {}, {}, 0});
    try {
        // The amount itself is accepted; with 12.5 percent on top the total would be
        // 1,012,500,000,000, and it is that field the error names.
        type(Edited, "Amount", 900000000000.0);
        QFAIL("a total beyond the currency range is refused");
    } catch (const Engine::ConversionError &error) {
        QVERIFY2(error.message().contains("TStaffRemuneration.AmountTotal"), qPrintable(error.message()));
    }
    m->dataSet(QStringLiteral("TStaffRemuneration")).cancel();
    // Even the 500 of 9101 is missing, which shows that the refusal came before the employee's
    // totals were rebuilt.
    QCOMPARE(staffValue("RemAmount"), 0.0);
}

void TestStaffPayRemuneration::failedPostOfTheEntryIsReported()
{
    addEntry(Edited, {0, 0, 0, false, IndicatorCurrent, {}, {}, 0});
    // Makes the rule's own post fail. It is registered after the entry has been stored and before
    // the typing, and it goes away with the modules in cleanup().
    m->custom->registerHandler(QStringLiteral("AllSubBeforePost"), [](Engine::DataSet &) {
        throw Engine::EngineError(QStringLiteral("the entry is locked"));
    });
    type(Edited, "Amount", 10.0);
    // A failed post does not reach the caller as an exception, unlike the conversion errors above.
    // It is written to LastError, with the place first and the original message after it.
    QVERIFY2(TovrinCommon::LastError.startsWith("(PRG) CustomData.RemunerationChangeProcess"),
             qPrintable(TovrinCommon::LastError));
    QVERIFY(TovrinCommon::LastError.contains("the entry is locked"));
    QVERIFY(!AppState::instance().calculationRunning);
}

// The bulk processing hands the employees' totals in a dataset of its own: its figures are
// added for an entry in force, and its super total only when super applies to that entry.
void TestStaffPayRemuneration::bulkTotalsCountTheEntrysOwnSuperFlag()
{
    // The staff table itself serves as the dataset handed in, so its posted figures can be read
    // back with staffValue().
    TtvnDBISAMTable &bulk = m->fixture->table(QStringLiteral("Staff"));
    QVERIFY(bulk.locate(QStringLiteral("Code"), Smith));
    bulk.edit();
    bulk.fieldByName("RemAmount")->setAsCurrency(200);
    bulk.fieldByName("RemAmountTotal")->setAsCurrency(220);
    bulk.fieldByName("RemFBT")->setAsCurrency(5);
    bulk.fieldByName("RemAmountTotalPlusFBT")->setAsCurrency(250);
    bulk.fieldByName("RemTotalSuper")->setAsCurrency(18);
    bulk.post();
    entries();
    // Money counts in ten-thousandths, so 400000 is 40 and 90000 is 9. These are the sums to start
    // from, before the dataset's figures are added.
    StaffPay::PaySums start;
    start.super = StaffPay::Money::fromScaled(90000);
    start.totalPlusFbt = StaffPay::Money::fromScaled(1000000);
    start.fbt = StaffPay::Money::fromScaled(10000);
    start.total = StaffPay::Money::fromScaled(500000);
    start.amount = StaffPay::Money::fromScaled(400000);
    // The entry code picks the entry whose flags decide what is added. 9101 is in force, so the
    // amount is 40 + 200 = 240 and the total 50 + 220 = 270; super does not apply to it, so the 18
    // is left out and the starting 9 remains.
    m->custom->RemunerationTotalCalc(m->dataSet(QStringLiteral("FStaffRemunerationCalc")), &bulk, false, Smith,
                                     OtherInForce, start);
    QCOMPARE(staffValue("RemAmount"), 240.0);
    QCOMPARE(staffValue("RemAmountTotal"), 270.0);
    QCOMPARE(staffValue("RemFBT"), 6.0);
    QCOMPARE(staffValue("RemAmountTotalPlusFBT"), 350.0);
    QCOMPARE(staffValue("RemTotalSuper"), 9.0);
}

void TestStaffPayRemuneration::noStaffCodeWritesNothing()
{
    Engine::DataSet &staff = m->opened(QStringLiteral("FStaffWork"));
    QVERIFY(staff.locate(QStringLiteral("Code"), Smith));
    staff.edit();
    // An arbitrary figure the calculation could not produce: Smith's entries in force would give
    // 500. If 123 is still there afterwards, nothing was written.
    staff.fieldByName("RemAmount")->setAsCurrency(123);
    staff.post();
    entries();
    // The cursor does hold Smith's entries, so it is the employee code of 0 that stops the
    // calculation, not a lack of rows.
    m->custom->RemunerationTotalCalc(m->dataSet(QStringLiteral("FStaffRemunerationCalc")), nullptr, true, 0, 0);
    QCOMPARE(staffValue("RemAmount"), 123.0);
}

void TestStaffPayRemuneration::membership_data()
{
    QTest::addColumn<double>("cost");
    // A QVariant, so that a row can tell an empty percentage from one of 0.
    QTest::addColumn<QVariant>("percent");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<double>("expectedCost");
    QTest::addColumn<QVariant>("expectedPercent");
    QTest::addColumn<double>("expectedAmount");
    // The percentage is cut back to 100, and the contribution then equals the cost.
    QTest::newRow("percent above 100") << 200.0 << QVariant() << 0.0 << "Contrib%" << QVariant(150) << 200.0
                                       << QVariant(100) << 200.0;
    // A contribution cannot be more than the cost, so the cost is raised to 40 to match it and the
    // percentage becomes 100.
    QTest::newRow("contribution above a cost of 0") << 0.0 << QVariant() << 0.0 << "Contrib$" << QVariant(40.0)
                                                    << 40.0 << QVariant(100) << 40.0;
    // 1 of 8 is 12.5 percent. The percentage is a whole number, and the half goes to the even 12,
    // not up to 13.
    QTest::newRow("one of eight, halves to even") << 8.0 << QVariant() << 0.0 << "Contrib$" << QVariant(1.0) << 8.0
                                                  << QVariant(12) << 1.0;
    // Here the cost was the field typed, so it stands and the contribution is brought down from 50
    // to 30.
    QTest::newRow("cost below the contribution") << 100.0 << QVariant(50) << 50.0 << "Cost" << QVariant(30.0)
                                                 << 30.0 << QVariant(100) << 30.0;
    // A share of a cost of 0 cannot be expressed, so the percentage becomes null and not 0.
    QTest::newRow("cost of 0 clears the percent") << 100.0 << QVariant(50) << 0.0 << "Cost" << QVariant(0.0) << 0.0
                                                  << QVariant() << 0.0;
    QTest::newRow("percent of a cost of 0 changes nothing else") << 0.0 << QVariant() << 0.0 << "Contrib%"
                                                                 << QVariant(30) << 0.0 << QVariant(30) << 0.0;
    // 15 percent of 33.33 is 4.9995, which four decimal places hold exactly; rounding to cents
    // would give a different figure.
    QTest::newRow("percent gives the amount") << 33.33 << QVariant() << 0.0 << "Contrib%" << QVariant(15) << 33.33
                                              << QVariant(15) << 4.9995;
}

void TestStaffPayRemuneration::membership()
{
    QFETCH(double, cost);
    QFETCH(QVariant, percent);
    QFETCH(double, amount);
    QFETCH(QString, field);
    QFETCH(QVariant, typed);
    QFETCH(double, expectedCost);
    QFETCH(QVariant, expectedPercent);
    QFETCH(double, expectedAmount);
    m->fixture->addRow("Membership", {{"Code", 9301}, {"StaffCode", Smith}, {"Cost", cost}, {"Contrib%", percent},
                                      {"Contrib$", amount}});
    Engine::DataSet &membership = m->opened(QStringLiteral("TStaffMembership"), "StaffCode = 1001");
    QVERIFY(membership.locate(QStringLiteral("Code"), 9301));
    membership.edit();
    // Setting the field starts the recalculation of the other two. The row is not posted, so the
    // results are read from the cursor.
    membership.fieldByName(field)->setValue(typed);
    QCOMPARE(membership.fieldByName("Cost")->asCurrency(), expectedCost);
    // Whether the percentage is null is compared separately, because an invalid QVariant turns
    // into 0 in the comparison below and would pass for a real 0.
    QCOMPARE(membership.fieldByName("Contrib%")->value().isValid(), expectedPercent.isValid());
    QCOMPARE(membership.fieldByName("Contrib%")->asInteger(), expectedPercent.toLongLong());
    QCOMPARE(membership.fieldByName("Contrib$")->asCurrency(), expectedAmount);
    QVERIFY(!AppState::instance().calculationRunning);
}

QTEST_GUILESS_MAIN(TestStaffPayRemuneration)
#include "tst_staffpay_remuneration.moc"
