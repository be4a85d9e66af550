// Screenshots on a real X server: the wizard shell's choice list, an employee selector lent to a
// wizard page, the remuneration wizard's options, banded component grid and result rows, the
// leave-to-payroll wizard's options, items and batch pages, the bulk leave approval grid, the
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
#include "processes/leave/LeaveDetailsWizard.h"
#include "processes/leave/LeaveToPayWizard.h"
#include "processes/medical/HistoryToLeaveWizard.h"
#include "processes/remuneration/RemunerationWizard.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/TFWizard.h"
#include "screens/main/ScreenState.h"
#include "shared/OptionValues.h"
#include "shared/TtvnDBISAMTable.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/record/window/TFSub.h"
#include "toolkit/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <tuple>

class TestProcessesSmoke : public QObject
{
    Q_OBJECT

    static void shoot(QWidget &window, const char *name)
    {
        QVERIFY2(TestSupport::showAndGrab(window, QLatin1String(name)), name);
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

    void remunerationPages()
    {
        HrFixture fixture;
        RegisteredTestTypes rights({}); // every right, no test types
        for (const auto &[code, name] : {std::pair{9401, "Base Salary"}, {9402, "Vehicle Allowance"}})
            fixture.addRow(QStringLiteral("TableCode"), {{"Code", code}, {"ParentCode", 421}, {"DescriptionLong", name}});
        for (const auto &[code, component, amount] : {std::tuple{9501, 9401, 1000.0}, {9502, 9402, 500.0}})
            fixture.addRow(QStringLiteral("Remuneration"),
                           {{"Code", code}, {"StaffCode", HrFixture::StaffBrown}, {"ComponentCode", component},
                            {"Amount", amount}, {"OnCost", 0.0}, {"AmountTotal", amount}, {"AmountTotalPlusFBT", amount},
                            {"FBT", 0.0}, {"SuperAmount", 0.0}, {"SuperFlag", false},
                            {"EffectiveDate", QDate(2023, 7, 1)}, {"Indicator", 1059}, {"Active", true}});
        auto components = fixture.listCursor(421);
        auto staffWork = fixture.newCursor(QStringLiteral("Staff"));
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
            TFWizard shell(nullptr, &work);
            shell.Execute(7, QString(), false, QString());
            shoot(shell, "wizard_remuneration_options");
            shell.navigator().Next();
            shell.navigator().employeeSelector().FindEmployeeByCode(HrFixture::StaffBrown, true);
            shell.navigator().Next();
            auto *type = dynamic_cast<RemunerationWizard *>(shell.navigator().currentType());
            QVERIFY(type && type->workForm());
            Engine::MemTable &items = type->workForm()->memRemItemPick();
            items.first();
            items.edit();
            items.fieldByName(QStringLiteral("BasePercent"))->setAsFloat(10);
            items.post();
            shoot(shell, "wizard_remuneration_components");
            shell.navigator().Next();
            shoot(shell, "wizard_remuneration_results");
        }
        WizardCatalogue::registerType(7, {});
    }

    // The leave-to-payroll wizard's options, processed items and batch, and the approval grid.
    void leavePages()
    {
        HrFixture fixture;
        RegisteredTestTypes rights({});
        OptionValues::setBoolean(OptionValues::store(), QStringLiteral("lveUsePayroll"), true);
        OptionValues::setBoolean(OptionValues::store(), QStringLiteral("lvePrintLeave"), true);
        OptionValues::setBoolean(OptionValues::store(), QStringLiteral("lveExportLeave"), true);
        fixture.addRow(QStringLiteral("TableCode"), {{"Code", 365}, {"ParameterNumber1", 9900}});
        for (const auto &[code, start, finish, approved] :
             {std::tuple{9801, QDate(2024, 7, 1), QDate(2024, 7, 12), true},
              std::tuple{9802, QDate(2024, 7, 3), QDate(2024, 7, 3), true},
              std::tuple{9803, QDate(2024, 7, 8), QDate(2024, 7, 9), false}})
            fixture.addRow(QStringLiteral("Leave"),
                           {{"Code", code}, {"StaffCode", HrFixture::StaffBrown}, {"LeaveCode", HrFixture::AnnualLeave},
                            {"StartDate", start}, {"StartTime", QTime(9, 0)}, {"FinishDate", finish},
                            {"FinishTime", QTime(17, 0)}, {"Duration", double(start.daysTo(finish) + 1)},
                            {"DurationType", HrFixture::UnitDays}, {"ApprovedYes", approved}, {"ApprovedNo", false},
                            {"TakenYes", approved}, {"TakenNo", false}, {"PayrolledFlag", false}});
        auto staffWork = fixture.newCursor(QStringLiteral("Staff"));
        auto leaveTypes = fixture.listCursor(365);
        auto units = fixture.listCursor(352);
        auto leave = fixture.newCursor(QStringLiteral("Leave"));
        auto exports = fixture.newCursor(QStringLiteral("LeaveExport"));
        const auto sources = [&] {
            const CommonDataShare::KeyCursors keys = fixture.keyCursors();
            LeaveSources made;
            made.staffWork = staffWork.get();
            made.leaveTypes = leaveTypes.get();
            made.units = units.get();
            made.database = fixture.database(QStringLiteral("DBCustom"));
            made.leave = leave.get();
            made.leaveExport = exports.get();
            made.checkKey = &keys.checkKey;
            made.counters = &keys.tableCode;
            return made;
        };
        WizardCatalogue::registerType(3, [&] { return std::make_unique<LeaveToPayWizard>(sources); });
        WizardCatalogue::registerType(2, [&] { return std::make_unique<LeaveDetailsWizard>(sources); });
        Engine::Query work;
        work.setDatabase(fixture.database(QStringLiteral("DBCustom")));
        {
            TFWizard shell(nullptr, &work);
            shell.Execute(3, QString(), true, QString());
            auto *type = dynamic_cast<LeaveToPayWizard *>(shell.navigator().currentType());
            QVERIFY(type);
            type->dtLvePeriodEndDate()->setDate(QDate(2024, 7, 5));
            type->cbLveCalcUnit()->setCurrentText(QStringLiteral("Days"));
            type->chkUseWorkingHrs()->setChecked(true);
            shoot(shell, "wizard_leavetopay_options");
            shell.navigator().Next();
            shell.navigator().employeeSelector().FindEmployeeByCode(HrFixture::StaffBrown, true);
            shell.navigator().Next();
            shell.navigator().Next();
            QCOMPARE(shell.navigator().activeIndex(), 3);
            shoot(shell, "wizard_leavetopay_items");
            shell.navigator().Next(); // the scripted answer is Yes
            QCOMPARE(shell.navigator().activeIndex(), 4);
            shoot(shell, "wizard_leavetopay_batch");
        }
        {
            TFWizard shell(nullptr, &work);
            shell.Execute(2, QString(), true, QString());
            auto *type = dynamic_cast<LeaveDetailsWizard *>(shell.navigator().currentType());
            QVERIFY(type);
            type->dtStartDate()->setDate(QDate(2024, 7, 1));
            type->dtEndDate()->setDate(QDate(2024, 7, 31));
            shell.navigator().Next();
            shell.navigator().employeeSelector().FindEmployeeByCode(HrFixture::StaffBrown, true);
            shell.navigator().Next();
            QCOMPARE(shell.navigator().activeIndex(), 2);
            shoot(shell, "wizard_leavedetails_grid");
        }
        WizardCatalogue::registerType(3, {});
        WizardCatalogue::registerType(2, {});
        OptionValues::setBoolean(OptionValues::store(), QStringLiteral("lveUsePayroll"), false);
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
                sources.cursors.emplace(HistoryMove::Cursors{*fixture.database(QStringLiteral("DBCustom")), *leaveTypes,
                                                             {work, *staffWork, *accrualWork, *leaveTypes, keys},
                                                             *durations, *actions});
                return sources;
            });
        });
        {
            TFWizard shell(nullptr, &work);
            shell.Execute(4, QString(), false, QString());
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
