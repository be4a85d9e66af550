// The time axis: calendar and band labels run by the engine on both back ends, the walks that
// complete an axis, sort keys, date conditions and the period presets.

#include "TestDatabase.h"

#include "engine/Field.h"
#include "engine/Query.h"
#include "platform/Clock.h"
#include "graphs/time/DatePresets.h"
#include "graphs/time/TimeLabels.h"
#include "graphs/run/WorkTable.h"

#include <QTest>

using namespace GraphTime;

// Calendar labels name the period a date falls in, band labels its age counted back from today.
// Both come from SQL expressions, so those tests run them over a one-row table, while walks, keys,
// conditions and presets are checked directly on what the functions return.
class TestTimeLabels : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> data;
    Engine::Database *db = nullptr;

    // The label of one date (null for none) by the expression made for column F.
    QString label(const QVariant &date, const std::function<QString(const QString &)> &expression)
    {
        // The table has the same name on each call, so the DROP at the end is what lets the next
        // CREATE succeed.
        WorkTable::run(*db, QStringLiteral("CREATE TABLE MEMORY Dates (F DATE)"));
        WorkTable::run(*db, QStringLiteral("INSERT INTO MEMORY Dates (F) VALUES (:F)"), {{QStringLiteral("F"), date}});
        Engine::Query query;
        query.setDatabase(db);
        query.setSql(QStringLiteral("SELECT ") + expression(QStringLiteral("F")) + QStringLiteral(" AS label FROM MEMORY Dates"));
        // The parameter is bound only when the expression contains it. Its value comes from the
        // fixed clock, so ages do not change with the day of the run.
        if (query.paramNames().contains(QLatin1String(TodayParameter), Qt::CaseInsensitive))
            query.setParam(QLatin1String(TodayParameter), Clock::today());
        query.open();
        const QString result = query.fieldByName(QStringLiteral("label"))->asString();
        // The text is already copied out, so the query can be closed before its table is dropped.
        query.close();
        WorkTable::run(*db, QStringLiteral("DROP TABLE MEMORY Dates"));
        return result;
    }

    // Feeds each new label back in to find the one after it. The start label is not in the result,
    // and the list is shorter than steps when a label has no successor.
    static QStringList walk(const QString &from, int steps, int interval, bool calendar)
    {
        QStringList labels;
        QString at = from;
        for (int i = 0; i < steps; ++i) {
            const auto next = calendar ? nextCalendarLabel(at, interval) : nextBandLabel(at, interval);
            if (!next)
                break;
            labels << next->label;
            at = next->label;
        }
        return labels;
    }

private slots:
    void initTestCase()
    {
        // Fixed before a test asks for today. 5 March 2024 is a Tuesday, and the ages and preset
        // periods expected below are counted from it.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
        data = std::make_unique<TestDatabase>(QStringLiteral("sesDBCustom"));
        db = data->addDatabase(QStringLiteral("DBCustom"));
    }

    void calendarLabels_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("expected");
        const QDate march(2004, 3, 1);
        QTest::newRow("day") << march << int(Day) << "2004-03-01";
        QTest::newRow("month") << march << int(Month) << "M3 Y2004";
        QTest::newRow("quarter") << march << int(Quarter) << "Q1 Y2004";
        QTest::newRow("year") << march << int(Year) << "Y2004";
        // Pairs start on odd years, so 2004 closes 2003-04. The five and ten year spans both start
        // at 2000 and end at 2004 and 2009.
        QTest::newRow("two years") << march << int(TwoYear) << "Y2003-04";
        QTest::newRow("five years") << march << int(FiveYear) << "Y2000-04";
        QTest::newRow("ten years") << march << int(TenYear) << "Y2000-09";
        // Weeks of the calendar year, not ISO weeks.
        QTest::newRow("new year's day") << QDate(2005, 1, 1) << int(Week) << "W1 Y2005";
        // Under ISO rules 1 January 2005 would still be in week 53 of 2004; here the count starts
        // again at 1 on New Year's Day.
        QTest::newRow("new year's eve") << QDate(2004, 12, 31) << int(Week) << "W53 Y2004";
        // ISO puts this day in week 1 of 2009, but the label keeps the year of the date itself.
        QTest::newRow("late december") << QDate(2008, 12, 30) << int(Week) << "W53 Y2008";
    }

    void calendarLabels()
    {
        QFETCH(QDate, date);
        QFETCH(int, interval);
        QFETCH(QString, expected);
        QCOMPARE(label(date, [=](const QString &column) { return GetDateSQL(column, interval); }), expected);
    }

    void bandLabels_data()
    {
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("expected");
        const QDate born(1984, 3, 5);
        // From 5 March 1984 to the fixed today is exactly 40 years. The anniversary already
        // counts, so the label is Y40 and not Y39.
        QTest::newRow("years") << QVariant(born) << int(Year) << "Y40";
        QTest::newRow("decade") << QVariant(born) << int(TenYear) << "Y40-49";
        QTest::newRow("later date") << QVariant(QDate(2024, 6, 1)) << int(Year) << "FUTURE";
        // A typed null variant, so the row holds no date while the value still carries the date
        // type.
        QTest::newRow("no date") << QVariant(QMetaType::fromType<QDate>()) << int(Month) << "NO DATE";
    }

    void bandLabels()
    {
        QFETCH(QVariant, date);
        QFETCH(int, interval);
        QFETCH(QString, expected);
        QCOMPARE(label(date, [=](const QString &column) { return GetTimeAsOfSQL(column, QString(), false, interval); }), expected);
    }

    void noDate()
    {
        QCOMPARE(label(QVariant(QMetaType::fromType<QDate>()), [](const QString &column) { return GetDateSQL(column, Week); }),
                 QStringLiteral("NO DATE"));
        // With the third argument true, a QUERYTYPE column comes before the label. The 16
        // characters take in that column, the comma and the first letter of the expression.
        QCOMPARE(GetDateSQL(QStringLiteral("F"), Month, true).left(16), QStringLiteral("2 AS QUERYTYPE,I"));
    }

    void walks()
    {
        QCOMPARE(walk(QStringLiteral("W51 Y2004"), 3, Week, true),
                 (QStringList{QStringLiteral("W52 Y2004"), QStringLiteral("W1 Y2005"), QStringLiteral("W2 Y2005")}));
        QCOMPARE(walk(QStringLiteral("Y2001-02"), 1, TwoYear, true), QStringList{QStringLiteral("Y2003-04")});
        QCOMPARE(walk(QStringLiteral("Q4 Y2003"), 1, Quarter, true), QStringList{QStringLiteral("Q1 Y2004")});
        // Bands step down towards younger ages: 40-49 gives 30-39, and month 1 of year 35 gives
        // month 12 of year 34.
        QCOMPARE(walk(QStringLiteral("Y40-49"), 1, TenYear, false), QStringList{QStringLiteral("Y30-39")});
        QCOMPARE(walk(QStringLiteral("Y35 M1"), 1, Month, false), QStringList{QStringLiteral("Y34 M12")});
        // A band with year 0 has no key: the walk ends there.
        QCOMPARE(walk(QStringLiteral("Y1"), 3, Year, false), QStringList{});
        QCOMPARE(walk(QStringLiteral("rubbish"), 3, Month, true), QStringList{});
    }

    void keys()
    {
        // Week 4 gets day 22, after three weeks of seven days. Weeks 13 and 52, both multiples of
        // 13, get day 28, and week 14 starts again at day 1.
        QCOMPARE(GetDayFromWeek(13), 28);
        QCOMPARE(GetDayFromWeek(14), 1);
        QCOMPARE(GetDayFromWeek(4), 22);
        QCOMPARE(GetDayFromWeek(52), 28);
        // The key is a position for sorting, not the true start of the week: week 5 is keyed as 1
        // February, although the fifth week of a year begins in January.
        QCOMPARE(GetDateKey(QStringLiteral("W5 Y2004"), true), QDate(2004, 2, 1));
        // The key and the walk agree on a quarter's first month.
        QCOMPARE(GetDateKey(QStringLiteral("Q2 Y2004"), true), QDate(2004, 4, 1));
        QCOMPARE(nextCalendarLabel(QStringLiteral("Q1 Y2004"), Quarter)->key, QDate(2004, 4, 1));
        QCOMPARE(GetDateKey(QStringLiteral("Y2003-04"), true), QDate(2003, 1, 1));
        // For a band, the age stands in as a date: 35 years and 4 months becomes 1 April of year
        // 35. QDate has no year 0, so a band with that year cannot have a key.
        QCOMPARE(GetDateKey(QStringLiteral("Y35 M4"), false), QDate(35, 4, 1));
        QCOMPARE(GetDateKey(QStringLiteral("NO DATE"), true), blankDate());
    }

    void conditions()
    {
        // With no from date only the upper bound is written. Once both are set the condition
        // becomes BETWEEN, which includes both ends.
        DateRange range{false, QDate(), QDate(2024, 3, 31)};
        QCOMPARE(GetDateWHERE(QStringLiteral("col"), range), QStringLiteral("col <= \"2024-03-31\""));
        range.from = QDate(2024, 3, 1);
        QCOMPARE(GetDateWHERE(QStringLiteral("col"), range), QStringLiteral("col BETWEEN \"2024-03-01\" AND \"2024-03-31\""));
        // The all flag wins over dates that are still set, and the result is as empty as for a
        // range without dates.
        range.all = true;
        QCOMPARE(GetDateWHERE(QStringLiteral("col"), range), QString());
        QCOMPARE(GetDateWHERE(QStringLiteral("col"), DateRange{false, {}, {}}), QString());
        // The added condition goes in brackets, so an OR inside it cannot spread to the condition
        // before it.
        QCOMPARE(WhereAdd(QStringLiteral("a = 1"), QStringLiteral("b = 2")), QStringLiteral("a = 1 AND (b = 2)"));
        QCOMPARE(WhereAdd(QString(), QStringLiteral("b = 2")), QStringLiteral("b = 2"));
        QCOMPARE(CheckWhere(QStringLiteral("a = 1")), QStringLiteral(" WHERE a = 1"));
        QCOMPARE(CheckWhere(QStringLiteral(" WHERE a = 1")), QStringLiteral(" WHERE a = 1"));
        // Lower case without the leading space is not taken as an existing clause, so the text is
        // prefixed like a bare condition.
        QCOMPARE(CheckWhere(QStringLiteral("where a = 1")), QStringLiteral(" WHERE where a = 1"));
        QCOMPARE(GetHeadingExtra(TwoYear), QStringLiteral(" Per Two Year Intervals"));
        QCOMPARE(GetHeadingExtra(-1), QString());
        // A null start or end leaves that side open. Both comparisons are strict, so a period that
        // starts or ends on 5 March itself does not match.
        QCOMPARE(WhereSourceDateBetween(QStringLiteral("S"), QStringLiteral("E"), QDate(2024, 3, 5)),
                 QStringLiteral("((S IS NULL) or (S < '2024-03-05')) AND ((E IS NULL) OR (E > '2024-03-05'))"));
    }

    void presets_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // The financial year runs from 1 July to 30 June, so March 2024 belongs to the one that
        // began in 2023.
        QTest::newRow("current fin year") << 1 << QDate(2023, 7, 1) << QDate(2024, 6, 30);
        QTest::newRow("current week") << 5 << QDate(2024, 3, 3) << QDate(2024, 3, 9);
        // March lies in the first quarter, so the last quarter falls in the year before.
        QTest::newRow("last quarter") << 13 << QDate(2023, 10, 1) << QDate(2023, 12, 31);
        QTest::newRow("last month") << 14 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("last week") << 15 << QDate(2024, 2, 25) << QDate(2024, 3, 2);
    }

    void presets()
    {
        QFETCH(int, tag);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const auto period = presetDates(tag, Clock::today());
        // The result can be empty, as for tag 0 below, so it is checked before it is read; a
        // failed QVERIFY leaves the function at once.
        QVERIFY(period);
        QCOMPARE(period->first, from);
        QCOMPARE(period->second, to);
        QVERIFY(!presetDates(0, Clock::today()));
    }
};

// No widgets are created here, so the QCoreApplication this macro supplies is enough.
QTEST_GUILESS_MAIN(TestTimeLabels)
#include "tst_timelabels.moc"
