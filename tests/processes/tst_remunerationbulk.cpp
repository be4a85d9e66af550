// Remuneration changed for many employees at once: the new figures, the result list built from
// the current entries of the ticked components, and writing it live or as modelling, with the
// employees' totals rebuilt and a failure leaving everything as it was.

#include "HrFixture.h"
#include "RefusingTrigger.h"
#include "RemunerationTestData.h"

#include "data/staffpay/Remuneration.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "processes/remuneration/RemunerationBulk.h"
#include "shared/TtvnDBISAMTable.h"

#include <QTest>

using namespace RemunerationBulk;
using StaffPay::Money;

namespace {

using namespace RemunerationTestData;

// Turns a double into the four-decimal Money. The cast to qint64 cuts towards zero, so half a unit
// is added first, or taken off for a negative value, to round to the nearest. 1234.56 becomes
// 12345600 even if the product falls a hair short of it.
Money money(double value)
{
    return Money::fromScaled(qint64(value * 10000 + (value < 0 ? -0.5 : 0.5)));
}

} // namespace

// Checks the bulk change of remuneration from figures to stored entries. For each test init gives
// one employee entry A of 1000 and entry B of 500, a stored total of 1500 and a component list
// with its ticks set. setChange puts rules on components, build turns the ticked ones into the
// rows of processed, and commit writes those rows, so build has to come first. The tests then read
// the tables through stored, amounts and staffTotal.
class TestRemunerationBulk : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> fixture;
    std::unique_ptr<TtvnDBISAMTable> calc, staffWork;
    // Made from *calc and *staffWork, so it is created after them in init and released before them
    // in cleanup.
    std::unique_ptr<StaffPay::PayCursors> pay;
    // These two tables are plain members that live on from test to test, unlike the objects init
    // makes anew, so init has to empty them of rows and fields.
    Engine::MemTable items, processed;
    std::unique_ptr<Engine::Query> work;
    double keptSuper = 9;

    void entry(qint64 code, qint64 staff, qint64 component, double amount, qint64 indicator, bool super = false)
    {
        RemunerationTestData::addEntry(*fixture, code, staff, component, amount, indicator, super);
    }
    // Gives a null value when no row has the code, which is how the tests recognise a deleted
    // entry: they ask for its "Code" and expect null.
    QVariant stored(qint64 code, const char *field)
    {
        return fixture->stored(QStringLiteral("Remuneration"), code, QLatin1String(field));
    }
    double staffTotal(qint64 staff)
    {
        return fixture->stored(QStringLiteral("Staff"), staff, QStringLiteral("RemAmount")).toDouble();
    }
    // The expected lists in the tests are written with the smallest amount first, whichever
    // component it belongs to.
    QList<double> amounts(qint64 staff, qint64 indicator)
    {
        return RemunerationTestData::amounts(*fixture, staff, indicator);
    }
    void setChange(qint64 component, const char *field, double value)
    {
        // A component that is not in the list fails the test but returns only from this helper, so
        // the calling test goes on without the change.
        QVERIFY(items.locate(QStringLiteral("ComponentID"), component));
        items.edit();
        items.fieldByName(QLatin1String(field))->setAsFloat(value);
        items.post();
    }
    // The result is the number of rows in processed. An entry gives two of them, the current one
    // and its new version, so A and B together make 4.
    int build(const Options &options, const QList<qint64> &staff = {HrFixture::StaffBrown})
    {
        return ProcessRemUpdate(*work, items, processed, staff, *staffWork, options);
    }
    int commit(const Options &options)
    {
        auto keys = fixture->keyCursors();
        TtvnDBISAMTable &remuneration = fixture->table(QStringLiteral("Remuneration"));
        // The tests change entries through other cursors, so this one is refreshed before the
        // commit works with it. The count returned is of new entries written, not of result rows:
        // 4 rows give 2.
        remuneration.refresh();
        return CommitToActiveData({*fixture->database(QStringLiteral("DBCustom")), remuneration, *pay, keys.checkKey,
                                   keys.tableCode},
                                  processed, options);
    }
    // The result row of the employee, component and kind.
    bool row(qint64 staff, qint64 component, const QString &type)
    {
        // A hit also moves processed to the row found. Callers then read or edit its fields
        // directly, so no other move may come in between.
        return processed.locate(QStringLiteral("EmployeeCode;ComponentCode;ModelType"), {staff, component, type});
    }

private slots:
    void init()
    {
        fixture = std::make_unique<HrFixture>();
        RemunerationTestData::addComponents(*fixture, true);
        entry(EntryA, HrFixture::StaffBrown, ComponentA, 1000, IndicatorCurrent);
        entry(EntryB, HrFixture::StaffBrown, ComponentB, 500, IndicatorCurrent);
        calc = fixture->newCursor(QStringLiteral("Remuneration"));
        staffWork = fixture->newCursor(QStringLiteral("Staff"));
        // The entries were added without rebuilding the employee's total, so it is set by hand to
        // 1000 + 500 = 1500. A test that expects 1500 afterwards thus starts from a matching
        // figure.
        QVERIFY(staffWork->locate(QStringLiteral("Code"), HrFixture::StaffBrown));
        staffWork->edit();
        staffWork->fieldByName(QStringLiteral("RemAmount"))->setAsFloat(1500);
        staffWork->post();
        pay = std::make_unique<StaffPay::PayCursors>(StaffPay::PayCursors{*calc, *staffWork, nullptr});
        work = std::make_unique<Engine::Query>();
        work->setDatabase(fixture->database(QStringLiteral("DBCustom")));
        items.close();
        processed.close();
        // The define calls below add the fields again, so the ones left by the previous test are
        // removed first. Taking field 0 each time works because the list shrinks with every
        // removal.
        for (Engine::MemTable *list : {&items, &processed})
            while (list->fieldCount() > 0)
                list->removeField(list->field(0)->fieldName());
        defineComponentList(items);
        defineResultList(processed);
        items.open();
        processed.open();
        auto components = fixture->listCursor(421);
        FillRemItems(items, *components);
        // The percentage is a setting shared by the whole program. It is kept for cleanup and
        // fixed at 9, so that expected figures such as 1090 do not depend on what was set before.
        keptSuper = StaffPay::PaySettings::instance().superPercent;
        StaffPay::PaySettings::instance().superPercent = 9;
    }
    void cleanup()
    {
        StaffPay::PaySettings::instance().superPercent = keptSuper;
        // The query and the pay cursors go before the cursors they use, and the fixture, which
        // holds the database, goes last.
        work.reset();
        pay.reset();
        calc.reset();
        staffWork.reset();
        fixture.reset();
    }

    void figures()
    {
        Figures current;
        current.amount = money(1000);
        Change change;
        change.basePercent = 10;
        change.baseDollars = money(50);
        // 10 percent of 1000 gives 1100. The 50 dollars are not added on top, which would make
        // 1150; they count only once the percentage is 0, as the next check shows with 1050.
        QCOMPARE(newFigures(current, change, 9, QString()).amount, money(1100)); // the percentage wins
        change.basePercent = 0;
        QCOMPARE(newFigures(current, change, 9, QString()).amount, money(1050));
        current.amount = money(1234.56);
        current.superFlag = true;
        change = {};
        // 9 percent of 1234.56 is 111.1104, kept to four decimals and not rounded to cents.
        QCOMPARE(newFigures(current, change, 9, QString()).superAmount, money(111.1104));
        QCOMPARE(newFigures(current, change, 10, QString()).superAmount, money(123.456));
        QCOMPARE(newFigures(current, change, 10, QString()).total, money(1234.56 + 123.456));
        current.superFlag = false;
        QCOMPARE(newFigures(current, change, 9, QString()).superAmount, Money());
        // Half the largest value raised by 200 percent is one and a half times what fits. The
        // calculation has to throw here and not return a wrapped amount.
        current.amount = Money::fromScaled(std::numeric_limits<qint64>::max() / 2);
        change.basePercent = 200;
        QVERIFY_THROWS_EXCEPTION(Engine::ConversionError, newFigures(current, change, 9, QStringLiteral("Brown, A")));
    }

    void componentList()
    {
        // The list holds the components themselves, so C is in it and ticked although no entry
        // uses it.
        QCOMPARE(items.recordCount(), 3);
        QCOMPARE(tickedComponents(items), (QList<qint64>{ComponentA, ComponentB, ComponentC}));
        GridSelect(items, false);
        QVERIFY(tickedComponents(items).isEmpty());
        QCOMPARE(build({}), 0); // nothing ticked: "ComponentCode = 0"
        GridSelect(items, true);
        QCOMPARE(build({}, {HrFixture::StaffSmith}), 0); // no entry of a ticked component
    }

    void resultRows()
    {
        setChange(ComponentA, "BasePercent", 10);
        setChange(ComponentA, "BaseDol", 50);
        setChange(ComponentB, "OnCostDol", 5);
        // The options are, in order, live or modelling, replace or keep the old entries, the date
        // the old ones expire and the date the new ones start. The two dates differ here so that a
        // mix-up would show.
        Options options{true, false, QDate(2024, 3, 5), QDate(2024, 3, 6)};
        QCOMPARE(build(options), 4);
        QVERIFY(row(HrFixture::StaffBrown, ComponentA, CurrentRow));
        QCOMPARE(processed.fieldByName(QStringLiteral("RemID"))->asInteger(), EntryA);
        QCOMPARE(processed.fieldByName(QStringLiteral("ExpiryDate"))->asDate(), options.expiry);
        QCOMPARE(processed.fieldByName(QStringLiteral("FullName"))->asString(),
                 fixture->stored(QStringLiteral("Staff"), HrFixture::StaffBrown, QStringLiteral("FullName")).toString());
        QVERIFY(row(HrFixture::StaffBrown, ComponentA, NewRow));
        // Both a percentage and dollars were set for A, and again only the 10 percent counts.
        QCOMPARE(processed.fieldByName(QStringLiteral("Amount"))->asCurrency(), 1100.0);
        QCOMPARE(processed.fieldByName(QStringLiteral("EffectiveOn"))->asDate(), options.effective);
        QVERIFY(processed.fieldByName(QStringLiteral("ExpiryDate"))->isNull());
        QVERIFY(row(HrFixture::StaffBrown, ComponentB, NewRow));
        QCOMPARE(processed.fieldByName(QStringLiteral("OnCost"))->asFloat(), 5.0);
        // The on-cost figure works as a percentage, although it was set through OnCostDol: 500
        // plus 5 percent is 525.
        QCOMPARE(processed.fieldByName(QStringLiteral("Total"))->asCurrency(), 525.0);
        // An edit recomputes the total only.
        processed.edit();
        processed.fieldByName(QStringLiteral("Amount"))->setAsCurrency(600);
        // 600 plus 5 percent is 630, and it is there as soon as the field is set, before the post.
        // TotalOnCost keeps the 525 from the build.
        QCOMPARE(processed.fieldByName(QStringLiteral("Total"))->asCurrency(), 630.0);
        QCOMPARE(processed.fieldByName(QStringLiteral("TotalOnCost"))->asCurrency(), 525.0);
        processed.post();
    }

    void liveReplacingTheEntries()
    {
        setChange(ComponentA, "BasePercent", 10);
        setChange(ComponentB, "BasePercent", 10);
        // Both dates are today, so the new entries are in force at once and carry the current
        // indicator.
        const Options options{true, true, HrFixture::now().date(), HrFixture::now().date()};
        build(options);
        QCOMPARE(commit(options), 2);
        QVERIFY(stored(EntryA, "Code").isNull());
        QVERIFY(stored(EntryB, "Code").isNull());
        // 500 and 1000 each raised by 10 percent, which together make the employee's new total of
        // 1650.
        QCOMPARE(amounts(HrFixture::StaffBrown, IndicatorCurrent), (QList<double>{550, 1100}));
        QCOMPARE(staffTotal(HrFixture::StaffBrown), 1650.0);
        // The keys came from the counter.
        QVERIFY(!fixture->stored(QStringLiteral("Remuneration"), 9601, QStringLiteral("Code")).isNull());
        QVERIFY(!fixture->stored(QStringLiteral("Remuneration"), 9602, QStringLiteral("Code")).isNull());
    }

    // Kept entries expire today and stay in force; the new ones wait for tomorrow; the totals
    // are the kept entries', not zero nor minus them.
    void liveKeepingTheEntries()
    {
        const Options options{true, false, HrFixture::now().date(), HrFixture::now().date().addDays(1)};
        build(options);
        QCOMPARE(commit(options), 2);
        QCOMPARE(stored(EntryA, "ExpiryDate").toDate(), HrFixture::now().date());
        QCOMPARE(stored(EntryA, "Indicator").toLongLong(), IndicatorCurrent);
        QCOMPARE(stored(EntryB, "Indicator").toLongLong(), IndicatorCurrent);
        // No change was set, so the new entries repeat 500 and 1000. Starting tomorrow, they are
        // stored as not current and stay out of the employee's total.
        QCOMPARE(amounts(HrFixture::StaffBrown, IndicatorNotCurrent), (QList<double>{500, 1000}));
        QCOMPARE(staffTotal(HrFixture::StaffBrown), 1500.0);
    }

    void anUntickedCurrentRowIsKept()
    {
        const Options options{true, true, HrFixture::now().date(), HrFixture::now().date()};
        build(options);
        QVERIFY(row(HrFixture::StaffBrown, ComponentB, CurrentRow));
        processed.edit();
        // No post follows here. The test relies on the move to the next row saving this edit; if
        // it were lost, the commit would replace entry B.
        processed.fieldByName(QStringLiteral("selFlag"))->setAsBoolean(false);
        QVERIFY(row(HrFixture::StaffBrown, ComponentB, NewRow));
        processed.edit();
        processed.fieldByName(QStringLiteral("selFlag"))->setAsBoolean(false);
        processed.post();
        // Only A gets a new entry. With no change set it is again 1000, and with the kept 500 of B
        // the total stays at 1500.
        QCOMPARE(commit(options), 1);
        QVERIFY(stored(EntryA, "Code").isNull());
        QCOMPARE(stored(EntryB, "Amount").toDouble(), 500.0);
        QCOMPARE(stored(EntryB, "Indicator").toLongLong(), IndicatorCurrent);
        QCOMPARE(staffTotal(HrFixture::StaffBrown), 1500.0);
    }

    void modellingReplacesOnlyItsOwnEntries()
    {
        // The modelling amounts are one off the live ones, so that a row in the result shows which
        // of the two it came from.
        entry(9511, HrFixture::StaffBrown, ComponentA, 1001, IndicatorModelling);
        entry(9512, HrFixture::StaffBrown, ComponentB, 501, IndicatorModelling);
        entry(9513, HrFixture::StaffSmith, ComponentA, 2001, IndicatorModelling);
        QVERIFY(items.locate(QStringLiteral("ComponentID"), ComponentB));
        items.edit();
        // With B unticked only A is built, and the modelling entry of B has to survive the commit.
        // The ticks limit what is replaced, not just what is added.
        items.fieldByName(QStringLiteral("Check"))->setAsBoolean(false);
        items.post();
        setChange(ComponentA, "BaseDol", 100);
        const Options options{false, true, HrFixture::now().date(), HrFixture::now().date()};
        QCOMPARE(build(options), 2);
        QCOMPARE(commit(options), 1);
        QVERIFY(stored(9511, "Code").isNull());
        QCOMPARE(stored(9512, "Amount").toDouble(), 501.0);
        QCOMPARE(stored(9513, "Amount").toDouble(), 2001.0);
        // The new figure is the live 1000 plus 100, not 1101 from the modelling entry it replaces.
        // The 501 is the untouched entry of B.
        QCOMPARE(amounts(HrFixture::StaffBrown, IndicatorModelling), (QList<double>{501, 1100}));
        QCOMPARE(stored(EntryA, "Amount").toDouble(), 1000.0);
        QCOMPARE(staffTotal(HrFixture::StaffBrown), 1500.0);
    }

    // The list was built, then another user changed entry A and saved: the commit works from the
    // entry as stored (the rule's figures again from it), and passes over one no longer current.
    void entriesChangedSinceTheList_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<double>("plusFbt");
        QTest::addColumn<double>("staffAmount");
        // The commit must take the 1200 now stored and not the 1000 from the list, so the employee
        // comes to 1200 + 500 = 1700.
        QTest::newRow("amount") << QStringLiteral("Amount") << QVariant(1200.0) << true << 1200.0 << 1700.0;
        // Super of 9 percent on 1000 adds 90 to the entry's total. The employee's RemAmount adds
        // up plain amounts, so it stays at 1500.
        QTest::newRow("super") << QStringLiteral("SuperFlag") << QVariant(true) << true << 1090.0 << 1500.0;
        QTest::newRow("no longer current") << QStringLiteral("Indicator") << QVariant(IndicatorNotCurrent) << false
                                           << 1000.0 << 500.0;
        QTest::newRow("deleted") << QString() << QVariant() << false << 0.0 << 500.0;
    }
    void entriesChangedSinceTheList()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, expired);
        QFETCH(double, plusFbt);
        QFETCH(double, staffAmount);
        const Options options{true, false, HrFixture::now().date(), HrFixture::now().date().addDays(1)};
        QCOMPARE(build(options), 4);
        auto otherUser = fixture->newCursor(QStringLiteral("Remuneration"));
        QVERIFY(otherUser->locate(QStringLiteral("Code"), EntryA));
        if (field.isEmpty()) {
            otherUser->deleteRecord();
        } else {
            otherUser->edit();
            otherUser->fieldByName(field)->setValue(value);
            otherUser->post();
        }
        // Both new entries are written in each of the four cases, even where the old entry A is
        // passed over.
        QCOMPARE(commit(options), 2);
        QCOMPARE(stored(EntryA, "ExpiryDate").toDate() == HrFixture::now().date(), expired);
        QCOMPARE(stored(EntryA, "AmountTotalPlusFBT").toDouble(), plusFbt);
        QCOMPARE(stored(EntryB, "ExpiryDate").toDate(), HrFixture::now().date());
        // The two new entries start tomorrow and so are not current. Where the other user made A
        // not current as well, it is the third.
        QCOMPARE(amounts(HrFixture::StaffBrown, IndicatorNotCurrent).size(), field == QLatin1String("Indicator") ? 3 : 2);
        QCOMPARE(staffTotal(HrFixture::StaffBrown), staffAmount);
    }

    // The second employee's new entry, or the expiry of the old one (written with others of its
    // kind), refused by the database: nothing of the first stays.
    void aFailureLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("replace");
        // Replacing deletes the old entries, so the refusal is placed on the insert. Keeping them
        // means writing an expiry date, which is an update.
        QTest::newRow("new entry") << QStringLiteral("INSERT") << true;
        QTest::newRow("expired entry") << QStringLiteral("UPDATE") << false;
    }
    void aFailureLeavesEverythingAsItWas()
    {
        QFETCH(QString, event);
        QFETCH(bool, replace);
        entry(9521, HrFixture::StaffSmith, ComponentA, 800, IndicatorCurrent);
        const Options options{true, replace, HrFixture::now().date(), HrFixture::now().date()};
        // Three entries, two of the first employee and one of the second, with a current and a new
        // row for each.
        QCOMPARE(build(options, {HrFixture::StaffBrown, HrFixture::StaffSmith}), 6);
        {
            // The condition lets the first employee's rows through and refuses only the second's,
            // so the commit fails with work already done that has to be rolled back. The trigger
            // lives only for this block.
            const RefusingTrigger refuse(*fixture->database(QStringLiteral("DBCustom")), QStringLiteral("Remuneration"),
                                         event, QStringLiteral("NEW.\"StaffCode\" = %1").arg(HrFixture::StaffSmith));
            try {
                commit(options);
                QFAIL("the commit went through");
            } catch (const Engine::EngineError &error) {
                const QString smith = fixture->stored(QStringLiteral("Staff"), HrFixture::StaffSmith,
                                                      QStringLiteral("FullName")).toString();
                // The error has to say whose entry failed: the employee's full name followed by
                // the component.
                QVERIFY2(error.message().contains(smith + QStringLiteral(", A")), qPrintable(error.message()));
            }
        }
        QCOMPARE(stored(EntryA, "Amount").toDouble(), 1000.0);
        QVERIFY(stored(EntryA, "ExpiryDate").isNull());
        QCOMPARE(stored(EntryB, "Amount").toDouble(), 500.0);
        QCOMPARE(amounts(HrFixture::StaffBrown, IndicatorCurrent), (QList<double>{500, 1000}));
        QCOMPARE(amounts(HrFixture::StaffBrown, IndicatorNotCurrent), QList<double>{});
        QCOMPARE(staffTotal(HrFixture::StaffBrown), 1500.0);
        QCOMPARE(processed.recordCount(), 6); // the lists stay
    }

    // Another user editing one of the entries the change replaces, or the employee whose
    // totals it rebuilds: nothing is written.
    void aLockedEntryRollsBack_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("code");
        QTest::newRow("entry") << QStringLiteral("Remuneration") << EntryB;
        QTest::newRow("employee") << QStringLiteral("Staff") << qint64(HrFixture::StaffBrown);
    }
    void aLockedEntryRollsBack()
    {
        QFETCH(QString, table);
        QFETCH(qint64, code);
        setChange(ComponentA, "BasePercent", 10);
        setChange(ComponentB, "BasePercent", 10);
        const Options options{true, true, HrFixture::now().date(), HrFixture::now().date()};
        QVERIFY(build(options) > 0);
        auto otherUser = fixture->newCursor(table);
        QVERIFY(otherUser->locate(QStringLiteral("Code"), code));
        // The open edit holds the lock, and it lasts until the cancel after the commit.
        otherUser->edit();
        // The outcome goes into a flag and is checked later, so that the other user's edit is
        // cancelled before a failed check can leave the test.
        bool refused = false;
        try {
            commit(options);
        } catch (const Engine::EngineError &) {
            refused = true;
        }
        otherUser->cancel();
        QVERIFY(refused);
        QCOMPARE(stored(EntryA, "Amount").toDouble(), 1000.0);
        QCOMPARE(stored(EntryB, "Amount").toDouble(), 500.0);
        QCOMPARE(amounts(HrFixture::StaffBrown, IndicatorCurrent), (QList<double>{500, 1000}));
        QCOMPARE(staffTotal(HrFixture::StaffBrown), 1500.0);
    }
};

QTEST_MAIN(TestRemunerationBulk)
#include "tst_remunerationbulk.moc"
