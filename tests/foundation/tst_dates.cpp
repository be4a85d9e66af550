/*
 * Checks the date routines: period bounds, spans between dates, date steps, names and the reading
 * of typed dates. Most tests are tables, with a _data method filling rows that the method of the
 * same name fetches and compares. The clock and the empty date are program-wide state, so init
 * sets both before each test and cleanup puts them back. A recurring question in the rows is
 * whether a routine keeps the time of day, and what it does with a day the target month does not
 * have.
 */
#include "foundation/DateRoutines.h"

#include "ScriptedUiServices.h"

#include "engine/Errors.h"
#include "platform/Clock.h"
#include "shared/ShareDates.h"

#include <QTest>

using namespace TovrinCommon;

namespace {

// The time defaults to midnight, so an expected value written without a time also demands that the
// routine cut the time off.
QDateTime day(int y, int m, int d, QTime time = QTime(0, 0))
{
    return QDateTime(QDate(y, m, d), time);
}

} // namespace

class TestDates : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The 31st is chosen on purpose: a typed date without a day borrows today's, and 31 has to
        // be lowered in shorter months.
        Clock::setFixed(QDateTime(QDate(2025, 1, 31), QTime(9, 15)));
        TovrinCommonShare::SetEmptyDate(TovrinCommonShare::ProgramEmptyDate);
    }
    void cleanup()
    {
        Clock::setFixed(QDateTime());
        TovrinCommonShare::SetEmptyDate(0);
    }

    void bounds_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("bound");
        const QTime noon(12, 0);
        QTest::newRow("start year") << "StartYear" << day(2024, 5, 17, noon) << day(2024, 1, 1);
        QTest::newRow("end year") << "EndYear" << day(2024, 5, 17, noon) << day(2024, 12, 31);
        // The financial year runs from 1 July to 30 June. 30 June 2024 is therefore the last day
        // of the year begun on 1 July 2023, and the next day opens a new one.
        QTest::newRow("financial 30 June") << "StartFinancialYear" << day(2024, 6, 30) << day(2023, 7, 1);
        QTest::newRow("financial 1 July") << "StartFinancialYear" << day(2024, 7, 1) << day(2024, 7, 1);
        QTest::newRow("financial end from July") << "EndFinancialYear" << day(2024, 7, 1) << day(2025, 6, 30);
        QTest::newRow("financial end from June") << "EndFinancialYear" << day(2024, 6, 30) << day(2024, 6, 30);
        QTest::newRow("quarter start") << "StartQuarter" << day(2024, 8, 20, noon) << day(2024, 7, 1);
        QTest::newRow("quarter end") << "EndQuarter" << day(2024, 8, 20) << day(2024, 9, 30);
        QTest::newRow("quarter end December") << "EndQuarter" << day(2024, 11, 2) << day(2024, 12, 31);
        QTest::newRow("month start") << "StartMonth" << day(2024, 2, 20, noon) << day(2024, 2, 1);
        QTest::newRow("month end leap") << "EndMonth" << day(2024, 2, 3) << day(2024, 2, 29);
        // 1900 divides by 4 and by 100 but not by 400, so it is no leap year and February ends on
        // the 28th.
        QTest::newRow("month end 1900") << "EndMonth" << day(1900, 2, 3) << day(1900, 2, 28);
        // Weeks run from Sunday to Saturday. 13 March 2024 is a Wednesday, so its week starts on
        // the 10th and ends on the 16th. Unlike the year and month bounds, these keep noon.
        QTest::newRow("week start keeps time") << "StartWeek" << day(2024, 3, 13, noon) << day(2024, 3, 10, noon);
        QTest::newRow("week start of a Sunday") << "StartWeek" << day(2024, 3, 10) << day(2024, 3, 10);
        QTest::newRow("week end keeps time") << "EndWeek" << day(2024, 3, 13, noon) << day(2024, 3, 16, noon);
        QTest::newRow("week end of a Saturday") << "EndWeek" << day(2024, 3, 16) << day(2024, 3, 16);
    }
    void bounds()
    {
        QFETCH(QString, routine);
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, bound);
        using Bound = QDateTime (*)(const QDateTime &);
        const QHash<QString, Bound> routines{
            {"StartYear", StartYear},   {"EndYear", EndYear},       {"StartFinancialYear", StartFinancialYear},
            {"EndFinancialYear", EndFinancialYear}, {"StartQuarter", StartQuarter}, {"EndQuarter", EndQuarter},
            {"StartMonth", StartMonth}, {"EndMonth", EndMonth},     {"StartWeek", StartWeek},
            {"EndWeek", EndWeek}};
        // A name missing from the hash would give a null function pointer and crash here, so a row
        // for a new routine needs an entry above as well.
        QCOMPARE(routines.value(routine)(date), bound);
    }

    void reportedRoutinesGiveEmptyDate()
    {
        ScriptedUiServices ui;
        QCOMPARE(StartYear(QDateTime()), EmptyDateValue());
        QCOMPARE(CalculateTimeBetween(QDateTime(), day(2024, 1, 1)), QString());
        // Two failed calls, two boxes. The count is taken before StartQuarter is called, which
        // throws instead of returning an empty date.
        QCOMPARE(ui.dialogs.size(), 2);
        QVERIFY(ui.dialogs.first().text.contains("TovrinCommon.StartYear"));
        // The raising ones leave the conversion error to the caller.
        QVERIFY_THROWS_EXCEPTION(Engine::ConversionError, StartQuarter(QDateTime()));
    }

    void spans_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("years");
        QTest::addColumn<int>("age");
        // In every row the age is the whole years plus one, even when the span is empty: 0 Yr
        // gives 1, 3 Yr 4 Mth gives 4.
        QTest::newRow("31 Jan to 1 Mar") << day(2020, 1, 31) << day(2020, 3, 1) << "0 Yr 1 Mth" << 0.08 << 1;
        QTest::newRow("a year") << day(2020, 1, 1) << day(2021, 1, 1) << "1 Yr 0 Mth" << 1.00 << 2;
        QTest::newRow("from after to") << day(2021, 1, 1) << day(2020, 1, 1) << "0 Yr 0 Mth" << 0.0 << 1;
        QTest::newRow("3 years 4 months") << day(2020, 2, 10) << day(2023, 6, 12) << "3 Yr 4 Mth" << 3.33 << 4;
        // The years figure does not come from the text: 11 months alone would be 0.92, while the
        // row expects 0.99.
        QTest::newRow("day short of a year") << day(2020, 5, 15) << day(2021, 5, 14) << "0 Yr 11 Mth" << 0.99 << 1;
        // The 14th falls before the 15th, so the month difference of 0 becomes -1. A year is
        // borrowed: -1 + 12 = 11 months, 2 - 1 = 1 year.
        QTest::newRow("month 0 borrows a year") << day(2020, 5, 15) << day(2022, 5, 14) << "1 Yr 11 Mth" << 2.0 << 2;
        QTest::newRow("from 29 February") << day(2020, 2, 29) << day(2023, 3, 1) << "3 Yr 0 Mth" << 3.0 << 4;
    }
    void spans()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, text);
        QFETCH(double, years);
        QFETCH(int, age);
        QCOMPARE(CalculateTimeBetween(from, to), text);
        // QCOMPARE allows doubles only a tiny relative difference, so the result must already be
        // rounded to two decimals. An unrounded 0.083 would fail against 0.08.
        QCOMPARE(CalculateTimeBetweenNbr(from, to), years);
        QCOMPARE(CalculateNextAnniversaryAge(from, to), age);
    }

    void incDateBy_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("count");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("result");
        const QTime t(10, 30);
        QTest::newRow("days keep the time") << "D" << 3 << day(2024, 2, 27, t) << day(2024, 3, 1, t);
        QTest::newRow("weeks back") << "W" << -2 << day(2024, 3, 1, t) << day(2024, 2, 16, t);
        // Days and weeks keep 10:30, while months and years return midnight. A day the target
        // month lacks is lowered to its last one, here 31 to 28.
        QTest::newRow("month into February") << "M" << 1 << day(2023, 1, 31, t) << day(2023, 2, 28);
        QTest::newRow("months back over a year") << "M" << -3 << day(2024, 3, 15) << day(2023, 12, 15);
        QTest::newRow("twelve months") << "M" << 12 << day(2024, 3, 15) << day(2025, 3, 15);
        QTest::newRow("year from 29 February") << "Y" << 1 << day(2024, 2, 29) << day(2025, 2, 28);
        QTest::newRow("year back") << "Y" << -4 << day(2024, 2, 29, t) << day(2020, 2, 29);
        // Units are case-sensitive, and an unknown one hands the date back unchanged, its time
        // included.
        QTest::newRow("lower case is no unit") << "m" << 1 << day(2024, 1, 1, t) << day(2024, 1, 1, t);
    }
    void incDateBy()
    {
        QFETCH(QString, unit);
        QFETCH(int, count);
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, result);
        QCOMPARE(IncDateBy(unit, count, date), result);
    }

    void datePartsAndNames()
    {
        const QDateTime date = day(2024, 3, 5);
        QCOMPARE(DatePart("D", date), 5);
        QCOMPARE(DatePart("M", date), 3);
        QCOMPARE(DatePart("Y", date), 2024);
        QCOMPARE(DatePart("X", date), 0);
        QCOMPARE(MonthNameToNumber("  march "), 3);
        QCOMPARE(MonthNameToNumber("Dec"), 12);
        // Two letters are too few: MA could begin March or May, and 0 is the answer for no month.
        QCOMPARE(MonthNameToNumber("MA"), 0);
        QCOMPARE(MonthNumberToName(9), QStringLiteral("SEP"));
        QCOMPARE(MonthNumberToName(13), QString());
        QCOMPARE(DateToDMYText(date), QStringLiteral("5-MAR-2024"));
    }

    void parseDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // today is 31 January 2025
        QTest::newRow("full") << "12-MAR-24" << QDate(2024, 3, 12);
        // Two-digit years fall in 1950 to 2049, so 49 is read as 2049 and 50 as 1950.
        QTest::newRow("window top") << "12-MAR-49" << QDate(2049, 3, 12);
        QTest::newRow("window bottom") << "12-mar-50" << QDate(1950, 3, 12);
        // Missing parts come from today. Here that is day 31, lowered to 29 because 2024 is a leap
        // year.
        QTest::newRow("month and year, day lowered") << "FEB-24" << QDate(2024, 2, 29);
        QTest::newRow("year only") << "2023" << QDate(2023, 1, 31);
        QTest::newRow("day lowered") << "31-FEB-2023" << QDate(2023, 2, 28);
        QTest::newRow("day 0 lifted") << "0-JUN-2023" << QDate(2023, 6, 1);
        // An unreadable day counts as a missing one: today's 31 is taken and lowered to June's 30.
        // A day of 0 is a number, so it is lifted to 1 instead.
        QTest::newRow("day not a number") << "X-JUN-2023" << QDate(2023, 6, 30);
        QTest::newRow("nothing") << "" << QDate(2025, 1, 31);
        QTest::newRow("long month name") << "4-SEPTEMBER-2023" << QDate(2023, 9, 4);
    }
    void parseDateText()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(ParseDateText(text), date);
    }

    void parseDateTextRefusesNoMonth()
    {
        try {
            ParseDateText("7-XYZ-2023");
            // Reached only if nothing was thrown. An unreadable day is replaced, but an unreadable
            // month has to be refused, with the typed text quoted in the message.
            QFAIL("a month that is no month name was read");
        } catch (const Engine::ConversionError &error) {
            QVERIFY(error.message().contains("7-XYZ-2023"));
        }
    }
};

QTEST_MAIN(TestDates)
#include "tst_dates.moc"
