// Pictures of the record windows: every kind's first page and every employee page, drawn
// offscreen over the shared HR record. With PS_SCREENSHOT_DIR set the pictures are written
// there as PNG files to look at; the test itself checks that each page draws at a size an
// office screen holds and that its controls fit inside the window.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/ScreenState.h"
#include "screens/record/KindForm.h"
#include "screens/record/KindForms.h"
#include "screens/record/window/RecordWindowRoutines.h"
#include "screens/record/window/TFSub.h"
#include "shared/LocationFile.h"
#include "shared/ShareState.h"

#include <QDir>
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

private:
    LocationSettings settings() const;

    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TCommonTables> m_common;
    std::unique_ptr<TCustomTables> m_custom;
    Engine::MemTable m_memForm, m_memTab;
};

void TestRecordScreens::initTestCase()
{
    PS_REQUIRE_BACKEND();
    m_fixture = std::make_unique<HrFixture>();
    for (const char *database : {"DBCommon", "DBCustom"})
        m_fixture->createTables(QLatin1String(database));
    m_common = std::make_unique<TCommonTables>(TCommonTables::Security{});
    QVERIFY(m_common->create());
    m_custom = std::make_unique<TCustomTables>(settings());
    QVERIFY(m_custom->create());
    FormCatalogue::defineFormTable(m_memForm);
    FormCatalogue::defineTabTable(m_memTab);
    FormCatalogue::load(m_memForm, m_memTab, m_fixture->options());
    AdministrationServices::values().UserRights = Rights::all(true);
    ShareState::instance().UserViewWhich = 1;
}

void TestRecordScreens::cleanupTestCase()
{
    Custom::FreeKindForms();
    AdministrationServices::values() = {};
    ShareState::instance().UserViewWhich = 0;
    ScreenState::instance() = ScreenState{};
    AppState::instance().currentRecordKind = 0;
    AppState::instance().openRecordWindows = 0;
    AppState::instance().kindTablesOpened.fill(false);
    m_custom.reset();
    m_common.reset();
    m_fixture.reset();
}

LocationSettings TestRecordScreens::settings() const
{
    return m_fixture->locationSettings();
}

void TestRecordScreens::pagesDraw_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    for (int tab = 1; tab <= 9; ++tab)
        QTest::addRow("2-%d", tab) << 2 << tab;
    for (int kind = 3; kind <= 12; ++kind)
        QTest::addRow("%d-1", kind) << kind << 1;
    QTest::newRow("7-3") << 7 << 3;
    QTest::newRow("3-1 status") << 3 << 1;
}

void TestRecordScreens::pagesDraw()
{
    QFETCH(int, kind);
    QFETCH(int, tab);
    ScreenState::instance().CurrentKindSlot = kind;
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
    const QString folder = qEnvironmentVariable("PS_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QString name = QStringLiteral("%1/record_%2_%3").arg(folder).arg(kind, 2, 10, QLatin1Char('0')).arg(tab);
        if (QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("status")))
            name += QStringLiteral("_status");
        QVERIFY(picture.save(name + QStringLiteral(".png")));
    }
    QVERIFY(window.FormCloseQuery());
}

QTEST_MAIN(TestRecordScreens)
#include "tst_recordscreens.moc"
