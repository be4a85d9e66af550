// The processing driver fed by a test source: series on one shared x-axis, zero-filled, the
// paired graphs, the series limits and the long-axis question, and the runs with nothing to draw.

#include "GraphTestSource.h"
#include "ScriptedUiServices.h"
#include "TestDatabase.h"

#include "graphs/run/GraphRun.h"
#include "graphs/run/WorkTable.h"
#include "platform/Clock.h"

#include <QTest>

using Point = GraphTestSource::Point;

// Runs GraphRun without any viewer and looks at the ChartPlot it returns and at the dialogs it
// raised. A test calls fill() for the rows, then adjusts source.request where it needs a special
// graph, then queues an answer if a question is expected, and last calls draw(). One GraphRun
// serves nearly all the tests, so it must carry nothing over from one run to the next. The
// database and the run are made once; the dialogs are renewed and the memory table Src is dropped
// around each test.
class TestGraphRun : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> data;
    Engine::Database *db = nullptr;
    std::unique_ptr<ScriptedUiServices> ui;
    GraphTestSource source;
    // Declared last and so destroyed first, before the source and the database it was built on.
    std::unique_ptr<GraphRun> run;

    // The default query type goes with month labels such as "M1 Y2024"; the tests with day or
    // plain text labels pass another.
    void fill(const QList<Point> &points, int queryType = 2) { source.fill(*db, points, queryType); }

    // The graph code stays 502 throughout: what is drawn comes from the source's rows and request,
    // and the choices vary only in chart kind, even time and all series.
    ChartPlot draw(int chartKind = GraphChoices::Bar, bool evenTime = false, bool allSeries = false)
    {
        GraphChoices choices;
        choices.primaryAllSeries = allSeries;
        choices.graphCode = 502;
        choices.chartKind = chartKind;
        choices.evenTime = evenTime;
        return run->RefreshGraphClick(choices);
    }

    QStringList dialogTexts() const
    {
        QStringList texts;
        for (const DialogRequest &request : ui->dialogs)
            texts << request.text;
        return texts;
    }

private slots:
    void initTestCase()
    {
        // Fixes the current time, so the results do not depend on the day the tests run.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
        data = std::make_unique<TestDatabase>(QStringLiteral("sesDBCustom"));
        db = data->addDatabase(QStringLiteral("DBCustom"));
        run = std::make_unique<GraphRun>(*db, source);
    }

    void init() { ui = std::make_unique<ScriptedUiServices>(); }
    void cleanup()
    {
        ui.reset();
        // IF EXISTS lets this pass when there is no such table.
        WorkTable::run(*db, QStringLiteral("DROP TABLE IF EXISTS MEMORY Src"));
    }

    void seriesShareOneAxis()
    {
        // Each series misses one month of the other: North has no M3 and O'Brien Yard no M1. The
        // apostrophe checks that series names survive being put into SQL.
        fill({{QStringLiteral("M1 Y2024"), QStringLiteral("North"), 5}, {QStringLiteral("M2 Y2024"), QStringLiteral("North"), 3},
              {QStringLiteral("M2 Y2024"), QStringLiteral("O'Brien Yard"), 4}, {QStringLiteral("M3 Y2024"), QStringLiteral("O'Brien Yard"), 6}});
        const ChartPlot plot = draw();
        QCOMPARE(plot.outcome, ChartPlot::Drawn);
        QCOMPARE(plot.series.size(), 2);
        const QStringList months{QStringLiteral("M1 Y2024"), QStringLiteral("M2 Y2024"), QStringLiteral("M3 Y2024")};
        QCOMPARE(plot.series[0].title, QStringLiteral("North"));
        QCOMPARE(plot.series[0].labels, months);
        // M3 has no row for North and comes out as 0, which keeps both value lists in step with
        // the three labels.
        QCOMPARE(plot.series[0].values, (QList<double>{5, 3, 0}));
        QCOMPARE(plot.series[1].title, QStringLiteral("O'Brien Yard"));
        QCOMPARE(plot.series[1].labels, months);
        QCOMPARE(plot.series[1].values, (QList<double>{0, 4, 6}));
        QVERIFY(ui->dialogs.isEmpty());
    }

    void evenTimeLineFillsTheGaps()
    {
        // No row exists for December or January; even time must add both months between the two
        // ends, across the turn of the year.
        fill({{QStringLiteral("M11 Y2023"), QStringLiteral("North"), 1}, {QStringLiteral("M2 Y2024"), QStringLiteral("South"), 2}});
        const ChartPlot plot = draw(GraphChoices::Line, true);
        QCOMPARE(plot.outcome, ChartPlot::Drawn);
        const QStringList months{QStringLiteral("M11 Y2023"), QStringLiteral("M12 Y2023"), QStringLiteral("M1 Y2024"),
                                 QStringLiteral("M2 Y2024")};
        QCOMPARE(plot.series[0].labels, months);
        QCOMPARE(plot.series[0].values, (QList<double>{1, 0, 0, 0}));
        QCOMPARE(plot.series[1].labels, months);
        QCOMPARE(plot.series[1].values, (QList<double>{0, 0, 0, 2}));
    }

    void allSeriesOfACodeList()
    {
        // The code list is chosen by its number: entries of other lists stay out.
        WorkTable::run(*db, QStringLiteral("CREATE TABLE Codes (ParentCode INTEGER, DescriptionLong CHAR(50))"));
        // The names are bound as parameters, so the quote in O'Brien needs no doubling.
        for (const auto &[list, name] : std::initializer_list<std::pair<int, const char *>>{
                 {352, "North"}, {352, "O'Brien Yard"}, {352, "South"}, {353, "Elsewhere"}})
            WorkTable::run(*db, QStringLiteral("INSERT INTO Codes (ParentCode, DescriptionLong) VALUES (:List, :Name)"),
                           {{QStringLiteral("List"), list}, {QStringLiteral("Name"), QString::fromUtf8(name)}});
        // Only North has a row; the other series must come from the code list.
        fill({{QStringLiteral("M1 Y2024"), QStringLiteral("North"), 5}});
        source.request.primaryLookupTable = QStringLiteral("Codes");
        source.request.primaryLookupField = QStringLiteral("DescriptionLong");
        source.request.primaryLookupList = 352;
        const ChartPlot plot = draw(GraphChoices::Bar, false, true);
        // Dropped before the checks, since a failing QCOMPARE leaves the function at once and the
        // table would stay behind for later tests.
        WorkTable::run(*db, QStringLiteral("DROP TABLE Codes"));
        QStringList titles;
        for (const PlottedSeries &series : plot.series)
            titles << series.title;
        // The " NONE" entry is added by the run and its leading blank sorts it first. "Elsewhere"
        // belongs to list 353 and must not appear.
        QCOMPARE(titles, (QStringList{QStringLiteral(" NONE"), QStringLiteral("North"), QStringLiteral("O'Brien Yard"), QStringLiteral("South")}));
        // O'Brien Yard has no row, so it gets 0 for the single label.
        QCOMPARE(plot.series[2].values, QList<double>{0});
    }

    void pairedGraphShowsBothValues()
    {
        fill({{QStringLiteral("M1 Y2024"), QStringLiteral("Hire"), 2}});
        // The caret separates the two series titles. Only Hire has a row, so Term must be added
        // with 0.
        source.request.pair = QStringLiteral("Hire^Term");
        const ChartPlot plot = draw();
        QCOMPARE(plot.outcome, ChartPlot::Drawn);
        QCOMPARE(plot.series.size(), 2);
        QCOMPARE(plot.series[1].title, QStringLiteral("Term"));
        QCOMPARE(plot.series[1].values, QList<double>{0});
    }

    void oneSeriesOfOneRowIsTitledByItsLabel()
    {
        fill({{QStringLiteral("Full Time"), QStringLiteral("North"), 7}}, 10);
        source.request.dateKeyed = false;
        const ChartPlot plot = draw();
        QCOMPARE(plot.series.size(), 1);
        // With a single point there is nothing to tell apart on the axis, so the series title and
        // the row's label are joined and used for both.
        QCOMPARE(plot.series[0].title, QStringLiteral("North - Full Time"));
        QCOMPARE(plot.series[0].labels, QStringList{QStringLiteral("North - Full Time")});
    }

    void seriesLimits_data()
    {
        QTest::addColumn<int>("chartKind");
        QTest::addColumn<int>("series");
        // yes is the answer given to the warning, and drawn is the number of series left after it;
        // No leaves none.
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<QString>("warning");
        const QString pie = QStringLiteral("There are more than 9 series for Pie Chart.  Only first 9 will be graphed");
        const QString bar = QStringLiteral("There are more than 104 series.  Only first 104 will be graphed");
        // Each row feeds one series more than the limit: 10 against 9 for pies, 105 against 104
        // for bars.
        QTest::newRow("ten pies, yes") << int(GraphChoices::Pie) << 10 << true << 9 << pie;
        QTest::newRow("ten pies, no") << int(GraphChoices::Pie) << 10 << false << 0 << pie;
        QTest::newRow("105 bars, yes") << int(GraphChoices::Bar) << 105 << true << 104 << bar;
    }

    void seriesLimits()
    {
        QFETCH(int, chartKind);
        QFETCH(int, series);
        QFETCH(bool, yes);
        QFETCH(int, drawn);
        QFETCH(QString, warning);
        QList<Point> points;
        // Padded to three digits so that the order of the texts is the order of the numbers;
        // unpadded, S10 would come before S2.
        for (int i = 0; i < series; ++i)
            points << Point{QStringLiteral("M1 Y2024"), QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), double(i)};
        fill(points);
        // The answer has to be queued before draw(), which asks the question while it runs.
        ui->answers << DialogAnswer{yes ? DialogResult::Yes : DialogResult::No, {}};
        const ChartPlot plot = draw(chartKind);
        QCOMPARE(ui->dialogs.size(), 1);
        QCOMPARE(ui->dialogs[0].caption, QStringLiteral("Warning!"));
        QCOMPARE(ui->dialogs[0].lines.value(0), warning);
        QCOMPARE(ui->dialogs[0].lines.value(1), QStringLiteral("Do you still wish to continue?"));
        QCOMPARE(plot.outcome, yes ? ChartPlot::Drawn : ChartPlot::Declined);
        QCOMPARE(plot.series.size(), drawn);
        // A declined run has no series, and last() must not be called on an empty list. The first
        // ones are kept: 9 drawn end with S008, 104 with S103.
        if (drawn)
            QCOMPARE(plot.series.last().title, QStringLiteral("S%1").arg(drawn - 1, 3, 10, QLatin1Char('0')));
    }

    void longDayAxisAsksFirst()
    {
        // 2021 and 2022 have 365 days each, and 29 September 2023 lies 271 days after New Year:
        // 730 + 271 = 1001. That is the distance between the dates; counting both ends would give
        // 1002.
        fill({{QStringLiteral("2021-01-01"), QStringLiteral("North"), 1}, {QStringLiteral("2023-09-29"), QStringLiteral("North"), 2}}, 0);
        source.request.sourceKind = ChartRequest::OneByDate;
        // The answer No keeps the test from plotting all those days.
        ui->answers << DialogAnswer{DialogResult::No, {}};
        const ChartPlot plot = draw(GraphChoices::Bar, true);
        QCOMPARE(plot.outcome, ChartPlot::Declined);
        QCOMPARE(ui->dialogs.size(), 1);
        QVERIFY2(ui->dialogs[0].text.startsWith(QStringLiteral("There are 1001 days to plot.  It may take a while!")),
                 qPrintable(ui->dialogs[0].text));
    }

    void nothingToDraw()
    {
        fill({});
        const ChartPlot empty = draw();
        QCOMPARE(empty.outcome, ChartPlot::NoData);
        NoChartSource none;
        // The second case needs a run of its own, because run is tied to the other source. Both
        // cases must end in the same message, hence two dialogs.
        GraphRun idle(*db, none);
        GraphChoices choices;
        QCOMPARE(idle.RefreshGraphClick(choices).outcome, ChartPlot::NoData);
        QCOMPARE(ui->dialogs.size(), 2);
        // Only the first two lines are fixed here; a dialog may have more.
        for (const DialogRequest &request : ui->dialogs)
            QCOMPARE(request.lines.mid(0, 2), (QStringList{QStringLiteral("No graph data to display"), QStringLiteral("Check your selected graph options")}));
    }

    void failureIsReported()
    {
        fill({});
        // The statement reads a table that does not exist, so the failure arises inside the run
        // and must come back as an outcome and one dialog.
        source.request.statement = QStringLiteral("SELECT * INTO MEMORY ChartAll FROM MEMORY NoSuchTable");
        QCOMPARE(draw().outcome, ChartPlot::Failed);
        QCOMPARE(ui->dialogs.size(), 1);
        QVERIFY(ui->dialogs[0].text.startsWith(QStringLiteral("(PRG) GraphForm.RefreshGraphClick")));
        // The busy state must be undone on the failing path too.
        QCOMPARE(ui->busyDepth, 0);
    }
};

// Nothing here shows a widget, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestGraphRun)
#include "tst_graphrun.moc"
