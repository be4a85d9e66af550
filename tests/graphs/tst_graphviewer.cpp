// The graph viewer: what it shows when it opens, choosing graphs and groups in the tree, the
// date presets, processing a graph onto its chart, and the window opener.

#include "GraphTestSource.h"
#include "ScriptedUiServices.h"
#include "TestDatabase.h"
#include "ViewerTestHelpers.h"

#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "graphs/chart/ChartHost.h"
#include "graphs/viewer/GraphViewerOpener.h"
#include "graphs/viewer/TFGraph.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/MemIniFile.h"
#include "engine/MemTable.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DataTreeList.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using ViewerTest::child;
using ViewerTest::choose;

// Each test builds its own viewers on the one database taken in initTestCase and reads them
// through child widgets found by object name. The catalogue table and the window openers are
// global, so the test that changes them also resets them.
class TestGraphViewer : public QObject
{
    Q_OBJECT
    std::unique_ptr<ViewerTest::Setting> setting;
    Engine::Database *db = nullptr;
    std::unique_ptr<ScriptedUiServices> ui;
    // Only processingDrawsTheChart fills and uses this source; the other viewers built directly
    // here get a NoChartSource.
    GraphTestSource source;

private slots:
    void initTestCase()
    {
        setting = std::make_unique<ViewerTest::Setting>();
        db = setting->db;
        // Set before a viewer exists, because the window title checked below ends with this code.
        AppState::instance().userCode = QStringLiteral("JSMITH");
    }

    // A fresh instance for each test keeps ui->dialogs from counting the dialogs of an earlier
    // test.
    void init() { ui = std::make_unique<ScriptedUiServices>(); }
    void cleanup() { ui.reset(); }

    void opensOnTheCatalogue()
    {
        // Declared before the viewer, so it is destroyed after it. The other tests keep the same
        // order.
        NoChartSource none;
        TFGraph viewer(*db, none);
        QVERIFY(viewer.windowTitle().endsWith(QStringLiteral(" Graph Viewer - User is JSMITH")));
        auto *tree = child<Toolkit::DataTreeList>(viewer, "DBTreeView");
        QAbstractItemModel *model = tree->model();
        QCOMPARE(model->rowCount(), 1); // "Standard Graphs"
        const QModelIndex root = model->index(0, 0);
        QCOMPARE(model->data(root).toString(), QStringLiteral("Standard Graphs"));
        QCOMPARE(model->rowCount(root), 12);
        QVERIFY(tree->isExpanded(root));
        // A graph whose group is not offered stands at the top level.
        TovrinCommon::FormInfo[2].Visible = false;
        // The flag is off while this second viewer is built, so its tree is filled from the
        // changed table. Graph 502 must then have no parent index, and key 10 must be missing
        // altogether.
        NoChartSource other;
        TFGraph hidden(*db, other);
        auto *hiddenTree = child<Toolkit::DataTreeList>(hidden, "DBTreeView");
        QVERIFY(!hiddenTree->treeModel()->indexOfKey(QStringLiteral("502")).parent().isValid());
        QVERIFY(!hiddenTree->treeModel()->indexOfKey(QStringLiteral("10")).isValid());
        // The table is shared by the whole program, so the entry is switched back on before later
        // tests build their viewers.
        TovrinCommon::FormInfo[2].Visible = true;
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Graph Description"));
        // property() gives an invalid variant for an unknown name and toInt() turns that into 0,
        // so a missing help context fails here too.
        QCOMPARE(tree->property("helpContext").toInt(), 3100);

        auto *name = child<QLabel>(viewer, "pnlGraphName");
        QCOMPARE(name->text(), QStringLiteral("No Options"));
        QCOMPARE(name->palette().color(QPalette::Window), QColor(187, 187, 187));
        // -1 stands for no graph chosen; the "No Options" caption and the disabled Process button
        // go with it.
        QCOMPARE(viewer.graphCode(), -1);
        QVERIFY(!child<QToolButton>(viewer, "BtnProcess")->isEnabled());
        QCOMPARE(child<QToolButton>(viewer, "BtnProcess")->property("helpContext").toInt(), 3510);
        QCOMPARE(child<QToolButton>(viewer, "BtnProcess")->toolTip(), QStringLiteral("Process graph"));
        QCOMPARE(child<QToolButton>(viewer, "BtnProcess")->statusTip(), QStringLiteral("Processes and displays graph"));
        QCOMPARE(child<Toolkit::DBDateEdit>(viewer, "dateFrom")->selectedDate(), QDate(2024, 3, 1));
        QCOMPARE(child<Toolkit::DBDateEdit>(viewer, "dateTo")->selectedDate(), QDate(2024, 3, 31));
        auto *types = child<QComboBox>(viewer, "pcbGraphSelect");
        QCOMPARE(types->count(), 4);
        QCOMPARE(types->itemText(3), QStringLiteral("Area"));
        QCOMPARE(types->itemData(3).toInt(), 3);
        // This test never shows the viewer, so isVisible() would not tell the children apart.
        // isHidden() reports whether the bar itself was hidden.
        for (const char *bar : {"pageScrollbarBar", "pageScrollbarLine", "pageScrollbarPie", "pageScrollbarArea"})
            QVERIFY(child<QScrollBar>(viewer, bar)->isHidden());
        // The lookup is for plain QObjects, so only the object name counts, and QVERIFY2 prints
        // the name that was not found. Renaming one of these widgets means changing this list.
        for (const char *component : {"pnlLeft", "pnlOptions", "pnlDateChoices", "lblDateRange", "cbDateAll", "sbDatePeriod",
                                      "lblXRange", "pnlXRange", "cbEvenTime", "dbTimePeriod", "pnlPrimaryChoices",
                                      "lblGroupPrimary", "dbGroupPrimary", "dbGroupPrimaryOther", "cbGroupPrimaryAllSeries",
                                      "pnlSecondaryChoices", "lblGroupSecondary", "dbGroupSecondary",
                                      "cbGroupSecondaryAllSeries", "pnlGroupSecondaryItem", "cbGroupSecondaryItem",
                                      "dbGroupSecondaryBelongTo", "dbGroupSecondaryItem", "BtnFullPage", "btnFullPage2",
                                      "BtnPrint", "btnExtended", "btnExtended2", "pageNavigator", "PnlPreview", "chartPages",
                                      "chartBar", "chartLine", "chartPie", "chartArea", "pnlOptionsExtended",
                                      "pnlButtonOptions", "chartCommander", "chartCommander2", "GStatusBar1", "btnErrorMsg"})
            QVERIFY2(viewer.findChild<QObject *>(QLatin1String(component)), component);
    }

    void choosingNodes()
    {
        NoChartSource none;
        TFGraph viewer(*db, none);
        // 505 is a graph and 10 a group. Choosing the group afterwards has to undo what the graph
        // set, so that a graph chosen earlier can no longer be processed.
        choose(viewer, 505);
        QCOMPARE(viewer.graphCode(), 505);
        QCOMPARE(child<QLabel>(viewer, "pnlGraphName")->text(), QStringLiteral("Hired In"));
        QVERIFY(child<QToolButton>(viewer, "BtnProcess")->isEnabled());
        QVERIFY(child<QComboBox>(viewer, "pcbGraphSelect")->isEnabled());
        choose(viewer, 10);
        QCOMPARE(viewer.graphCode(), -1);
        QCOMPARE(child<QLabel>(viewer, "pnlGraphName")->text(), QStringLiteral("No Options"));
        QVERIFY(!child<QToolButton>(viewer, "BtnProcess")->isEnabled());
    }

    void datePresets()
    {
        NoChartSource none;
        TFGraph viewer(*db, none);
        // Preset 15 is last week, counted from Sunday to Saturday: 25 February to 2 March 2024 is
        // the week before the one that starts on 3 March.
        viewer.assignDates(15);
        QCOMPARE(child<Toolkit::DBDateEdit>(viewer, "dateFrom")->selectedDate(), QDate(2024, 2, 25));
        QCOMPARE(child<Toolkit::DBDateEdit>(viewer, "dateTo")->selectedDate(), QDate(2024, 3, 2));
        // Tag 0 has no period of its own, so the dates of the preset before it stay in the
        // pickers.
        viewer.assignDates(0);
        QCOMPARE(child<Toolkit::DBDateEdit>(viewer, "dateFrom")->selectedDate(), QDate(2024, 2, 25));
        // "All?" ticked: the pickers rest; unticked they take input.
        QVERIFY(!child<Toolkit::DBDateEdit>(viewer, "dateFrom")->isEnabled());
        // Unticking must leave the dates alone: choices() still starts at 25 February, now with
        // all set to false.
        child<QCheckBox>(viewer, "cbDateAll")->setChecked(false);
        QVERIFY(child<Toolkit::DBDateEdit>(viewer, "dateFrom")->isEnabled());
        QCOMPARE(viewer.choices().dates.from, QDate(2024, 2, 25));
        QVERIFY(!viewer.choices().dates.all);
    }

    void processingDrawsTheChart()
    {
        TFGraph viewer(*db, source);
        // The rows must be in place before RefreshGraphClick runs. They hold three groups, North,
        // South and West, over two months.
        source.fill(*db, {{QStringLiteral("M1 Y2024"), QStringLiteral("North"), 5}, {QStringLiteral("M2 Y2024"), QStringLiteral("South"), 4},
                          {QStringLiteral("M2 Y2024"), QStringLiteral("West"), 1}});
        choose(viewer, 505);
        viewer.RefreshGraphClick();
        QCOMPARE(viewer.lastPlot().outcome, ChartPlot::Drawn);
        QVERIFY(!child<QWidget>(viewer, "chartPages")->isHidden());
        QVERIFY(child<QToolButton>(viewer, "BtnPrint")->isEnabled());
        // The test picks no chart type, so this is the one a viewer starts with.
        QCOMPARE(viewer.currentChart()->objectName(), QStringLiteral("chartBar"));
        // A Qt Charts bar series holds many bar sets, so three groups add sets and not series, and
        // the count stays 1.
        QCOMPARE(viewer.currentChart()->chart()->series().size(), 1); // one bar series of three sets
        QCOMPARE(viewer.currentChart()->chart()->title(), QStringLiteral("Employee Hired In Per Day"));

        // A source without data must end in a dialog and leave the chart pages hidden. ui serves
        // both viewers of this test, so a size of 1 also proves that the drawn graph raised no
        // dialog.
        NoChartSource none;
        TFGraph idle(*db, none);
        choose(idle, 505);
        idle.RefreshGraphClick();
        QCOMPARE(ui->dialogs.size(), 1);
        QCOMPARE(ui->dialogs[0].lines.value(0), QStringLiteral("No graph data to display"));
        QVERIFY(child<QWidget>(idle, "chartPages")->isHidden());
    }

    void openerMakesOneViewer()
    {
        GraphViewer::install();
        QVERIFY(WindowOpeners::open(QStringLiteral("FGraph")));
        QVERIFY(WindowOpeners::formIsOpen(QStringLiteral("FGraph")));
        TFGraph *viewer = nullptr;
        // topLevelWidgets() lists hidden windows as well, so the same search further down would
        // count a second viewer even if it was not shown.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("FGraph"))
                viewer = qobject_cast<TFGraph *>(window);
        QVERIFY(viewer);
        viewer->showMinimized();
        // Closing has to hide the window, not delete it: the pointer is used again below, and the
        // next open() must bring back the same object.
        viewer->close();
        QVERIFY(viewer->isHidden());
        QVERIFY(WindowOpeners::open(QStringLiteral("FGraph")));
        int viewers = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            viewers += window->objectName() == QLatin1String("FGraph");
        QCOMPARE(viewers, 1);
        QVERIFY(viewer->isVisible());
        // An empty opener is installed under the name before the window goes. The test deletes the
        // window itself because close() only hid it.
        WindowOpeners::install(QStringLiteral("FGraph"), {});
        delete viewer;
    }
};

// QTEST_MAIN supplies the QApplication that must exist before a widget can be built.
QTEST_MAIN(TestGraphViewer)
#include "tst_graphviewer.moc"
