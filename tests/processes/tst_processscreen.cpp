// The Processes window: its tree, the rights gate of each process, the panels it lends, the
// Process button's confirmation and runs, the "AutoProcess" option and the rights names.

#include "HrFixture.h"
#include "ScriptedPayroll.h"

#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "processes/processes/InvalidLinksPanel.h"
#include "processes/processes/PayrollImportPanel.h"
#include "processes/processes/ProcessCatalogue.h"
#include "processes/processes/TFProcess.h"
#include "processes/processes/TFProcessCustom.h"
#include "shared/OptionValues.h"
#include "toolkit/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTableView>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

// Drives the Processes window as a user would: a test grants rights, picks a node in the tree,
// presses Process with the dialog's answer already queued, and reads back labels, counts and
// status texts. Rights are global and are granted before the window is built; cleanup clears them
// again. The payroll tests put a scripted payroll in place first, then give the window its
// databases, and only then choose process 1.
class TestProcessScreen : public QObject
{
    Q_OBJECT

    static void grant(const QList<int> &processes)
    {
        // Starts from a string with no right granted and switches on position 349 + number for
        // each process, so process 1 is position 350 and process 5 is 354.
        QString rights = Rights::all(false);
        for (int number : processes)
            Rights::set(rights, 349 + number, true);
        AdministrationServices::values().UserRights = rights;
    }

    static QString label(QWidget &panel, const char *name)
    {
        return panel.findChild<QLabel *>(QLatin1String(name))->text();
    }

    static void choose(TFProcess &window, int number)
    {
        // Changing the current item is what makes the window react, so no mouse click is needed.
        // Number 0 leads back to the state with no process chosen.
        window.ProcessTreeView()->setCurrentItem(window.node(number));
    }

private slots:
    // Qt Test runs this after each test function, also after a failed one, so rights granted in
    // one test do not reach the next.
    void cleanup() { AdministrationServices::values().UserRights.clear(); }

    void theRightsNamesAreTheSecurityScreensLines()
    {
        // The entry already in the list shows that SecurityAdd appends and does not clear: one
        // entry plus six names makes seven. Names put in front of it would fail the comparison
        // after removeFirst.
        QStringList names{QStringLiteral("kept")};
        TFProcessCustom::SecurityAdd(names);
        QCOMPARE(names.size(), 7);
        names.removeFirst();
        QCOMPARE(names, Rights::captions(Rights::Page::Processes));
        QCOMPARE(names, QStringList({"Add Unlinked Payroll Employees", "List Invalid HR-Payroll Links",
                                     "Synchronize Rollover of Dates", "Synchronize Location Descriptions",
                                     "Leave Accrual Initialisation", "Smart Import Facility"}));
        const QList<Rights::Right> page = Rights::onPage(Rights::Page::Processes);
        // The rights page counts from 0 and the catalogue from 1. For i = 2 both page.at(2) and
        // entry(3) must give 352, the same position grant works out as 349 + 3.
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(page.at(i).position, 350 + i);
            QCOMPARE(ProcessCatalogue::entry(i + 1)->right, 350 + i);
        }
    }

    void theTreeAndTheGate()
    {
        HrFixture fixture;
        grant({1, 2, 4, 5});
        TFProcess window;
        // A child of a hidden window never counts as visible, so the isVisible checks below need
        // the window to be shown.
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Processes"));
        QCOMPARE(window.size(), QSize(780, 476));
        QTreeWidgetItem *root = window.ProcessTreeView()->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("Processes"));
        QCOMPARE(root->childCount(), 6);
        QCOMPARE(root->child(2)->text(0), QStringLiteral("Synchronize Rollover of Dates"));
        QVERIFY(root->isExpanded());
        QCOMPARE(window.holder().CurrentProcess(), 0);
        QVERIFY(!window.BtnProcess()->isEnabled());

        // Processes 4 and 5 use this same panel with a different heading, so one pointer serves
        // for both.
        QWidget *standard = window.holder().grpProcessStandard();
        choose(window, 4);
        QCOMPARE(window.holder().CurrentProcess(), 4);
        QVERIFY(standard->isVisible());
        QVERIFY(window.BtnProcess()->isEnabled());
        QCOMPARE(label(*standard, "lblStandardHeading"), QStringLiteral("Synchronize Location Descriptions"));
        QCOMPARE(label(*standard, "lblStandardClick"), QStringLiteral("Click on the process button to begin"));

        // No right for the rollover: reported, the location panel stays, Process disabled.
        choose(window, 3);
        QVERIFY(fixture.ui.statusTexts.contains(QStringLiteral("(C10) User does not have access to chosen process")));
        // A refused choice leaves CurrentProcess at 4 although the tree now stands on node 3. The
        // number alone therefore does not tell which node is selected; the disabled button is what
        // stops process 4 from being run here.
        QCOMPARE(window.holder().CurrentProcess(), 4);
        QVERIFY(standard->isVisible());
        QCOMPARE(label(*standard, "lblStandardHeading"), QStringLiteral("Synchronize Location Descriptions"));
        QVERIFY(!window.BtnProcess()->isEnabled());

        choose(window, 5);
        // The heading is a text of its own and differs from the caption in the rights list, which
        // reads "Leave Accrual Initialisation".
        QCOMPARE(label(*standard, "lblStandardHeading"), QStringLiteral("Leave Accrual Initialise"));

        // Without a payroll connection both payroll panels show only their red lines.
        choose(window, 1);
        QVERIFY(!standard->isVisible());
        QVERIFY(window.holder().grpProcess1()->notLinkedLine()->isVisible());
        QVERIFY(!window.holder().grpProcess1()->dbgUnlinked()->isVisible());
        QVERIFY(!window.BtnProcess()->isEnabled());
        choose(window, 2);
        QVERIFY(!window.holder().grpProcess1()->isVisible());
        QVERIFY(window.holder().grpProcess2()->notAttachedLine()->isVisible());
        QVERIFY(!window.BtnProcess()->isEnabled());

        choose(window, 0);
        QCOMPARE(window.holder().CurrentProcess(), 0);
        QVERIFY(!window.holder().grpProcess2()->isVisible());
        QVERIFY(!window.BtnProcess()->isEnabled());
    }

    void processAsksFirstAndReportsItsFailure()
    {
        HrFixture fixture;
        grant({3, 4});
        TFProcess window;
        int runs = 0, busyWhileRunning = 0;
        // Stands in for the real routine of process 4 and notes the busy depth from inside the
        // run: it must be 1 there and back to 0 afterwards.
        window.holder().setRoutine(4, [&] {
            ++runs;
            busyWhileRunning = fixture.ui.busyDepth;
        });
        choose(window, 4);

        // BtnProcessClick asks its question before it returns, so the answer is queued beforehand.
        // After No the routine must not have been called.
        fixture.ui.answers << DialogAnswer{DialogResult::No, {}};
        window.BtnProcessClick();
        QCOMPARE(runs, 0);
        QCOMPARE(fixture.ui.dialogs.last().caption, QStringLiteral("Confirmation"));
        QCOMPARE(fixture.ui.dialogs.last().text, QStringLiteral("Do you wish to process now?"));

        fixture.ui.answers << DialogAnswer{DialogResult::Yes, {}};
        window.BtnProcessClick();
        QCOMPARE(runs, 1);
        QCOMPARE(busyWhileRunning, 1);
        QCOMPARE(fixture.ui.busyDepth, 0);

        // The exception must not leave the click. The busy depth has to fall back to 0 all the
        // same, and the status text begins with the routine's name and ends with the exception's
        // message.
        window.holder().setRoutine(4, [] { throw std::runtime_error("disk full"); });
        fixture.ui.answers << DialogAnswer{DialogResult::Yes, {}};
        window.BtnProcessClick();
        QCOMPARE(fixture.ui.busyDepth, 0);
        QVERIFY(fixture.ui.statusTexts.last().startsWith(
            QStringLiteral("(PRG) Processes.SynchronizeLocationDescriptions")));
        QVERIFY(fixture.ui.statusTexts.last().endsWith(QStringLiteral("disk full")));

        // The rollover is the daily pass, forced.
        QList<int> modes;
        // The hook is global and its lambda refers to the local list, so it is emptied right after
        // the click. The list must hold a single call with mode 1.
        MainWindowServices::recordRoutines().PreProcessing = [&](int mode) { modes << mode; };
        choose(window, 3);
        fixture.ui.answers << DialogAnswer{DialogResult::Yes, {}};
        window.BtnProcessClick();
        MainWindowServices::recordRoutines().PreProcessing = {};
        QCOMPARE(modes, QList<int>{1});
        QVERIFY(fixture.ui.progressPanels.contains(qMakePair(QStringLiteral("Processing"), true)));
    }

    void thePayrollImportPanel()
    {
        HrFixture fixture;
        ScriptedPayroll payroll;
        payroll.active = {HrFixture::RegistrationCode};
        addPayrollSettings(fixture);
        // Two new and two changed employees. The counts further down follow from these four rows,
        // and the reference is kept so that the list can be emptied and refilled for the auto run.
        Engine::MemTable &master = payroll.comparison(QString(), {{"New", "K1", "", {}},
                                                                  {"Upd", "K2", "Surname", {}},
                                                                  {"Upd", "K3", "TerminateDate", QDate(2024, 2, 29)},
                                                                  {"New", "K4", "", {}}});
        grant({1});
        TFProcess window;
        window.show();
        window.holder().setSources({fixture.database(QStringLiteral("DBSecurity")),
                                    fixture.database(QStringLiteral("DBPayLink")),
                                    fixture.database(QStringLiteral("DBCustom")),
                                    fixture.database(QStringLiteral("DBCommon"))});
        choose(window, 1);
        PayrollImportPanel &panel = *window.holder().grpProcess1();
        QVERIFY(!panel.notLinkedLine()->isVisible());
        QVERIFY(window.BtnProcess()->isEnabled());
        QCOMPARE(panel.cboCompany()->count(), 2);
        QCOMPARE(panel.cboCompany()->itemText(0), QStringLiteral("Acme Manufacturing - Masterfile"));
        QVERIFY(!panel.chkShowAll()->isEnabled());

        panel.cboCompany()->setCurrentIndex(0);
        // A combo box emits activated only when a user picks an entry, not on setCurrentIndex, so
        // the signal is sent by hand to start the comparison.
        emit panel.cboCompany()->activated(0);
        QVERIFY(panel.chkTerminated()->isVisible());
        QVERIFY(panel.chkShowAll()->isEnabled());
        QCOMPARE(panel.lblCount()->text(), QStringLiteral("4 entries     0 selected"));
        QCOMPARE(panel.dbgUnlinked()->columns().first().fieldName, QStringLiteral("Action"));

        // click() sends clicked as a real press would, which setChecked does not. Only the changed
        // rows K2 and K3 remain, and "show all" loses its tick.
        panel.chkChangedOnly()->click();
        QVERIFY(!panel.chkShowAll()->isChecked());
        QCOMPARE(panel.lblCount()->text(), QStringLiteral("2 entries     0 selected"));
        QVERIFY(!panel.dbgUnlinked()->isColumnHidden(QStringLiteral("Mismatches")));
        // Takes out K3, whose mismatch is the termination date, and leaves K2 alone.
        panel.chkTerminated()->click();
        QCOMPARE(panel.lblCount()->text(), QStringLiteral("1 entries     0 selected"));
        // Shows K1 and K4. The Mismatches column goes, as the new rows have no mismatch to show.
        panel.chkNewOnly()->click();
        QVERIFY(panel.dbgUnlinked()->isColumnHidden(QStringLiteral("Mismatches")));
        QCOMPARE(panel.lblCount()->text(), QStringLiteral("2 entries     0 selected"));
        panel.chkNewOnly()->click(); // unchecked: "New && Upd?" again
        QVERIFY(panel.chkShowAll()->isChecked());
        // K1, K2 and K4. K3 stays out, because the box for terminated employees was not clicked a
        // second time.
        QCOMPARE(panel.lblCount()->text(), QStringLiteral("3 entries     0 selected"));

        panel.chkAddAll()->click();
        // Selecting all takes the three rows listed, not the hidden K3, so the import below gets
        // three employees.
        QCOMPARE(panel.lblCount()->text(), QStringLiteral("3 entries     3 selected"));
        fixture.ui.answers << DialogAnswer{DialogResult::Yes, {}};
        window.BtnProcessClick();
        QCOMPARE(payroll.imported.size(), 3);
        QCOMPARE(panel.lblCount()->text(), QStringLiteral("0 entries     0 selected"));

        // Auto: the log takes the grid.
        master.setFiltered(false);
        while (!master.isEmpty()) {
            master.first();
            master.deleteRecord();
        }
        master.appendRows({{QVariant(), "New", "", "K5", QVariant()}});
        panel.chkAuto()->click();
        // An auto run does not work on a chosen company, so the choice is locked.
        QVERIFY(!panel.cboCompany()->isEnabled());
        fixture.ui.answers << DialogAnswer{DialogResult::Yes, {}};
        window.BtnProcessClick();
        Engine::MemTable &log = window.holder().tblLog();
        log.first();
        QCOMPARE(log.fieldByName(QStringLiteral("Log"))->asString(),
                 QStringLiteral("Acme Manufacturing - Masterfile is finished - 1 new"));
        QCOMPARE(panel.dbgUnlinked()->columns().size(), 1);
    }

    void aComparisonThatFailsLeavesTheGridEmpty()
    {
        HrFixture fixture;
        ScriptedPayroll payroll;
        payroll.active = {HrFixture::RegistrationCode};
        addPayrollSettings(fixture);
        payroll.failCreate = QStringLiteral("The payroll database cannot be opened");
        grant({1});
        TFProcess window;
        window.holder().setSources({fixture.database(QStringLiteral("DBSecurity")), nullptr, nullptr, nullptr});
        choose(window, 1);
        PayrollImportPanel &panel = *window.holder().grpProcess1();
        panel.cboCompany()->setCurrentIndex(0);
        emit panel.cboCompany()->activated(0);
        // The message of the failed comparison is shown as it stands, without the "(PRG)" prefix
        // that a failing process routine gets.
        QCOMPARE(fixture.ui.statusTexts.last(), QStringLiteral("The payroll database cannot be opened"));
        QCOMPARE(panel.dbgUnlinked()->columnCount(), 0);
        QVERIFY(!panel.chkShowAll()->isEnabled());
        QVERIFY(!panel.btnPrintDataset()->isEnabled());
    }

    void autoProcessSurvivesReopening()
    {
        HrFixture fixture;
        grant({1});
        {
            TFProcess window;
            QVERIFY(!window.holder().chkAuto()->isChecked());
            window.holder().chkAuto()->setChecked(true);
        }
        // Read after the first window is gone, so the check holds whether the option is stored on
        // the tick or on closing.
        QVERIFY(OptionValues::boolean(QStringLiteral("AutoProcess")));
        TFProcess again;
        QVERIFY(again.holder().chkAuto()->isChecked());
    }
};

QTEST_MAIN(TestProcessScreen)
#include "tst_processscreen.moc"
