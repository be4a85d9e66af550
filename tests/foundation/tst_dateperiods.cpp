/*
 * Checks how a numbered period becomes a pair of dates, and how that pair is applied to a table as
 * an index range or as a filter. The clock is fixed in each test that depends on today, so the
 * expected dates hold whenever it runs. One Diary table is filled at the start and afterwards only
 * read; expected row counts come from diaryDates in memory, apart from the table code being
 * tested. The clock and the empty-date value are global and are reset at the end.
 */
#include "foundation/DatePeriods.h"
#include "foundation/DateRoutines.h"

#include "TestBackend.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "shared/ShareDates.h"

#include <QTest>

using namespace TovrinCommon;

namespace {

// Neighbouring days that fall in different weeks: period 4 runs from 16 to 23 March on the
// Saturday, but from 10 to 17 March on the Sunday.
const QDate saturday(2024, 3, 16);
const QDate sunday(2024, 3, 17);

// Every third day from late September to early July, and three rows without a date.
QList<QDate> diaryDates()
{
    QList<QDate> dates{QDate(), QDate(), QDate()};
    for (QDate d(2023, 9, 25); d <= QDate(2024, 7, 5); d = d.addDays(3))
        dates << d;
    // The three-day steps land on 17 March but skip 15 and 16 March. These extra rows put an entry
    // on each day around the fixed dates, where a bound that is off by one changes the count; 17
    // March occurs twice.
    dates << saturday << sunday << saturday.addDays(-1);
    return dates;
}

Engine::TableDef diaryTable()
{
    Engine::TableDef def;
    def.database = QStringLiteral("DBCommon");
    def.name = QStringLiteral("Diary");
    def.columns = {Engine::columnDef("Code", Engine::FieldType::Integer),
                   Engine::columnDef("EventDate", Engine::FieldType::Date)};
    // ByDate is the index the range test selects; the primary key on Code could not order rows by
    // date.
    def.indexes = {{QString(), {"Code"}, Engine::IndexOption::Primary}, {"ByDate", {"EventDate"}, {}}};
    return def;
}

// Works out the expected count without the database. Both bounds are inclusive, an invalid bound
// is open, and rows without a date are not counted even when both are open.
int rowsWithin(const QDate &from, const QDate &to)
{
    int count = 0;
    for (const QDate &date : diaryDates()) {
        if (date.isValid() && (!from.isValid() || date >= from) && (!to.isValid() || date <= to))
            ++count;
    }
    return count;
}

// Turns the empty-date value into an invalid QDate, the form in which the expected rows write an
// open bound.
QDate boundDate(const QDateTime &bound)
{
    return IsEmptyDate(bound) ? QDate() : bound.date();
}

} // namespace

class TestDatePeriods : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    Engine::Database *m_db = nullptr;

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        // IsEmptyDate and the period code depend on this global value, so it is set before any
        // test runs.
        TovrinCommonShare::SetEmptyDate(TovrinCommonShare::ProgramEmptyDate);
        m_data = std::make_unique<TestDatabase>(QStringLiteral("sesDBCommon"));
        m_db = m_data->addDatabase(QStringLiteral("DBCommon"));
        m_db->ensureTable(diaryTable());
        Engine::Table table;
        table.setDatabase(m_db);
        table.setTableName("Diary");
        table.open();
        int code = 0;
        for (const QDate &date : diaryDates()) {
            table.append();
            table.fieldByName("Code")->setAsInteger(++code);
            if (date.isValid())
                table.fieldByName("EventDate")->setAsDate(date);
            table.post();
        }
    }
    void cleanupTestCase()
    {
        m_data.reset();
        Clock::setFixed(QDateTime());
        TovrinCommonShare::SetEmptyDate(0);
    }

    void periods_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate open;
        struct Row
        {
            int period;
            QDate satFrom, satTo, sunFrom, sunTo;
        };
        // Month and quarter periods agree on both days, while those counted in days or weeks
        // differ. Period 14 ends on 29 February because 2024 is a leap year, 15 reaches back into
        // the previous year, and the unknown number 99 leaves both ends open.
        const QList<Row> rows{
            {0, {2024, 3, 16}, {2024, 3, 16}, {2024, 3, 17}, {2024, 3, 17}},
            {1, {2024, 3, 17}, open, {2024, 3, 18}, open},
            {2, {2024, 3, 16}, open, {2024, 3, 17}, open},
            {3, {2024, 3, 16}, {2024, 3, 17}, {2024, 3, 17}, {2024, 3, 18}},
            {4, {2024, 3, 16}, {2024, 3, 23}, {2024, 3, 10}, {2024, 3, 17}},
            {5, {2024, 3, 1}, {2024, 3, 31}, {2024, 3, 1}, {2024, 3, 31}},
            {6, {2024, 1, 1}, {2024, 3, 31}, {2024, 1, 1}, {2024, 3, 31}},
            {7, {2024, 3, 16}, {2024, 3, 30}, {2024, 3, 10}, {2024, 3, 24}},
            {8, {2024, 3, 1}, {2024, 4, 30}, {2024, 3, 1}, {2024, 4, 30}},
            {9, {2024, 1, 1}, {2024, 6, 30}, {2024, 1, 1}, {2024, 6, 30}},
            {10, {2024, 3, 23}, {2024, 3, 30}, {2024, 3, 17}, {2024, 3, 24}},
            {11, {2024, 4, 1}, {2024, 4, 30}, {2024, 4, 1}, {2024, 4, 30}},
            {12, {2024, 4, 1}, {2024, 6, 30}, {2024, 4, 1}, {2024, 6, 30}},
            {13, {2024, 3, 9}, {2024, 3, 16}, {2024, 3, 3}, {2024, 3, 10}},
            {14, {2024, 2, 1}, {2024, 2, 29}, {2024, 2, 1}, {2024, 2, 29}},
            {15, {2023, 10, 1}, {2023, 12, 31}, {2023, 10, 1}, {2023, 12, 31}},
            {16, open, {2024, 3, 15}, open, {2024, 3, 16}},
            {99, open, open, open, open},
        };
        for (const Row &row : rows) {
            QTest::addRow("Saturday %d", row.period) << saturday << row.period << row.satFrom << row.satTo;
            QTest::addRow("Sunday %d", row.period) << sunday << row.period << row.sunFrom << row.sunTo;
        }
    }
    void periods()
    {
        QFETCH(QDate, today);
        QFETCH(int, period);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // Must come before DatePeriodRange, which works from the current day. The afternoon time
        // is there because only the dates are compared.
        Clock::setFixed(QDateTime(today, QTime(16, 45)));
        QDateTime start, end;
        DatePeriodRange(period, start, end);
        QCOMPARE(boundDate(start), from);
        QCOMPARE(boundDate(end), to);

        const int within = rowsWithin(from, to);
        const int all = int(diaryDates().size());
        Engine::Table table;
        table.setDatabase(m_db);
        table.setTableName("Diary");
        table.setIndexName("ByDate");
        table.open();
        SetDatePeriodFilter(table, period, "Range", "EventDate");
        // For period 99 this leaves out the three undated rows: a range open at both ends still
        // shows dated rows alone. The filter below goes off in that case and shows them too.
        QCOMPARE(table.recordCount(), within);
        // Period -1 takes the restriction off again, so the undated rows return to the count.
        SetDatePeriodFilter(table, -1, "Range", "EventDate");
        QCOMPARE(table.recordCount(), all);

        SetDatePeriodFilter(table, period, "Filter", "EventDate");
        // Both bounds open: nothing to filter on, filtering goes off.
        QCOMPARE(table.isFiltered(), from.isValid() || to.isValid());
        QCOMPARE(table.recordCount(), table.isFiltered() ? within : all);
        QVERIFY(!table.controlsDisabled());
        SetDatePeriodFilter(table, -1, "Filter", "EventDate");
        QVERIFY(!table.isFiltered());
        QVERIFY(table.filter().isEmpty());
        QCOMPARE(table.recordCount(), all);
    }

    void filterTexts_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("filter");
        QTest::newRow("today") << 0 << "(EventDate >= '2024-03-16') and (EventDate <= '2024-03-16')";
        QTest::newRow("open end") << 1 << "(EventDate >= '2024-03-17')";
        QTest::newRow("open start left out") << 16 << "(EventDate <= '2024-03-15')";
    }
    void filterTexts()
    {
        QFETCH(int, period);
        QFETCH(QString, filter);
        Clock::setFixed(QDateTime(saturday, QTime(8, 0)));
        Engine::Table table;
        table.setDatabase(m_db);
        table.setTableName("Diary");
        table.open();
        // The field is given in lower case, but the filter text must carry the name as the table
        // spells it.
        SetDatePeriodFilter(table, period, "Filter", "eventdate");
        QCOMPARE(table.filter(), filter);
        QVERIFY(table.isFiltered());
    }

    void badInputChangesNothing()
    {
        Clock::setFixed(QDateTime(saturday, QTime(8, 0)));
        Engine::Table table;
        table.setDatabase(m_db);
        table.setTableName("Diary");
        table.open();
        table.setFilter("Code > 3");
        table.setFiltered(true);
        // An unknown mode word is ignored without an error, whereas the unknown field below
        // throws. In both cases the caller's filter must survive.
        SetDatePeriodFilter(table, 0, "Filtr", "EventDate");
        QCOMPARE(table.filter(), QStringLiteral("Code > 3"));
        try {
            SetDatePeriodFilter(table, 0, "Filter", "NoSuchDate");
            QFAIL("an unknown field was filtered on");
        } catch (const Engine::NotFound &error) {
            QVERIFY(error.message().contains("NoSuchDate"));
        }
        QCOMPARE(table.filter(), QStringLiteral("Code > 3"));
        QVERIFY(table.isFiltered());
        // The exception must not leave the controls disabled, or the screen would stop following
        // the table.
        QVERIFY(!table.controlsDisabled());
    }

    void periodBoundsSelectors()
    {
        const QDateTime wednesday(QDate(2024, 3, 13), QTime(11, 0));
        QDateTime start, end;
        // Selector 3 sets both ends from the date passed in and keeps its time of day: Wednesday
        // 13 March gives 10 to 17 March at 11:00.
        PeriodBounds(start, end, "Week", 3, wednesday);
        QCOMPARE(start, QDateTime(QDate(2024, 3, 10), QTime(11, 0)));
        QCOMPARE(end, QDateTime(QDate(2024, 3, 17), QTime(11, 0)));
        // Selector 2 takes the start it is given.
        start = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        PeriodBounds(start, end, "Week", 2, wednesday);
        QCOMPARE(end, QDateTime(QDate(2024, 1, 8), QTime(0, 0)));
        // Selector 1 sets just the start, so end is still 8 January from the call before.
        PeriodBounds(start, end, "Quarter", 1, wednesday);
        QCOMPARE(start, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        QCOMPARE(end, QDateTime(QDate(2024, 1, 8), QTime(0, 0)));
        // start is still 1 January 2024 here, yet the end is 31 December 2023: for a month it
        // follows from the date passed in. December also tries the step over the year's end.
        PeriodBounds(start, end, "Month", 2, QDateTime(QDate(2023, 12, 5), QTime(0, 0)));
        QCOMPARE(end, QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
        const QDateTime before = end;
        // A period name that is not known leaves end as it was.
        PeriodBounds(start, end, "Fortnight", 3, wednesday);
        QCOMPARE(end, before);
        QCOMPARE(DatePeriodName(16), QStringLiteral("All Past"));
        QCOMPARE(DatePeriodName(3), QStringLiteral("Today & Tomorrow"));
    }
};

QTEST_MAIN(TestDatePeriods)
#include "tst_dateperiods.moc"
