// The wizard shell's window: what it shows for the navigator's state, the choice list, the
// buttons, the Process button of a type's page, closing, and the "FWizard" opener.

#include "HrFixture.h"
#include "WizardTestTypes.h"

#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "processes/Processes.h"
#include "processes/wizard/TFWizard.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

// Drives a real TFWizard through its widgets, with test wizard types registered by
// RegisteredTestTypes. A prepare hook has to be set before the wizard that needs it is opened,
// because it configures the type object as that object is made.
class TestWizardShell : public QObject
{
    Q_OBJECT

    static QString text(TFWizard &shell, const char *label)
    {
        // Labels are found by object name, so renaming one in the shell means changing the names
        // passed here too.
        return shell.findChild<QLabel *>(QLatin1String(label))->text();
    }

private slots:
    void theChoiceListAndThePages()
    {
        HrFixture fixture;
        // Pairs of type number and page count: type 2 has three pages and type 7 has two, which
        // the page counts below rely on.
        RegisteredTestTypes types({{2, 3}, {7, 2}});
        types.prepare = [](int, TestWizardType &made) {
            made.withWidgets = true;
            made.texts.insert(1, {QStringLiteral("Employees"), QStringLiteral("Choose the employees")});
        };
        TFWizard shell;
        shell.show();
        // Type 0 names no wizard, so the shell opens on the prompt line and has no pages yet.
        shell.Execute(0, QString(), true, QString());
        QCOMPARE(shell.windowTitle(), QStringLiteral("Wizards"));
        QCOMPARE(shell.size(), QSize(682, 486));
        QCOMPARE(shell.cbWizardChoice()->count(), 3);
        QCOMPARE(shell.cbWizardChoice()->itemText(0), QStringLiteral("...Please select a wizard"));
        QCOMPARE(text(shell, "txtWizardTitle"), QStringLiteral("Wizards help you perform tasks"));
        QVERIFY(shell.btnExit()->isVisible());
        QVERIFY(!shell.BtnNext()->isVisible());
        QVERIFY(!shell.BtnBack()->isVisible());
        QCOMPARE(shell.pages()->count(), 0);
        QVERIFY(!shell.pages()->isVisible()); // the caption of the empty page shows

        // QComboBox emits activated only when the user picks an entry, so the test emits it
        // itself. The prompt takes index 0, which puts type 2 at index 1 and type 7 at index 2. A
        // new choice replaces the pages, so the count goes from two to three, not to five.
        emit shell.cbWizardChoice()->activated(2);
        QCOMPARE(shell.navigator().type(), 7);
        QCOMPARE(shell.pages()->count(), 2);
        emit shell.cbWizardChoice()->activated(1);
        QCOMPARE(shell.pages()->count(), 3);
        QVERIFY(shell.pages()->isVisible());
        QCOMPARE(text(shell, "txtWizardTitle"), QStringLiteral("Update Leave Approval/Taken"));
        QCOMPARE(text(shell, "txtWizardPageTitle"), QStringLiteral("Step 1: Employees"));
        QCOMPARE(text(shell, "txtWizardPageDesc"), QStringLiteral("Choose the employees"));
        QVERIFY(shell.BtnNext()->isVisible());
        QTest::mouseClick(shell.BtnNext(), Qt::LeftButton);
        QCOMPARE(shell.pages()->currentIndex(), 1);
        QVERIFY(shell.BtnBack()->isVisible());
        QTest::mouseClick(shell.BtnNext(), Qt::LeftButton);
        QVERIFY(!shell.BtnNext()->isVisible());

        // The Process button of the last page: spent by a run that wrote.
        auto *process = shell.pages()->currentWidget()->findChild<QToolButton *>(QStringLiteral("btnProcess"));
        QVERIFY(process);
        // The answer is set before the click because the run happens inside it. A declined run
        // leaves the button usable but still counts, so processRuns is 2 after the second click.
        types.made(2)->answer = TestWizardType::ProcessAnswer::Declined;
        QTest::mouseClick(process, Qt::LeftButton);
        QVERIFY(process->isEnabled());
        types.made(2)->answer = TestWizardType::ProcessAnswer::Wrote;
        QTest::mouseClick(process, Qt::LeftButton);
        QVERIFY(!process->isEnabled());
        QCOMPARE(types.made(2)->processRuns, 2);
        // A failing run is reported and leaves the button usable.
        QTest::mouseClick(shell.BtnBack(), Qt::LeftButton);
        // Going back and forward again makes the spent button usable. A click on a disabled button
        // does nothing, so without this the failing run would never start.
        QTest::mouseClick(shell.BtnNext(), Qt::LeftButton);
        types.made(2)->answer = TestWizardType::ProcessAnswer::Fails;
        QTest::mouseClick(process, Qt::LeftButton);
        QVERIFY(process->isEnabled());
        QCOMPARE(fixture.ui.dialogs.last().kind, DialogKind::Error);

        // Back to the prompt line: the type's pages go back to it.
        emit shell.cbWizardChoice()->activated(0);
        QCOMPARE(shell.pages()->count(), 0);
        QVERIFY(!shell.BtnNext()->isVisible());
    }

    void exitAndClose()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{8, 2}});
        types.prepare = [](int, TestWizardType &made) {
            // The type changes currentRecordKind from 2 to 12 as it starts, so the check after
            // closing shows that the shell puts the old value back.
            made.onInitialise = [](WizardNavigator &) { AppState::instance().currentRecordKind = 12; };
        };
        AppState::instance().currentRecordKind = 2;
        TFWizard shell;
        shell.show();
        shell.Execute(8, QStringLiteral("S"), false, QString());
        QTest::mouseClick(shell.BtnNext(), Qt::LeftButton);
        // Answers are queued ahead of the click that raises the question. No keeps the window
        // open, Yes closes it.
        fixture.ui.answers << DialogAnswer{DialogResult::No, {}};
        QTest::mouseClick(shell.btnExit(), Qt::LeftButton);
        QVERIFY(shell.isVisible());
        QCOMPARE(fixture.ui.dialogs.last().text, WizardNavigator::ExitQuestion);
        fixture.ui.answers << DialogAnswer{DialogResult::Yes, {}};
        QTest::mouseClick(shell.btnExit(), Qt::LeftButton);
        QVERIFY(!shell.isVisible());
        QCOMPARE(AppState::instance().currentRecordKind, 2);
        QCOMPARE(types.made(8)->log.last(), QStringLiteral("Close"));
    }

    // The opener shows nothing for a wizard the user may not run, nor for a batch page the rule
    // refuses.
    void opener()
    {
        HrFixture fixture;
        Processes::install(); // before the test types, which stand in for the leave wizard it registers
        RegisteredTestTypes types({{3, 5}}, Rights::all(false));
        QVERIFY(WindowOpeners::installed(QStringLiteral("FWizard")));
        // open answers true here although no wizard shows; the missing right is reported in a
        // single dialog that names the wizard.
        QVERIFY(WindowOpeners::open(QStringLiteral("FWizard"), {3, QStringLiteral("M"), false, QString()}));
        QCOMPARE(fixture.ui.dialogs.size(), 1);
        QVERIFY(fixture.ui.dialogs.first().text.contains(QStringLiteral("\"Leave To Payroll Process\"")));

        // Rights and the payroll option are both on now, so the refusal of page 5 is what stops
        // the wizard. Page 5 is the last page of type 3, and the list of asked pages shows that
        // none of the first four was tried.
        AdministrationServices::values().UserRights = Rights::all(true);
        OptionValues::setBoolean(OptionValues::store(), QStringLiteral("lveUsePayroll"), true);
        types.prepare = [](int, TestWizardType &made) { made.refused << 5; };
        QVERIFY(WindowOpeners::open(QStringLiteral("FWizard"), {3, QStringLiteral("M"), false, QStringLiteral("Print")}));
        QVERIFY(!types.made(3)); // the shell went with its types
        QCOMPARE(types.asked.value(3), QList<int>{5});
        QCOMPARE(types.logs.value(3).last(), QStringLiteral("Close"));
        // Openers are kept by name beyond this function, so the entry is emptied again at the end.
        WindowOpeners::install(QStringLiteral("FWizard"), {});
    }
};

QTEST_MAIN(TestWizardShell)
#include "tst_wizardshell.moc"
