// Screenshots of the Processes window on a real X server: the tree with each panel, the payroll
// comparison with its options, the invalid-link list and the log of an auto import.

#include "HrFixture.h"
#include "ScriptedPayroll.h"
#include "TestBackend.h"
#include "WidgetShot.h"

#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "processes/processes/TFProcess.h"
#include "processes/processes/TFProcessCustom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

// Walks one Processes window through its nodes and saves a picture at each stop. All rights are
// granted and the scripted payroll is filled before the window is built, so no node is refused.
// The order matters at the end: the comparison is pictured before the auto run, because the run's
// log takes over the same grid.
class TestProcessScreenSmoke : public QObject
{
    Q_OBJECT

    static void shoot(TFProcess &window, int node, const char *name)
    {
        window.ProcessTreeView()->setCurrentItem(window.node(node));
        QTest::qWait(100);
        QVERIFY2(TestSupport::grabToPng(window, QLatin1String(name)), name);
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void cleanup() { AdministrationServices::values().UserRights.clear(); }

    void eachPanel()
    {
        HrFixture fixture;
        ScriptedPayroll payroll;
        payroll.active = {HrFixture::RegistrationCode};
        addPayrollSettings(fixture);
        payroll.comparison(QString(), {{"New", "K1", "", {}},
                                       {"Upd", "K2", "Surname", {}},
                                       {"Upd", "K3", "TerminateDate", QDate(2024, 2, 29)}});
        // The payroll's employee table has the key column but no rows, so the key K7 given to a
        // staff member below matches nobody and appears as an invalid link.
        payroll.employees = std::make_unique<Engine::MemTable>();
        payroll.employees->addField(QStringLiteral("PayrollKey"), Engine::FieldType::String, 20);
        payroll.employees->open();
        TtvnDBISAMTable &staff = fixture.table(QStringLiteral("Staff"));
        staff.first();
        staff.edit();
        staff.fieldByName(QStringLiteral("PayrollKey"))->setValue(QStringLiteral("K7"));
        staff.post();
        AdministrationServices::values().UserRights = Rights::all(true);

        TFProcess window;
        window.holder().setSources({fixture.database(QStringLiteral("DBSecurity")),
                                    fixture.database(QStringLiteral("DBPayLink")),
                                    fixture.database(QStringLiteral("DBCustom")),
                                    fixture.database(QStringLiteral("DBCommon"))});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        shoot(window, 0, "processes_root");
        shoot(window, 3, "processes_rollover");
        shoot(window, 4, "processes_locations");
        shoot(window, 5, "processes_accruals");
        shoot(window, 2, "processes_invalid_links");
        // Node 1 is chosen here without a picture, because the company has to be picked first.
        // When shoot selects the node again the current item does not change, so the comparison
        // stays on the panel.
        window.ProcessTreeView()->setCurrentItem(window.node(1));
        PayrollImportPanel &panel = *window.holder().grpProcess1();
        panel.cboCompany()->setCurrentIndex(0);
        emit panel.cboCompany()->activated(0);
        shoot(window, 1, "processes_payroll_comparison");
        panel.chkAuto()->click();
        // Queued before the click, which asks for confirmation before the auto import starts.
        fixture.ui.answers << DialogAnswer{DialogResult::Yes, {}};
        window.BtnProcessClick();
        shoot(window, 1, "processes_auto_log");
    }
};

QTEST_MAIN(TestProcessScreenSmoke)
#include "tst_processscreen_smoke.moc"
