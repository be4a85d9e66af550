// The standard graphs' statements over the HR record: the rows they put into ChartAll for the
// staff, training, skill, issue, remuneration and position graphs, by a category, a location
// level or one location, and the location keys they are cut by.

#include "HrFixture.h"

#include "engine/Database.h"
#include "graphs/run/GraphRun.h"
#include "graphs/run/WorkTable.h"
#include "graphs/source/GraphCustom.h"
#include "graphs/source/GraphDeclarations.h"
#include "graphs/source/LocationKeys.h"
#include "graphs/time/TimeLabels.h"
#include "platform/Clock.h"
#include "shared/catalogue/Catalogue.h"

#include <QTest>

#include <numeric>

namespace {

// Builds the choices that the data rows start from. primary is the number of the item to group by,
// with 0 for none, and level is the location level, again with 0 for none. Fields not set here
// keep the defaults of GraphChoices.
GraphChoices graph(int code, int primary = 0, int level = 0, int interval = GraphTime::Month)
{
    GraphChoices c;
    c.graphCode = code;
    c.primary = primary;
    c.secondaryLevel = level;
    c.interval = interval;
    c.dates.from = QDate(2024, 3, 5); // the as-of date
    return c;
}

// Takes and returns the choices by value, so the helpers can be nested, as in
// ranged(oneLocation(graph(...), ...), ...). It replaces the whole of dates, including the as-of
// date set by graph().
GraphChoices ranged(GraphChoices c, const QDate &from, const QDate &to)
{
    c.dates = {false, from, to};
    return c;
}

// levels runs from the outermost location inwards and must not be empty: belongTo is the index of
// the last name, so {"Head Office", "O'Brien Yard"} gives 1. secondaryLevel is not touched, so the
// caller passes graph() a level that matches the number of names.
GraphChoices oneLocation(GraphChoices c, const QStringList &levels)
{
    c.secondaryItemAll = false;
    c.belongTo = int(levels.size()) - 1;
    c.chosenLocation = levels;
    return c;
}

// A source whose statements misspell a column, as a fault in a declaration would.
class MisspeltSource : public ChartSource
{
public:
    GraphCustom real;
    bool CreateChartAll(const GraphChoices &choices, ChartRequest &request) override
    {
        const bool built = real.CreateChartAll(choices, request);
        // The statement is built correctly first and spoilt afterwards. A statement without
        // COUNT(hiredate) passes through unchanged, so this works only with a graph that counts
        // hirings, such as 505.
        request.statement.replace(QStringLiteral("COUNT(hiredate)"), QStringLiteral("COUNT(hiredat)"));
        return built;
    }
};

} // namespace

// Lets addColumn() and QFETCH carry a GraphChoices. It must stand at global scope, outside the
// namespace above.
Q_DECLARE_METATYPE(GraphChoices)

class TestGraphSource : public QObject
{
    Q_OBJECT
    std::unique_ptr<HrFixture> fixture;
    // Belongs to the fixture and is fetched anew for each test.
    Engine::Database *db = nullptr;
    GraphCustom source;
    ChartRequest request;

    // The rows of ChartAll the graph's statement makes, as "legend|series|value", in their order.
    QStringList rows(const GraphChoices &choices, bool expectBuilt = true)
    {
        // Starts from an empty request, so nothing of an earlier graph remains. It is a member so
        // that tests can look at the format, source kind or statement after calling rows().
        request = ChartRequest();
        const bool built = source.CreateChartAll(choices, request);
        // This only warns; the test itself fails when the returned list is compared.
        if (built != expectBuilt)
            qWarning("built %d, expected %d", built, expectBuilt);
        // One telling entry instead of an empty list keeps "not built" apart from "built, but no
        // rows".
        if (!built)
            return {QStringLiteral("not built")};
        QVariantMap parameters;
        // The date is bound only when the statement names the parameter.
        if (request.statement.contains(QStringLiteral(":GraphToday")))
            parameters.insert(QStringLiteral("GraphToday"), Clock::today());
        // The statement creates ChartAll itself; the loop below reads it in the table's own order.
        WorkTable::run(*db, request.statement, parameters);
        QStringList lines;
        // A missing yaxis value reads as 0. QString::number() writes at most six significant
        // digits, so 80000 stays "80000" but a value of a million would turn into "1e+06".
        for (const QVariantMap &row : WorkTable(*db, QStringLiteral("ChartAll")).rows())
            lines << row.value(QStringLiteral("legend")).toString() + QLatin1Char('|')
                         + row.value(QStringLiteral("secondarycombined")).toString() + QLatin1Char('|')
                         + QString::number(row.value(QStringLiteral("yaxis")).toDouble());
        return lines;
    }

private slots:
    void init()
    {
        // A new fixture for every test and every data row, so ChartAll and other tables made by a
        // statement never reach the next one.
        fixture = std::make_unique<HrFixture>();
        fixture->addGraphRecords();
        db = fixture->database(QStringLiteral("DBCustom"));
    }
    void cleanup() { fixture.reset(); }

    void staffCounts_data()
    {
        QTest::addColumn<GraphChoices>("choices");
        // Each expected text is legend|series|value; an empty middle part means the graph has no
        // series key.
        QTest::addColumn<QStringList>("expected");
        // Current employees only, ordered by the text; Hughes has left.
        QTest::newRow("502 by sex") << graph(502, 3) << QStringList{"Female||4", "Male||6"};
        // Whole years as of today; Davis has no birth date.
        QTest::newRow("502 by age, Year")
            << graph(502, 4, 0, GraphTime::Year)
            << QStringList{"NO DATE||1", "Y53||1", "Y48||1", "Y43||1", "Y41||1", "Y38||1", "Y35||1", "Y34||2", "Y29||1"};
        // Hughes's hiring counts under the Factory he left.
        QTest::newRow("505 by level 2")
            << graph(505, 0, 2)
            << QStringList{"M1 Y2015|Head Office/Factory|3", "M1 Y2023|Head Office/Factory|3", "M1 Y2023|Head Office/O'Brien Yard|1",
                           "M3 Y2023|Head Office/O'Brien Yard|1", "M3 Y2023|Northern/Depot|3"};
        // Without a range the flag counts (Green's date is not processed); with one, the date does.
        QTest::newRow("508 no range") << graph(508) << QStringList{"M2 Y2024||1"};
        // The same graph finds another record under a range, because the row is then chosen by its
        // date and not by its flag.
        QTest::newRow("508 ranged") << ranged(graph(508), QDate(2023, 12, 1), QDate(2023, 12, 31)) << QStringList{"M12 Y2023||1"};
        // Two locations with one type in one month stay two series.
        QTest::newRow("505 by type and level 2")
            << ranged(graph(505, 1, 2), QDate(2023, 1, 1), QDate(2023, 1, 31))
            << QStringList{"M1 Y2023|Head Office/Factory Full Time|2", "M1 Y2023|Head Office/Factory Part Time|1",
                           "M1 Y2023|Head Office/O'Brien Yard Full Time|1"};
        // One name goes with level 1, two names with level 2.
        QTest::newRow("one level-1 location")
            << oneLocation(graph(505, 0, 1), {"Northern"}) << QStringList{"M3 Y2023|Northern|3"};
        QTest::newRow("a location with a quote")
            << oneLocation(graph(505, 0, 2), {"Head Office", "O'Brien Yard"})
            << QStringList{"M1 Y2023|Head Office/O'Brien Yard|1", "M3 Y2023|Head Office/O'Brien Yard|1"};
        // The 3 is the same count the Factory has for that month in "505 by level 2", so choosing
        // one location must not lose the leaver.
        QTest::newRow("the location a leaver left")
            << ranged(oneLocation(graph(505, 0, 2), {"Head Office", "Factory"}), QDate(2023, 1, 1), QDate(2023, 12, 31))
            << QStringList{"M1 Y2023|Head Office/Factory|3"};
        // A cross-check on the first row: the women add up to 2 + 1 + 1 = 4 and the men to 3 + 1 +
        // 2 = 6.
        QTest::newRow("502 by sex and level 2")
            << graph(502, 3, 2)
            << QStringList{"Female|Head Office/Factory|2", "Female|Head Office/O'Brien Yard|1", "Female|Northern/Depot|1",
                           "Male|Head Office/Factory|3", "Male|Head Office/O'Brien Yard|1", "Male|Northern/Depot|2"};
        // Without an item the location itself moves to the axis and the series part stays empty; 7
        // + 3 are the same ten employees.
        QTest::newRow("502 by level 1 only") << graph(502, 0, 1) << QStringList{"Head Office||7", "Northern||3"};
    }
    void staffCounts()
    {
        QFETCH(GraphChoices, choices);
        QFETCH(QStringList, expected);
        QStringList got = rows(choices);
        // For 502, except by age, the order of the rows is part of the result and is compared as
        // it stands.
        if (choices.graphCode == 502 && choices.primary != 4) {
            QCOMPARE(got, expected); // ordered by the legend
            return;
        }
        // Rows come in key1 order: one row's date of each group, which leaves the groups of
        // one interval in any order.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        // Item 4 occurs only in the age row. Its labels, such as Y53, look like calendar years but
        // are ages, so the request must mark them as bands and not as calendar labels.
        if (choices.primary == 4) {
            QCOMPARE(request.sourceKind, int(ChartRequest::OneByBand));
            QVERIFY(!request.calendarLegend);
        }
    }

    void asOfGraphWithoutGroupingHasNothingToDraw()
    {
        // These graphs show the state on one date and have no time axis, so without an item or a
        // location there is nothing to put on it. false tells rows() that this is expected.
        for (int code : {502, 1502, 3002, 5002, 5202})
            QCOMPARE(rows(graph(code), false), QStringList{"not built"});
        // The flag is read after the last of the codes.
        QVERIFY(!source.ChartSourceBuilt);
    }

    void otherRecords_data()
    {
        QTest::addColumn<GraphChoices>("choices");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("format");
        // The order of the expected rows does not matter here, as otherRecords() sorts both lists.
        // The format belongs to the measure: money has a dollar sign, counts have none.
        QTest::newRow("1002 cost per month") << graph(1002) << QStringList{"NO DATE||70", "M2 Y2023||150", "M6 Y2023||30"}
                                             << "$#,##0.##";
        QTest::newRow("1004 by course and level 2")
            << graph(1004, 3, 2)
            << QStringList{"M2 Y2023|Head Office/Factory Forklift|2", // an undated course counts no start date
                           "M6 Y2023|Head Office/Factory First Aid|1"}
            << "#,##0";
        GraphChoices percentAverage = graph(1502, 2);
        // primaryOther picks the measure, so one graph code can give a count, a sum or an average.
        percentAverage.primaryOther = 4;
        QTest::newRow("1502 % Avg by type") << percentAverage << QStringList{"Personal||50", "Technical||70"} << "#,##0";
        QTest::newRow("2004 clothing only") << graph(2004) << QStringList{"M4 Y2023||40"} << "$#,##0.##";
        QTest::newRow("2002 by supplier") << graph(2002, 2) << QStringList{"M4 Y2023|Bolt Contractors|100"} << "$#,##0.##";
        QTest::newRow("3002 in force") << graph(3002, 1) << QStringList{"Base Salary||80000"} << "$#,##0.##";
        GraphChoices fte = graph(5002, 1);
        fte.primaryOther = 1;
        QTest::newRow("5002 FTE") << fte << QStringList{"Part Time Clerk||0.5"} << "#,##0";
        // The row above already holds its own copy of fte, so changing the code here does not
        // affect it.
        fte.graphCode = 5202;
        QTest::newRow("5202 FTE without zero sums") << fte << QStringList{"Part Time Clerk||0.5"} << "#,##0";
        // Leave: accruals of current and terminated staff alike; a missing unit adds nothing.
        QTest::newRow("4002 by category") << graph(4002, 1) << QStringList{"Annual||15", "Personal||3"} << "#,##0.##";
        QTest::newRow("4004 by category") << graph(4004, 1) << QStringList{"Annual||5600", "Personal||0"} << "$#,##0.##";
        QTest::newRow("4006 ranged") << ranged(graph(4006), QDate(2023, 5, 1), QDate(2023, 5, 31)) << QStringList{"M5 Y2023||40"}
                                     << "#,##0";
        QTest::newRow("4005 by category and level 2")
            << graph(4005, 1, 2)
            << QStringList{"M5 Y2023|Head Office/Factory Annual|2", "M5 Y2023|Northern/Depot Personal|3",
                           "M6 Y2023|Head Office/Factory Personal|1"}
            << "#,##0";
        // Without a grouping the series is the bare part label, where "Taken" is padded to the
        // nine characters of "Not Taken". With a category in front, as in the next row, the blanks
        // are gone.
        QTest::newRow("4009 without groupings")
            << graph(4009) << QStringList{"M5 Y2023|Taken    |2", "M5 Y2023|Not Taken|1", "M6 Y2023|Taken    |1"} << "#,##0";
        QTest::newRow("4009 by category")
            << graph(4009, 1) << QStringList{"M5 Y2023|Annual Taken|1", "M5 Y2023|Annual Not Taken|1", "M5 Y2023|Personal Taken|1",
                                             "M6 Y2023|Personal Taken|1"}
            << "#,##0";
        QTest::newRow("4010 one location")
            << oneLocation(graph(4010, 0, 2), {"Head Office", "Factory"})
            << QStringList{"M5 Y2023|Head Office/Factory Approved|2", "M6 Y2023|Head Office/Factory Rejected|1"} << "#,##0";
        // Safety, equipment, committees and areas.
        QTest::newRow("6002 per quarter") << graph(6002, 0, 0, GraphTime::Quarter) << QStringList{"NO DATE||1", "Q1 Y2024||2"}
                                          << "#,##0";
        QTest::newRow("6002 by category and level 2")
            << graph(6002, 1, 2)
            << QStringList{"M1 Y2024|Head Office/O'Brien Yard Slip|1", "M2 Y2024|Head Office/Factory Slip|1", "NO DATE|Head Office/Factory Trip|1"}
            << "#,##0";
        QTest::newRow("6102 by position at the time")
            << graph(6102, 10)
            << QStringList{"M2 Y2024|Electrician|1", "M2 Y2024|Line Supervisor|2", "M2 Y2024|Production Manager|1"} << "#,##0";
        QTest::newRow("6104 by position at the time")
            << graph(6104, 10)
            << QStringList{"M2 Y2024|Electrician|1", "M2 Y2024|Line Supervisor|2", "M2 Y2024|Production Manager|1"} << "#,##0";
        GraphChoices contributed = graph(6106);
        contributed.primaryOther = 1;
        QTest::newRow("6106 contributed") << contributed << QStringList{"M3 Y2024||50"} << "$#,##0.##";
        QTest::newRow("6110 by age at the compensation") << graph(6110, 11)
                                                         << QStringList{"M3 Y2024|NO DATE|500", "M3 Y2024|Y41|500"} << "$#,##0.##";
        QTest::newRow("6112 no hazard or hazard 0 is YES") << graph(6112) << QStringList{"M2 Y2024|NO|1", "M2 Y2024|YES|2"}
                                                           << "#,##0";
        // The two YES of the row above are split between the locations, 1 + 1, and the NO stays
        // single.
        QTest::newRow("6112 by level 2")
            << graph(6112, 0, 2)
            << QStringList{"M2 Y2024|Head Office/Factory NO|1", "M2 Y2024|Head Office/Factory YES|1",
                           "M2 Y2024|Head Office/O'Brien Yard YES|1"}
            << "#,##0";
        QTest::newRow("6204 purchases") << graph(6204) << QStringList{"M7 Y2023||1000", "NO DATE||300"} << "$#,##0.##";
        GraphChoices audits = graph(6305);
        audits.primaryOther = 1;
        QTest::newRow("6305 contributed") << audits << QStringList{"M8 Y2023||80"} << "$#,##0.##";
        QTest::newRow("6308 ranged") << ranged(graph(6308), QDate(2023, 9, 1), QDate(2023, 9, 30)) << QStringList{"M9 Y2023||1"}
                                     << "#,##0";
        GraphChoices heads = graph(6402, 1);
        heads.primaryOther = 2;
        QTest::newRow("6402 level 2 head count")
            << heads << QStringList{"M1 Y2024|Workshop (Plant)|5", "M1 Y2024|Yard Store (Plant)|3"} << "#,##0";
        // The row with an empty location is kept, not dropped.
        QTest::newRow("5202 head count by level 2")
            << graph(5202, 0, 2) << QStringList{"||5", "Head Office/Factory||2"} << "#,##0";
    }
    void otherRecords()
    {
        QFETCH(GraphChoices, choices);
        QFETCH(QStringList, expected);
        QFETCH(QString, format);
        QStringList got = rows(choices);
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        // request was filled by the rows() call above, so this must come after it.
        QCOMPARE(request.format, format);
    }

    void involvedEmployeesJoinedOnce()
    {
        // Called for the request it leaves behind; the rows themselves are checked in
        // otherRecords().
        rows(graph(6104, 10));
        // Grouping by position and listing the people involved both need this table. A second join
        // to it could repeat rows and inflate the counts.
        QCOMPARE(request.statement.count(QStringLiteral("incidentemployee"), Qt::CaseInsensitive), 1);
        QCOMPARE(rows(graph(6402, -1), false), QStringList{"not built"}); // no area levels
    }

    void turnoverAddsTheMissingPart()
    {
        GraphRun run(*db, source);
        // January 2023 has four hirings and nobody leaving, so the Term part has no row of its
        // own.
        const ChartPlot plot = run.RefreshGraphClick(ranged(graph(510), QDate(2023, 1, 1), QDate(2023, 1, 31)));
        QCOMPARE(plot.outcome, ChartPlot::Drawn);
        QStringList got;
        // Read from ChartAll and not from the plot: the driver writes the missing 0 row into the
        // table. The order is asked for because the added row could stand anywhere.
        for (const QVariantMap &row : WorkTable(*db, QStringLiteral("ChartAll")).rows(QStringLiteral(" ORDER BY SecondaryCombined")))
            got << row.value(QStringLiteral("legend")).toString() + QLatin1Char('|')
                       + row.value(QStringLiteral("secondarycombined")).toString() + QLatin1Char('|')
                       + QString::number(row.value(QStringLiteral("yaxis")).toDouble());
        QCOMPARE(got, (QStringList{"M1 Y2023|Hire|4", "M1 Y2023|Term|0"}));
        // A padded part label keeps its blanks when its missing rows are added: two series.
        const ChartPlot leave = run.RefreshGraphClick(graph(4009));
        QStringList titles;
        for (const PlottedSeries &series : leave.series)
            titles << series.title + QLatin1Char('=') + QString::number(std::accumulate(series.values.begin(), series.values.end(), 0.0));
        // 3 is May's 2 plus June's 1. If the blanks were lost, the added zero rows would form a
        // third series called "Taken".
        QCOMPARE(titles, (QStringList{"Not Taken=1", "Taken    =3"}));
    }

    void locationSeriesThroughTheDriver()
    {
        // Series by location alone keep their counts: the series key has no primary part.
        GraphRun run(*db, source);
        ChartPlot plot = run.RefreshGraphClick(oneLocation(graph(505, 0, 2), {"Head Office", "O'Brien Yard"}));
        QCOMPARE(plot.series.size(), 1);
        QCOMPARE(plot.series[0].title, QString()); // the chosen location's own levels are dropped
        QCOMPARE(plot.series[0].labels, (QStringList{"M1 Y2023", "M3 Y2023"}));
        // Both counts have to arrive; a key that expected a primary part would not match the rows
        // and would leave zeros.
        QCOMPARE(plot.series[0].values, (QList<double>{1, 1}));
        plot = run.RefreshGraphClick(ranged(graph(505, 0, 2), QDate(2023, 1, 1), QDate(2023, 12, 31)));
        QStringList series;
        for (const PlottedSeries &s : plot.series)
            series << s.title + QLatin1Char('=') + QString::number(std::accumulate(s.values.begin(), s.values.end(), 0.0));
        // The range cuts off the Factory's three hirings of 2015, and O'Brien Yard's 2 are one in
        // January and one in March.
        QCOMPARE(series, (QStringList{"Head Office/Factory=3", "Head Office/O'Brien Yard=2", "Northern/Depot=3"}));
    }

    void locationKeys()
    {
        GraphChoices level2 = graph(505, 0, 2);
        // With all locations there is a key but no filter.
        const LocationKeys::Keys all = LocationKeys::BuildLocationKeys(level2, QString(), false);
        QCOMPARE(all.key, QStringLiteral("locleveldescription1 || '/' || locleveldescription2"));
        QVERIFY(all.filter.isEmpty());
        const LocationKeys::Keys one = LocationKeys::BuildLocationKeys(oneLocation(level2, {"Head Office", "O'Brien Yard"}), "sex", true);
        // A leaver is found by the location he left, so the filter looks at the Previous columns
        // when TerminateFlag is set. The quote in O'Brien is doubled because the name stands in
        // the statement as a literal.
        QCOMPARE(one.filter, QStringLiteral(" IF(TerminateFlag = False then ((locleveldescription1 = 'Head Office') AND "
                                            "(locleveldescription2 = 'O''Brien Yard')) else ((locleveldescriptionPrevious1 = "
                                            "'Head Office') AND (locleveldescriptionPrevious2 = 'O''Brien Yard')))"));
        // The primary expression comes last in the combined key, after a blank.
        QVERIFY(one.combined.endsWith(QStringLiteral(R"( || " " || sex))")));
    }

    void locationKeysOfALevel()
    {
        // CreateSource2() only returns a statement; running it makes srcMem2, with each location
        // of the level listed once.
        WorkTable::run(*db, LocationKeys::CreateSource2(graph(505, 0, 1)));
        QCOMPARE(WorkTable(*db, QStringLiteral("srcMem2")).values(QStringLiteral("keySecondary")),
                 (QStringList{"Head Office", "Northern"}));
        // Without a location level there is no such table to make.
        QVERIFY(LocationKeys::CreateSource2(graph(505)).isEmpty());
    }

    void refusedStatementIsReported()
    {
        // A misspelt column is an error on both back ends, reported with its statement.
        MisspeltSource misspelt;
        GraphRun run(*db, misspelt);
        const ChartPlot plot = run.RefreshGraphClick(graph(505));
        QCOMPARE(plot.outcome, ChartPlot::Failed);
        QVERIFY(!fixture->ui.dialogs.isEmpty());
        QVERIFY2(fixture->ui.dialogs.last().text.contains(QStringLiteral("hiredat")), qPrintable(fixture->ui.dialogs.last().text));
    }

    void everyPathIsDrawn()
    {
        // Each declared graph by each of its items, alone and with a location level, and by one
        // location, through the driver: no statement is refused.
        // The tables the graphs read, though some hold no rows here.
        for (const char *table : {"Committee", "EquipmentHistory", "HazardAction", "IncidentAction", "IncidentCompensation"})
            db->ensureTable(*Catalogue::findTable(QLatin1String(table)));
        // One run draws all the paths in turn, so leftovers from one graph would show up as a
        // failure in another.
        GraphRun run(*db, source);
        int graphs = 0;
        // Every code up to 9999 is tried, so a newly declared graph below 10000 is covered without
        // a change to the loop.
        for (int code = 1; code < 10000; ++code) {
            const GraphDeclarations::Declaration *declaration = GraphDeclarations::find(code);
            if (!declaration)
                continue;
            ++graphs;
            // The declared table may be followed by more text after a blank, so only the first
            // word is looked up.
            db->ensureTable(*Catalogue::findTable(QString::fromLatin1(declaration->table).section(QLatin1Char(' '), 0, 0)));
            QList<GraphChoices> paths{oneLocation(graph(code, 0, 2), {"Head Office", "Factory"})};
            // Items count from 1 and 0 means none, hence <=. A graph with three items gets 1 + 2 *
            // 4 = 9 paths.
            for (int primary = 0; primary <= int(declaration->items.size()); ++primary)
                paths << graph(code, primary) << graph(code, primary, 2);
            for (const GraphChoices &choices : paths) {
                const ChartPlot plot = run.RefreshGraphClick(choices);
                // Tests for not Failed instead of Drawn, because some paths rightly have nothing
                // to draw, such as an as-of graph without a grouping.
                QVERIFY2(plot.outcome != ChartPlot::Failed, qPrintable(QStringLiteral("%1 item %2 level %3: %4")
                                                                            .arg(code)
                                                                            .arg(choices.primary)
                                                                            .arg(choices.secondaryLevel)
                                                                            .arg(fixture->ui.dialogs.isEmpty() ? QString() : fixture->ui.dialogs.last().text)));
            }
        }
        // Keeps the loop from passing with nothing found. The number has to change whenever a
        // graph is declared or removed.
        QCOMPARE(graphs, 36);
    }

    void unhandledGraphAddsNothing()
    {
        QCOMPARE(rows(graph(9999), false), QStringList{"not built"});
        // rows() cleared the request beforehand, so an empty statement shows that the source added
        // none for a code it does not know.
        QVERIFY(request.statement.isEmpty());
    }
};

QTEST_MAIN(TestGraphSource)
#include "tst_graphsource.moc"
