// The child lists' tab controls in the record window over the real data modules: the chosen tab
// narrows the list to the main record and the tab's value, is stored per user (never while
// starting), the panels follow the rows, the issue pages pick their type, and the data module
// re-applies a handler by name.

#include "RecordWindowFixture.h"
#include "TestBackend.h"

#include "data/RecordWindowServices.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "screens/main/ScreenState.h"
#include "screens/record/FormSources.h"
#include "screens/record/KindForm.h"
#include "screens/record/KindForms.h"
#include "screens/record/TabFilters.h"
#include "screens/record/window/RecordWindowRoutines.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/record/window/TFSub.h"
#include "shared/MemIniFile.h"
#include "shared/ShareState.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

// Each test gets its own fixture and empty user options, so a tab index stored by one test cannot
// be restored in the next. The tests act on the real controls: setting the current tab fires the
// form's handler, and the outcome is read from the list's filter string, its rows and the panels.
class TestChildTabFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tabControlsHiddenUntilChosen();
    void chosenTabNarrowsTheList();
    void panelsFollowTheRows();
    void tagWithoutColumnKeepsTheFilter();
    void nothingStoredWhileStarting();
    void issuePagesPickTheirType();
    void dataModuleReappliesByName();

private:
    std::unique_ptr<TFSub> open(int kind);
    // Fills a tab control as the tab-filter commands do: "All" and one tab per value.
    static QTabBar *fill(TKindForm &form, const char *name, int tag, const QStringList &values);
    static Engine::DataSet &dataSet(const char *name);

    std::unique_ptr<RecordWindowFixture> m_fixture;
};

void TestChildTabFilters::initTestCase()
{
    PS_REQUIRE_BACKEND();
    RecordWindow::install();
}

void TestChildTabFilters::init()
{
    m_fixture = std::make_unique<RecordWindowFixture>();
    QVERIFY(m_fixture->createModules());
    // Emptied before a window opens, so that a read with the default -1 tells a tab that was never
    // stored from tab 0.
    OptionsStore::UserIni().clear();
}

void TestChildTabFilters::cleanup()
{
    OptionsStore::UserIni().clear();
    m_fixture.reset();
}

std::unique_ptr<TFSub> TestChildTabFilters::open(int kind)
{
    // The slot is set before the window is built, so that both name the same kind. The tests open
    // kind 2 for leave, 3 for skills and performance and 4 for issues.
    ScreenState::instance().CurrentKindSlot = kind;
    return std::make_unique<TFSub>(kind);
}

QTabBar *TestChildTabFilters::fill(TKindForm &form, const char *name, int tag, const QStringList &values)
{
    auto *tabs = form.controlAs<QTabBar>(QLatin1String(name));
    if (!tabs)
        return nullptr;
    // Signals stay blocked until the function returns, so neither the rebuilt tabs nor the jump to
    // tab 0 runs the filter handler. The first change the form notices is the one a test makes
    // afterwards.
    const QSignalBlocker quiet(tabs);
    tabs->setCurrentIndex(0);
    while (tabs->count() > 1)
        tabs->removeTab(1);
    for (const QString &value : values)
        tabs->setTabData(tabs->addTab(value), value);
    // The tag picks the column of the list to narrow: 2 gives Type for skills and Category for
    // leave, 1 gives PerformCode for performance and ItemCode for issues.
    tabs->setProperty("tag", tag);
    tabs->show();
    return tabs;
}

Engine::DataSet &TestChildTabFilters::dataSet(const char *name)
{
    return *RecordForms::formDataSet(QLatin1String(name));
}

// A page's tab control waits hidden until a tab filter is chosen for its list.
void TestChildTabFilters::tabControlsHiddenUntilChosen()
{
    // The list needs a row here, as an empty list under "All" has its panels hidden and the grid
    // would not be visible.
    m_fixture->addRow("Skill", {{"Code", 1}, {"StaffCode", HrFixture::StaffSmith}, {"Type", "Driving"}});
    auto window = open(3);
    window->show();
    // The tab index counts from 0 while the form numbers its pages from 1, so index 4 is the page
    // of dxDBGrid5 and of pagePanels(5).
    window->pageControl()->setCurrentIndex(4);
    TKindForm *form = window->kindForm();
    QVERIFY(form->control(QStringLiteral("dxDBGrid5"))->isVisible());
    for (const char *name : {"tbcEducationTabFilter", "tbcSkillsTabFilter"})
        QVERIFY2(form->control(QLatin1String(name))->isHidden(), name);
}

void TestChildTabFilters::chosenTabNarrowsTheList()
{
    m_fixture->addRow("Skill", {{"Code", 1}, {"StaffCode", HrFixture::StaffSmith}, {"Type", "Driving"}});
    m_fixture->addRow("Skill", {{"Code", 2}, {"StaffCode", HrFixture::StaffSmith}, {"Type", "First Aid"}});
    // Brown's row is the control: a filter on Type alone would find two Driving rows, and the one
    // expected below proves that the main record narrows the list as well.
    m_fixture->addRow("Skill", {{"Code", 3}, {"StaffCode", HrFixture::StaffBrown}, {"Type", "Driving"}});
    auto window = open(3);
    window->pageControl()->setCurrentIndex(4);
    QTabBar *tabs = fill(*window->kindForm(), "tbcSkillsTabFilter", 2, {"Driving", "First Aid"});
    QVERIFY(tabs);
    Engine::DataSet &skills = dataSet("TStaffSkill");

    tabs->setCurrentIndex(1);
    // The main record's condition comes first and the tab's value is appended with "and". Type is
    // text, so the value is quoted; a numeric column such as PerformCode takes it bare.
    QCOMPARE(skills.filter(), QStringLiteral("StaffCode = 1001 and Type = 'Driving'"));
    QCOMPARE(skills.recordCount(), 1);
    QCOMPARE(OptionsStore::UserIni().readInteger(QStringLiteral("dxDBGrid5_26"), QStringLiteral("TabFilterIndex"), -1), 1);

    tabs->setCurrentIndex(0);
    QCOMPARE(skills.filter(), QStringLiteral("StaffCode = 1001"));
    QCOMPARE(skills.recordCount(), 2);
    QCOMPARE(OptionsStore::UserIni().readInteger(QStringLiteral("dxDBGrid5_26"), QStringLiteral("TabFilterIndex"), -1), 0);
    QCOMPARE(TovrinCommon::LastError, QString());
}

void TestChildTabFilters::panelsFollowTheRows()
{
    m_fixture->addRow("Skill", {{"Code", 1}, {"StaffCode", HrFixture::StaffSmith}, {"Type", "Driving"}});
    auto window = open(3);
    window->show();
    window->pageControl()->setCurrentIndex(4);
    TKindForm *form = window->kindForm();
    QTabBar *tabs = fill(*form, "tbcSkillsTabFilter", 2, {"Driving", "Welding"});
    const QList<QWidget *> panels = form->pagePanels(5);
    QWidget *details = panels.last();
    // isVisibleTo asks whether a panel would show if its page did, so the answer does not hang on
    // which page is in front. One hidden panel is enough to make it false.
    auto shown = [&] {
        for (QWidget *panel : panels)
            if (!panel->isVisibleTo(form->page(5)))
                return false;
        return true;
    };

    // A chosen tab without rows keeps the tabs and the list, the details say why they are empty.
    tabs->setCurrentIndex(2);
    QCOMPARE(dataSet("TStaffSkill").recordCount(), 0);
    QVERIFY(shown());
    QCOMPARE(Custom::entriesPanelCaption(details), QStringLiteral("No Entries for selected filter"));
    const QWidget *group = form->control(QStringLiteral("pnlSkill"));
    QVERIFY(group);
    QVERIFY(!group->isVisibleTo(form->page(5)));

    // Rows again: the details come back, the caption goes.
    tabs->setCurrentIndex(1);
    QVERIFY(shown());
    QCOMPARE(Custom::entriesPanelCaption(details), QString());
    QVERIFY(group->isVisibleTo(form->page(5)));

    // No rows under "All": only the "NO ENTRIES" background is left.
    m_fixture->table("Skill").first();
    m_fixture->table("Skill").deleteRecord();
    // The row was deleted through the fixture's own table, so the form's data set is refreshed to
    // see the loss. The move from tab 1 to 0 is then a real change and runs the handler.
    dataSet("TStaffSkill").refresh();
    tabs->setCurrentIndex(0);
    for (QWidget *panel : panels)
        QVERIFY(!panel->isVisibleTo(form->page(5)));
    QVERIFY(form->entriesBackground(5)->isVisibleTo(form->page(5)));
}

void TestChildTabFilters::tagWithoutColumnKeepsTheFilter()
{
    m_fixture->addRow("Performance", {{"Code", 1}, {"StaffCode", HrFixture::StaffSmith}, {"PerformCode", 7}});
    auto window = open(3);
    window->pageControl()->setCurrentIndex(2);
    QTabBar *tabs = fill(*window->kindForm(), "tbcPerformanceTabFilter", 1, {"7", "8"});
    tabs->setCurrentIndex(1);
    Engine::DataSet &performance = dataSet("TStaffPerformance");
    QCOMPARE(performance.filter(), QStringLiteral("StaffCode = 1001 and PerformCode = 7"));
    // Tab filter 2 names no column of the performance table.
    tabs->setProperty("tag", 2);
    // Going from tab 1 to tab 2 fires the handler with the new tag. Since that finds no column,
    // the old condition on 7 stays in force although the chosen tab holds 8.
    tabs->setCurrentIndex(2);
    QCOMPARE(performance.filter(), QStringLiteral("StaffCode = 1001 and PerformCode = 7"));
}

void TestChildTabFilters::nothingStoredWhileStarting()
{
    auto window = open(3);
    window->pageControl()->setCurrentIndex(4);
    QTabBar *tabs = fill(*window->kindForm(), "tbcSkillsTabFilter", 2, {"Driving"});
    // What the opening stored (the "All" tab, once the window was built) stays.
    const auto stored = [] {
        return OptionsStore::UserIni().readInteger(QStringLiteral("dxDBGrid5_26"), QStringLiteral("TabFilterIndex"), -1);
    };
    const qint64 before = stored();
    // Either nothing is stored yet (-1) or "All" is (0). A 1 here would make the comparison at the
    // end worthless, as tab 1 is the one chosen next.
    QVERIFY(before <= 0);
    {
        // The flag goes back to its former value at the end of the block. While it is set the tab
        // still filters the list; only the storing is left out.
        const ScopedValue<bool> starting(AppState::instance().starting, true);
        tabs->setCurrentIndex(1);
    }
    QCOMPARE(dataSet("TStaffSkill").filter(), QStringLiteral("StaffCode = 1001 and Type = 'Driving'"));
    QCOMPARE(stored(), before);
}

void TestChildTabFilters::issuePagesPickTheirType()
{
    m_fixture->addRow("Issue", {{"Code", 1}, {"StaffCode", HrFixture::StaffSmith}, {"Type", "G"}, {"ItemCode", 5}});
    // Both rows share item 5, so the Type condition alone tells them apart; the one row left on
    // the clothing page has to be Code 2.
    m_fixture->addRow("Issue", {{"Code", 2}, {"StaffCode", HrFixture::StaffSmith}, {"Type", "C"}, {"ItemCode", 5}});
    auto window = open(4);
    QTabBar *tabs = fill(*window->kindForm(), "tbcGeneralTabFilter", 1, {"5"});
    Engine::DataSet &issues = dataSet("TStaffIssue");
    window->pageControl()->setCurrentIndex(0);
    // The handler is called by name because fill was silent and page 0 may already be the current
    // one, in which case setting it emits nothing. The return value says that a handler was found.
    QVERIFY(Custom::TabFilterChange(QStringLiteral("TFIssue.tbcGeneralTabFilterChange")));
    QCOMPARE(issues.filter(), QStringLiteral("(Type = 'G') and (StaffCode = 1001)"));
    tabs->setCurrentIndex(1);
    QCOMPARE(issues.filter(), QStringLiteral("(Type = 'G') and (StaffCode = 1001) and ItemCode = 5"));
    // Turning to the clothing page re-applies the general page's tab control there.
    window->pageControl()->setCurrentIndex(1);
    QCOMPARE(issues.filter(), QStringLiteral("(Type = 'C') and (StaffCode = 1001) and ItemCode = 5"));
    QCOMPARE(issues.recordCount(), 1);
    QCOMPARE(issues.fieldByName(QStringLiteral("Code"))->asInteger(), 2);
}

void TestChildTabFilters::dataModuleReappliesByName()
{
    auto window = open(2);
    fill(*window->kindForm(), "tbcLeaveTabFilter", 2, {"Paid"})->setCurrentIndex(1);
    Engine::DataSet &staff = dataSet("TStaff");
    // Moving the staff cursor changes the main record under an unchanged tab. The expected code is
    // read from the new row, so the test does not depend on the order of the staff.
    staff.next();
    const qint64 code = staff.fieldByName(QStringLiteral("Code"))->asInteger();
    RecordWindowServices::instance().TabFilterChange(QStringLiteral("TFBiog.tbcLeaveTabFilterChange"));
    QCOMPARE(dataSet("TStaffLeave").filter(), QStringLiteral("StaffCode = %1 and Category = 'Paid'").arg(code));
    // A handler of a form not made yet, or none at all, does nothing.
    QVERIFY(!Custom::TabFilterChange(QStringLiteral("TFArea.tbcGuidelinesTabFilterChange")));
    QVERIFY(!Custom::TabFilterChange(QStringLiteral("TFArea.tbcTimesheetTabFilterChange")));
}

QTEST_MAIN(TestChildTabFilters)
#include "tst_childtabfilters.moc"
