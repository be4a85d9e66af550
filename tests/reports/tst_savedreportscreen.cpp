/*
 * Drives the report viewer through scripted dialogs and reads the database back to see what each
 * action stored. Every test starts from the three reports that init() stores: 812 and 822 of type
 * S without a user, and 20002 of type U owned by the fixture's user. A test adds its extra rows or
 * changes the rights first, then builds a viewer, queues the answer and calls the action that
 * opens the dialog. Results are compared in the tables, in the tree's memory table and in the
 * viewer's own state. User code and rights live in process-wide objects, so init() sets them and
 * cleanup() clears them.
 */
#include "HrFixture.h"
#include "ReportScreenLinks.h"
#include "ReportTestCatalogue.h"
#include "SaveDialogScript.h"
#include "ScriptedUiServices.h"

#include "reports/catalogue/ReportCatalogue.h"
#include "reports/viewer/TFReport.h"

#include "engine/Field.h"
#include "foundation/Rights.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using Reports::TFReport;

// The viewer's saved reports: the save check and its dialog, new reports in the tree, rename,
// delete and restore.
class TestSavedReportScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> m_fixture;
    // Stands in for the message and entry boxes: a test pushes replies onto answers before the
    // action and reads what was asked from dialogs.
    std::unique_ptr<ScriptedUiServices> m_ui;

    // The table is a parameter because Report and ReportDefault take the same columns. EquivKey
    // stays 810 whatever the parent, so 812, 822 and 20002 share one data set although they hang
    // under 810, 820 and 2.
    void addReport(const char *table, int number, const QString &type, const QVariant &user, int parent,
                   const QString &title = QStringLiteral("Shipped"))
    {
        m_fixture->addRow(QLatin1String(table), {{QStringLiteral("Number"), number},
                                                 {QStringLiteral("Name"), QStringLiteral("Report %1").arg(number)},
                                                 {QStringLiteral("Type"), type},
                                                 {QStringLiteral("User"), user},
                                                 {QStringLiteral("ParentNumber"), parent},
                                                 {QStringLiteral("ParentTop"), 80},
                                                 {QStringLiteral("EquivKey"), 810},
                                                 {QStringLiteral("Title"), title}});
    }

    // A report owns one row per field, tied to it by Number alone, so the report row and its
    // fields can be added in either order.
    void addField(const char *table, int number, const QString &name, int order)
    {
        m_fixture->addRow(QLatin1String(table), {{QStringLiteral("Number"), number},
                                                 {QStringLiteral("FieldName"), name},
                                                 {QStringLiteral("Order"), order},
                                                 {QStringLiteral("Display"), true}});
    }

    // Built by each test and not in init(), so that default rows or reduced rights set at the
    // start of a test are in place before the viewer exists.
    std::unique_ptr<TFReport> screen()
    {
        return std::make_unique<TFReport>(fixtureReportLinks(*m_fixture));
    }

    // Opens a fresh cursor for each call, so the answer comes from the table and not from the
    // viewer's own copy of the report.
    QVariant reportValue(int number, const char *column)
    {
        auto cursor = m_fixture->newCursor(QStringLiteral("Report"));
        // A missing report yields an invalid QVariant, which also counts as null;
        // renameAndDelete() relies on this to tell that the row is gone.
        return cursor->locate(QStringLiteral("Number"), number) ? cursor->fieldByName(QLatin1String(column))->value()
                                                                : QVariant();
    }

    QStringList storedFields(int number)
    {
        auto cursor = m_fixture->newCursor(QStringLiteral("ReportFields"));
        QStringList names;
        for (cursor->first(); !cursor->eof(); cursor->next())
            if (cursor->fieldByName(QStringLiteral("Number"))->asInteger() == number)
                names << cursor->fieldByName(QStringLiteral("FieldName"))->asString();
        // Sorted by name so that comparisons don't depend on row order; expected lists must
        // therefore be alphabetical, and the Order column is not checked.
        names.sort();
        return names;
    }

    // Gives the row the tree stands on, which can differ from currentReport() if a refused move is
    // only half undone; cancelKeepsTheTreeOnTheReport() compares both.
    static double treeCode(TFReport &report)
    {
        return report.memReport().fieldByName(QStringLiteral("Code"))->asFloat();
    }

    // Sets the display flag and passes empty values or Keep for the remaining options. The tests
    // call ChangeSet() themselves afterwards, so the save check has a change to ask about.
    static void showField(TFReport &report, const QString &field)
    {
        report.fieldGrid().SetFieldOptions(field, 0, 0, true, QVariant(), QVariant(), QVariant(),
                                           ReportFieldGrid::Keep, ReportFieldGrid::Keep, ReportFieldGrid::Keep,
                                           ReportFieldGrid::Keep, ReportFieldGrid::Keep);
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<HrFixture>();
        m_ui = std::make_unique<ScriptedUiServices>();
        showEveryKind();
        AppState::instance().userCode = HrFixture::UserCode;
        // Full rights are the starting point; choicesWithoutTheBuilderRight() replaces them before
        // it builds its viewer.
        AdministrationServices::values().UserRights = Rights::all(true);
        TSecurityTables::environment().applicationTitle = QStringLiteral("Peplar_Safrin");
        addReport("Report", 812, QStringLiteral("S"), QVariant(), 810);
        addReport("Report", 822, QStringLiteral("S"), QVariant(), 820);
        addField("ReportFields", 812, QStringLiteral("StaffCode"), 1);
        // The highest number stored at the start: saveAsNewUserReport() expects its new report at
        // the next one, 20003.
        addReport("Report", 20002, QStringLiteral("U"), HrFixture::UserCode, 2);
    }

    // Runs after each test, failed ones included, so no rights or user code carry over into the
    // next.
    void cleanup()
    {
        m_ui.reset();
        m_fixture.reset();
        AdministrationServices::values().UserRights.clear();
        AppState::instance().userCode.clear();
    }

    // Saving shipped report 812 under a new name must create a second report with the changed
    // fields and leave 812 as it was.
    void saveAsNewUserReport()
    {
        auto report = screen();
        QVERIFY(report->focusReport(812));
        showField(*report, QStringLiteral("LeaveCode"));
        report->ChangeSet();
        // Starts false and is set only inside the dialog script, so the check after CheckSave()
        // also fails when the dialog never opened. A QVERIFY in the lambda leaves only the lambda,
        // not the test.
        bool emptyNameRefused = false;
        whenSaveDialog([&emptyNameRefused](Reports::TFReportSave &dialog) {
            auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("edtReportName"));
            // The name is locked and shows the current report's name until the third choice,
            // saving as a new report, is picked.
            QVERIFY(!name->isEnabled());
            QCOMPARE(name->text(), QStringLiteral("Report 812"));
            dialog.findChild<QRadioButton *>(QStringLiteral("RadioButton3"))->click();
            QVERIFY(name->isEnabled());
            name->clear();
            // Read while the field is still empty; the next line fills it, and the button has to
            // be enabled again for the click to work.
            emptyNameRefused = !saveDialogButton(dialog, "btnSaveNow")->isEnabled();
            name->setText(QStringLiteral("My leave"));
            saveDialogButton(dialog, "btnSaveNow")->click();
        });
        QVERIFY(report->CheckSave());
        QVERIFY(emptyNameRefused);
        QVERIFY(!report->changed());
        QCOMPARE(reportValue(20003, "Type").toString(), QStringLiteral("U"));
        QCOMPARE(reportValue(20003, "User").toString(), HrFixture::UserCode);
        QCOMPARE(reportValue(20003, "Name").toString(), QStringLiteral("My leave"));
        // The copy holds the field 812 already had as well as the newly shown one, not just the
        // difference.
        QCOMPARE(storedFields(20003), (QStringList{QStringLiteral("LeaveCode"), QStringLiteral("StaffCode")}));
        // The standard report keeps its own rows; the screen stays on it.
        QCOMPARE(storedFields(812), QStringList{QStringLiteral("StaffCode")});
        QCOMPARE(treeCode(*report), 812.0);
        QVERIFY(report->focusReport(20003));
        // The new report is filed under 2, like the user's report 20002, and not under 810 where
        // its source 812 sits.
        QCOMPARE(report->memReport().fieldByName(QStringLiteral("ParentCode"))->asFloat(), 2.0);
    }

    void cancelKeepsTheTreeOnTheReport()
    {
        auto report = screen();
        QVERIFY(report->focusReport(812));
        report->ChangeSet();
        // Queued before focusReport(), because moving off a changed report is what opens the save
        // dialog.
        answerSaveDialog("btnCancel");
        report->focusReport(822);
        QCOMPARE(treeCode(*report), 812.0);
        QCOMPARE(report->currentReport(), 812.0);
        QVERIFY(report->changed());

        // Declining the save lets the same move go through and clears the changed mark, while the
        // stored fields of 812 stay as they were.
        answerSaveDialog("btnDontSave");
        report->focusReport(822);
        QCOMPARE(report->currentReport(), 822.0);
        QVERIFY(!report->changed());
        QCOMPARE(storedFields(812), QStringList{QStringLiteral("StaffCode")});
    }

    void overwriteThenRestore()
    {
        // The rows that btnDefaultClick() restores from; they are stored before the viewer is
        // built and hold the same title and field as the working tables.
        addReport("ReportDefault", 812, QStringLiteral("S"), QVariant(), 810);
        addField("ReportFieldsDefault", 812, QStringLiteral("StaffCode"), 1);
        auto report = screen();
        QVERIFY(report->focusReport(812));
        showField(*report, QStringLiteral("LeaveCode"));
        report->findChild<QLineEdit *>(QStringLiteral("repTitle"))->setText(QStringLiteral("Mine"));
        report->ChangeSet();
        // Saves with the dialog's initial choice, which under full rights overwrites report 812
        // itself, as the next two comparisons show.
        answerSaveDialog("btnSaveNow");
        QVERIFY(report->CheckSave());
        QCOMPARE(storedFields(812), (QStringList{QStringLiteral("LeaveCode"), QStringLiteral("StaffCode")}));
        QCOMPARE(reportValue(812, "Title").toString(), QStringLiteral("Mine"));

        report->btnDefaultClick();
        // Restoring has to remove LeaveCode as well as bring the title back, and the edit box must
        // follow the stored title.
        QCOMPARE(storedFields(812), QStringList{QStringLiteral("StaffCode")});
        QCOMPARE(reportValue(812, "Title").toString(), QStringLiteral("Shipped"));
        QCOMPARE(report->findChild<QLineEdit *>(QStringLiteral("repTitle"))->text(), QStringLiteral("Shipped"));
    }

    void choicesWithoutTheBuilderRight()
    {
        AdministrationServices::values().UserRights = rightsWith({Rights::ReportStaffLeave});
        auto report = screen();
        QVERIFY(report->focusReport(812));
        report->ChangeSet();
        // Collects four flags: whether each of the three choices is offered, then whether the
        // third is preselected. With only the staff leave right this gives false, false, true,
        // true.
        QList<bool> enabled;
        whenSaveDialog([&enabled](Reports::TFReportSave &dialog) {
            for (const char *name : {"RadioButton1", "RadioButton2", "RadioButton3"}) {
                auto *radio = dialog.findChild<QRadioButton *>(QLatin1String(name));
                // Must be read while the dialog is open, since isVisible() is false for a child of
                // a hidden window.
                enabled << (radio->isVisible() && radio->isEnabled());
            }
            enabled << dialog.findChild<QRadioButton *>(QStringLiteral("RadioButton3"))->isChecked();
            saveDialogButton(dialog, "btnCancel")->click();
        });
        // Cancel makes CheckSave() return false, which tells the caller to stay on the report.
        QVERIFY(!report->CheckSave());
        QCOMPARE(enabled, (QList<bool>{false, false, true, true}));
    }

    void anOptionClickGroupsAndMarks()
    {
        auto report = screen();
        QVERIFY(report->focusReport(812));
        auto *group = report->findChild<QGroupBox *>(QStringLiteral("optRadioGroup1"));
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("Group By"));
        const QList<QRadioButton *> items = group->findChildren<QRadioButton *>();
        QCOMPARE(items.size(), 3);
        // Filling the option panel while the report loads must not count as a change by the user.
        QVERIFY(!report->changed());
        // click() acts as the user would. The second option groups by FullName, and going back to
        // the first empties the group list again.
        items.at(1)->click();
        QVERIFY(report->changed());
        QCOMPARE(report->fieldGrid().groupList(), QStringList{QStringLiteral("FullName")});
        items.at(0)->click();
        QVERIFY(report->fieldGrid().groupList().isEmpty());
    }

    void criteriaValueLists()
    {
        auto report = screen();
        QVERIFY(report->focusReport(812));
        // The second argument says whether the criteria cell has the focus; when it is left out,
        // the viewer works that out itself.
        QVERIFY(!report->SetCriteriaDropDown(QStringLiteral("Indicator"), false));
        QVERIFY(!report->SetCriteriaDropDown(QStringLiteral("Indicator"))); // the focus is elsewhere
        QVERIFY(report->SetCriteriaDropDown(QStringLiteral("Indicator"), true));
        QCOMPARE(report->lookupList(), (QStringList{"A", "D", "L"}));
        // A field without a value list returns false and also clears the A, D, L left by the call
        // before, so no stale choices remain.
        QVERIFY(!report->SetCriteriaDropDown(QStringLiteral("Notes"), true));
        QVERIFY(report->lookupList().isEmpty());
    }

    void renameAndDelete()
    {
        auto report = screen();
        QVERIFY(report->focusReport(20002));
        m_ui->answers << DialogAnswer{DialogResult::Ok, QStringLiteral("Renamed")};
        report->RenameReport();
        QCOMPARE(m_ui->dialogs.last().caption, QStringLiteral("Rename Custom Report!"));
        QCOMPARE(m_ui->dialogs.last().entryText, QStringLiteral("Report 20002"));
        QCOMPARE(reportValue(20002, "Name").toString(), QStringLiteral("Renamed"));
        // The tree's memory table is a separate copy, so a rename has to reach it as well as the
        // stored row.
        QCOMPARE(report->memReport().fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Renamed"));

        // Answering No must leave the row in place; the Yes that follows shows that the same call
        // does delete.
        m_ui->answers << DialogAnswer{DialogResult::No, QString()};
        report->DeleteReport();
        QVERIFY(reportValue(20002, "Name").isValid());
        m_ui->answers << DialogAnswer{DialogResult::Yes, QString()};
        report->DeleteReport();
        QCOMPARE(m_ui->dialogs.last().caption, QStringLiteral("Delete Custom Report!"));
        // Only the first two lines are compared, so further text in the dialog doesn't affect this
        // test.
        QCOMPARE(m_ui->dialogs.last().lines.mid(0, 2), (QStringList{QStringLiteral("Are you sure you want to delete report"),
                                                          QStringLiteral("Renamed")}));
        QVERIFY(reportValue(20002, "Name").isNull());
        QVERIFY(!report->focusReport(20002));

        // Standard reports are neither renamed nor deleted.
        QVERIFY(report->focusReport(812));
        // Counting the dialogs shows that both calls return before asking anything, not merely
        // that they change nothing.
        const int shown = int(m_ui->dialogs.size());
        report->DeleteReport();
        report->RenameReport();
        QCOMPARE(int(m_ui->dialogs.size()), shown);
    }
};

QTEST_MAIN(TestSavedReportScreen)
#include "tst_savedreportscreen.moc"
