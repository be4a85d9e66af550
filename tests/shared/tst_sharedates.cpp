/*
 * Checks the shared date rules: clamping and encoding dates, working out an active flag, splitting
 * a date into parts, and comparing dates in order or against bounds. Most rules read and write
 * dataset fields, so the tests build a small in-memory row and pass its fields in. Two pieces of
 * global state matter, the clock and the number that stands for an empty date. init sets both
 * before each row and cleanup puts them back, so a test may change the empty date midway without
 * harming the next.
 */
#include "shared/ShareDates.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "platform/Clock.h"

#include <QTest>

using namespace TovrinCommonShare;
using Engine::FieldType;

namespace {

// Data functions run before init, so their rows must count from this constant and not from the
// clock. init then fixes the clock to the same day, which keeps "yesterday" at 15 March 2024 in
// both places.
const QDate today(2024, 3, 16);

// One row with the date fields the rules read, in insert state.
struct DatedRow
{
    Engine::MemTable table;
    DatedRow()
    {
        table.addField("StartDate", FieldType::Date);
        table.addField("FinishDate", FieldType::Date);
        table.addField("Active", FieldType::Boolean);
        table.addField("Note", FieldType::String, 10);
        // ShareWriteYrMthDay forms field names from a prefix plus Year, Month and Day. "DOB" has
        // all three parts here.
        table.addField("DOBYear", FieldType::Integer);
        table.addField("DOBMonth", FieldType::Integer);
        table.addField("DOBDay", FieldType::Integer);
        // "Half" has a year field but deliberately no month or day, for the case where a part is
        // missing.
        table.addField("HalfYear", FieldType::Integer);
        table.open();
        // The appended row is left unposted, so set can write to fields without calling edit
        // first. A test that needs a stored row posts it itself.
        table.append();
    }
    Engine::Field &field(const char *name) { return *table.fieldByName(name); }
    // An invalid QDate stands for "no date" in the data rows and becomes a null field, not a zero
    // date.
    void set(const char *name, const QDate &date)
    {
        if (date.isValid())
            field(name).setAsDate(date);
        else
            field(name).clear();
    }
};

} // namespace

class TestShareDates : public QObject
{
    Q_OBJECT
private slots:
    // The afternoon time is useful: a rule that compared a finish date at midnight with the full
    // current time would wrongly call a row finishing today inactive.
    void init()
    {
        Clock::setFixed(QDateTime(today, QTime(14, 30)));
        SetEmptyDate(ProgramEmptyDate);
    }
    void cleanup()
    {
        Clock::setFixed(QDateTime());
        SetEmptyDate(0);
    }

    void clampDayOfMonth_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("clamped");
        QTest::newRow("leap February") << 31 << 2 << 2024 << 29;
        QTest::newRow("common February") << 29 << 2 << 2023 << 28;
        QTest::newRow("century not leap") << 29 << 2 << 1900 << 28;
        QTest::newRow("fourth century leap") << 29 << 2 << 2000 << 29;
        QTest::newRow("thirty-day month") << 31 << 4 << 2024 << 30;
        QTest::newRow("fits") << 15 << 4 << 2024 << 15;
        // Month 0 has no length to clamp to, so 31 comes back as it went in and the caller still
        // has to refuse the date.
        QTest::newRow("no such month keeps the day") << 31 << 0 << 2024 << 31;
    }
    void clampDayOfMonth()
    {
        QFETCH(int, day);
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, clamped);
        QCOMPARE(int(ClampDayOfMonth(day, month, year)), clamped);
    }

    // Unlike ClampDayOfMonth, which would turn 29 February 2025 into the 28th, EncodeDate throws.
    // The message has to carry the year and the day so the user can tell which entry was wrong.
    void encodeDateRefusesImpossibleDates()
    {
        QCOMPARE(EncodeDate(2024, 2, 29), QDate(2024, 2, 29));
        try {
            EncodeDate(2025, 2, 29);
            QFAIL("29 February 2025 was encoded");
        } catch (const Engine::ConversionError &error) {
            QVERIFY(error.message().contains("2025") && error.message().contains("29"));
        }
        // Zero parts are refused as well and do not roll back into the month or year before.
        QVERIFY_THROWS_EXCEPTION(Engine::ConversionError, EncodeDate(2024, 0, 1));
        QVERIFY_THROWS_EXCEPTION(Engine::ConversionError, EncodeDate(2024, 1, 0));
    }

    void emptyDateStartsAtZero()
    {
        // init has already set ProgramEmptyDate, so cleanup is called by hand to get back to the
        // starting value of 0.
        cleanup();
        QCOMPARE(EmptyDate(), 0);
        DatedRow row;
        // StartDate is null here, and a null date field yields the empty date as its number.
        QCOMPARE(DateNumber(row.field("StartDate")), 0.0);
    }

    // Both ends count as active days. "changed" names the field passed to the check as the one
    // just edited; only the two date fields make it look at the dates.
    void dateActiveCheck_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("finish");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<bool>("active");
        QTest::newRow("start after today") << today.addDays(1) << QDate() << "StartDate" << false;
        QTest::newRow("started, no finish") << today.addDays(-10) << QDate() << "StartDate" << true;
        QTest::newRow("starts today") << today << QDate() << "FinishDate" << true;
        QTest::newRow("finishes today") << today.addDays(-10) << today << "FinishDate" << true;
        QTest::newRow("finished yesterday") << today.addDays(-10) << today.addDays(-1) << "StartDate" << false;
        QTest::newRow("no dates") << QDate() << QDate() << "StartDate" << true;
        // A start five days ahead would give false, but Note is not a date field, so the answer is
        // true.
        QTest::newRow("another field changed ignores the dates") << today.addDays(5) << QDate() << "Note" << true;
    }
    void dateActiveCheck()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, finish);
        QFETCH(QString, changed);
        QFETCH(bool, active);
        DatedRow row;
        row.set("StartDate", start);
        row.set("FinishDate", finish);
        // Posting puts the row in browse state, so the Edit state seen afterwards can only come
        // from the check itself. It leaves the row unposted, and the caller has to post or cancel.
        row.table.post();
        QCOMPARE(row.table.state(), Engine::DataSetState::Browse);
        Engine::Field &field = *row.table.fieldByName(changed);
        QCOMPARE(ShareDateActiveCheck("StartDate", "FinishDate", "Active", field), active);
        QCOMPARE(row.table.state(), Engine::DataSetState::Edit);
        // The returned value and the value written to Active must agree, in the row where the
        // dates are ignored too.
        QCOMPARE(row.field("Active").asBoolean(), active);
    }

    void writeYrMthDay()
    {
        DatedRow row;
        row.set("StartDate", QDate(1987, 11, 5));
        ShareWriteYrMthDay(row.field("StartDate"), "DOB");
        QCOMPARE(row.field("DOBYear").asInteger(), 1987);
        QCOMPARE(row.field("DOBMonth").asInteger(), 11);
        QCOMPARE(row.field("DOBDay").asInteger(), 5);
        // Emptying the date after a filled one shows that old parts are cleared and 1987 does not
        // linger.
        row.set("StartDate", QDate());
        ShareWriteYrMthDay(row.field("StartDate"), "DOB");
        QVERIFY(row.field("DOBYear").isNull() && row.field("DOBDay").isNull());
        // A missing part ends silently with what came before it written.
        row.set("StartDate", QDate(2001, 2, 3));
        // HalfYear is found and gets 2001; HalfMonth is not, so the call stops there without an
        // exception.
        ShareWriteYrMthDay(row.field("StartDate"), "Half");
        QCOMPARE(row.field("HalfYear").asInteger(), 2001);
    }

    // Mode 1 treats the own field as the earlier date and mode 2 as the later one; another mode
    // checks nothing. A missing date on either side passes, as there is nothing to compare.
    void checkDateOrder_data()
    {
        QTest::addColumn<QDate>("own");
        QTest::addColumn<QDate>("other");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("passes");
        // 30 December 1899 is day 0 of the date numbering, so a field can hold a valid QDate that
        // the rule still has to read as empty.
        const QDate early(2024, 1, 1), late(2024, 6, 1), dayZero(1899, 12, 30);
        QTest::newRow("earlier before later") << early << late << 1 << true;
        QTest::newRow("earlier after later") << late << early << 1 << false;
        // Equal dates are in order: only a strictly wrong sequence fails.
        QTest::newRow("same day") << early << early << 1 << true;
        QTest::newRow("earlier with no later") << late << QDate() << 1 << true;
        // Taken literally, 1 June 2024 lies after day 0 and would fail, so this passes only
        // because day 0 counts as no date.
        QTest::newRow("day zero later counts as empty") << late << dayZero << 1 << true;
        QTest::newRow("empty earlier passes") << QDate() << late << 1 << true;
        QTest::newRow("later after earlier") << late << early << 2 << true;
        QTest::newRow("later before earlier") << early << late << 2 << false;
        QTest::newRow("empty later passes") << QDate() << late << 2 << true;
        QTest::newRow("day zero later passes") << dayZero << late << 2 << true;
        QTest::newRow("later with no earlier") << early << QDate() << 2 << true;
        // The same pair fails in mode 1, which shows that mode 3 skips the comparison.
        QTest::newRow("other mode") << late << early << 3 << true;
    }
    void checkDateOrder()
    {
        QFETCH(QDate, own);
        QFETCH(QDate, other);
        QFETCH(int, mode);
        QFETCH(bool, passes);
        DatedRow row;
        row.set("StartDate", own);
        row.set("FinishDate", other);
        QCOMPARE(CheckDateOrder(row.field("StartDate"), "FinishDate", mode), passes);
        // The same answers where a missing date is day 0, as in the web library.
        SetEmptyDate(0);
        QCOMPARE(CheckDateOrder(row.field("StartDate"), "FinishDate", mode), passes);
    }

    // A misspelt field name must throw and not pass as an empty date, which would switch the check
    // off unnoticed. ShareWriteYrMthDay differs here, as it lets a missing part go by.
    void checkDateOrderNamesAnUnknownField()
    {
        DatedRow row;
        try {
            CheckDateOrder(row.field("StartDate"), "EndDate", 1);
            QFAIL("an unknown field passed");
        } catch (const Engine::NotFound &error) {
            QVERIFY(error.message().contains("EndDate"));
        }
    }

    // A bound can be absent in two ways: no field is passed at all, or the field is passed but
    // null. Neither limits the value, and the useLower and useUpper columns tell the two apart.
    // Bounds are inclusive.
    void dateWithinRange_data()
    {
        QTest::addColumn<QDate>("value");
        QTest::addColumn<QDate>("lower");
        QTest::addColumn<QDate>("upper");
        QTest::addColumn<bool>("useLower");
        QTest::addColumn<bool>("useUpper");
        QTest::addColumn<bool>("within");
        const QDate a(2024, 1, 1), b(2024, 3, 1), c(2024, 6, 1);
        QTest::newRow("inside") << b << a << c << true << true << true;
        QTest::newRow("on the bounds") << a << a << a << true << true << true;
        QTest::newRow("below") << a << b << c << true << true << false;
        QTest::newRow("above") << c << a << b << true << true << false;
        QTest::newRow("null value") << QDate() << b << b << true << true << true;
        QTest::newRow("null bounds") << a << QDate() << QDate() << true << true << true;
        // 1 January lies below the lower date and above the upper one, so it passes only because
        // neither field is handed over.
        QTest::newRow("no bounds given") << a << b << a.addDays(-1) << false << false << true;
        QTest::newRow("lower only") << a << b << QDate() << true << false << false;
        QTest::newRow("upper only") << c << QDate() << b << false << true << false;
    }
    void dateWithinRange()
    {
        QFETCH(QDate, value);
        QFETCH(QDate, lower);
        QFETCH(QDate, upper);
        QFETCH(bool, useLower);
        QFETCH(bool, useUpper);
        QFETCH(bool, within);
        DatedRow row;
        row.set("StartDate", lower);
        row.set("FinishDate", upper);
        // The value sits in a table of its own, so the test also covers a value and bounds that
        // come from different datasets.
        Engine::MemTable values;
        values.addField("When", FieldType::Date);
        values.open();
        values.append();
        // With an invalid date the field is left as append made it, which gives the null value
        // row.
        if (value.isValid())
            values.fieldByName("When")->setAsDate(value);
        QCOMPARE(DateWithinRange(*values.fieldByName("When"), useLower ? &row.field("StartDate") : nullptr,
                                 useUpper ? &row.field("FinishDate") : nullptr),
                 within);
    }
};

QTEST_GUILESS_MAIN(TestShareDates)
#include "tst_sharedates.moc"
