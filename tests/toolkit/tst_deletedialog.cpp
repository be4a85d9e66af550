/*
 * Checks the delete dialog from its height rules up to the calls that show it and return an
 * answer. The heights come from a static calculation that needs no window, and the panels are
 * examined on dialogs that are built but not shown. The remaining tests make modal calls, which
 * block until the dialog closes, so each first queues a zero-delay timer that finds the active
 * modal widget and answers it. Option states travel either as T and F joined by semicolons, in and
 * out through one string, or as lists in a request and its answer.
 */
#include "toolkit/DeleteDialog.h"
#include "toolkit/ErrorReport.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using Toolkit::DeleteDialog;

class TestDeleteDialog : public QObject
{
    Q_OBJECT
private slots:
    void heightRules_data()
    {
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("associated");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("height");
        // message 33 + buttons 33 + 36 = 102, plus what shows.
        QTest::newRow("message only") << "" << "" << 0 << 1000 << 102;
        // A warning adds a fixed 54.
        QTest::newRow("warning") << "Careful" << "" << 0 << 1000 << 102 + 54;
        // Each option takes 20 and their panel 26 more: 102 + 40 + 26 = 168.
        QTest::newRow("two options") << "" << "" << 2 << 1000 << 102 + 2 * 20 + 26;
        // A carriage return separates the lines, each 16 high: 102 + 48 + 26 = 176.
        QTest::newRow("three associated lines") << "" << "a\rb\rc" << 0 << 1000 << 102 + 3 * 16 + 26;
        // Five options are given but just three boxes exist, so the height stops at 102 + 60 + 26
        // = 188.
        QTest::newRow("more options than boxes") << "" << "" << 5 << 1000 << 102 + 3 * 20 + 26;
        // A carriage return with a line feed is one break, so there are two lines: 2 * 16 + 26 =
        // 58. The sum is 300.
        QTest::newRow("everything") << "w" << "a\r\nb" << 3 << 1000 << 102 + 54 + 86 + 58;
        // Eighty lines of 16 need at least 1280, so the height is cut to the screen's 600.
        QTest::newRow("longer than the screen") << "" << QString("x\r").repeated(80) << 0 << 600 << 600;
        // The dialog must leave 20 of the screen free. 122 - 102 is exactly 20, so the height
        // stays 102; with 121 only 19 are left and the dialog takes the full screen height, 121.
        QTest::newRow("just within the screen") << "" << "" << 0 << 122 << 102;
        QTest::newRow("one over the margin") << "" << "" << 0 << 121 << 121;
    }
    void heightRules()
    {
        QFETCH(QString, warning);
        QFETCH(QString, associated);
        QFETCH(int, options);
        QFETCH(int, screen);
        QFETCH(int, height);
        QCOMPARE(DeleteDialog::layoutFor(warning, associated, options, screen).height, height);
    }

    void onlyMessageAndButtonsWithoutExtras()
    {
        DeleteDialog dialog("Delete this hazard?", "", "", "", "");
        // isHidden() is asked because isVisible() is false for every child of a dialog that has
        // not been shown.
        QVERIFY(!dialog.panel("pnlMessage")->isHidden());
        QVERIFY(dialog.panel("pnlWarning")->isHidden());
        QVERIFY(dialog.panel("pnlOptions")->isHidden());
        QVERIFY(dialog.panel("pnlAssociated")->isHidden());
        QVERIFY(!dialog.panel("pnlChoose")->isHidden());
        QCOMPARE(dialog.findChild<QLabel *>("lblDeleteMsg")->text(), QString("Delete this hazard?"));
        QCOMPARE(dialog.windowTitle(), QString("Delete Synopsis"));
        QCOMPARE(dialog.width(), 314);
    }

    void panelsShowWhatIsGiven()
    {
        // The arguments are message, warning, associated entries, option states and option
        // captions. States and captions are matched by position, so Keep history is ticked and
        // Notify is not.
        DeleteDialog dialog("Delete?", "This cannot be undone", "Actions (2)\rAttachments (1)", "T;F", "Keep history;Notify");
        QVERIFY(!dialog.panel("pnlWarning")->isHidden());
        QVERIFY(!dialog.panel("pnlOptions")->isHidden());
        QVERIFY(!dialog.panel("pnlAssociated")->isHidden());
        QCOMPARE(dialog.findChild<QLabel *>("lblWarning")->text(), QString("This cannot be undone"));
        // The built panel follows the same rule as layoutFor(): two options give 66.
        QCOMPARE(dialog.panel("pnlOptions")->height(), 2 * 20 + 26);
        QVERIFY(dialog.optionBox(0)->isChecked());
        QVERIFY(!dialog.optionBox(1)->isChecked());
        QVERIFY(!dialog.optionBox(0)->isHidden());
        QVERIFY(!dialog.optionBox(1)->isHidden());
        // The third box has no caption and stays hidden.
        QVERIFY(dialog.optionBox(2)->isHidden());
        QCOMPARE(dialog.optionBox(1)->text(), QString("Notify"));
    }

    void statesComeBackAsThreeItems()
    {
        QString states = "T;F";
        // Queued before the call, because displayDeleteDialog() does not return until the dialog
        // closes; the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<DeleteDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->findChild<QPushButton *>("btnNo")->click();
        });
        const int result = Toolkit::displayDeleteDialog("Delete?", "", "", states, "One;Two");
        // The No button gives 7, and the states are written back all the same.
        QCOMPARE(result, 7);
        // Two states went in and three come out, each followed by a semicolon; the box without a
        // caption counts as F.
        QCOMPARE(states, QString("T;F;F;"));
    }

    void yesAndTickedOption()
    {
        QString states = "F";
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<DeleteDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->optionBox(0)->setChecked(true);
            dialog->findChild<QPushButton *>("btnYes")->click();
        });
        // The Yes button gives 6. The string passed in as F is overwritten with the box ticked in
        // the timer.
        QCOMPARE(Toolkit::displayDeleteDialog("Delete?", "", "", states, "Also the history"), 6);
        QCOMPARE(states, QString("T;F;F;"));
    }

    void servicesFormListsTheAssociatedEntries()
    {
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<DeleteDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The entries arrive as a list and are shown one to a line.
            QCOMPARE(dialog->findChild<QLabel *>("lblAssociated")->text(), QString("Actions (2)\nAttachments (1)"));
            QVERIFY(dialog->panel("pnlOptions")->isHidden());
            dialog->findChild<QPushButton *>("btnYes")->click();
        });
        // This form answers with a DialogResult, not with the number displayDeleteDialog()
        // returns.
        QCOMPARE(Toolkit::showDeleteDialog("Delete hazard 7?", {"Actions (2)", "Attachments (1)"}), DialogResult::Yes);
    }

    // The rules' whole question: every question shown ticked, the answers back in order. With
    // PS_SCREENSHOT_DIR set the synopsis is written there as delete_synopsis.png.
    void theRequestsQuestionsComeBackAsAnswers()
    {
        DeleteDialogRequest request;
        request.message = "Delete  Brown, Ann Ms  from  Staff table?";
        request.warning = "Employee is linked to payroll";
        request.synopsis = "2 Emergency Contact entries\r0 Passport entries\r5 Leave entries\r";
        request.questions = {"Delete associated Contact details?", "Delete associated Emergency Contact details?",
                             "Delete associated Spouse Contact details?"};
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<DeleteDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // There are as many questions as boxes, so each index up to MaxOptions has a visible
            // box. The request states no ticks, so ticked is the starting state.
            for (int i = 0; i < DeleteDialog::MaxOptions; ++i) {
                QVERIFY(dialog->optionBox(i)->isChecked());
                QVERIFY(!dialog->optionBox(i)->isHidden());
            }
            QCOMPARE(dialog->optionBox(2)->text(), QString("Delete associated Spouse Contact details?"));
            QCOMPARE(dialog->findChild<QLabel *>("lblWarning")->text(), QString("Employee is linked to payroll"));
            // The picture is taken before a box is unticked, so it shows the dialog as it opens.
            // save() returns false for a folder it cannot write to, which fails the check.
            const QString folder = qEnvironmentVariable("PS_SCREENSHOT_DIR");
            if (!folder.isEmpty())
                QVERIFY(dialog->grab().save(folder + "/delete_synopsis.png"));
            dialog->optionBox(1)->setChecked(false);
            dialog->findChild<QPushButton *>("btnYes")->click();
        });
        const DeleteDialogAnswer answer = Toolkit::showDeleteDialog(request);
        QCOMPARE(answer.result, DialogResult::Yes);
        // One entry per question as a list, without the trailing separator of the string form.
        QCOMPARE(answer.answers, (QStringList{"T", "F", "T"}));
    }

    // Closing the window gives 2, which is neither Yes (6) nor No (7), so a caller comparing with
    // Yes does not delete. Empty states still come back as three items.
    void closedWithoutAnswerIsNotConfirmed()
    {
        QString states;
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        QCOMPARE(Toolkit::displayDeleteDialog("Delete?", "", "", states, ""), 2);
        QCOMPARE(states, QString("F;F;F;"));
    }
};

QTEST_MAIN(TestDeleteDialog)
#include "tst_deletedialog.moc"
