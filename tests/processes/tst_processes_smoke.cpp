// Screenshots on a real X server: the wizard shell's choice list, an employee selector lent to a
// wizard page, and the biography's leave Status page.

#include "RecordWindowFixture.h"
#include "TestBackend.h"
#include "WidgetShot.h"
#include "WizardTestTypes.h"

#include "data/modules/CustomTables.h"
#include "engine/Query.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/TFWizard.h"
#include "screens/main/ScreenState.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/record/window/TFSub.h"
#include "toolkit/DataGrid.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

class TestProcessesSmoke : public QObject
{
    Q_OBJECT

    static void shoot(QWidget &window, const char *name)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(100);
        QVERIFY2(TestSupport::grabToPng(window, QLatin1String(name)), name);
    }

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        RecordWindow::install();
    }

    void shellChoiceList()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{2, 3}, {4, 4}, {7, 5}});
        TFWizard shell;
        shell.Execute(0, QString(), true, QString());
        shoot(shell, "wizard_choices");
        shell.cbWizardChoice()->showPopup();
        QTest::qWait(100);
        QVERIFY(TestSupport::grabToPng(shell, QStringLiteral("wizard_choices_open")));
        shell.cbWizardChoice()->hidePopup();
    }

    void selectorPage()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{7, 5}});
        types.prepare = [](int, TestWizardType &made) {
            made.withWidgets = true;
            made.texts.insert(2, {QStringLiteral("Select Employees"), QStringLiteral("Tick the employees to change")});
        };
        TFWizard shell;
        shell.Execute(7, QStringLiteral("M"), true, QString());
        shell.navigator().Next();
        Engine::Query work;
        work.setDatabase(fixture.database(QStringLiteral("DBCustom")));
        TFEmployeeSelector &selector = shell.navigator().employeeSelector();
        selector.RetrieveSelectedStaff(QString(), nullptr, shell.pages()->currentWidget(), work);
        selector.FindEmployeeByCode(HrFixture::StaffBrown, true);
        shoot(shell, "wizard_selector_page");
    }

    void biographyStatusPage()
    {
        RecordWindowFixture fixture;
        fixture.addRow(QStringLiteral("Leave"), {{"Code", 7001},
                                                 {"StaffCode", HrFixture::StaffSmith},
                                                 {"LeaveCode", HrFixture::AnnualLeave},
                                                 {"ApprovedYes", true},
                                                 {"TakenNo", true}});
        QVERIFY(fixture.createModules());
        ScreenState::instance().CurrentKindSlot = 2;
        TFSub window(2);
        window.resize(1100, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.pageControl()->setCurrentIndex(7);
        auto *inner = window.findChild<QTabWidget *>(QStringLiteral("pcLeave"));
        QVERIFY(inner);
        inner->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tsLeaveStatus")));
        shoot(window, "biography_leave_status");
    }
};

QTEST_MAIN(TestProcessesSmoke)
#include "tst_processes_smoke.moc"
