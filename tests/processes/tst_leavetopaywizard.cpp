// The leave-to-payroll wizard driven through the wizard shell's rules: page 1's defaults and the
// work week written back, the step gates and their messages, the gathered items, the commit on
// leaving step 4, the batch buttons, printing and exporting a batch through a report-library
// item, and the reprint opened straight on the last page.

#include "HrFixture.h"

#include "engine/Errors.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/Clock.h"
#include "processes/leave/LeaveBatchOutput.h"
#include "processes/leave/LeaveToPayWizard.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/WizardCatalogue.h"
#include "processes/wizard/WizardNavigator.h"
#include "reportengine/Report.h"
#include "screens/record/window/RecordWindowRoutines.h"
#include "reportengine/TemplateFormat.h"
#include "reportengine/TemplateStore.h"
#include "shared/OptionValues.h"
#include "shared/TtvnDBISAMTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Key that ties init, the tests and cleanup together: the factory is registered under it, every
// Execute here asks for it, and cleanup empties the same slot.
constexpr int LeaveToPayType = 3;
constexpr int BatchFolder = 10002;

// A batch listing: name and leave type of each row, saved for the text devices.
QByteArray batchTemplate(const QString &device)
{
    // The %1 is the only placeholder and takes the device name. Both fields carry "save": true so
    // that they reach a text export. The raw string ends at the first closing bracket followed by
    // a double quote, so the JSON must not contain that pair.
    return QStringLiteral(R"({"format": "PeplarSafrin.ReportTemplate", "version": 1, "name": "Leave Batch",
        "masterPipeline": "Data", "deviceType": "%1", "outputFileName": "", "showPrintDialog": false,
        "dataViews": [{"name": "Batch", "pipeline": "Data", "database": "DBCustom",
                       "sql": "SELECT * FROM LeaveExport ORDER BY Code"}],
        "bands": {"detail": {"height": 6, "visible": true, "dynamicHeight": false, "components": [
            {"kind": "DBText", "name": "Name", "left": 0, "top": 0, "width": 80, "height": 5, "field": "FullName", "save": true},
            {"kind": "DBText", "name": "Type", "left": 90, "top": 0, "width": 50, "height": 5, "field": "LeaveType", "save": true}]}}})")
        .arg(device)
        .toUtf8();
}

} // namespace

// Each test starts from a new fixture and a freshly opened wizard built by init, then acts as the
// user would: it sets controls, calls Next and compares the page index. Questions are answered
// from a queue in the fixture's ui, and messages are read back from its list of dialogs. The
// cursors belong to this class and are only lent to the wizard as raw pointers, so they must
// outlive it.
class TestLeaveToPayWizard : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> fixture;
    // shownLeave stays null except in the record window test; the other cursors are opened for
    // each test by init.
    std::unique_ptr<TtvnDBISAMTable> staffWork, leaveTypes, units, leave, exports, shownLeave;
    std::unique_ptr<Engine::Query> work;
    std::unique_ptr<WizardNavigator> wizard;
    // The rights are process-wide, so the value found by init is kept here for cleanup to put
    // back.
    QString keptRights;
    // Lives as long as the test object, not one test, so files written here remain for the tests
    // that follow.
    QTemporaryDir folder;

    // Asked of the navigator afresh at each use, because a further Execute may put another object
    // in place. It gives null when the current type is not this wizard; init checks that once so
    // the tests can dereference it.
    LeaveToPayWizard *type() const { return dynamic_cast<LeaveToPayWizard *>(wizard->currentType()); }
    // The list is not emptied between steps, so an old message still shows up here if a step opens
    // no dialog. A check proves a new message only when the text differs from the one before.
    QString lastShown() const { return fixture->ui.dialogs.isEmpty() ? QString() : fixture->ui.dialogs.last().text; }
    void option(const char *key, const QVariant &value)
    {
        // Only a true bool variant is stored as a boolean; a number passed here would be stored as
        // text.
        if (value.typeId() == QMetaType::Bool)
            OptionValues::setBoolean(OptionValues::store(), QLatin1String(key), value.toBool());
        else
            OptionValues::setText(OptionValues::store(), QLatin1String(key), value.toString());
    }
    void addLeave(qint64 code, qint64 staff, QDate start, QDate finish, double days)
    {
        // The duration is taken as given and not worked out from the dates, so the caller must
        // keep them in step: 1 to 12 July 2024 is Monday to Friday of two weeks, hence 10 days.
        fixture->addRow(QStringLiteral("Leave"),
                        {{"Code", code}, {"StaffCode", staff}, {"LeaveCode", HrFixture::AnnualLeave}, {"StartDate", start},
                         {"StartTime", QTime(9, 0)}, {"FinishDate", finish}, {"FinishTime", QTime(17, 0)},
                         {"Duration", days}, {"DurationType", HrFixture::UnitDays}, {"ApprovedYes", true},
                         {"TakenYes", true}, {"PayrolledFlag", false}});
    }
    // Must be called before the action that raises the question, since the dialog is answered
    // while that action runs.
    void answer(DialogResult result) { fixture->ui.answers << DialogAnswer{result, QString()}; }
    // Steps 1 to 4 for Brown with the period ending 5 July.
    void toItems()
    {
        // 5 July falls inside leave 9801, which runs from 1 to 12 July, so the run has to split
        // that entry.
        type()->dtLvePeriodEndDate()->setDate(QDate(2024, 7, 5));
        type()->cbLveCalcUnit()->setCurrentText(QStringLiteral("Days"));
        wizard->Next();
        // A failed QCOMPARE returns from this helper only. The calling test carries on, so later
        // failures may just be the result of the first one here.
        QCOMPARE(wizard->activeIndex(), 1);
        wizard->employeeSelector().FindEmployeeByCode(HrFixture::StaffBrown, true);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 2);
        // No leave type is picked by hand: the step lets the run through with the types as they
        // stand on arrival.
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 3);
    }
    void commitBatch()
    {
        toItems();
        // Queued only after toItems has finished, so that it is there for the question asked on
        // leaving step 4 and not for a dialog on an earlier step.
        answer(DialogResult::Yes);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 4);
    }
    void saveTemplate(const QString &name, const QString &device)
    {
        ReportEngine::Report report;
        // Loading the JSON into a report first sends it through the real template format. The item
        // is then stored under the name passed in, whatever name the JSON itself carries.
        ReportEngine::TemplateFormat::load(report, batchTemplate(device));
        ReportEngine::TemplateStore(fixture->database(QStringLiteral("DBCommon"))).save(report, name, BatchFolder);
    }

private slots:
    void init()
    {
        // Comes first because the tables, rows and cursors below are all obtained from the
        // fixture.
        fixture = std::make_unique<HrFixture>();
        fixture->createTables(QStringLiteral("DBCommon"));
        keptRights = AdministrationServices::values().UserRights;
        AdministrationServices::values().UserRights = Rights::all(true);
        option("lveUsePayroll", true);
        fixture->addRow(QStringLiteral("TableCode"), {{"Code", 365}, {"ParameterNumber1", 9900}});
        // Brown's entry crosses the period end used by the tests, while Smith's one-day entry lies
        // wholly inside it. Smith is never picked, so that entry shows whether the choice of
        // employee is respected.
        addLeave(9801, HrFixture::StaffBrown, QDate(2024, 7, 1), QDate(2024, 7, 12), 10);
        addLeave(9802, HrFixture::StaffSmith, QDate(2024, 7, 1), QDate(2024, 7, 1), 1);
        staffWork = fixture->newCursor(QStringLiteral("Staff"));
        leaveTypes = fixture->listCursor(365);
        units = fixture->listCursor(352);
        leave = fixture->newCursor(QStringLiteral("Leave"));
        exports = fixture->newCursor(QStringLiteral("LeaveExport"));
        work = std::make_unique<Engine::Query>();
        work->setDatabase(fixture->database(QStringLiteral("DBCustom")));
        WizardCatalogue::registerType(LeaveToPayType, [this] {
            // The inner lambda reads the members when it is called, not when it is registered.
            // That is how a cursor assigned to shownLeave after init can still reach a later run.
            return std::make_unique<LeaveToPayWizard>([this] {
                const CommonDataShare::KeyCursors keys = fixture->keyCursors();
                LeaveSources sources;
                sources.staffWork = staffWork.get();
                sources.leaveTypes = leaveTypes.get();
                sources.units = units.get();
                sources.database = fixture->database(QStringLiteral("DBCustom"));
                sources.leave = leave.get();
                sources.leaveExport = exports.get();
                sources.checkKey = &keys.checkKey;
                sources.counters = &keys.tableCode;
                sources.shownLeave = shownLeave.get();
                return sources;
            });
        });
        wizard = std::make_unique<WizardNavigator>(work.get());
        wizard->Execute(LeaveToPayType, QString(), true, QString());
        // A failure here makes Qt Test skip the test function, so no test body runs with a null
        // type().
        QVERIFY(type());
    }
    void cleanup()
    {
        // The callback set by the export test holds references to that test's local variables, so
        // it must not outlive the test. Cleanup drops it even when the test stopped early.
        LeaveBatchOutput::setChooseFile({});
        // The wizard goes before the query and cursors it borrows, and the fixture goes last
        // because the cursors came from it.
        wizard.reset();
        // The registered factory captures this object, so it is replaced by an empty one.
        WizardCatalogue::registerType(LeaveToPayType, {});
        AdministrationServices::values().UserRights = keptRights;
        work.reset();
        staffWork.reset();
        leaveTypes.reset();
        units.reset();
        leave.reset();
        exports.reset();
        shownLeave.reset();
        fixture.reset();
    }

    void optionsPage()
    {
        QCOMPARE(wizard->pageTitle(), QStringLiteral("Step 1: Select options"));
        QCOMPARE(type()->cbLveCalcUnit()->currentText(), QStringLiteral("Hours"));
        QCOMPARE(type()->seLveHrsPerDay()->value(), 8.0);
        QCOMPARE(type()->seLveDaysPerWeek()->value(), 5.0);
        QVERIFY(type()->chkLveAutoSplitYes()->isChecked());
        QVERIFY(type()->chkLveMontoFri()->isChecked());
        // The Yes and No boxes exclude each other: ticking No must clear Yes without a second
        // click.
        type()->chkLveAutoSplitNo()->click();
        QVERIFY(!type()->chkLveAutoSplitYes()->isChecked());
        // Saturday on top of Monday to Friday makes 5 + 1 = 6 days, and the week no longer matches
        // the Monday to Friday shortcut, which must clear itself.
        type()->dayBox(6)->setChecked(true); // Saturday
        QVERIFY(!type()->chkLveMontoFri()->isChecked());
        QCOMPARE(type()->seLveDaysPerWeek()->value(), 6.0);
        type()->chkLveWorkdayAll()->click();
        QCOMPARE(type()->seLveDaysPerWeek()->value(), 7.0);
        type()->chkLveWorkdayAll()->click(); // every day off
        QVERIFY(!type()->dayBox(1)->isChecked());
        // Clearing a box that is already clear emits no signal in Qt, so this must leave the count
        // alone. Day 2 then goes on and off again, taking the count to 1 and back to 0 and not
        // below.
        type()->dayBox(1)->setChecked(false);
        type()->dayBox(2)->setChecked(true);
        type()->dayBox(2)->setChecked(false);
        QCOMPARE(type()->seLveDaysPerWeek()->value(), 0.0);
        // No period end and no weekday: the weekday message wins; the work week is written back.
        type()->seLveHrsPerDay()->setValue(7.5);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 0);
        QCOMPARE(lastShown(), LeaveToPay::NoWeekdayText);
        // The hours are stored although the step was refused, so the write-back does not depend on
        // the page passing its checks.
        QCOMPARE(OptionValues::real(QStringLiteral("Hours Per Day")), 7.5);
        // Restores a valid work week, which leaves the period end as the only thing missing.
        type()->chkLveMontoFri()->click();
        wizard->Next();
        QCOMPARE(lastShown(), LeaveToPay::NoPeriodEndText);
        type()->dtLvePeriodEndDate()->setDate(QDate(2024, 7, 5));
        type()->cbLveCalcUnit()->setCurrentText(QStringLiteral("Weeks"));
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 1);
        QCOMPARE(OptionValues::integer(QStringLiteral("bioLeavePrefUnit")), 3); // Days, Hours, Weeks
    }

    void stepGates()
    {
        type()->dtLvePeriodEndDate()->setDate(QDate(2024, 7, 5));
        wizard->Next();
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 1);
        QCOMPARE(lastShown(), LeaveToPay::NoEmployeeText);
        // The refusal also takes the Next button away while no employee is picked.
        QVERIFY(!wizard->nextVisible());
        wizard->employeeSelector().FindEmployeeByCode(HrFixture::StaffBrown, true);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 2);
        QCOMPARE(type()->leaveExporter()->memLveTypeToPayPick().recordCount(), 3);
        // With every type cleared the step must refuse to go on; picking them all again opens it.
        type()->typesNone()->click();
        wizard->Next();
        QCOMPARE(lastShown(), LeaveToPay::NoLeaveTypeText);
        type()->typesAll()->click();
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 3);
        Engine::MemTable &processed = type()->leaveExporter()->memLveToPayProcessed();
        // Leave 9801 is cut at the period end into 1 to 5 July and 6 to 12 July. Smith's entry is
        // not counted, as only Brown was picked.
        QCOMPARE(processed.recordCount(), 2); // the part and its remainder
        // An edited remainder's own dates are checked, and a wrong one is refused.
        QVERIFY(processed.locate(QStringLiteral("LinkedRecCode"), 9801));
        // The record found is the remainder, which points back to its source entry through
        // LinkedRecCode.
        processed.edit();
        // 20 July lies after the remainder's finish on 12 July, so the assignment itself throws,
        // before any post. The field must then hold 6 July again, and the record must still be
        // open for editing so that the next change can be made and posted.
        QVERIFY_THROWS_EXCEPTION(Engine::Abort,
                                 processed.fieldByName(QStringLiteral("StartDate"))->setAsDate(QDate(2024, 7, 20)));
        QCOMPARE(lastShown(), LeaveToPay::StartAfterFinishText);
        QCOMPARE(processed.fieldByName(QStringLiteral("StartDate"))->asDate(), QDate(2024, 7, 6));
        processed.fieldByName(QStringLiteral("FinishDate"))->setAsDate(QDate(2024, 7, 11));
        processed.post();
        // Refused at the question: nothing written, still on step 4.
        answer(DialogResult::No);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 3);
        // Zero means that no batch number has been used, so the refusal left no trace of a batch.
        QCOMPARE(LeaveBatches::LastProcessNumber(*work), 0);
    }

    void noEntries()
    {
        TtvnDBISAMTable &table = fixture->table(QStringLiteral("Leave"));
        // Goes back to the first record for each deletion and stops on the count, so it does not
        // rely on where the cursor lands after a delete.
        while (table.recordCount() > 0) {
            table.first();
            table.deleteRecord();
        }
        type()->dtLvePeriodEndDate()->setDate(QDate(2024, 7, 5));
        wizard->Next();
        wizard->Next();
        QCOMPARE(lastShown(), LeaveToPay::NoEntriesText); // wins over the employee message
    }

    void commitAndBatchButtons()
    {
        // Both options are set before the commit because they decide whether the last page offers
        // its Print and Export buttons.
        option("lvePrintLeave", true);
        option("lveExportLeave", true);
        commitBatch();
        // Once the batch is written there must be no way back to the steps that made it.
        QVERIFY(!wizard->previousVisible());
        QCOMPARE(LeaveBatches::LastProcessNumber(*work), 1);
        QCOMPARE(type()->btnLvePayCurrent()->text(), QStringLiteral("Current: 1"));
        // isHidden tells the button's own state. isVisible would also be false whenever the window
        // around it is not on screen, and would prove nothing here.
        QVERIFY(type()->btnLvePay1()->isHidden());
        QCOMPARE(type()->shownProcess(), 1);
        QVERIFY(!type()->btnPrint()->isHidden());
        QVERIFY(!type()->btnExport()->isHidden());
        // Read back from the stored record: the source entry itself is stamped with the number of
        // its batch.
        QCOMPARE(fixture->stored(QStringLiteral("Leave"), 9801, QStringLiteral("PayrollProcessNbr")).toInt(), 1);

        // A second batch from a new run: the first previous button offers batch 1.
        addLeave(9803, HrFixture::StaffBrown, QDate(2024, 7, 2), QDate(2024, 7, 2), 1);
        // The new entry on 2 July lies within the period, which gives this second run something to
        // pay.
        wizard->Execute(LeaveToPayType, QString(), true, QString());
        commitBatch();
        QCOMPARE(type()->btnLvePayCurrent()->text(), QStringLiteral("Current: 2"));
        QVERIFY(!type()->btnLvePay1()->isHidden());
        QCOMPARE(type()->btnLvePay1()->text(), QStringLiteral("1"));
        // Choosing an older batch changes only which one is shown; it moves from 2 back to 1.
        type()->btnLvePay1()->click();
        QCOMPARE(type()->shownProcess(), 1);
    }

    // Opened from a record window, the commit rereads the window's leave and redraws its marks
    // from the entry's own flags.
    void commitFromARecordWindowRedrawsTheMarks()
    {
        // Stands in for the leave cursor of an open record window. It is set before the Execute
        // below so that the new run receives it among its sources.
        shownLeave = fixture->newCursor(QStringLiteral("Leave"));
        QVERIFY(shownLeave->locate(QStringLiteral("Code"), 9801));
        QList<QVariant> redrawn;
        // This hook is shared by the whole process and captures a local list by reference, so it
        // must be cleared before the test ends. It is cleared straight after the commit, ahead of
        // checks that could return early; a failed check inside commitBatch still comes back to
        // that line.
        RecordWindowRoutines::instance().AllSubAfterScroll = [&](Engine::DataSet &set) {
            redrawn << set.fieldByName(QStringLiteral("PayrolledFlag"))->value();
        };
        wizard->Execute(LeaveToPayType, QString(), false, QString());
        commitBatch();
        RecordWindowRoutines::instance().AllSubAfterScroll = nullptr;
        // One redraw for the whole commit, not one for each record reread.
        QCOMPARE(redrawn.size(), 1);
        // The reread may leave the cursor elsewhere, so the entry is located again before its
        // fields are read.
        QVERIFY(shownLeave->locate(QStringLiteral("Code"), 9801));
        QCOMPARE(shownLeave->fieldByName(QStringLiteral("PayrolledFlag"))->asBoolean(), true);
        // The original entry now ends at the period end: its finish has moved from 12 July to 5
        // July.
        QCOMPARE(shownLeave->fieldByName(QStringLiteral("FinishDate"))->value().toDate(), QDate(2024, 7, 5));
    }

    void exportAndPrint()
    {
        commitBatch();
        // The export item is saved for the screen on purpose: the export must take its file type
        // from the options and still write a text file.
        saveTemplate(QStringLiteral("Batch Export"), QStringLiteral("Screen"));
        saveTemplate(QStringLiteral("Batch Print"), QStringLiteral("PDFFile"));
        option("lveLeaveExportRepItem", QStringLiteral("Batch Export"));
        option("lveFileType", QStringLiteral("Text file unquoted"));
        // This subfolder does not exist yet, so the export has to create it.
        option("lveFileLocation", folder.filePath(QStringLiteral("exports")));
        option("lveFileName", QStringLiteral("leave.txt"));
        QString proposed;
        const QString target = folder.filePath(QStringLiteral("exports/leave.txt"));
        // Takes the place of the file dialog: it records what was proposed and returns the chosen
        // path at once.
        LeaveBatchOutput::setChooseFile([&](const QString &where, const QString &name) {
            proposed = where + QLatin1Char('/') + name;
            return target;
        });
        // The handlers are called directly, so the test does not depend on the options that show
        // or hide the buttons.
        type()->btnExportClick();
        QCOMPARE(proposed, target); // the missing folder was made and proposed
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        // In unquoted text the comma separates the fields, so "Brown, Ann Ms" has to be written as
        // "Brown Ann Ms" to stay one field.
        QVERIFY2(text.contains("Brown Ann Ms,Annual Leave"), text.constData()); // the comma in the name left out
        QCOMPARE(type()->shownProcess(), 1);

        // An existing file kept when the user says No.
        answer(DialogResult::No);
        // The first export left the file in place, so the same target now raises the question.
        // Only the start of the text is compared, which leaves room for whatever follows it.
        type()->btnExportClick();
        QVERIFY(lastShown().startsWith(LeaveBatchOutput::FileExistsText));

        // Printing goes to the item's own device: a PDF of the batch.
        const QString pdf = folder.filePath(QStringLiteral("batch.pdf"));
        {
            ReportEngine::Report report;
            ReportEngine::TemplateFormat::load(report, batchTemplate(QStringLiteral("PDFFile")));
            // The template text has an empty output file name, so the item is saved again under
            // the same name with a path the test can read.
            report.outputFileName = pdf;
            ReportEngine::TemplateStore(fixture->database(QStringLiteral("DBCommon"))).save(report, QStringLiteral("Batch Print"), BatchFolder);
        }
        option("lveLeavePrintRepItem", QStringLiteral("Batch Print"));
        type()->btnPrintClick();
        QProcess pdftotext;
        // Needs the pdftotext program on the path; the dash sends the text to standard output. If
        // it cannot start, the wait below returns false and the test fails there.
        pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(30000));
        // The printed page keeps the comma that the text export drops.
        QVERIFY(pdftotext.readAllStandardOutput().contains("Brown, Ann Ms"));

        // The double quotes test the lookup as well: such a name must lead to the ordinary message
        // and not upset the search.
        option("lveLeavePrintRepItem", QStringLiteral("No \"such\" item"));
        type()->btnPrintClick();
        QCOMPARE(lastShown(), LeaveBatchOutput::NotFoundText);
    }

    void reprintShowsOnlyPrint()
    {
        // Both options are on, so a hidden Export button can only come from the reprint request
        // and not from the settings.
        option("lvePrintLeave", true);
        option("lveExportLeave", true);
        commitBatch();
        wizard->Execute(LeaveToPayType, QStringLiteral("M"), false, QStringLiteral("Print"));
        // JumpToPage counts pages from 1 while activeIndex counts from 0, so page 5 is index 4.
        QVERIFY(wizard->JumpToPage(5));
        QCOMPARE(wizard->activeIndex(), 4);
        QVERIFY(!type()->btnPrint()->isHidden());
        QVERIFY(type()->btnExport()->isHidden());
        // No batch was named, so the page opens on the latest one, which is the batch just
        // committed.
        QCOMPARE(type()->btnLvePayCurrent()->text(), QStringLiteral("Current: 1"));
        QCOMPARE(type()->shownProcess(), 1);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestLeaveToPayWizard)
#include "tst_leavetopaywizard.moc"
