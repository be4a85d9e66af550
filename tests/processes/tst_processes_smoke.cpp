// Screenshots on a real X server: the wizard shell's choice list, an employee selector lent to a
// wizard page, the remuneration wizard's options, banded component grid and result rows, the
// medical history move's mapping panel, the installation wizard's standard page, and the
// biography's leave Status page.

#include "RecordWindowFixture.h"
#include "TestBackend.h"
#include "WidgetShot.h"
#include "WizardTestTypes.h"

#include "data/modules/CustomTables.h"
#include "engine/Query.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "processes/install/InstallWizard.h"
#include "processes/medical/HistoryToLeaveWizard.h"
#include "processes/remuneration/RemunerationWizard.h"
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

#include <tuple>

// Opens wizard shells and one record window on a real display and saves pictures of them at chosen
// steps. The wizard tests fill a fixture, make a wizard type available, start the shell with
// Execute, step on with the navigator's Next and hand the shell to shoot. Where a test registers
// its own factory, the lambdas refer to local cursors, so the shell is closed first and an empty
// factory takes the place of the old one before those locals go.
class TestProcessesSmoke : public QObject
{
    Q_OBJECT

    static void shoot(QWidget &window, const char *name)
    {
        window.show();
        // A failed check returns from shoot only. The calling test is marked as failed but goes on
        // with its next step.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Exposed means the window is on screen, not that its children have finished painting. The
        // short wait runs the event loop so that pending paints are done before the grab.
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
        // The popup opens over the running shell, so it also needs time to paint before the second
        // picture. It is closed again before the shell goes out of scope.
        shell.cbWizardChoice()->showPopup();
        QTest::qWait(100);
        QVERIFY(TestSupport::grabToPng(shell, QStringLiteral("wizard_choices_open")));
        shell.cbWizardChoice()->hidePopup();
    }

    void selectorPage()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{7, 5}});
        // Set before Execute, so that the hook is in place whenever the shell comes to make the
        // type.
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
        // The selector is lent to the page that is current at this moment, which is why Next comes
        // first. Without that step it would be given the page before.
        selector.RetrieveSelectedStaff(QString(), nullptr, shell.pages()->currentWidget(), work);
        selector.FindEmployeeByCode(HrFixture::StaffBrown, true);
        shoot(shell, "wizard_selector_page");
    }

    void remunerationPages()
    {
        HrFixture fixture;
        RegisteredTestTypes rights({}); // every right, no test types
        // The parent code 421 is the same number listCursor is asked for below, which is how these
        // two rows become the wizard's components.
        for (const auto &[code, name] : {std::pair{9401, "Base Salary"}, {9402, "Vehicle Allowance"}})
            fixture.addRow(QStringLiteral("TableCode"), {{"Code", code}, {"ParentCode", 421}, {"DescriptionLong", name}});
        // On-cost, FBT and super are zero, so both totals equal the amount: 1000 for entry 9501
        // and 500 for entry 9502.
        for (const auto &[code, component, amount] : {std::tuple{9501, 9401, 1000.0}, {9502, 9402, 500.0}})
            fixture.addRow(QStringLiteral("Remuneration"),
                           {{"Code", code}, {"StaffCode", HrFixture::StaffBrown}, {"ComponentCode", component},
                            {"Amount", amount}, {"OnCost", 0.0}, {"AmountTotal", amount}, {"AmountTotalPlusFBT", amount},
                            {"FBT", 0.0}, {"SuperAmount", 0.0}, {"SuperFlag", false},
                            {"EffectiveDate", QDate(2023, 7, 1)}, {"Indicator", 1059}, {"Active", true}});
        auto components = fixture.listCursor(421);
        auto staffWork = fixture.newCursor(QStringLiteral("Staff"));
        // The outer factory makes a wizard and the inner one its sources. The sources get plain
        // pointers from get(), so ownership stays with the two local cursors, which have to
        // outlive the wizard.
        WizardCatalogue::registerType(7, [&] {
            return std::make_unique<RemunerationWizard>([&] {
                RemunerationSources sources;
                sources.components = components.get();
                sources.staffWork = staffWork.get();
                return sources;
            });
        });
        Engine::Query work;
        work.setDatabase(fixture.database(QStringLiteral("DBCustom")));
        {
            // The inner block ends the shell, and the wizard in it, while the query and the
            // cursors it works on still exist.
            TFWizard shell(nullptr, &work);
            shell.Execute(7, QString(), false, QString());
            shoot(shell, "wizard_remuneration_options");
            shell.navigator().Next();
            shell.navigator().employeeSelector().FindEmployeeByCode(HrFixture::StaffBrown, true);
            shell.navigator().Next();
            auto *type = dynamic_cast<RemunerationWizard *>(shell.navigator().currentType());
            // Both the cast and the work form are checked here because the next line dereferences
            // them. A different current type would give a null pointer.
            QVERIFY(type && type->workForm());
            Engine::MemTable &items = type->workForm()->memRemItemPick();
            items.first();
            items.edit();
            // The 10 percent goes on whichever component comes first in the list. The edit is
            // posted before Next, so that the results are built from saved values.
            items.fieldByName(QStringLiteral("BasePercent"))->setAsFloat(10);
            items.post();
            shoot(shell, "wizard_remuneration_components");
            shell.navigator().Next();
            shoot(shell, "wizard_remuneration_results");
        }
        WizardCatalogue::registerType(7, {});
    }

    void historyMappingPanel()
    {
        HrFixture fixture;
        RegisteredTestTypes rights({});
        for (const auto &[code, name] : {std::pair{9701, "Physio"}, {9702, "Doctor Visit"}})
            fixture.addRow(QStringLiteral("TableCode"), {{"Code", code}, {"ParentCode", 348}, {"DescriptionLong", name}});
        auto medicalTypes = fixture.listCursor(348);
        auto leaveTypes = fixture.listCursor(365);
        auto durations = fixture.listCursor(352);
        auto actions = fixture.listCursor(857);
        auto staffWork = fixture.newCursor(QStringLiteral("Staff"));
        auto accrualWork = fixture.newCursor(QStringLiteral("LeaveAccrual"));
        Engine::Query work;
        work.setDatabase(fixture.database(QStringLiteral("DBCustom")));
        const CommonDataShare::KeyCursors keys = fixture.keyCursors();
        WizardCatalogue::registerType(4, [&] {
            return std::make_unique<HistoryToLeaveWizard>([&] {
                HistoryToLeaveSources sources;
                sources.medicalTypes = medicalTypes.get();
                // The leave type cursor is handed over twice, on its own and inside the nested
                // group, so both places are given the same cursor object.
                sources.cursors.emplace(HistoryMove::Cursors{*fixture.database(QStringLiteral("DBCustom")), *leaveTypes,
                                                             {work, *staffWork, *accrualWork, *leaveTypes, keys},
                                                             *durations, *actions});
                return sources;
            });
        });
        {
            TFWizard shell(nullptr, &work);
            shell.Execute(4, QString(), false, QString());
            // The answer has to be waiting before Next, because a question raised inside that call
            // is answered from this list and the test cannot step in while it runs.
            fixture.ui.answers << DialogAnswer{DialogResult::Yes, {}};
            shell.navigator().Next();
            auto *type = dynamic_cast<HistoryToLeaveWizard *>(shell.navigator().currentType());
            QVERIFY(type && type->workForm());
            type->workForm()->btnOffClick();
            shoot(shell, "wizard_history_mapping");
        }
        WizardCatalogue::registerType(4, {});
    }

    void installationPage()
    {
        HrFixture fixture;
        RegisteredTestTypes rights({});
        auto codes = fixture.newCursor(QStringLiteral("TableCode"));
        const CommonDataShare::KeyCursors keys = fixture.keyCursors();
        WizardCatalogue::registerType(1, [&] {
            return std::make_unique<InstallWizard>([&] {
                // The TableCode cursor is the test's own, owned by codes, while Table and rbField
                // are the fixture's tables. The sources are put together only when the inner
                // lambda is called.
                return InstallSources{OhsStandard::Cursors{*codes, fixture.table(QStringLiteral("Table")),
                                                           fixture.table(QStringLiteral("rbField")), keys},
                                      QStringLiteral("/opt/peplar")};
            });
        });
        {
            TFWizard shell;
            shell.Execute(1, QString(), false, QString());
            auto *type = dynamic_cast<InstallWizard *>(shell.navigator().currentType());
            QVERIFY(type);
            // Setting the index in code opens and closes no popup, so the close-up handler is
            // called by hand to make the wizard take up the choice.
            type->cbOHSStandard()->setCurrentIndex(1);
            type->cbOHSStandardCloseUp();
            shoot(shell, "wizard_install_standard");
            shell.navigator().Next();
            shoot(shell, "wizard_install_country");
        }
        WizardCatalogue::registerType(1, {});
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
        // The current kind is shared state outside the window. It is set to the same 2 the window
        // is built with, and before the window is constructed.
        ScreenState::instance().CurrentKindSlot = 2;
        TFSub window(2);
        window.resize(1100, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.pageControl()->setCurrentIndex(7);
        auto *inner = window.findChild<QTabWidget *>(QStringLiteral("pcLeave"));
        // findChild gives null when no child bears the name, so a renamed tab control ends the
        // test here and not with a crash on the next line.
        QVERIFY(inner);
        inner->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tsLeaveStatus")));
        shoot(window, "biography_leave_status");
    }
};

QTEST_MAIN(TestProcessesSmoke)
#include "tst_processes_smoke.moc"
