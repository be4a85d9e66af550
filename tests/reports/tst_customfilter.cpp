/*
 * Drives the criteria dialog and the report editor of a custom report without a user, against a
 * database that is opened and filled afresh for each test. The definition is stored as XML under
 * the name "Staff", and the dialogs load it from there, take values through their named child
 * widgets and run its setup SQL. Results are read back from the tables, the preview, the exported
 * files and a printed PDF. Each run of the setup adds a row to Runs, which lets a test tell
 * whether and how often it ran. Modal windows are answered by callbacks or a timer set up before
 * the click that opens them.
 */
#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "CustomReportFixture.h"
#include "OutputFiles.h"

#include "reports/custom/ExportTypes.h"
#include "reports/custom/TfrmCustomFilter.h"
#include "reports/custom/TfrmCustomReport.h"
#include "reports/custom/TfrmExportOptions.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Schema.h"
#include "reportengine/Report.h"
#include "reportengine/ReportPreviewer.h"
#include "reportengine/ScreenDevice.h"
#include "reportengine/TemplateStore.h"
#include "shared/catalogue/Catalogue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTableWidget>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace CustomReports;
using namespace ReportEngine;
using namespace OutputFiles;

// The criteria dialog of a custom report: its rows, its run and its export files.
class TestCustomFilter : public QObject
{
    Q_OBJECT

    CustomReportFixture m_fixture;
    // Set by init() after the fixture is opened, so it belongs to the current test and must not be
    // used after cleanup().
    Engine::Database *m_db = nullptr;
    // Shared by all tests of the run, as the test object lives through them; each test therefore
    // writes under a path of its own.
    QTemporaryDir m_dir;

    // Returns a single value as text, so counts are compared with strings such as "1". The editor
    // tests also read stored columns through it.
    QString count(const QString &sql) { return m_fixture.value(sql).toString(); }

    // The texts a component printed, on every page.
    static QStringList texts(const RenderedReport &report, const QString &component)
    {
        // Texts come in page order and, within a page, in the order of the draw commands, so
        // comparing the list checks the order of the records as well.
        QStringList found;
        for (const RenderedPage &page : report.pages)
            for (const DrawCommand &command : page.commands)
                if (command.component == component)
                    found << command.text;
        return found;
    }

    // The definition behind the item "Staff": one text criterion with a default value and one date
    // range, both of which may be switched to "All?".
    static TCustomReportSql staffDefinition()
    {
        TCustomReportSql d;
        // There are two statements here. The first leaves a row in Runs as a trace of the run; the
        // second, spread over two entries of the list, fills the memory table the report reads.
        d.SetupSql = {QStringLiteral("insert into Runs values (1);"),
                      QStringLiteral("select Surname into memory memCustom from T where (Branch = :branch)"),
                      QStringLiteral("and (Started between :d and :d)")};
        // The criterion's name has to equal the marker in the SQL, here :branch, and it is also
        // the object name under which the tests find the edit.
        TCustomSqlField *branch = d.Criteria.Add();
        branch->name = QStringLiteral("branch");
        branch->operator_ = QStringLiteral("=");
        branch->description = QStringLiteral("Branch");
        branch->data_type = QStringLiteral("ftString");
        branch->value = QStringLiteral("North");
        branch->allow_all = QStringLiteral("True");
        // One "Between" criterion serves both :d markers and gets two date edits, dFrom and dTo.
        // Its allow_all is written "true" where the branch has "True"; both spellings give an
        // "All?" box.
        TCustomSqlField *started = d.Criteria.Add();
        started->name = QStringLiteral("d");
        started->operator_ = QStringLiteral("Between");
        started->description = QStringLiteral("Started");
        started->data_type = QStringLiteral("ftDateTime");
        started->allow_all = QStringLiteral("true");
        return d;
    }

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        Catalogue::registerTables();
    }

    void init()
    {
        m_fixture.open();
        m_db = m_fixture.db();
        // The rows are chosen so that each criterion shows: Branch "North" alone gives Adams and
        // Brown, while adding the year 2020 leaves Adams, because Brown started in 2019. Clark
        // fits the dates but not the branch.
        m_fixture.exec(
            QStringLiteral("CREATE TABLE T (Code INTEGER, Surname CHAR(30), Branch CHAR(10), Started DATE, PRIMARY KEY (Code));"
                           "CREATE TABLE Runs (A INTEGER);"
                           "INSERT INTO T VALUES (1, 'Adams', 'North', '2020-03-01');"
                           "INSERT INTO T VALUES (2, 'Brown', 'North', '2019-03-01');"
                           "INSERT INTO T VALUES (3, 'Clark', 'South', '2020-05-01')"));
        // The dialogs get the definition by name from the database, so it has to be stored before
        // a test opens one.
        m_fixture.storeItem(QStringLiteral("Staff"), QStringLiteral("Staff List"), staffDefinition().SaveToXml());
    }

    void cleanup() { m_fixture.close(); }

    void rowsFollowTheCriteria()
    {
        TfrmCustomFilter dialog(m_db);
        // The second argument selects the mode: false offers the output buttons such as btnScreen
        // and hides btnExecute, true does the reverse and hides btnCancel as well. The call
        // returns without waiting for the user, so the test can go on to work the widgets.
        dialog.Execute(QStringLiteral("Staff"), false, true);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Staff List Report"));
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("lblAll"))->isHidden());
        auto *value = dialog.findChild<QLineEdit *>(QStringLiteral("branch"));
        QVERIFY(value);
        QCOMPARE(value->text(), QStringLiteral("North"));
        // The positions from here on are exact pixels of the row layout. Moving a column of the
        // dialog means changing these numbers with it.
        QCOMPARE(value->x(), 243);
        QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("pnlbranch"))->height(), 41);
        QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("chkbranch"))->x(), 6);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("pnlbranchlblDesc"))->x(), 40);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("pnlbranchlblOperator"))->x(), 176);
        QCOMPARE(dialog.findChild<QDateEdit *>(QStringLiteral("dTo"))->x(), 406);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("pnldlblAnd"))->x(), 372);
        QVERIFY(dialog.findChild<QToolButton *>(QStringLiteral("btnExecute"))->isHidden());
        QVERIFY(!dialog.findChild<QToolButton *>(QStringLiteral("btnScreen"))->isHidden());

        // "All?" disables both ends of the "Between".
        dialog.findChild<QCheckBox *>(QStringLiteral("chkd"))->setChecked(true);
        QVERIFY(!dialog.findChild<QDateEdit *>(QStringLiteral("dFrom"))->isEnabled());
        QVERIFY(!dialog.findChild<QDateEdit *>(QStringLiteral("dTo"))->isEnabled());

        TfrmCustomFilter executeOnly(m_db);
        executeOnly.Execute(QStringLiteral("Staff"), true, true);
        QVERIFY(!executeOnly.findChild<QToolButton *>(QStringLiteral("btnExecute"))->isHidden());
        QVERIFY(executeOnly.findChild<QToolButton *>(QStringLiteral("btnCancel"))->isHidden());
    }

    void executeRunsTheSetupWithTheEnteredValues()
    {
        TfrmCustomFilter dialog(m_db);
        dialog.Execute(QStringLiteral("Staff"), true, true);
        // The branch keeps its default "North", so with the whole of 2020 as the range just Adams
        // matches and the memory table holds one row.
        dialog.findChild<QDateEdit *>(QStringLiteral("dFrom"))->setDate(QDate(2020, 1, 1));
        dialog.findChild<QDateEdit *>(QStringLiteral("dTo"))->setDate(QDate(2020, 12, 31));
        QVERIFY(dialog.ExecuteClick());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MEMORY memCustom")), QStringLiteral("1"));
        // Both criteria are in use, and each gives one caption line.
        QCOMPARE(dialog.captionLines().size(), 2);
        QVERIFY(dialog.report()->pipeline(QStringLiteral("Data")));
    }

    void cancelledExportRunsNothing()
    {
        // Takes the place of the message boxes and records them in ui.dialogs. It is declared
        // before the dialog so that it outlives it.
        ScriptedUiServices ui;
        TfrmCustomFilter dialog(m_db);
        dialog.Execute(QStringLiteral("Staff"), false, true);
        // Answers the options window as cancelled without showing it. ExportClick must ask before
        // it runs the setup, or Runs would already hold a row.
        dialog.showExportOptions = [](TfrmExportOptions &) { return int(QDialog::Rejected); };
        QVERIFY(!dialog.ExportClick(8));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Runs")), QStringLiteral("0"));
    }

    void fileNamesTakeTheExtension()
    {
        // The extension is compared without regard to case, so "Staff.JPG" stays as typed. A dot
        // alone does not count as an extension: "Staff.2020" still gets ".pdf".
        QCOMPARE(withExtension(QStringLiteral("Staff"), QStringLiteral("jpg")), QStringLiteral("Staff.jpg"));
        QCOMPARE(withExtension(QStringLiteral("Staff.JPG"), QStringLiteral("jpg")), QStringLiteral("Staff.JPG"));
        QCOMPARE(withExtension(QStringLiteral("Staff.2020"), QStringLiteral("pdf")), QStringLiteral("Staff.2020.pdf"));
        QCOMPARE(withoutTrailingSeparator(QStringLiteral("/tmp/out/")), QStringLiteral("/tmp/out"));
    }

    void everyExportWritesAFileThatOpens_data()
    {
        QTest::addColumn<int>("type");
        // The rows are taken from exportTypes(), so a type added there is tested without a change
        // here.
        for (const ExportType &t : exportTypes())
            QTest::newRow(t.item) << t.type;
    }

    void everyExportWritesAFileThatOpens()
    {
        QFETCH(int, type);
        ScriptedUiServices ui;
        const ExportType &t = *exportType(type);
        TfrmCustomFilter dialog(m_db);
        dialog.Execute(QStringLiteral("Staff"), false, true);
        // Switching the dates to "All?" leaves the branch as the one condition, so Adams and Brown
        // are both exported.
        dialog.findChild<QCheckBox *>(QStringLiteral("chkd"))->setChecked(true);
        // Each type has a folder of its own, named after its number. Types with the same extension
        // would otherwise write the same "Staff" file, and a leftover could pass for a new export.
        const QString folder = m_dir.filePath(QString::number(type));
        QDir().mkpath(folder);
        dialog.showExportOptions = [&](TfrmExportOptions &options) {
            // The separator at the end is deliberate: the export has to cope with it and still
            // write to the folder. The file name is given without its extension, which the export
            // must add.
            options.findChild<QLineEdit *>(QStringLiteral("edtDirectory"))->setText(folder + u'/');
            options.findChild<QLineEdit *>(QStringLiteral("edtFileName"))->setText(QStringLiteral("Staff"));
            // Pressing Export inside the callback sets the result that is then returned, just as
            // if the window had been shown and closed.
            options.ExportClick();
            return options.result();
        };
        QVERIFY(dialog.ExportClick(type));
        const QString file = QDir(folder).filePath(QStringLiteral("Staff.") + QLatin1String(t.extension));
        QVERIFY2(QFile::exists(file), qPrintable(file));
        // Held as a QByteArray so that == compares the text; comparing the plain char pointers
        // would compare addresses. The extension is wrapped below for the same reason.
        const QByteArray device = t.device;
        if (device == "GraphicFile") {
            QImageReader reader(file);
            QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
            if (QByteArray(t.extension) == "svg") { // a vector picture keeps its texts
                QFile f(file);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QVERIFY(f.readAll().contains("Adams"));
            }
        } else if (device == "PDFFile" || device == "PrinterFile") {
            QVERIFY(pdfText(file).contains(QLatin1String("Adams")));
        } else if (device == "ExcelFile") {
            // The caption lines in the title, then a row for each record.
            QCOMPARE(sheetCells(file), QByteArray("A1 s Show all data where Branch is equal to North\n"
                                                  "A2 s Adams\n"
                                                  "A3 s Brown\n"));
        } else {
            // The remaining devices write files in which the name can be found as plain bytes.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().contains("Adams"));
        }
    }

    void screenShowsTheRunInThePreview()
    {
        ScriptedUiServices ui;
        ReportPreviewer *shown = nullptr;
        ScreenDevice::setPreviewCreated([&](ReportPreviewer &previewer) { shown = &previewer; });
        // The hook is static and refers to the local `shown`. The guard clears it even when a
        // failing QVERIFY returns early, so that later previews do not write to a dead variable.
        const auto forget = qScopeGuard([] { ScreenDevice::setPreviewCreated({}); });
        TfrmCustomFilter dialog(m_db);
        dialog.Execute(QStringLiteral("Staff"), false, true);
        dialog.findChild<QCheckBox *>(QStringLiteral("chkd"))->setChecked(true);
        QVERIFY(dialog.ScreenClick());
        // value(0) gives a default entry when the list is empty, so the message can be built even
        // when no dialog was recorded.
        QVERIFY2(ui.dialogs.isEmpty(), qPrintable(ui.dialogs.value(0).text));
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(texts(shown->viewer()->report(), QStringLiteral("Surname")), (QStringList{"Adams", "Brown"}));
        QCOMPARE(texts(shown->viewer()->report(), QStringLiteral("varCriteriaMemo")),
                 QStringList{QStringLiteral("Show all data where Branch is equal to North")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Runs")), QStringLiteral("1"));
        // The previewer is deleted some time after close(), not within it. The QPointer turns null
        // at that moment, and QTRY_VERIFY keeps the event loop running until then.
        QPointer<ReportPreviewer> guard(shown);
        shown->close();
        QTRY_VERIFY(guard.isNull());
    }

    // The print dialog is answered with a PDF file as the printer, which is read back.
    void printGoesThroughThePrintDialog()
    {
        ScriptedUiServices ui;
        const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
        bool asked = false;
        QTimer answer;
        // PrintClick blocks while the print dialog is open, so the answer has to come from a timer
        // that fires inside the dialog's own event loop. Ticks before the dialog is up find no
        // QPrintDialog and do nothing.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *print = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!print)
                return;
            asked = true;
            // The printer must be redirected to the file before done() closes the dialog, as
            // printing goes on from there.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            print->done(QDialog::Accepted);
        });
        answer.start(20);
        TfrmCustomFilter dialog(m_db);
        dialog.Execute(QStringLiteral("Staff"), false, true);
        dialog.findChild<QDateEdit *>(QStringLiteral("dFrom"))->setDate(QDate(2020, 1, 1));
        dialog.findChild<QDateEdit *>(QStringLiteral("dTo"))->setDate(QDate(2020, 12, 31));
        QVERIFY(dialog.PrintClick());
        QVERIFY2(ui.dialogs.isEmpty(), qPrintable(ui.dialogs.value(0).text));
        QVERIFY(asked);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QLatin1String("Adams")), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("Brown"))); // started in 2019
        QVERIFY(text.contains(QLatin1String("Started is between")));
    }

    void editorKeepsEditsInMemoryUntilExit()
    {
        ScriptedUiServices ui;
        // The XML as stored before any edit; the row must still equal it after the editor is
        // cancelled.
        const QString stored = count(QStringLiteral("SELECT CustomSettings FROM rbItem"));
        {
            TfrmCustomReport form(m_db);
            // Grants the right to define reports, without which the editor refuses to save.
            form.editing().mayDefine = [] { return true; };
            form.LoadReport(QStringLiteral("Staff"));
            QCOMPARE(form.findChild<QTableWidget *>(QStringLiteral("tlCriteria"))->rowCount(), 2);
            form.findChild<QLineEdit *>(QStringLiteral("edtDescription"))->setText(QStringLiteral("Typed"));
            form.findChild<QPlainTextEdit *>(QStringLiteral("memSetupSql"))->setPlainText(QStringLiteral("select 1"));
            // "select 1" contains no markers, so on changing the tab the criteria list follows the
            // new SQL and both of its rows go.
            form.findChild<QTabWidget *>(QStringLiteral("pgcMain"))->setCurrentIndex(1);
            QCOMPARE(form.findChild<QTableWidget *>(QStringLiteral("tlCriteria"))->rowCount(), 0);
            form.CancelClick();
        }
        QCOMPARE(count(QStringLiteral("SELECT CustomSettings FROM rbItem")),
                 stored);

        TfrmCustomReport form(m_db);
        form.editing().mayDefine = [] { return true; };
        form.LoadReport(QStringLiteral("Staff"));
        // Changing the category alone is enough for ExitClick to save and for the menu to be
        // reported as changed.
        form.findChild<QComboBox *>(QStringLiteral("cmbCategory"))->setCurrentText(QStringLiteral("Staff\\"));
        QVERIFY(form.ExitClick());
        QVERIFY(form.MenuChanged());
        QCOMPARE(count(QStringLiteral("SELECT MenuCategory FROM rbItem")),
                 QStringLiteral("Staff\\"));
    }

    void editorDuplicateShowsTheMessageAndTheOldText()
    {
        ScriptedUiServices ui;
        // A second item without a description. "Staff List" already belongs to the item stored in
        // init(), so taking it over must fail.
        TemplateStore(m_db).save(Report(), QStringLiteral("Other"), 10002);
        TfrmCustomReport form(m_db);
        form.editing().mayDefine = [] { return true; };
        form.LoadReport(QStringLiteral("Other"));
        auto *description = form.findChild<QLineEdit *>(QStringLiteral("edtDescription"));
        description->setText(QStringLiteral("Staff List"));
        QVERIFY(!form.ExitClick());
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.first().text, QStringLiteral("The report name \"Staff List\" is already in use."));
        // The refused text is replaced by the last saved description, which is empty for this
        // item.
        QCOMPARE(description->text(), QString());
    }
};

QTEST_MAIN(TestCustomFilter)
#include "tst_customfilter.moc"
