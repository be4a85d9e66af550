// The viewer's grouping choices and chart titles: the primary lists and the controls they show,
// the location levels and the one location, and the title lines of the drawn graph.

#include "HrFixture.h"
#include "ViewerTestHelpers.h"

#include "foundation/neighbours/AdministrationServices.h"
#include "graphs/choices/GraphChoiceTables.h"
#include "graphs/source/GraphCustom.h"
#include "graphs/viewer/TFGraph.h"
#include "platform/AppState.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/MemIniFile.h"
#include "engine/MemTable.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataTreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

using ViewerTest::child;

namespace {

// Drives the graph viewer through its own controls, found by name, and checks the lists they
// offer, which of them show, the choices read back and the titles of the drawn graph. Each test
// makes a viewer with viewer(), picks a graph with choose() and sets the groupings with primary()
// and level(). init() gives every test a new database and three location levels, and the catalogue
// is loaded once for all. The last test calls the title function directly, without a viewer.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class TestGraphChoices : public QObject
{
    Q_OBJECT
    std::unique_ptr<HrFixture> fixture;
    // Filled once in initTestCase() and kept for the life of the test object, as all the tests use
    // the same catalogue.
    Engine::MemTable memForm, memTab;
    GraphCustom source;
    QString maxAreaLevel;

    std::unique_ptr<TFGraph> viewer()
    {
        auto graph = std::make_unique<TFGraph>(*fixture->database(QStringLiteral("DBCustom")), source);
        // The lookups are set before FormActivate(). The first returns the field name itself, so
        // the lists show names such as EmploymentType whatever captions the database holds. The
        // second reads maxAreaLevel at the time of the call, which lets a test change it after the
        // viewer exists.
        graph->setChoiceLookups([](const QString &, const QString &field) { return field; }, [this] { return maxAreaLevel; });
        graph->FormActivate();
        return graph;
    }

    static void choose(TFGraph &viewer, int code)
    {
        ViewerTest::choose(viewer, code);
        // Shows that the viewer followed the tree. A failure returns from this helper only, so the
        // test itself carries on.
        QCOMPARE(viewer.graphCode(), code);
    }

    static void primary(TFGraph &viewer, int t)
    {
        auto *box = child<QComboBox>(viewer, "dbGroupPrimary");
        box->setCurrentIndex(t);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the signal is sent by hand. Without it the viewer would not react as it does to a click.
        emit box->activated(t);
    }

    static void level(TFGraph &viewer, int level)
    {
        auto *box = child<QComboBox>(viewer, "dbGroupSecondary");
        box->setCurrentIndex(level);
        // Same as in primary(): the signal plays the user's part.
        emit box->activated(level);
    }

private slots:
    void initTestCase()
    {
        FormCatalogue::defineFormTable(memForm);
        FormCatalogue::defineTabTable(memTab);
        FormCatalogue::load(memForm, memTab, MemIniFile());
    }

    void init()
    {
        // A new fixture for each test, so that no test sees another's rows. The viewer works on
        // this database, so it must be gone before cleanup() drops the fixture; as a local of the
        // test it is.
        fixture = std::make_unique<HrFixture>();
        fixture->addGraphRecords();
        AdministrationServices::values().UserRights = QString(571, QLatin1Char('Y'));
        AdministrationServices::optionsInForce().StructureActive = true;
        // Three levels to match the three names set next.
        AdministrationServices::optionsInForce().LevelCount = 3;
        AppState::instance().locationLevelNames = {QStringLiteral("Region"), QStringLiteral("Site"), QStringLiteral("Section")};
        maxAreaLevel = QStringLiteral("3");
    }
    void cleanup()
    {
        // The options are shared by the process, so the defaults go back here even when a test
        // switched the structure off or failed halfway.
        AdministrationServices::optionsInForce() = AdministrationServices::OptionsInForce();
        fixture.reset();
    }

    void locationLevels()
    {
        auto graph = viewer();
        // The entry for none takes index 0, so the index of each other entry is the level number:
        // Region 1, Site 2, Section 3.
        QCOMPARE(itemsOf(child<QComboBox>(*graph, "dbGroupSecondary")), (QStringList{" none", "Region", "Site", "Section"}));
        QCOMPARE(child<QLabel>(*graph, "lblGroupSecondary")->text(), QStringLiteral("Group By Loc Level"));
        QCOMPARE(child<QLabel>(*graph, "lblGroupSecondaryItem")->text(), QStringLiteral("For Location (or belonging to)"));
        QCOMPARE(child<QComboBox>(*graph, "dbGroupSecondary")->statusTip(), QStringLiteral("Location Structure Grouping Choice"));
        QCOMPARE(child<Toolkit::DBLookupCombo>(*graph, "dbGroupSecondaryItem")->selectedColumns(),
                 (QStringList{"name\t20\tName", "parents\t60\tParents"}));
        QVERIFY(child<QWidget>(*graph, "pnlGroupSecondaryItem")->isHidden());
        level(*graph, 3);
        auto *belongTo = child<QComboBox>(*graph, "dbGroupSecondaryBelongTo");
        QCOMPARE(itemsOf(belongTo), (QStringList{"Region", "Site", "Section"}));
        // This list has no entry for none, so its index is one less than the level: level 3 gives
        // index 2, Section.
        QCOMPARE(belongTo->currentIndex(), 2);
        QVERIFY(!child<QWidget>(*graph, "pnlGroupSecondaryItem")->isHidden());

        // Level 1 of it lists the level-1 locations in their description order.
        belongTo->setCurrentIndex(0);
        emit belongTo->activated(0);
        auto *item = child<Toolkit::DBLookupCombo>(*graph, "dbGroupSecondaryItem");
        // Has the combo fill its list before the items are read.
        item->ensureList();
        QCOMPARE(itemsOf(item), (QStringList{"Head Office", "Northern"}));

        // The open viewer takes up the changed option on the next FormActivate(), which must both
        // shorten the list and hide the controls for one location.
        AdministrationServices::optionsInForce().StructureActive = false;
        graph->FormActivate();
        QCOMPARE(itemsOf(child<QComboBox>(*graph, "dbGroupSecondary")), QStringList{" none"});
        QVERIFY(child<QWidget>(*graph, "pnlGroupSecondaryItem")->isHidden());
        QVERIFY(child<QLabel>(*graph, "lblGroupSecondaryItem")->isHidden());
    }

    void primaryControls()
    {
        auto graph = viewer();
        choose(*graph, 505);
        QCOMPARE(itemsOf(child<QComboBox>(*graph, "dbGroupPrimary")),
                 (QStringList{" none", "EmploymentType", "Class", "Sex", "@Age"}));
        auto *other = child<QComboBox>(*graph, "dbGroupPrimaryOther");
        QVERIFY(other->isHidden());
        // Index 4 is @Age, the one entry tried here that needs a second choice, the width of the
        // bands. Index 2, Class, hides that box again and offers all series instead.
        primary(*graph, 4);
        QVERIFY(!other->isHidden());
        QCOMPARE(other->currentText(), QStringLiteral("Year"));
        QVERIFY(child<QCheckBox>(*graph, "cbGroupPrimaryAllSeries")->isHidden());
        primary(*graph, 2);
        QVERIFY(other->isHidden());
        QVERIFY(!child<QCheckBox>(*graph, "cbGroupPrimaryAllSeries")->isHidden());

        choose(*graph, 1502);
        // For graph 1502 the second box holds the measures instead of age bands. The pointer is
        // still good, as the viewer refills the same box.
        for (int t : {0, 1, 3}) {
            primary(*graph, t);
            QVERIFY(child<QWidget>(*graph, "pnlDateChoices")->isHidden());
            QCOMPARE(itemsOf(other), (QStringList{"Count", "# Total", "# Avg", "% Total", "% Avg"}));
        }
        choose(*graph, 3002); // as of: no To date, no "All?"
        QCOMPARE(child<QLabel>(*graph, "lblDateRange")->text(), QStringLiteral("As Of"));
        QVERIFY(child<QWidget>(*graph, "dateTo")->isHidden());
        QVERIFY(!child<QCheckBox>(*graph, "cbDateAll")->isChecked());

        choose(*graph, 6102);
        QCOMPARE(child<QComboBox>(*graph, "dbTimePeriod")->currentText(), QStringLiteral("Month"));
        QCOMPARE(child<QComboBox>(*graph, "dbGroupPrimary")->count(), 12); // no compensation action
    }

    void areaLevels()
    {
        auto graph = viewer();
        choose(*graph, 6402);
        QCOMPARE(child<QLabel>(*graph, "lblGroupPrimary")->text(), QStringLiteral("Filter By"));
        // One entry for each level up to the text 3 that the lookup returns.
        QCOMPARE(itemsOf(child<QComboBox>(*graph, "dbGroupPrimary")), (QStringList{"Level 1", "Level 2", "Level 3"}));
        maxAreaLevel.clear(); // an empty area table
        // Going to another graph and back has the list made again, now with the empty lookup.
        choose(*graph, 505);
        choose(*graph, 6402);
        QCOMPARE(child<QComboBox>(*graph, "dbGroupPrimary")->count(), 0);
        // An empty combo box has the index -1, and the choices pass it on as it is.
        QCOMPARE(graph->choices().primary, -1); // and no statement is made
        // A text of blanks counts as no level, the same as an empty one.
        QVERIFY(GraphChoiceTables::areaLevels(QStringLiteral(" ")).isEmpty());
    }

    void titles()
    {
        auto graph = viewer();
        choose(*graph, 502);
        primary(*graph, 3);
        graph->RefreshGraphClick();
        QCOMPARE(graph->titleLines(), QStringList{"Nbr of People Count By Sex"});

        choose(*graph, 505);
        auto *period = child<QComboBox>(*graph, "dbTimePeriod");
        period->setCurrentIndex(GraphTime::Month);
        level(*graph, 2);
        // The box stands for all locations; unticked, the one location picked below counts.
        child<QCheckBox>(*graph, "cbGroupSecondaryItem")->setChecked(false);
        auto *item = child<Toolkit::DBLookupCombo>(*graph, "dbGroupSecondaryItem");
        // The combo is set by the location's code as text, not by its name.
        item->setValue(QString::number(HrFixture::OBrienYard));
        // The path runs from level 1 down to the chosen location, though the title names only the
        // last. The apostrophe in the name also has to survive the making of the statement.
        QCOMPARE(graph->choices().chosenLocation, (QStringList{"Head Office", "O'Brien Yard"}));
        graph->RefreshGraphClick();
        QCOMPARE(graph->lastPlot().outcome, ChartPlot::Drawn);
        QCOMPARE(graph->titleLines(), (QStringList{"Employee Hired In Per Month", "For Site = O'Brien Yard"}));
        // One location leaves one series, here with two points of one hiring each.
        QCOMPARE(graph->lastPlot().series.size(), 1);
        QCOMPARE(graph->lastPlot().series[0].values, (QList<double>{1, 1}));
    }

    void titleTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("t");
        QTest::addColumn<QString>("title");
        // The title parts are single letters, so each expected text shows where a part lands and
        // when it is left out: 502 with t at 0 has neither P nor the period.
        QTest::newRow("502 none") << 502 << 0 << "N Count";
        QTest::newRow("502 band") << 502 << 4 << "N Count By P Per Year";
        QTest::newRow("1502") << 1502 << 0 << "Employee N X As of 05/03/2024";
        QTest::newRow("3002") << 3002 << 1 << "N By P As of 05/03/2024";
        QTest::newRow("5202") << 5202 << 0 << "N As of 05/03/2024";
        QTest::newRow("6104 age") << 6104 << 11 << "Incident N By P (X) Per Year";
        QTest::newRow("6104 category") << 6104 << 2 << "Incident N By P Per Year";
        QTest::newRow("6204") << 6204 << 1 << "Equipment N By P Per Year";
        // Two spaces, because the part in brackets ends with one and the next part starts with
        // one. With t at 3 nothing follows, and the closing space stays.
        QTest::newRow("6402 t 1") << 6402 << 1 << "Area N (X)  By P Per Year";
        QTest::newRow("6402 t 3") << 6402 << 3 << "Area N (X) ";
        QTest::newRow("4006") << 4006 << 1 << "N";
    }
    void titleTable()
    {
        QFETCH(int, code);
        QFETCH(int, t);
        QFETCH(QString, title);
        // The date is written by the default locale, and 05/03/2024 is 5 March only in a day-first
        // one. Without this line the result would depend on the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // Filled by position: the first four are all texts, so swapping two would still compile
        // and give a wrong title.
        const GraphChoiceTables::TitleParts parts{QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("X"),
                                                  QStringLiteral(" Per Year"), QDate(2024, 3, 5), t};
        QCOMPARE(GraphChoiceTables::firstTitleLine(code, parts), title);
    }
};

// The viewer is made of widgets, so this needs the full application object, unlike a test of
// tables alone.
QTEST_MAIN(TestGraphChoices)
#include "tst_graphchoices.moc"
