// Screenshots on a real X server: a bar chart of three series and a pie, drawn by the chart host,
// and standard graphs drawn from the HR record.

#include "HrFixture.h"
#include "WidgetShot.h"

#include "graphs/chart/ChartHost.h"
#include "graphs/run/GraphRun.h"
#include "graphs/source/GraphCustom.h"
#include "graphs/viewer/TFGraph.h"

#include "engine/MemTable.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/MemIniFile.h"
#include "toolkit/DataTreeList.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

namespace {

// Draws charts in real windows, grabs them from the screen, saves each picture and checks that it
// holds more than eight colours. The plots are either made by hand, as here, or come from a
// GraphRun over the HR fixture, and most go through shoot(), which shows and grabs a ChartHost.
// The seven pies and the full-screen viewer do the same steps themselves because they also check
// the layout. The last test needs no window and checks only the number formats and the palette.
ChartPlot threeSeries()
{
    ChartPlot plot;
    plot.outcome = ChartPlot::Drawn;
    plot.severalSeries = true;
    const QStringList months{QStringLiteral("M1 Y2024"), QStringLiteral("M2 Y2024"), QStringLiteral("M3 Y2024")};
    // Values pair with the months by position, so North is 5 in M1, 3 in M2 and 0 in M3. The zeros
    // put empty places into the drawing.
    plot.series = {{QStringLiteral("North"), months, {5, 3, 0}},
                   {QStringLiteral("South"), months, {0, 4, 6}},
                   {QStringLiteral("West"), months, {2, 2, 7}}};
    return plot;
}

} // namespace

class TestGraphSmoke : public QObject
{
    Q_OBJECT

    void shoot(int kind, const ChartPlot &plot, const char *file)
    {
        // The kind picks the drawing: the tests pass 0 for bars, 1 for lines and 2 for pies.
        ChartHost host(kind);
        host.resize(800, 500);
        host.draw(plot, {QStringLiteral("Hired In Per Month")});
        host.show();
        // The grab reads the screen and not the widget, so the window has to be exposed first. A
        // failed check in this helper returns from the helper alone; the calling test goes on to
        // its next statement.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Exposed does not mean fully painted; the pause leaves the event loop time to finish
        // drawing.
        QTest::qWait(200);
        const QImage shot = host.screen()->grabWindow(host.winId()).toImage();
        QVERIFY(shot.save(QLatin1String(file)));
        // A blank or half-drawn window has few colours, so this catches a chart that was never
        // painted without comparing pixels.
        QVERIFY2(TestSupport::distinctColours(shot) > 8, file);
    }

private slots:
    void barOfThreeSeries()
    {
        shoot(0, threeSeries(), "graph_bar.png");
    }

    void pie()
    {
        ChartPlot plot = threeSeries();
        // Keeps North alone, so the pie has one series of 5, 3 and 0, the last a slice of no size.
        plot.series = {plot.series.first()};
        shoot(2, plot, "graph_pie.png");
    }

    // Hirings per month by site, as bars and lines, and the incumbents' FTE per position.
    void standardGraphs()
    {
        HrFixture fixture;
        fixture.addGraphRecords();
        GraphCustom source;
        GraphRun run(*fixture.database(QStringLiteral("DBCustom")), source);
        GraphChoices hired;
        hired.graphCode = 505;
        hired.interval = 2;
        hired.secondaryLevel = 2;
        const ChartPlot byMonth = run.RefreshGraphClick(hired);
        // Checked before drawing, since a plot with a series missing could still show enough
        // colours to pass.
        QCOMPARE(byMonth.series.size(), 3);
        shoot(0, byMonth, "graph_505_bar.png");
        shoot(1, byMonth, "graph_505_line.png");
        GraphChoices incumbents;
        incumbents.graphCode = 5202;
        incumbents.primary = 1;
        incumbents.primaryOther = 1;
        incumbents.dates.from = QDate(2024, 3, 5);
        const ChartPlot fte = run.RefreshGraphClick(incumbents);
        QCOMPARE(fte.outcome, ChartPlot::Drawn);
        shoot(0, fte, "graph_5202_fte.png");
    }

    // Seven pies of one chart in 3D: a grid of three by three, each titled in blue under its pie.
    void sevenPies()
    {
        ChartPlot plot;
        plot.outcome = ChartPlot::Drawn;
        plot.severalSeries = true;
        for (int i = 0; i < 7; ++i)
            plot.series << PlottedSeries{QStringLiteral("Site %1").arg(i), {QStringLiteral("Full Time"), QStringLiteral("Casual")},
                                         {double(i + 1), 2}};
        ChartHost host(2);
        host.resize(900, 630);
        host.draw(plot, {QStringLiteral("Hired In")});
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTest::qWait(200);
        QCOMPARE(host.pieTitles().size(), 7);
        // Pie 6 is the first of the third row, as 6 / 3 = 2, and its title sits at 600 in a window
        // 630 high. Pie 0 in the first row has its title at 224, which leaves 376 for two rows, or
        // 188 a row if they are even.
        QCOMPARE(host.pieTitles()[6].at.y(), 600);
        QCOMPARE(host.pieTitles()[0].at.y(), 224);
        const QImage shot = host.screen()->grabWindow(host.winId()).toImage();
        QVERIFY(shot.save(QStringLiteral("graph_seven_pies.png")));
        QVERIFY(TestSupport::distinctColours(shot) > 8);
    }

    // Leave taken and not taken per month, as bars.
    void leavePairAsBars()
    {
        HrFixture fixture;
        fixture.addGraphRecords();
        GraphCustom source;
        GraphRun run(*fixture.database(QStringLiteral("DBCustom")), source);
        GraphChoices taken;
        taken.graphCode = 4009;
        taken.interval = 2;
        const ChartPlot plot = run.RefreshGraphClick(taken);
        QCOMPARE(plot.series.size(), 2);
        shoot(0, plot, "graph_4009_bar.png");
    }

    // The viewer in full screen with a drawn graph: the chart takes the whole window.
    void fullScreenViewer()
    {
        HrFixture fixture;
        fixture.addGraphRecords();
        Engine::MemTable memForm, memTab;
        FormCatalogue::defineFormTable(memForm);
        FormCatalogue::defineTabTable(memTab);
        // Catalogue and rights are in place before the viewer is built, because the tree is
        // searched for graph 505 straight after construction.
        FormCatalogue::load(memForm, memTab, MemIniFile());
        AdministrationServices::values().UserRights = QString(571, QLatin1Char('Y'));
        GraphCustom source;
        TFGraph viewer(*fixture.database(QStringLiteral("DBCustom")), source);
        auto *tree = viewer.findChild<Toolkit::DataTreeList *>(QStringLiteral("DBTreeView"));
        // The tree's keys are texts, so the graph code is passed as a string.
        tree->setCurrentIndex(tree->treeModel()->indexOfKey(QStringLiteral("505")));
        viewer.RefreshGraphClick();
        QCOMPARE(viewer.lastPlot().outcome, ChartPlot::Drawn);
        viewer.resize(1000, 680);
        viewer.BtnFullPageClick();
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QTest::qWait(200);
        // isHidden() tells whether the panel itself was hidden, which is what full page must do to
        // give its room to the chart.
        QVERIFY(viewer.findChild<QWidget *>(QStringLiteral("pnlLeft"))->isHidden());
        const QImage shot = viewer.screen()->grabWindow(viewer.winId()).toImage();
        QVERIFY(shot.save(QStringLiteral("graph_full_screen.png")));
        QVERIFY(TestSupport::distinctColours(shot) > 8);
    }

    void axisFormats()
    {
        // A format without decimals gives %.0f, and two places after the point give %.2f. The
        // currency sign is carried over and the thousands comma is dropped.
        QCOMPARE(ChartHost::axisLabelFormat(QStringLiteral("#,##0")), QStringLiteral("%.0f"));
        QCOMPARE(ChartHost::axisLabelFormat(QStringLiteral("$#,##0.##")), QStringLiteral("$%.2f"));
        // The palette repeats after 16 colours at the latest, so series 16 looks like series 0.
        QCOMPARE(ChartHost::paletteColour(0), ChartHost::paletteColour(16));
        QVERIFY(ChartHost::paletteColour(0) != ChartHost::paletteColour(1));
    }
};

QTEST_MAIN(TestGraphSmoke)
#include "tst_graph_smoke.moc"
