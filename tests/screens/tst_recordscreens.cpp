// Pictures of the record windows: every page of every kind, drawn
// offscreen over the shared HR record with the main window's list of the kind beside them, and
// a child page whose chosen tab filter leaves nothing. With PS_SCREENSHOT_DIR set the pictures
// are written there as PNG files to look at; the test itself checks that each page draws at a
// size an office screen holds and that its controls fit inside the window.

#include "RecordWindowFixture.h"
#include "TestBackend.h"

#include "data/modules/CustomTables.h"
#include "engine/Table.h"
#include "screens/main/KindLists.h"
#include "screens/main/ScreenState.h"
#include "screens/main/TFMain.h"
#include "screens/record/FormDeclarations.h"
#include "screens/record/KindForm.h"
#include "screens/record/KindForms.h"
#include "screens/record/TabFilters.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/record/window/TFSub.h"

#include <QDate>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

class TestRecordScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pagesDraw_data();
    void pagesDraw();
    void emptyFilteredPageDraws();

private:
    static void save(const QImage &picture, const QString &name);

    std::unique_ptr<RecordWindowFixture> m_fixture;
    std::unique_ptr<TFMain> m_main; // lends the record windows their lists
};

void TestRecordScreens::initTestCase()
{
    PS_REQUIRE_BACKEND();
    m_fixture = std::make_unique<RecordWindowFixture>();
    // The address and phone types, as a delivered database has them.
    const struct
    {
        int code;
        int list;
        const char *name;
    } types[] = {{100, 45, "Business"},   {101, 45, "Home"},        {105, 46, "Business"}, {106, 46, "Home"},
                 {110, 50, "Street"},     {111, 50, "Postal"},      {115, 51, "Phone"},    {116, 51, "Fax"}};
    for (const auto &type : types)
        m_fixture->addRow(QStringLiteral("TableCode"), {{"Code", type.code}, {"ParentCode", type.list},
                                                        {"DescriptionLong", type.name}, {"DescriptionShort", type.name}});
    // The address and phone texts the sets show, as the address window writes them.
    for (const auto &[table, memo, parts] : {std::tuple{"Address", "AddressMemo", QStringList{"Street1", "Suburb", "State"}},
                                             std::tuple{"Phone", "PhoneMemo", QStringList{"AreaCode", "Number"}}}) {
        auto &rows = m_fixture->table(QLatin1String(table));
        for (rows.first(); !rows.eof(); rows.next()) {
            QStringList text;
            for (const QString &part : parts)
                text << rows.fieldByName(part)->asString();
            rows.edit();
            rows.fieldByName(QLatin1String(memo))->setAsString(text.join(QLatin1Char(' ')).simplified());
            rows.post();
        }
    }
    // A course of the first employee, so that the education page and its status page draw.
    m_fixture->addRow(QStringLiteral("Education"), {{"Code", 1}, {"StaffCode", HrFixture::StaffSmith},
                                                    {"StartDate", QDate(2023, 3, 6)}, {"FinishDate", QDate(2023, 3, 10)},
                                                    {"RequestDate", QDate(2023, 2, 1)}, {"ApprovedYes", true}});
    QVERIFY(m_fixture->createModules());
    RecordWindow::install(); // the program's wiring: the pages follow the record
    m_main = std::make_unique<TFMain>();
}

void TestRecordScreens::cleanupTestCase()
{
    Custom::FreeKindForms(); // before the main window, whose lists the forms' windows borrowed
    m_main.reset();
    m_fixture.reset();
}

void TestRecordScreens::pagesDraw_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    for (int tab = 1; tab <= 9; ++tab)
        QTest::addRow("2-%d", tab) << 2 << tab;
    // Every page of the other kinds, as their forms declare them.
    for (int kind = 3; kind <= 12; ++kind)
        for (int tab = 1; tab <= int(RecordForms::kindFormDecl(kind)->pages.size()); ++tab)
            QTest::addRow("%d-%d", kind, tab) << kind << tab;
    QTest::newRow("3-1 status") << 3 << 1;
}

void TestRecordScreens::pagesDraw()
{
    QFETCH(int, kind);
    QFETCH(int, tab);
    ScreenState::instance().CurrentKindSlot = KindLists::KindViewIndex(kind);
    TFSub window(kind);
    QVERIFY(!window.creationFailed());
    window.resize(1000, 700);
    window.show();
    window.pageControl()->setCurrentIndex(tab - 1);
    if (QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("status")))
        if (auto *inner = window.kindForm()->controlAs<QTabWidget>(QStringLiteral("pcEducTrain")))
            inner->setCurrentIndex(1);
    QVERIFY(QTest::qWaitForWindowExposed(&window) || qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen");
    QCoreApplication::processEvents();
    const QImage picture = window.grab().toImage();
    QCOMPARE(picture.size(), QSize(1000, 700));
    // Nothing of the page is wider than the window: an office screen shows it without scrolling sideways.
    QWidget *page = window.pageControl()->currentWidget();
    if (window.pageControl()->isVisible())
        QVERIFY2(page->minimumSizeHint().width() <= window.pageControl()->width() + 2,
             qPrintable(QStringLiteral("%1 wide").arg(page->minimumSizeHint().width())));
    // Nor do its scrolling panels need to scroll sideways.
    for (const QScrollArea *scroll : page->findChildren<QScrollArea *>())
        if (scroll->isVisible())
            QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), qPrintable(scroll->objectName()));
    // The kind's records are listed beside the page.
    QVERIFY(window.listView() && window.listView()->isVisible());
    QString name = QStringLiteral("record_%1_%2").arg(kind, 2, 10, QLatin1Char('0')).arg(tab);
    if (QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("status")))
        name += QStringLiteral("_status");
    save(picture, name);
    QVERIFY(window.FormCloseQuery());
}

// The employee's skills with a tab chosen that no skill has: the list and its tabs stay, the
// details give way to "No Entries for selected filter".
void TestRecordScreens::emptyFilteredPageDraws()
{
    m_fixture->addRow(QStringLiteral("Skill"), {{"Code", 1}, {"StaffCode", HrFixture::StaffSmith}, {"Type", "Driving"}});
    m_fixture->custom().component(QStringLiteral("TStaffSkill"))->refresh();
    ScreenState::instance().CurrentKindSlot = 2;
    TFSub window(3);
    QVERIFY(!window.creationFailed());
    window.resize(1000, 700);
    window.show();
    QVERIFY(ScreenState::instance().CurrentMainTable->locate(QStringLiteral("Code"), HrFixture::StaffSmith));
    window.pageControl()->setCurrentIndex(4);
    auto *tabs = window.kindForm()->controlAs<QTabBar>(QStringLiteral("tbcSkillsTabFilter"));
    QVERIFY(tabs);
    {
        // Filled as the tab-filter command fills it.
        const QSignalBlocker quiet(tabs);
        for (const char *value : {"Driving", "Welding"})
            tabs->setTabData(tabs->addTab(QLatin1String(value)), QLatin1String(value));
        tabs->setProperty("tag", 2);
        tabs->show();
    }
    tabs->setCurrentIndex(2);
    QCoreApplication::processEvents();
    QWidget *details = window.kindForm()->pagePanels(5).last();
    QCOMPARE(Custom::entriesPanelCaption(details), QStringLiteral("No Entries for selected filter"));
    QVERIFY(tabs->isVisible());
    save(window.grab().toImage(), QStringLiteral("record_03_5_filtered"));
    tabs->setCurrentIndex(0);
    while (tabs->count() > 1)
        tabs->removeTab(1);
    tabs->hide();
    QVERIFY(window.FormCloseQuery());
}

void TestRecordScreens::save(const QImage &picture, const QString &name)
{
    const QString folder = qEnvironmentVariable("PS_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

QTEST_MAIN(TestRecordScreens)
#include "tst_recordscreens.moc"
