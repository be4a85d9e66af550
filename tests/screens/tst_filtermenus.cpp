// The main window's filter lines and "Tab filters" submenu as the current kind captions them:
// the lines of a kind with the stored one ticked, and the tab-filter entries of a grid with the
// one its tab control uses ticked.

#include "HrFixture.h"

#include "foundation/OptionsStore.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "screens/main/ScreenState.h"
#include "screens/main/TFMain.h"
#include "screens/record/TabFilters.h"
#include "shared/MemIniFile.h"
#include "shared/ShareState.h"
#include "toolkit/DataGrid.h"

#include <QAction>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

// QTest runs init and cleanup around each data row as well as each test function, so the rows of
// filterLinesOfTheKind each get a fresh fixture and main window.
class TestFilterMenus : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<HrFixture>();
        AdministrationServices::values().UserRights = Rights::all(true);
        AppState::instance().userCode = HrFixture::UserCode;
        ShareState::instance().ProductCode = QStringLiteral("HR");
        // These settings live in singletons that outlast a test, so a slot or filter number left
        // by an earlier row would otherwise decide what the next one sees.
        ScreenState::instance() = ScreenState();
        OptionsStore::UserIni().clear();
        m_main = std::make_unique<TFMain>();
    }

    void cleanup()
    {
        // The window goes before the fixture it was built on, the reverse of the order in init.
        m_main.reset();
        OptionsStore::UserIni().clear();
        AppState::instance().currentRecordKind = 0;
        AdministrationServices::values() = {};
        m_fixture.reset();
    }

    void filterLinesOfTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("ticked");
        // Lines count from 0, so the stored 3 ticks the fourth caption.
        QTest::newRow("structure, line 3")
            << 11 << 3
            << QStringList{"All Locations", "Active Locations", "Chosen Structure and Sub-ordinates",
                           "Chosen Structure and Sub-ordinates \u00bb Active Locations"}
            << "gridFilter3";
        QTest::newRow("hazards, the edited filter")
            << 6 << 9 << QStringList{"All Hazards", "Active Hazards"} << "gridFilterEdit";
        QTest::newRow("employees, nothing stored") << 3 << -1 << QStringList{"All Employees", "Non Terminated Employees"}
                                                   << "gridFilter0";
    }

    void filterLinesOfTheKind()
    {
        QFETCH(int, kind);
        QFETCH(int, stored);
        QFETCH(QStringList, captions);
        QFETCH(QString, ticked);
        AppState::instance().currentRecordKind = kind;
        ScreenState::instance().CurrentKindSlot = kind;
        // The single argument fills both places of the section name: kind 11 writes to
        // SelectGrid11_11.
        if (stored >= 0)
            OptionsStore::UserIni().writeInteger(QStringLiteral("SelectGrid%1_%1").arg(kind), QStringLiteral("FilterNumber"),
                                                 stored);
        Custom::AssignFilterLines();
        for (int line = 0; line < captions.size(); ++line) {
            QAction *entry = m_main->item(QStringLiteral("gridFilter%1").arg(line));
            QCOMPARE(entry->text(), captions.at(line));
            QVERIFY(entry->isVisible());
        }
        // Checks only that the expected entry is ticked, not that its neighbours are clear.
        QVERIFY(m_main->item(ticked)->isChecked());
    }

    void tabFilterEntriesOfTheGrid()
    {
        AppState::instance().currentRecordKind = 7;
        QWidget panel;
        auto *layout = new QVBoxLayout(&panel);
        auto *tabs = new QTabBar;
        // The tag is what the last tick check relies on: tag 2 on the tab bar has to tick
        // Tabfilter2.
        tabs->setProperty("tag", 2);
        layout->addWidget(tabs);
        auto *grid = new Toolkit::DataGrid;
        grid->setObjectName(QStringLiteral("incGrid2"));
        layout->addWidget(grid);
        // Shown by hand first, so that the loop over entries 4 to 9 proves the call hides a
        // leftover entry and does not merely find it hidden.
        m_main->item(QStringLiteral("Tabfilter5"))->setVisible(true);

        Custom::TabFilterMenu(grid);
        QVERIFY(m_main->item(QStringLiteral("Tabfiltering"))->isVisible());
        QVERIFY(m_main->item(QStringLiteral("Tabfilter0"))->isVisible());
        // Without a user alias: the default caption, else an empty but visible entry.
        QCOMPARE(m_main->item(QStringLiteral("Tabfilter1"))->text(), QStringLiteral("Action"));
        QCOMPARE(m_main->item(QStringLiteral("Tabfilter2"))->text(), QString());
        QVERIFY(m_main->item(QStringLiteral("Tabfilter3"))->isVisible());
        for (int n = 4; n <= 9; ++n)
            QVERIFY(!m_main->item(QStringLiteral("Tabfilter%1").arg(n))->isVisible());
        QVERIFY(m_main->item(QStringLiteral("Tabfilter2"))->isChecked());

        // Another kind's grid of that name keeps only "None".
        AppState::instance().currentRecordKind = 6;
        // The grid and tab bar are unchanged, so the kind alone, 6 in place of 7, makes entries 1
        // to 9 disappear.
        Custom::TabFilterMenu(grid);
        for (int n = 1; n <= 9; ++n)
            QVERIFY(!m_main->item(QStringLiteral("Tabfilter%1").arg(n))->isVisible());
    }

private:
    // Declared before the window because members are destroyed in reverse order, which keeps the
    // fixture alive until the window has gone.
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TFMain> m_main;
};

QTEST_MAIN(TestFilterMenus)
#include "tst_filtermenus.moc"
