// The chart display of the graph viewer: points per page and label angle after a run, several
// pies on one chart, the chart type, the legend, full screen, the menu's shortcuts and copying.

#include "GraphTestSource.h"
#include "ScriptedUiServices.h"
#include "TestDatabase.h"
#include "ViewerTestHelpers.h"

#include "foundation/neighbours/AdministrationServices.h"
#include "graphs/chart/ChartEditor.h"
#include "graphs/chart/ChartFitting.h"
#include "graphs/chart/ChartHost.h"
#include "graphs/viewer/TFGraph.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/MemIniFile.h"
#include "engine/MemTable.h"
#include "toolkit/DataTreeList.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QLineEdit>
#include <QTableWidget>
#include <QValueAxis>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLegend>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using Point = GraphTestSource::Point;
using ViewerTest::child;
using ViewerTest::choose;

// Drives a real TFGraph over rows that fill() writes into the shared GraphTestSource, then reads
// the result back from the viewer's Qt widgets and from the ChartHost in front. The usual order is
// choose() for the graph code, fill() for the rows and RefreshGraphClick() to draw; what a test
// reads afterwards belongs to that last run. The two ChartFitting tests need no viewer and check
// the arithmetic alone. The database lives for the whole class, while the scripted dialogs are
// renewed around each test.
class TestGraphDisplay : public QObject
{
    Q_OBJECT
    std::unique_ptr<ViewerTest::Setting> setting;
    // Borrowed from setting, which owns it, so it is valid only while setting lives.
    Engine::Database *db = nullptr;
    std::unique_ptr<ScriptedUiServices> ui;
    GraphTestSource source;

    // Whether the tool bar shows the widget (it may sit in the bar's overflow).
    static bool shownInToolBar(QWidget *widget)
    {
        // The parent is cast and used unchecked, so the widget must sit directly in a QToolBar.
        auto *bar = qobject_cast<QToolBar *>(widget->parentWidget());
        // The bar wraps each added widget in an action, and the action carries the shown state.
        // QWidget::isVisible() would be false here for any widget of a viewer that has not been
        // shown yet.
        for (QAction *action : bar->actions())
            if (bar->widgetForAction(action) == widget)
                return action->isVisible();
        return false;
    }

    // points labels of one series ("North"), or of series many.
    void fill(int points, int series = 1)
    {
        // The labels are consecutive days from 2024-01-01 and the series are titled S0, S1 and so
        // on. points counts the labels of each series, so fill(3, 2) writes six rows: 0, 1 and 2
        // on the first three days of January, once for S0 and once for S1.
        QList<Point> rows;
        for (int s = 0; s < series; ++s)
            for (int i = 0; i < points; ++i)
                rows << Point{QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate), QStringLiteral("S%1").arg(s), double(i)};
        source.fill(*db, rows, 0);
    }

private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase()
    {
        setting = std::make_unique<ViewerTest::Setting>();
        db = setting->db;
    }
    // Qt Test calls init() and cleanup() around every test function and every data row, so dialogs
    // recorded by one test are not seen by the next.
    void init() { ui = std::make_unique<ScriptedUiServices>(); }
    void cleanup() { ui.reset(); }

    // The rows sit on both sides of two limits, each counted in labels per series. 60 labels stay
    // on one page and 61 do not; 12 labels stay level and 13 are turned by 90 degrees.
    void pointsPerPageAndLabelAngle_data()
    {
        // Here points is the total over all series, unlike in fill(): 183 points in 3 series are
        // 61 labels.
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("series");
        // 0 stands for no paging, with everything on one page.
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("angle");
        QTest::newRow("60 on one") << 60 << 1 << 0 << 90;
        QTest::newRow("61 on one") << 61 << 1 << 60 << 90;
        // The 60 places of a page are shared by the series: 60 / 3 = 20 points each.
        QTest::newRow("61 on three") << 183 << 3 << 20 << 90;
        QTest::newRow("13 per series") << 39 << 3 << 0 << 90;
        QTest::newRow("12 per series") << 36 << 3 << 0 << 0;
    }
    void pointsPerPageAndLabelAngle()
    {
        QFETCH(int, points);
        QFETCH(int, series);
        QFETCH(int, perPage);
        QFETCH(int, angle);
        // true asks for the automatic value, and the last argument is the user's own number, which
        // counts only when that flag is false.
        const ChartFitting::Paging paging = ChartFitting::fitPoints(points, series, true, 0);
        QCOMPARE(paging.pointsPerPage, perPage);
        // The last page is scaled only when there is no paging at all.
        QCOMPARE(paging.scaleLastPage, perPage == 0);
        QCOMPARE(ChartFitting::labelAngle(points, series, true, 0), angle);
        // The user's numbers may have decimals and are rounded to the nearest whole: 24.6 becomes
        // 25. In the next line the half goes up, 44.5 to 45, where rounding to even would give 44.
        QCOMPARE(ChartFitting::fitPoints(points, series, false, 24.6).pointsPerPage, 25);
        QCOMPARE(ChartFitting::labelAngle(points, series, false, 44.5), 45);
    }

    void sevenPiesIn3D()
    {
        // Seven pies stand in columns of 900 / 3 = 300 pixels. With 30 left free on each side a
        // pie runs from 30 to 270 in the first column.
        const QSize chart(900, 630);
        ChartFitting::PiePlace last = ChartFitting::pieLayout(6, 7, chart, true, 40);
        // Pies are counted from 0, so number 6 opens the third row: same left edge as pie 0 and
        // 400 lower, two rows of 200. QRect built from two corners includes both, so its width()
        // is 241 and not 240; comparing corners avoids that trap.
        QCOMPARE(last.rect, QRect(QPoint(30, 460), QPoint(270, 600)));
        // The title is centred under the pie by its own width: 30 + (240 - 40) / 2 = 130. In the
        // bottom row it sits on the pie's lower edge, while the first pie's title has 24 pixels
        // below its edge of 200.
        QCOMPARE(last.title, QPoint(30 + (240 - 40) / 2, 600));
        ChartFitting::PiePlace first = ChartFitting::pieLayout(0, 7, chart, true, 40);
        QCOMPARE(first.rect, QRect(QPoint(30, 60), QPoint(270, 200)));
        QCOMPARE(first.title.y(), 224);
        // Flat: the wider margin and no shift; two pies share one row.
        const ChartFitting::PiePlace flat = ChartFitting::pieLayout(1, 2, chart, false, 0);
        // Two pies halve the width, so the second one's column starts at 450 and the pie runs from
        // 450 + 30 to 900 - 30.
        QCOMPARE(flat.rect, QRect(QPoint(480, 100), QPoint(870, 600)));
        QCOMPARE(flat.title.y(), 612);
    }

    void viewerPagesAndAngles()
    {
        TFGraph viewer(*db, source);
        choose(viewer, 505);
        // One label more than a page takes, the smallest run that needs a second page.
        fill(61);
        viewer.RefreshGraphClick();
        QCOMPARE(viewer.lastPlot().outcome, ChartPlot::Drawn);
        ChartHost *chart = viewer.currentChart();
        QCOMPARE(chart->pointsPerPage(), 60);
        QCOMPARE(chart->pageCount(), 2);
        QCOMPARE(chart->labelAngle(), 90);
        auto *pages = child<QScrollBar>(viewer, "pageScrollbarBar");
        QVERIFY(shownInToolBar(pages));
        // Bars and lines have a scroll bar each, and only the one of the chart in front may show.
        QVERIFY(!shownInToolBar(child<QScrollBar>(viewer, "pageScrollbarLine")));
        // Pages count from 0, so 1 is the second and last page here.
        pages->setValue(1);
        QCOMPARE(chart->page(), 1);
        // Automatic paging leaves the last page unscaled: its one point fills the axis.
        auto *x = qobject_cast<QBarCategoryAxis *>(chart->chart()->axes(Qt::Horizontal).first());
        QCOMPARE(x->categories().size(), 61);
        // A category axis shows the range from min to max, so equal ends mean a single category on
        // the page.
        QCOMPARE(x->min(), x->max());

        // The user's points per page, clamped to the spin box's range.
        auto *maxPoints = child<QSpinBox>(viewer, "seMaxPoints");
        maxPoints->setValue(5000);
        QCOMPARE(maxPoints->value(), 999);
        // click() toggles the box as the user would; the automatic setting is on at first, so this
        // turns it off and frees the spin box.
        child<QCheckBox>(viewer, "cbMaxPointsAuto")->click();
        QVERIFY(maxPoints->isEnabled());
        maxPoints->setValue(30);
        fill(12);
        viewer.RefreshGraphClick();
        // The user's number is kept as it is, even though 12 points would fit on one page anyway.
        QCOMPARE(viewer.currentChart()->pointsPerPage(), 30);
        QCOMPARE(viewer.currentChart()->labelAngle(), 0);

        // The user's paging keeps the last page to the others' scale: 25 points at 10 a page
        // give a last page of five points and five empty slots.
        maxPoints->setValue(10);
        fill(25);
        viewer.RefreshGraphClick();
        chart = viewer.currentChart();
        QCOMPARE(chart->pageCount(), 3);
        x = qobject_cast<QBarCategoryAxis *>(chart->chart()->axes(Qt::Horizontal).first());
        // The axis is padded to whole pages: 25 labels and 5 blanks make 30.
        QCOMPARE(x->categories().size(), 30);
        chart->showPage(2);
        const QStringList names = x->categories();
        // Categories are texts, so the width of the page is counted through their positions: the
        // last page runs from 20 to 29, and 29 - 20 + 1 = 10.
        QCOMPARE(names.indexOf(x->max()) - names.indexOf(x->min()) + 1, 10);
        // QBarCategoryAxis does not take the same name twice, so the blank slots need texts that
        // differ without being seen. Blanks and zero-width spaces (0x200B) are removed before the
        // test for emptiness.
        QVERIFY(x->max().trimmed().remove(QChar(0x200B)).isEmpty());
    }

    void chartTypeLegendAndFullScreen()
    {
        TFGraph viewer(*db, source);
        choose(viewer, 505);
        fill(3, 2);
        // Before a drawing another type only turns the page.
        viewer.pcbGraphSelectChange(1);
        QCOMPARE(viewer.chartKind(), 1);
        // No run has happened yet, and NoData is what lastPlot() reports until one does.
        QCOMPARE(viewer.lastPlot().outcome, ChartPlot::NoData);
        viewer.RefreshGraphClick();
        QCOMPARE(viewer.lastPlot().outcome, ChartPlot::Drawn);
        viewer.pcbGraphSelectChange(1); // the shown type: nothing
        // With a drawing present, a change of type runs the graph again without a call to
        // RefreshGraphClick().
        viewer.pcbGraphSelectChange(0);
        QCOMPARE(viewer.currentChart()->objectName(), QStringLiteral("chartBar"));
        // One QBarSeries holds S0 and S1 as two bar sets, hence 1 and not 2.
        QCOMPARE(viewer.currentChart()->chart()->series().size(), 1); // processed again on the bars
        // The lines drawn before were emptied by this run; the bars are now the last run's chart.
        QCOMPARE(viewer.findChild<ChartHost *>(QStringLiteral("chartLine"))->chart()->series().size(), 0);
        QCOMPARE(viewer.previousChart(), viewer.currentChart());
        // This counts plotted series, not the QChart's series objects, of which the bars have just
        // one.
        QCOMPARE(viewer.previousSeriesCount(), viewer.lastPlot().series.size());

        auto *legend = child<QComboBox>(viewer, "cbLegend");
        legend->setCurrentText(QStringLiteral("None"));
        QVERIFY(!viewer.currentChart()->chart()->legend()->isVisible());
        legend->setCurrentText(QStringLiteral("Right"));
        QVERIFY(viewer.currentChart()->chart()->legend()->isVisible());
        QCOMPARE(viewer.currentChart()->chart()->legend()->alignment(), Qt::AlignRight);
        legend->setCurrentText(QStringLiteral("Sideways")); // no item: only shown or hidden
        QCOMPARE(viewer.currentChart()->chart()->legend()->alignment(), Qt::AlignRight);

        // The options are opened first so that full screen has something to hide and, on the way
        // back, something to restore.
        viewer.btnOptionExtraClick();
        auto *options = child<QWidget>(viewer, "pnlOptionsExtended");
        // isHidden() tells whether the widget itself was hidden. isVisible() would also depend on
        // the window, which has not been shown at this point.
        QVERIFY(!options->isHidden());
        viewer.BtnFullPageClick();
        QVERIFY(viewer.isFullScreen());
        QVERIFY(options->isHidden());
        QVERIFY(child<QWidget>(viewer, "pnlLeft")->isHidden());
        QVERIFY(!child<QToolButton>(viewer, "btnExtended2")->isEnabled());
        // The same click leaves full screen again, and the options return because they were open
        // before.
        viewer.BtnFullPageClick();
        QVERIFY(!options->isHidden());
        QVERIFY(!child<QWidget>(viewer, "pnlLeft")->isHidden());
    }

    void menuShortcutsAndCopy()
    {
        TFGraph viewer(*db, source);
        choose(viewer, 505);
        QList<QAction *> modes;
        // An action without a tag gives 0 here and is passed over.
        for (QAction *action : viewer.actions())
            if (action->property("tag").toInt() >= 400 && action->property("tag").toInt() <= 411)
                modes << action;
        QCOMPARE(modes.size(), 5);
        for (QAction *action : modes)
            QVERIFY(!action->isEnabled()); // until a drawing
        for (QAction *menu : viewer.menuBar()->actions())
            if (menu->text() == QLatin1String("&Mode"))
                QVERIFY(!menu->isVisible());
        fill(3, 2);
        viewer.RefreshGraphClick();
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Shortcuts that belong to a window are matched only while that window is active, so it
        // has to be exposed and activated before the key clicks.
        viewer.activateWindow();
        QTest::keyClick(&viewer, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(viewer.mode(), TFGraph::Mode::Move);
        QTest::keyClick(&viewer, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(viewer.mode(), TFGraph::Mode::Depth);
        // The mode came from the keyboard, yet the commander's button has to follow it.
        QVERIFY(!child<QToolButton>(viewer, "btnDepth")->isEnabled());

        viewer.copyToClipboard();
        // Only the size is compared: the picture covers the whole chart widget.
        QCOMPARE(QApplication::clipboard()->image().size(), viewer.currentChart()->size());
    }

    // Commander buttons are 20 x 20; 3D, Rotate, Zoom, Move and Copy show the picture of their hidden
    // tool bar button, the others a picture of their own.
    void commanderPictures()
    {
        TFGraph viewer(*db, source);
        // Each button is paired with the tool bar button whose picture it borrows, or with nullptr
        // when it has its own.
        const std::pair<const char *, const char *> buttons[] = {
            {"btn3D", "tb3D"}, {"btnNormal", nullptr}, {"btnMove", "tbMove"}, {"btnRotate", "tbRotate"},
            {"btnDepth", nullptr}, {"btnZoom", "tbZoom"}, {"btnEdit", nullptr}, {"btnCopy", "tbCopy"}};
        for (const auto &[name, sourceName] : buttons) {
            QToolButton *button = child<QToolButton>(viewer, name);
            QCOMPARE(button->size(), QSize(20, 20));
            // The name is printed on failure, as the loop would not tell which button it was.
            QVERIFY2(!button->icon().isNull(), name);
            if (!sourceName)
                continue;
            QToolButton *picture = child<QToolButton>(viewer, sourceName);
            // The viewer is never shown here, so isVisible() would be false for everything.
            // isVisibleTo() asks whether the button would appear if the viewer were shown.
            QVERIFY(!picture->isVisibleTo(&viewer));
            // QIcon has no comparison, so both are rendered at 16 pixels and compared as images.
            QCOMPARE(button->icon().pixmap(16).toImage(), picture->icon().pixmap(16).toImage());
        }
        // Without this, one and the same picture on all the buttons would pass the loop above.
        QVERIFY(child<QToolButton>(viewer, "btn3D")->icon().pixmap(16).toImage()
                != child<QToolButton>(viewer, "btnMove")->icon().pixmap(16).toImage());
    }

    // Rotate and Move make a drag on the chart turn the pies or move the plot; Normal leaves the
    // mouse to the chart.
    void dragsFollowTheMode()
    {
        TFGraph viewer(*db, source);
        choose(viewer, 505);
        fill(3, 2);
        viewer.pcbGraphSelectChange(2);
        viewer.RefreshGraphClick();
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        ChartHost *chart = viewer.currentChart();
        QCOMPARE(chart->objectName(), QStringLiteral("chartPie"));
        // The events go to the viewport, because a graphics view gets its mouse input there. The
        // drag moves in two steps, first to the half and then to the full distance.
        const auto dragAcross = [chart](int pixels) {
            QWidget *surface = chart->viewport();
            const QPoint from = surface->rect().center();
            QTest::mousePress(surface, Qt::LeftButton, {}, from);
            QTest::mouseMove(surface, from + QPoint(pixels / 2, 0));
            QTest::mouseMove(surface, from + QPoint(pixels, 0));
            QTest::mouseRelease(surface, Qt::LeftButton, {}, from + QPoint(pixels, 0));
        };
        viewer.setMode(TFGraph::Mode::Rotate);
        dragAcross(30);
        // One pixel across turns the pies by one degree.
        QCOMPARE(chart->pieStartAngle(), 30);
        viewer.setMode(TFGraph::Mode::Move);
        dragAcross(40);
        // A drag in Move mode must leave the angle from the earlier turn alone.
        QCOMPARE(chart->pieStartAngle(), 30);
        QCOMPARE(chart->drag(), ChartHost::Drag::Move);
        viewer.setMode(TFGraph::Mode::Normal);
        QCOMPARE(chart->drag(), ChartHost::Drag::None);
        // The mode is set while the bars are in front. The pies last had Drag::None, so finding
        // Rotate on them shows that a chart takes over the current mode when it comes to the
        // front.
        viewer.pcbGraphSelectChange(0);
        viewer.setMode(TFGraph::Mode::Rotate);
        viewer.pcbGraphSelectChange(2);
        QCOMPARE(viewer.currentChart()->drag(), ChartHost::Drag::Rotate);
    }

    void chartEditor()
    {
        TFGraph viewer(*db, source);
        choose(viewer, 505);
        fill(3, 2);
        viewer.RefreshGraphClick();
        ChartEditor editor(viewer.currentChart()->chart());
        QCOMPARE(editor.windowTitle(), QStringLiteral("Chart Editor"));
        child<QLineEdit>(editor, "edtTitle")->setText(QStringLiteral("My title"));
        child<QCheckBox>(editor, "cbLegendVisible")->setChecked(false);
        // Row 1 is the second series, S1, and the background of column 1 is its colour; after
        // apply() the same colour is read from barSets()[1].
        child<QTableWidget>(editor, "grdSeries")->item(1, 1)->setBackground(QColor(Qt::black));
        child<QLineEdit>(editor, "edtAxisFormat")->setText(QStringLiteral("%.1f"));
        editor.apply();
        QChart *chart = viewer.currentChart()->chart();
        QCOMPARE(chart->title(), QStringLiteral("My title"));
        QVERIFY(!chart->legend()->isVisible());
        QCOMPARE(qobject_cast<QBarSeries *>(chart->series().first())->barSets()[1]->color(), QColor(Qt::black));
        QCOMPARE(qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).first())->labelFormat(), QStringLiteral("%.1f"));
    }

    void printsOnePage()
    {
        TFGraph viewer(*db, source);
        choose(viewer, 505);
        fill(3, 2);
        viewer.RefreshGraphClick();
        viewer.resize(1000, 680);
        viewer.show(); // printed as shown
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("graph.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        QVERIFY(viewer.printChart(printer));
        // pdfinfo and pdftotext must be installed and on the path. If one cannot be started,
        // waitForFinished() returns false and the test fails.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {file});
        QVERIFY(info.waitForFinished());
        // The word boundary keeps a count such as 12 from passing as 1.
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
        QProcess text;
        // The dash sends the text to standard output instead of a file.
        text.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // pdftotext finds only real text, so a title painted as part of a picture would fail here.
        QVERIFY2(printed.contains(QStringLiteral("Employee Hired In Per Day")), qPrintable(printed));

        // A printer that cannot be opened is reported; the chart stays.
        QPrinter broken(QPrinter::HighResolution);
        broken.setOutputFormat(QPrinter::PdfFormat);
        broken.setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/graph.pdf")));
        QVERIFY(!viewer.printChart(broken));
        QVERIFY(!ui->dialogs.isEmpty());
        QVERIFY(ui->dialogs.last().text.contains(QStringLiteral("GraphForm.BtnPrintClick")));
        QVERIFY(!viewer.currentChart()->chart()->series().isEmpty());
    }
};

QTEST_MAIN(TestGraphDisplay)
#include "tst_graphdisplay.moc"
