// Approved leave gathered to a period end, converted, split and committed as numbered batches:
// the conversions, working days and working time, the split, the selection by the leave options,
// and the batch commit (numbers, three kept, remainders, one unit that fails whole).

#include "HrFixture.h"
#include "RefusingTrigger.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "platform/Clock.h"
#include "processes/leave/LeaveBatches.h"
#include "processes/leave/LeaveConversion.h"
#include "processes/leave/LeaveToPay.h"
#include "shared/TtvnDBISAMTable.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <optional>

using namespace LeaveConversion;
using namespace LeaveToPay;

namespace {

// These codes lie below 9900, where init sets the leave counter, so the keys of new remainders
// (from 9901) do not collide with them.
constexpr qint64 EntryBrown = 9801, EntryBrownSick = 9802, EntrySmith = 9803, EntryNguyen = 9804;

// A Monday, the Friday that ends the period, and the Friday after it. From the first to the second
// there are 5 working days, to the third 10.
const QDate FirstJuly(2024, 7, 1), FifthJuly(2024, 7, 5), TwelfthJuly(2024, 7, 12);

// Leave up to 5 July, in days of 8 hours and weeks of 5 days. split says whether an entry that
// runs past the period end is cut in two or kept whole.
Conversion julyConversion(bool split = true)
{
    Conversion conversion;
    conversion.periodEnd = FifthJuly;
    conversion.unit = Days;
    conversion.hoursPerDay = 8;
    conversion.daysPerWeek = 5;
    conversion.split = split;
    conversion.useWorkHours = true;
    return conversion;
}

// The duration stays 10 whatever dates are passed. A result of 10 therefore means the entry's own
// figure was kept, and a smaller one was worked out from the dates.
WorkRow julyRow(QDate start = FirstJuly, QDate finish = TwelfthJuly)
{
    return {EntryBrown, HrFixture::StaffBrown, HrFixture::AnnualLeave, start, QTime(9, 0), finish, QTime(17, 0), 10,
            HrFixture::UnitDays};
}

} // namespace

// The tests follow leave from the Leave table to a batch. gather() selects entries, converts and
// splits them into the in-memory table processed; itemsOf() reads them from there; commit()
// updates Leave, adds remainders as new entries and writes the batch to LeaveExport. Some tests
// skip the gathering and make items with AddToLveToPayProcessed, which allows an order or a choice
// that gathering would not give.
class TestLeaveToPay : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> fixture;
    std::unique_ptr<Engine::Query> work;
    std::unique_ptr<TtvnDBISAMTable> staffWork, leaveTypes, units;
    // pick holds the leave types with their ticks, processed the items of the latest gathering.
    // Both outlive the fixture, so init rebuilds them.
    Engine::MemTable pick, processed;

    // marks stands in for the whole default list and is not merged with it: a caller that leaves
    // out PayrolledFlag gets an entry without one. The reason contains the code, so a remainder
    // shows which entry its approval was copied from.
    void addLeave(qint64 code, qint64 staff, qint64 leaveCode, QDate start, QDate finish, double days,
                  HrFixture::Values marks = {{"ApprovedYes", true}, {"TakenYes", true}, {"PayrolledFlag", false}})
    {
        HrFixture::Values values{{"Code", code},          {"StaffCode", staff},     {"LeaveCode", leaveCode},
                                 {"StartDate", start},     {"StartTime", QTime(9, 0)}, {"FinishDate", finish},
                                 {"FinishTime", QTime(17, 0)}, {"Duration", days}, {"DurationType", HrFixture::UnitDays},
                                 {"ApprovedBy", int(staff % 1000)}, {"ApprovedReason", QStringLiteral("Reason %1").arg(code)}};
        values << marks;
        fixture->addRow(QStringLiteral("Leave"), values);
    }
    Lookups lookups()
    {
        return {staffWork.get(), namesOf(*leaveTypes), namesOf(*units)};
    }
    // Gathers anew into processed and returns the number of items. That can exceed the number of
    // entries, because a split entry counts twice.
    int gather(const Conversion &conversion, const QList<qint64> &staff, Decisions decisions = {})
    {
        return ProcessLveToPay(*work, pick, processed, staff, lookups(), conversion, decisions);
    }
    QVariant stored(qint64 code, const char *field)
    {
        return fixture->stored(QStringLiteral("Leave"), code, QLatin1String(field));
    }
    // Null arguments stand for the fixture's own database and tables. The batch test passes others
    // to act as a second program.
    LeaveBatches::CommitResult commit(const QList<Item> &items, Engine::Database *database = nullptr,
                                      TtvnDBISAMTable *leave = nullptr, TtvnDBISAMTable *exports = nullptr)
    {
        // Held in a local because the commit uses these cursors until it returns.
        auto keys = fixture->keyCursors();
        return LeaveBatches::CommitPaySummary({database ? *database : *fixture->database(QStringLiteral("DBCustom")),
                                               leave ? *leave : fixture->table(QStringLiteral("Leave")),
                                               exports ? *exports : fixture->table(QStringLiteral("LeaveExport")),
                                               staffWork.get(), keys.checkKey, keys.tableCode, namesOf(*units),
                                               HrFixture::UserCode},
                                              items);
    }
    // One number for each stored batch row, so a batch with two rows gives its number twice.
    QList<int> storedNumbers()
    {
        return LeaveBatches::storedProcessNumbers(*work);
    }
    int leaveRows()
    {
        return int(fixture->selectRows(QStringLiteral("DBCustom"), QStringLiteral("SELECT Code FROM Leave")).size());
    }

private slots:
    void init()
    {
        fixture = std::make_unique<HrFixture>();
        // Today is 8 July, after the period end. A PayrolledDate of 5 July can then only be the
        // period end and not the clock's date.
        Clock::setFixed(QDateTime(QDate(2024, 7, 8), QTime(11, 15)));
        // The last key given out for leave is 9900, so the first remainder becomes entry 9901.
        fixture->addRow(QStringLiteral("TableCode"), {{"Code", LeaveBatches::LeaveCounter}, {"ParameterNumber1", 9900}});
        for (qint64 staff : {HrFixture::StaffSmith, HrFixture::StaffBrown, HrFixture::StaffNguyen}) {
            TtvnDBISAMTable &staffTable = fixture->table(QStringLiteral("Staff"));
            QVERIFY(staffTable.locate(QStringLiteral("Code"), staff));
            staffTable.edit();
            // A different key for each employee, so that an entry stamped with someone else's key
            // would be noticed.
            staffTable.fieldByName(QStringLiteral("PayrollKey"))->setValue(QStringLiteral("PK%1").arg(staff));
            staffTable.post();
        }
        staffWork = fixture->newCursor(QStringLiteral("Staff"));
        leaveTypes = fixture->listCursor(LeaveTypeList);
        units = fixture->listCursor(DurationUnitList);
        work = std::make_unique<Engine::Query>();
        work->setDatabase(fixture->database(QStringLiteral("DBCustom")));
        for (Engine::MemTable *list : {&pick, &processed}) {
            list->close();
            while (list->fieldCount() > 0)
                list->removeField(list->field(0)->fieldName());
        }
        definePickList(pick);
        defineProcessed(processed);
        // The types come from the list cursor and start ticked; gathering takes only types with a
        // tick.
        FillLeaveTypes(pick, *leaveTypes, true);
        processed.open();
    }
    void cleanup()
    {
        // The query and the cursors are released before the fixture that owns their database.
        work.reset();
        staffWork.reset();
        leaveTypes.reset();
        units.reset();
        fixture.reset();
        Clock::setFixed(HrFixture::now());
    }

    // All rows use a day of 7.5 hours and a week of 5 days. The expected values rest on 52 weeks,
    // that is 260 working days, a year.
    void convertDuration_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // 260 days / 12 months = 21.6667.
        QTest::newRow("months to days") << Days << Months << 1.0 << 21.6667;
        QTest::newRow("days to weeks") << Weeks << Days << 3.0 << 0.6;
        QTest::newRow("hours to days") << Days << Hours << 40.0 << 5.3333;
        QTest::newRow("weeks to hours") << Hours << Weeks << 1.0 << 37.5;
        QTest::newRow("years to months") << Months << Years << 1.0 << 12.0;
        // 1950 hours / 7.5 = 260 days, / 5 = 52 weeks, which is one year.
        QTest::newRow("hours to years") << Years << Hours << 1950.0 << 1.0;
        QTest::newRow("same unit") << Days << Days << 3.0 << 3.0;
        // An unknown source unit gives 0 when days are wanted, but when hours are wanted the
        // number passes through as it is. An unknown target also returns the number unchanged.
        QTest::newRow("unknown source to days") << Days << QStringLiteral("Fortnights") << 3.0 << 0.0;
        QTest::newRow("unknown source to hours") << Hours << QString() << 3.0 << 3.0;
        QTest::newRow("unknown target") << QStringLiteral("Shifts") << Days << 3.0 << 3.0;
    }
    void convertDuration()
    {
        QFETCH(QString, target);
        QFETCH(QString, source);
        QFETCH(double, value);
        QFETCH(double, expected);
        // Compared with a tolerance because the expected values are rounded to four places:
        // 21.6667 stands for 21.66666...
        QVERIFY2(qAbs(ConvertDuration(target, source, value, 7.5, 5) - expected) < 0.0001,
                 qPrintable(QString::number(ConvertDuration(target, source, value, 7.5, 5))));
    }

    void workingDaysAndTime()
    {
        const QDate friday(2024, 7, 5), monday(2024, 7, 8);
        WorkingDays days;
        // By default Monday to Friday count, so Friday to Monday is 2 days. With all days counted
        // it is 4, and with the dates reversed it is 0.
        QCOMPARE(days.GetWorkingDays(friday, monday), 2);
        days.all = true;
        QCOMPARE(days.GetWorkingDays(friday, monday), 4);
        QCOMPARE(days.GetWorkingDays(monday, friday), 0);
        days.all = days.monToFri = false;
        // The flags are used once both shortcuts are off. They start with Sunday and end with
        // Saturday, so Friday to Monday finds the 2 weekend days.
        days.flags = {true, false, false, false, false, false, true}; // the weekend only
        QCOMPARE(days.GetWorkingDays(friday, monday), 2);
        // The boxes also set the days per week: 2 for the weekend, 5 for Monday to Friday. All
        // seven ticked turns the "all" shortcut on.
        QCOMPARE(DayBoxesChanged(days.flags).daysPerWeek, 2.0);
        QCOMPARE(DayBoxesChanged({false, true, true, true, true, true, false}).daysPerWeek, 5.0);
        QVERIFY(DayBoxesChanged({true, true, true, true, true, true, true}).all);

        Conversion conversion;
        conversion.useWorkHours = true;
        const QDate wednesday(2024, 7, 3);
        // Three days of 8 hours are 24. Starting at 10:00 costs one hour and gives 23, while a
        // start at 9:30 costs nothing. The 100 is the entry's own duration, set high so that it
        // does not limit the result.
        QCOMPARE(CalcLeaveDuration(conversion, 100, FirstJuly, wednesday, QTime(10, 0), QTime(17, 0)), 23.0);
        QCOMPARE(CalcLeaveDuration(conversion, 100, FirstJuly, wednesday, QTime(9, 30), QTime(17, 0)), 24.0);
        conversion.useLunch = true;
        // One hour comes off the 23 for lunch, once for the whole span and not once a day.
        QCOMPARE(CalcLeaveDuration(conversion, 100, FirstJuly, wednesday, QTime(10, 0), QTime(17, 0)), 22.0);
        conversion.useLunch = conversion.useWorkHours = false;
        conversion.hoursPerDay = 7.5;
        // Without working hours the times are not looked at: 3 x 7.5 = 22.5. This is also why the
        // calls below can pass null times.
        QCOMPARE(CalcLeaveDuration(conversion, 100, FirstJuly, wednesday, QTime(10, 0), QTime(17, 0)), 22.5);
        conversion.unit = Days;
        QCOMPARE(CalcLeaveDuration(conversion, 100, FirstJuly, wednesday, {}, {}), 3.0);
        conversion.unit = Weeks;
        // 3 days / 5 days a week = 0.6 weeks.
        QVERIFY(qAbs(CalcLeaveDuration(conversion, 100, FirstJuly, wednesday, {}, {}) - 0.6) < 1e-9);
        QCOMPARE(CalcLeaveDuration(conversion, 0.5, FirstJuly, wednesday, {}, {}), 0.5); // the entry's own duration caps it
        // A finish before the start gives 0, not a negative duration.
        QCOMPARE(CalcLeaveDuration(conversion, 100, wednesday, FirstJuly, {}, {}), 0.0);
    }

    void split()
    {
        // The entry runs from 1 to 12 July and the period ends on the 5th. The first part gets
        // Monday to Friday, 5 days. The remainder starts on Saturday the 6th, the day after the
        // period end, and its working days are the 8th to the 12th, again 5.
        const QList<Item> parts = AddToLveToPayProcessed(julyConversion(), julyRow(), QStringLiteral("Brown"),
                                                         QStringLiteral("Annual Leave"), Days);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].finishDate, FifthJuly);
        QCOMPARE(parts[0].finishTime, QTime(17, 0));
        QCOMPARE(parts[0].duration, 5.0);
        QVERIFY(parts[0].sendFlag);
        QVERIFY(!parts[0].isRemainder());
        QCOMPARE(parts[1].startDate, QDate(2024, 7, 6));
        QCOMPARE(parts[1].finishDate, TwelfthJuly);
        QCOMPARE(parts[1].startTime, QTime(9, 0));
        QCOMPARE(parts[1].duration, 5.0);
        QCOMPARE(parts[1].durInTab, 5.0);
        // The remainder points back to the entry it was cut from. It is not sent by default,
        // because it lies after the period.
        QCOMPARE(parts[1].linkedRecCode, EntryBrown);
        QVERIFY(!parts[1].sendFlag);

        // On the period end: one item; after it: none; finishing on it: never split.
        const QList<Item> onStart = AddToLveToPayProcessed(julyConversion(), julyRow(FifthJuly), {}, {}, Days);
        // This entry runs from 5 to 12 July. Only its first day falls within the period, so the
        // first part is 1 day and the rest becomes a remainder.
        QCOMPARE(onStart.size(), 2);
        QCOMPARE(onStart[0].duration, 1.0);
        QVERIFY(AddToLveToPayProcessed(julyConversion(), julyRow(FifthJuly.addDays(1)), {}, {}, Days).isEmpty());
        const QList<Item> onEnd = AddToLveToPayProcessed(julyConversion(), julyRow(FirstJuly, FifthJuly), {}, {}, Days);
        QCOMPARE(onEnd.size(), 1);
        // An entry that is not split keeps its own duration of 10, although only 5 working days
        // lie between its dates.
        QCOMPARE(onEnd[0].duration, 10.0);
        // "No": one whole item, not sent.
        const QList<Item> whole = AddToLveToPayProcessed(julyConversion(false), julyRow(), {}, {}, Days);
        QCOMPARE(whole.size(), 1);
        // The whole item runs past the period end, so it is offered but not marked to be sent; the
        // user has to choose that.
        QVERIFY(!whole[0].sendFlag);
        QCOMPARE(whole[0].finishDate, TwelfthJuly);
        QCOMPARE(whole[0].duration, 10.0);
        // Without working hours the remainder has no times.
        Conversion noHours = julyConversion();
        noHours.useWorkHours = false;
        const QList<Item> untimed = AddToLveToPayProcessed(noHours, julyRow(), {}, {}, Days);
        // The 9:00 and 17:00 given to a remainder are the working hours. With those out of use its
        // times stay invalid, not midnight.
        QVERIFY(!untimed[1].startTime.isValid());
        QVERIFY(!untimed[1].finishTime.isValid());
    }

    void selectionFollowsTheOptions_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QList<qint64>>("offered");
        // 9811 approved and taken, 9812 approved only, 9813 taken only, 9814 neither, 9815 no PayrolledFlag,
        // 9816 payrolled.
        QTest::newRow("both") << true << true << QList<qint64>{9811};
        // Each option in use asks for its own Yes: approvals alone admit 9812, confirmation alone
        // admits 9813.
        QTest::newRow("approve") << true << false << QList<qint64>{9811, 9812};
        QTest::newRow("confirm") << false << true << QList<qint64>{9811, 9813};
        // Even with both options off, 9815 and 9816 stay out. The flag has to be stored as false;
        // null is not enough.
        QTest::newRow("neither") << false << false << QList<qint64>{9811, 9812, 9813, 9814};
    }
    void selectionFollowsTheOptions()
    {
        QFETCH(bool, approve);
        QFETCH(bool, confirm);
        QFETCH(QList<qint64>, offered);
        const struct
        {
            qint64 code;
            HrFixture::Values marks;
        } entries[] = {
            {9811, {{"ApprovedYes", true}, {"TakenYes", true}, {"PayrolledFlag", false}}},
            {9812, {{"ApprovedYes", true}, {"TakenYes", false}, {"PayrolledFlag", false}}},
            {9813, {{"ApprovedYes", false}, {"TakenYes", true}, {"PayrolledFlag", false}}},
            {9814, {{"ApprovedYes", false}, {"TakenYes", false}, {"PayrolledFlag", false}}},
            {9815, {{"ApprovedYes", true}, {"TakenYes", true}}},
            {9816, {{"ApprovedYes", true}, {"TakenYes", true}, {"PayrolledFlag", true}}},
        };
        // One-day entries on 1 July are never split, so each selected entry gives exactly one item
        // and the count equals the list's size.
        for (const auto &entry : entries)
            addLeave(entry.code, HrFixture::StaffBrown, HrFixture::AnnualLeave, FirstJuly, FirstJuly, 1, entry.marks);
        QCOMPARE(gather(julyConversion(), {HrFixture::StaffBrown}, {approve, confirm}), int(offered.size()));
        QList<qint64> found;
        for (const Item &item : itemsOf(processed))
            found << item.lveId;
        QCOMPARE(found, offered);
    }

    void gatheringFollowsTheSelectorAndTheTypes()
    {
        // Sick leave is added before annual leave, so the order expected below cannot come from
        // the order of insertion.
        addLeave(EntryBrownSick, HrFixture::StaffBrown, HrFixture::SickLeave, FirstJuly, FirstJuly, 1);
        addLeave(EntryBrown, HrFixture::StaffBrown, HrFixture::AnnualLeave, FirstJuly, TwelfthJuly, 10);
        addLeave(EntrySmith, HrFixture::StaffSmith, HrFixture::AnnualLeave, FirstJuly, FirstJuly, 1);
        addLeave(EntryNguyen, HrFixture::StaffNguyen, HrFixture::AnnualLeave, FirstJuly, FirstJuly, 1);
        // Brown's annual leave gives two items, the sick leave one and Smith's entry one. Nguyen
        // is not in the selector and gives none.
        QCOMPARE(gather(julyConversion(), {HrFixture::StaffBrown, HrFixture::StaffSmith}), 4);
        const QList<Item> items = itemsOf(processed);
        QList<qint64> order;
        for (const Item &item : items)
            order << item.lveId;
        // Selector order, then by leave code, a remainder right after its first part.
        QCOMPARE(order, (QList<qint64>{EntryBrown, EntryBrown, EntryBrownSick, EntrySmith}));
        QCOMPARE(items[0].employeeName, QStringLiteral("Brown, Ann Ms"));
        QCOMPARE(items[0].leaveType, QStringLiteral("Annual Leave"));
        QCOMPARE(items[1].linkedRecCode, EntryBrown);

        QVERIFY(pick.locate(QStringLiteral("LeaveCode"), HrFixture::AnnualLeave));
        pick.edit();
        pick.fieldByName(QStringLiteral("Check"))->setAsBoolean(false);
        pick.post();
        // With annual leave unticked only Brown's sick leave is left. The count also shows that a
        // new gathering replaces the previous items.
        QCOMPARE(gather(julyConversion(), {HrFixture::StaffBrown}), 1);
        CheckAllLeaveTypes(pick, false);
        QCOMPARE(gather(julyConversion(), {HrFixture::StaffBrown}), 0);
        // The question looks at the Leave table and not at the ticks. Gathering alone has
        // payrolled nothing, so there is still leave to pay.
        QVERIFY(AnyUnpayrolledLeave(*work));
    }

    void commitWritesTheBatch()
    {
        addLeave(EntryBrown, HrFixture::StaffBrown, HrFixture::AnnualLeave, FirstJuly, TwelfthJuly, 10);
        addLeave(EntrySmith, HrFixture::StaffSmith, HrFixture::AnnualLeave, FirstJuly, QDate(2024, 7, 2), 2,
                 {{"ApprovedYes", true}, {"TakenYes", true}, {"PayrolledFlag", false}, {"ApprovedBy", 1}});
        // Smith's whole entry comes before Brown's remainder: the remainder copies Brown's entry.
        QList<Item> items = AddToLveToPayProcessed(julyConversion(), julyRow(), QStringLiteral("Brown"),
                                                   QStringLiteral("Annual Leave"), Days);
        // Smith's row is made from Brown's by changing the code, the employee and the duration. It
        // finishes on 2 July, within the period, so it gives a single item.
        WorkRow smith = julyRow(FirstJuly, QDate(2024, 7, 2));
        smith.lveId = EntrySmith;
        smith.staffCode = HrFixture::StaffSmith;
        smith.duration = 2;
        const QList<Item> smithItems = AddToLveToPayProcessed(julyConversion(), smith, {}, {}, Days);
        items.insert(1, smithItems.first());
        // Three items add up to two summary rows, matching the two rows stored for the batch
        // below.
        QCOMPARE(LeaveBatches::BuildPaySummary(items).size(), 2);

        const LeaveBatches::CommitResult result = commit(items);
        QCOMPARE(result.processNumber, 1);
        // Counts the two entries that were updated and the one added for the remainder.
        QCOMPARE(result.entries, 3);
        QCOMPARE(storedNumbers(), (QList<int>{1, 1}));
        QCOMPARE(stored(EntryBrown, "PayrolledFlag").toBool(), true);
        // The stored entry is cut to its first part: it now ends on 5 July with 5 days, or 5 x 8 =
        // 40 hours.
        QCOMPARE(stored(EntryBrown, "FinishDate").toDate(), FifthJuly);
        QCOMPARE(stored(EntryBrown, "Duration").toDouble(), 5.0);
        QCOMPARE(stored(EntryBrown, "DurationHours").toDouble(), 40.0);
        QCOMPARE(stored(EntryBrown, "PayrolledBy").toString(), HrFixture::UserCode);
        // The period end, not the clock's 8 July.
        QCOMPARE(stored(EntryBrown, "PayrolledDate").toDate(), FifthJuly);
        QCOMPARE(stored(EntryBrown, "PayrollKey").toString(), QStringLiteral("PK%1").arg(HrFixture::StaffBrown));
        QCOMPARE(stored(EntryBrown, "PayrollProcessNbr").toInt(), 1);
        // The remainder: a new entry keyed from the leave counter, unpayrolled, its own entry's approvals.
        const qint64 rest = 9901;
        QCOMPARE(stored(rest, "StaffCode").toLongLong(), HrFixture::StaffBrown);
        QCOMPARE(stored(rest, "StartDate").toDate(), QDate(2024, 7, 6));
        QCOMPARE(stored(rest, "Duration").toDouble(), 5.0);
        QCOMPARE(stored(rest, "DurationType").toLongLong(), HrFixture::UnitDays);
        QCOMPARE(stored(rest, "DurationHours").toDouble(), 40.0);
        QCOMPARE(stored(rest, "PayrolledFlag").toBool(), false);
        QCOMPARE(stored(rest, "ApprovedReason").toString(), QStringLiteral("Reason %1").arg(EntryBrown));
        QCOMPARE(stored(rest, "Cost").toDouble(), 0.0);
        // The remainder has no batch number yet. With PayrolledFlag false it can be gathered for a
        // later period.
        QVERIFY(stored(rest, "PayrollProcessNbr").isNull());
    }

    // A remainder the user chose to send becomes an entry payrolled in the batch; an item left
    // unsent keeps its entry unpayrolled, cut to the item and numbered.
    void commitSendsARemainderAndKeepsAnUnsentItemOpen()
    {
        addLeave(EntryBrown, HrFixture::StaffBrown, HrFixture::AnnualLeave, FirstJuly, TwelfthJuly, 10);
        addLeave(EntrySmith, HrFixture::StaffSmith, HrFixture::AnnualLeave, FirstJuly, TwelfthJuly, 10);
        QList<Item> items = AddToLveToPayProcessed(julyConversion(), julyRow(), {}, {}, Days);
        QCOMPARE(items.size(), 2);
        // Stands for the user ticking the remainder, which starts out unsent.
        items[1].sendFlag = true;
        WorkRow smith = julyRow();
        smith.lveId = EntrySmith;
        smith.staffCode = HrFixture::StaffSmith;
        // Not split and therefore unsent: the one item covers 1 to 12 July with all 10 days.
        const QList<Item> whole = AddToLveToPayProcessed(julyConversion(false), smith, {}, {}, Days);
        QCOMPARE(whole.size(), 1);
        items << whole;

        const LeaveBatches::CommitResult result = commit(items);
        QCOMPARE(result.entries, 3);
        QCOMPARE(storedNumbers(), (QList<int>{1, 1}));
        const qint64 rest = 9901;
        QCOMPARE(stored(rest, "StartDate").toDate(), QDate(2024, 7, 6));
        QCOMPARE(stored(rest, "FinishDate").toDate(), TwelfthJuly);
        QCOMPARE(stored(rest, "Duration").toDouble(), 5.0);
        QCOMPARE(stored(rest, "DurationHours").toDouble(), 40.0);
        QCOMPARE(stored(rest, "PayrolledFlag").toBool(), true);
        QCOMPARE(stored(rest, "PayrolledBy").toString(), HrFixture::UserCode);
        QCOMPARE(stored(rest, "PayrollKey").toString(), QStringLiteral("PK%1").arg(HrFixture::StaffBrown));
        // Stamped with the period end although this leave itself runs until 12 July.
        QCOMPARE(stored(rest, "PayrolledDate").toDate(), FifthJuly);
        QCOMPARE(stored(rest, "PayrollProcessNbr").toInt(), 1);
        QCOMPARE(stored(rest, "ApprovedReason").toString(), QStringLiteral("Reason %1").arg(EntryBrown));
        QCOMPARE(stored(EntryBrown, "FinishDate").toDate(), FifthJuly);
        QCOMPARE(stored(EntryBrown, "PayrolledFlag").toBool(), true);

        // The unsent item gets no payrolled stamp and keeps its dates and duration. It does carry
        // the batch number, so a number alone does not prove that an entry was payrolled.
        QCOMPARE(stored(EntrySmith, "PayrolledFlag").toBool(), false);
        QVERIFY(stored(EntrySmith, "PayrolledBy").isNull());
        QCOMPARE(stored(EntrySmith, "FinishDate").toDate(), TwelfthJuly);
        QCOMPARE(stored(EntrySmith, "Duration").toDouble(), 10.0);
        QCOMPARE(stored(EntrySmith, "PayrollProcessNbr").toInt(), 1);
    }

    void commitPassesOverEntriesChangedElsewhere()
    {
        // Both entries finish on the period end, so there are no remainders and two items stand
        // for two entries.
        addLeave(EntryBrown, HrFixture::StaffBrown, HrFixture::AnnualLeave, FirstJuly, FifthJuly, 5);
        addLeave(EntrySmith, HrFixture::StaffSmith, HrFixture::AnnualLeave, FirstJuly, FifthJuly, 5);
        QCOMPARE(gather(julyConversion(), {HrFixture::StaffBrown, HrFixture::StaffSmith}), 2);
        TtvnDBISAMTable &leave = fixture->table(QStringLiteral("Leave"));
        QVERIFY(leave.locate(QStringLiteral("Code"), EntrySmith));
        leave.edit();
        // Smith's entry is payrolled by someone else between the gathering and the commit. The
        // commit looks at the flag again, leaves the entry out and writes one row for Brown alone.
        leave.fieldByName(QStringLiteral("PayrolledFlag"))->setAsBoolean(true);
        leave.post();
        const LeaveBatches::CommitResult result = commit(itemsOf(processed));
        QCOMPARE(result.entries, 1);
        QCOMPARE(storedNumbers(), QList<int>{1});
    }

    // Four commits keep batches 2 to 4; the number is read in the unit, so a second program's
    // commit gets the next one.
    void batchesAreNumberedAndThreeKept()
    {
        for (int batch = 1; batch <= 4; ++batch) {
            const qint64 code = 9820 + batch;
            addLeave(code, HrFixture::StaffBrown, HrFixture::AnnualLeave, FirstJuly, FirstJuly, 1);
            // Always one item, because the entries of earlier rounds are payrolled by now.
            QCOMPARE(gather(julyConversion(), {HrFixture::StaffBrown}), 1);
            if (batch == 2) {
                // Another program on the same data.
                std::unique_ptr<Engine::Session> other = fixture->data().newSession(QStringLiteral("sesOther"));
                fixture->data().configure(*other);
                // A second session with its own database object on the same directory shares only
                // the stored data. Batch 3, committed by the first program again, must therefore
                // have learned of batch 2 from what is stored.
                Engine::Database *otherDb = other->addDatabase(QStringLiteral("DBCustom"),
                                                                    fixture->database(QStringLiteral("DBCustom"))->directory());
                // Declared after the session, so the tables are destroyed before the session they
                // are open in.
                TtvnDBISAMTable leave, exports;
                for (auto [table, name] : {std::pair{&leave, "Leave"}, std::pair{&exports, "LeaveExport"}}) {
                    table->setDatabase(otherDb);
                    table->setTableName(QLatin1String(name));
                    table->open();
                }
                QCOMPARE(commit(itemsOf(processed), otherDb, &leave, &exports).processNumber, batch);
                continue;
            }
            QCOMPARE(commit(itemsOf(processed)).processNumber, batch);
        }
        // The fourth commit has removed the rows of batch 1, the oldest.
        QCOMPARE(storedNumbers(), (QList<int>{2, 3, 4}));
        QCOMPARE(stored(9821, "PayrollProcessNbr").toInt(), 1); // the entry keeps its number
    }

    // While a batch is written no other program can start one: it would read the same highest
    // number.
    void aBatchExcludesOthersWhileItIsWritten()
    {
        addLeave(EntryBrown, HrFixture::StaffBrown, HrFixture::AnnualLeave, FirstJuly, FirstJuly, 1);
        QCOMPARE(gather(julyConversion(), {HrFixture::StaffBrown}), 1);
        Engine::Database *database = fixture->database(QStringLiteral("DBCustom"));
        const bool server = database->backend() == Engine::Backend::PostgreSQL;
        // Stays empty if the hook below never runs. The final comparison then fails, so the test
        // cannot pass without having made the attempt.
        std::optional<bool> excluded;
        {
            // A separate connection to the same data plays the other program. The block around it
            // makes the QSqlDatabase go out of scope before removeDatabase(), which Qt requires
            // for a connection to be removed properly.
            QSqlDatabase other = QSqlDatabase::cloneDatabase(database->connection(), QStringLiteral("otherProgram"));
            // With no waiting time SQLite reports the lock at once. A wait would be pointless,
            // because the commit that holds the lock is paused in this same thread.
            if (!server)
                other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(other.open());
            TtvnDBISAMTable &exports = fixture->table(QStringLiteral("LeaveExport"));
            // Runs in the middle of the commit, when it sets the first field of interest in a
            // batch row, and so tries the lock while the unit is open.
            exports.fieldByName(QStringLiteral("StaffCode"))->onChange = [&](Engine::Field &) {
                QSqlQuery attempt(other);
                if (server) {
                    // PostgreSQL answers this call at once, with false if another transaction
                    // holds the lock. A query that fails does not count as excluded.
                    attempt.exec(QStringLiteral("SELECT pg_try_advisory_xact_lock(%1)").arg(LeaveBatches::BatchLockKey));
                    excluded = attempt.next() && !attempt.value(0).toBool();
                } else {
                    // BEGIN IMMEDIATE asks SQLite for the write lock and fails while another
                    // connection has it. If it does succeed, the rollback gives the lock back so
                    // that the commit can go on.
                    excluded = !attempt.exec(QStringLiteral("BEGIN IMMEDIATE"));
                    if (!*excluded)
                        attempt.exec(QStringLiteral("ROLLBACK"));
                }
            };
            const int number = commit(itemsOf(processed)).processNumber;
            // The hook refers to locals of this test, so it is taken off before they go out of
            // scope.
            exports.fieldByName(QStringLiteral("StaffCode"))->onChange = nullptr;
            other.close();
            QCOMPARE(number, 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("otherProgram"));
        QCOMPARE(excluded, std::optional<bool>(true));
    }

    void aFailingCommitLeavesEverythingAsItWas()
    {
        addLeave(EntryBrown, HrFixture::StaffBrown, HrFixture::AnnualLeave, FirstJuly, TwelfthJuly, 10);
        addLeave(EntrySmith, HrFixture::StaffSmith, HrFixture::AnnualLeave, FirstJuly, FifthJuly, 5);
        // Brown's entry is split in two and Smith's ends with the period, which makes three items.
        QCOMPARE(gather(julyConversion(), {HrFixture::StaffBrown, HrFixture::StaffSmith}), 3);
        const int before = leaveRows();
        TtvnDBISAMTable &exports = fixture->table(QStringLiteral("LeaveExport"));
        // Fails only on Smith's row, so that work for Brown can already be done when the error
        // comes and has to be undone.
        exports.fieldByName(QStringLiteral("StaffCode"))->onChange = [](Engine::Field &field) {
            if (field.asInteger() == HrFixture::StaffSmith)
                throw Engine::EngineError(QStringLiteral("disk full"));
        };
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError, commit(itemsOf(processed)));
        exports.fieldByName(QStringLiteral("StaffCode"))->onChange = nullptr;
        QCOMPARE(storedNumbers(), QList<int>{});
        // An equal number of rows means that Brown's remainder was not kept either.
        QCOMPARE(leaveRows(), before);
        QCOMPARE(stored(EntryBrown, "PayrolledFlag").toBool(), false);
        QCOMPARE(stored(EntryBrown, "FinishDate").toDate(), TwelfthJuly);
        // The same items commit once the fault is gone.
        QCOMPARE(commit(itemsOf(processed)).processNumber, 1);
    }

    // The second employee's entry held by another user's edit, or refused by the database while
    // the entries are written: the first's entry, its remainder and the batch are not kept.
    void aLockedOrRefusedEntryLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("held by another user") << true;
        QTest::newRow("refused") << false;
    }
    void aLockedOrRefusedEntryLeavesEverythingAsItWas()
    {
        QFETCH(bool, locked);
        addLeave(EntryBrown, HrFixture::StaffBrown, HrFixture::AnnualLeave, FirstJuly, TwelfthJuly, 10);
        addLeave(EntrySmith, HrFixture::StaffSmith, HrFixture::AnnualLeave, FirstJuly, FifthJuly, 5);
        QCOMPARE(gather(julyConversion(), {HrFixture::StaffBrown, HrFixture::StaffSmith}), 3);
        const int before = leaveRows();
        {
            // The block ends the other user's cursor and the trigger before the second commit,
            // which has to succeed on the same items.
            auto otherUser = fixture->newCursor(QStringLiteral("Leave"));
            std::optional<RefusingTrigger> refuse;
            if (locked) {
                QVERIFY(otherUser->locate(QStringLiteral("Code"), EntrySmith));
                // An open edit holds Smith's record, so the commit cannot change it until the
                // cancel below.
                otherUser->edit();
            } else {
                // Makes the database itself refuse updates of Smith's leave, so the error arises
                // on writing and not on locking.
                refuse.emplace(*fixture->database(QStringLiteral("DBCustom")), QStringLiteral("Leave"),
                               QStringLiteral("UPDATE"), QStringLiteral("NEW.\"StaffCode\" = %1").arg(HrFixture::StaffSmith));
            }
            // Both causes must reach the caller as an EngineError, with nothing of Brown's kept.
            QVERIFY_THROWS_EXCEPTION(Engine::EngineError, commit(itemsOf(processed)));
            if (locked)
                otherUser->cancel();
        }
        QCOMPARE(storedNumbers(), QList<int>{});
        QCOMPARE(leaveRows(), before);
        QCOMPARE(stored(EntryBrown, "PayrolledFlag").toBool(), false);
        QCOMPARE(stored(EntryBrown, "FinishDate").toDate(), TwelfthJuly);
        QVERIFY(stored(EntryBrown, "PayrollProcessNbr").isNull());
        QCOMPARE(commit(itemsOf(processed)).processNumber, 1);
    }

    // The rows are the stored batch numbers in rising order, with repeats. An empty "first" means
    // that its button is hidden.
    void processButtons_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("second");
        QTest::newRow("empty") << QList<int>{} << QStringLiteral("Current ") << QString() << false;
        // Three rows with the same number are one batch, so there is no earlier one to offer.
        QTest::newRow("batch 1 alone") << QList<int>{1, 1, 1} << QStringLiteral("Current: 1") << QString() << false;
        QTest::newRow("batches 1 and 2") << QList<int>{1, 2} << QStringLiteral("Current: 2") << QStringLiteral("1")
                                         << false;
        // The newest batch is the current one and the first button shows the one before it. The
        // second button appears only when a third batch is kept.
        QTest::newRow("three batches") << QList<int>{2, 3, 4} << QStringLiteral("Current: 4") << QStringLiteral("3")
                                       << true;
    }
    void processButtons()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, current);
        QFETCH(QString, first);
        QFETCH(bool, second);
        LeaveBatches::ProcessButtons buttons;
        // The current batch is the last number in the list, or 0 when nothing is stored, which
        // gives the label without a number.
        LeaveBatches::LoadProcessButtons(buttons, rows, rows.isEmpty() ? 0 : rows.last());
        QCOMPARE(buttons.current, current);
        QCOMPARE(buttons.firstShown, !first.isEmpty());
        if (!first.isEmpty())
            QCOMPARE(buttons.first, first);
        QCOMPARE(buttons.secondShown, second);
    }
};

QTEST_MAIN(TestLeaveToPay)
#include "tst_leavetopay.moc"
