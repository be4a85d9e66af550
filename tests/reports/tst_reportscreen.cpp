/*
 * Exercises the report viewer, TFReport, from the tree of reports it offers through field settings
 * and row selection to printed and PDF output. A test puts the user's rights and the Report and
 * ReportFields rows in place, builds the screen on the fixture, focuses a report, then checks the
 * screen's tables, its field grid or controls found by object name. Rights, user code and view
 * limit live in process-wide objects, so they must be put back before the next test. Messages the
 * screen gives during a run are read from the fixture's dialog list. The period tests stand apart:
 * they check plain date arithmetic and use no screen.
 */
#include "HrFixture.h"
#include "ReportScreenLinks.h"
#include "ReportTestCatalogue.h"
#include "SaveDialogScript.h"
#include "WidgetShot.h"

#include "reports/viewer/OptionChoices.h"
#include "reports/viewer/TFReport.h"

#include "foundation/FormatLists.h"
#include "foundation/Rights.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/FirstTimeSetup.h"
#include "shared/catalogue/StandardReports.h"
#include "reports/catalogue/ReportCatalogue.h"
#include "reports/fields/FieldGrid.h"
#include "shared/OptionValues.h"
#include <QCheckBox>
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "screens/catalogue/FormCatalogue.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataTreeList.h"
#include <QItemSelectionModel>
#include <QAbstractItemDelegate>
#include <QDateEdit>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QDirIterator>
#include <QPrinterInfo>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include "shared/ShareState.h"

using Reports::TFReport;


// QtTest runs the private slots as tests, except init() and cleanup(), which it calls around each
// one, and the _data slots, which supply rows to the test of the same name. A failed check returns
// from the slot, so whatever a test creates is held by locals that clean up on that way out too.
class TestReportScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> m_fixture;

    // The title is made from the name, so a check can tell the two apart: the default "Listing"
    // gets "Listing Title". equivKey is what the screen gives back as its data set, so 812 with
    // 810 reports currentDataSet() 810. The user is a QVariant so that standard reports can be
    // stored with a null user.
    void addReport(int number, const QString &type, const QVariant &user, int parent, int top, int equivKey,
                   const QString &name = QStringLiteral("Listing"))
    {
        m_fixture->addRow(QStringLiteral("Report"), {{QStringLiteral("Number"), number},
                                                     {QStringLiteral("Name"), name},
                                                     {QStringLiteral("Type"), type},
                                                     {QStringLiteral("User"), user},
                                                     {QStringLiteral("ParentNumber"), parent},
                                                     {QStringLiteral("ParentTop"), top},
                                                     {QStringLiteral("EquivKey"), equivKey},
                                                     {QStringLiteral("Title"), name + QStringLiteral(" Title")}});
    }

    // Needs init() to have run, as it dereferences the fixture. The screen works on links made
    // from that fixture; the test's local pointer destroys it when the slot returns, before
    // cleanup() resets the fixture.
    std::unique_ptr<TFReport> screen()
    {
        return std::make_unique<TFReport>(fixtureReportLinks(*m_fixture));
    }

    // sortOrder is a QVariant so that a null can stand for a field that is shown but not sorted
    // by. Both the order and the sort order matter to the tests, and they may run against each
    // other.
    void addField(int number, const QString &fieldName, int order, const QVariant &sortOrder, bool display,
                  const QString &title = {})
    {
        m_fixture->addRow(QStringLiteral("ReportFields"), {{QStringLiteral("Number"), number},
                                                           {QStringLiteral("FieldName"), fieldName},
                                                           {QStringLiteral("Order"), order},
                                                           {QStringLiteral("SortOrder"), sortOrder},
                                                           {QStringLiteral("Display"), display},
                                                           {QStringLiteral("Title"), title}});
    }

    // Moves the field grid's table to the row it finds, so don't call it inside a loop over that
    // same table. The text "<missing>" tells a field without a row from a row whose column is
    // null; the tests check for both.
    static QVariant gridValue(TFReport &report, const QString &fieldName, const char *column)
    {
        Engine::MemTable &rows = report.fieldGrid().table();
        return rows.locate(QStringLiteral("FieldName"), fieldName) ? rows.fieldByName(QLatin1String(column))->value()
                                                                    : QVariant(QStringLiteral("<missing>"));
    }

    // Walks the screen's own tree table and leaves it at its end. Codes are stored as floating
    // point and cut to int here. Being a set, the result says nothing about order or repeated
    // nodes.
    static QSet<int> treeCodes(TFReport &report)
    {
        QSet<int> codes;
        Engine::MemTable &tree = report.memReport();
        for (tree.first(); !tree.eof(); tree.next())
            codes.insert(int(tree.fieldByName(QStringLiteral("Code"))->asFloat()));
        return codes;
    }

    // Needs the pdftotext program on the path; the "-" sends its text to standard output instead
    // of a file. If the program does not start or takes longer than 30 seconds the result is
    // empty, and the caller's check for expected text then fails.
    static QString pdfText(const QString &file, const QStringList &options = {})
    {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), options + QStringList{file, QStringLiteral("-")});
        return text.waitForFinished(30000) ? QString::fromUtf8(text.readAllStandardOutput()) : QString();
    }

    // The staff listing 510 with its surnames, on the screen, ready to process.
    std::unique_ptr<TFReport> staffListing()
    {
        // Set before the screen is built, because the tree holds just the reports the rights
        // allow.
        AdministrationServices::values().UserRights = Rights::all(true);
        addReport(510, QStringLiteral("S"), QVariant(), 500, 10, 500, QStringLiteral("Staff Listing"));
        addField(510, QStringLiteral("Surname"), 1, 1, true);
        auto report = screen();
        // The QVERIFY macros return without a value on failure, so they can't be used in a
        // function that returns a pointer; qFatal ends the whole run instead.
        if (!report->focusReport(510))
            qFatal("report 510 is not found");
        return report;
    }

    // Finds a child by type and object name together, so a control that keeps its name but changes
    // its class is no longer found. The screen owns the control: the pointer is good only as long
    // as the report lives. A missing control ends the run here rather than crash in the caller.
    template <typename T>
    static T *control(TFReport &report, const char *name)
    {
        T *found = report.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

private slots:
    // Runs before each test and again before each data row, so no test sees the rows another one
    // added.
    void init()
    {
        m_fixture = std::make_unique<HrFixture>();
        showEveryKind();
        AppState::instance().userCode = HrFixture::UserCode;
        TSecurityTables::environment().applicationTitle = QStringLiteral("Peplar_Safrin");
        // Two leave reports under 810 and 820, both below top 80, and one position report below
        // top 70. These different tops let treeByRights() show that a right opens one branch and
        // not the other.
        addReport(812, QStringLiteral("S"), QVariant(), 810, 80, 810);
        addReport(822, QStringLiteral("S"), QVariant(), 820, 80, 820);
        addReport(5412, QStringLiteral("S"), QVariant(), 5400, 70, 5400);
        addReport(6100 + 2, QStringLiteral("F"), QVariant(), 6100, 110, 6100, QStringLiteral("Incident Form"));
        // The rows from here on test who sees what: 20001 has no user of its own and shows for
        // whoever logs in, 20002 belongs to the fixture's user, 20003 and 20005 to others. 20004
        // hangs from parent 9999, and no expected tree has it.
        addReport(20001, QStringLiteral("G"), QString(), 810, 80, 810);
        addReport(20002, QStringLiteral("U"), HrFixture::UserCode, 820, 80, 820);
        addReport(20003, QStringLiteral("U"), QStringLiteral("OTHER"), 820, 80, 820);
        addReport(20004, QStringLiteral("G"), QString(), 9999, 80, 820);
        addReport(20005, QStringLiteral("U"), QStringLiteral("O'NEIL"), 820, 80, 820);
    }

    // Called after failed tests as well. The rights and the user code outlive the fixture, so
    // without this they would carry over into the next test.
    void cleanup()
    {
        m_fixture.reset();
        AdministrationServices::values().UserRights.clear();
        AppState::instance().userCode.clear();
    }

    // Codes 0, 1 and 2 are expected even without rights. The leave right adds branch 80 with its
    // two groups and four of the reports from init(); the position right adds branch 70 with 5412.
    // Neither row expects 6102, which sits below top 110.
    void treeByRights_data()
    {
        QTest::addColumn<QList<int>>("granted");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("leave") << QList<int>{Rights::ReportStaffLeave}
                               << QList<int>{0, 1, 2, 80, 810, 820, 812, 822, 20001, 20002};
        QTest::newRow("position, not leave") << QList<int>{Rights::ReportPosition}
                                             << QList<int>{0, 1, 2, 70, 5000, 5400, 5100, 5200, 5300, 5412};
        QTest::newRow("none") << QList<int>{} << QList<int>{0, 1, 2};
    }

    // The tree is compared as a whole set, so a node too many fails just like a missing one.
    void treeByRights()
    {
        QFETCH(QList<int>, granted);
        QFETCH(QList<int>, codes);
        AdministrationServices::values().UserRights = rightsWith(granted);
        auto report = screen();
        QCOMPARE(treeCodes(*report), QSet<int>(codes.begin(), codes.end()));
        QCOMPARE(report->windowTitle(), QStringLiteral("Peplar_Safrin Report Viewer - User is JSMITH"));
        // Building the tree must leave the fixture's Report table without a filter, or the next
        // reader of that table would miss rows.
        QVERIFY(!m_fixture->table(QStringLiteral("Report")).isFiltered());
    }

    void aQuoteInTheUserCodeIsText()
    {
        AdministrationServices::values().UserRights = Rights::all(true);
        AppState::instance().userCode = QStringLiteral("O'NEIL");
        auto report = screen();
        // 20005 is stored under O'NEIL, so it appears only if the whole code, quote included, was
        // matched. 20002 belongs to the fixture's user and has to go, while 20001 stays because it
        // is tied to no user.
        const QSet<int> codes = treeCodes(*report);
        QVERIFY(codes.contains(20005));
        QVERIFY(!codes.contains(20002));
        QVERIFY(codes.contains(20001));
    }

    // One screen is taken through a branch, a standard report, a user's report and a form, so each
    // step also shows that the state left by the step before is replaced.
    void loadingANodeSetsTheScreen()
    {
        AdministrationServices::values().UserRights = Rights::all(true);
        auto report = screen();
        auto *process = control<QToolButton>(*report, "BtnProcess");
        auto *reportType = control<QLabel>(*report, "lblReportType");
        auto *defaults = control<QToolButton>(*report, "btnDefault");

        // Node 80 is a branch, not a report: it can be focused and has a name, but Process stays
        // off.
        QVERIFY(report->focusReport(80));
        QCOMPARE(control<QLabel>(*report, "pnlReportName")->text(), QStringLiteral("Cap2.8"));
        QCOMPARE(report->currentDataSet(), 80);
        QVERIFY(!process->isEnabled());
        QCOMPARE(reportType->text(), QStringLiteral("Listing"));

        QVERIFY(report->focusReport(812));
        QVERIFY(process->isEnabled());
        QVERIFY(defaults->isEnabled());
        QCOMPARE(report->currentDataSet(), 810);
        QCOMPARE(report->currentKind(), QStringLiteral("S"));

        // The user's own report can be deleted but has no defaults to go back to; for the standard
        // report 812 above, the defaults button was on.
        QVERIFY(report->focusReport(20002));
        QVERIFY(!defaults->isEnabled());
        QVERIFY(report->findChild<QAction *>(QStringLiteral("mniDelete"))->isEnabled());

        QVERIFY(report->focusReport(6102));
        QCOMPARE(reportType->text(), QStringLiteral("Form"));
        QVERIFY(!report->findChild<QAction *>(QStringLiteral("mniDelete"))->isEnabled());
        // The screen has not been shown in this test, so isVisible() would be false for every
        // child. isVisibleTo() asks whether the box would show if the screen did.
        QVERIFY(!report->findChild<QGroupBox *>(QStringLiteral("pnlHeading"))->isVisibleTo(report.get()));

        QVERIFY(!report->focusReport(4242)); // not in the tree: nothing moves
        QCOMPARE(report->currentReport(), 6102.0);
    }

    void onlyTheUsersOwnEditsMarkTheReport()
    {
        AdministrationServices::values().UserRights = Rights::all(true);
        auto report = screen();
        report->show();
        // Keyboard focus goes only to a widget in the active window, so setFocus() and the key
        // clicks below depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(report.get()));
        auto *title = control<QLineEdit>(*report, "repTitle");
        auto *save = control<QToolButton>(*report, "btnSave");
        auto *money = control<QComboBox>(*report, "repMoneyFormat");

        QVERIFY(report->focusReport(812));
        // Values set from code, as loading does, must not count as edits; the key click further
        // down is the user's way of changing the same field.
        title->setText(QStringLiteral("Loaded"));
        money->setCurrentIndex(2);
        QVERIFY(!report->changed());
        QVERIFY(!save->isEnabled());

        title->setFocus();
        QTest::keyClick(title, Qt::Key_A);
        QVERIFY(report->changed());
        QVERIFY(save->isEnabled());

        // The answer has to be arranged before the move: report 812 is now changed, and leaving it
        // raises the save question while focusReport() is still running.
        answerSaveDialog("btnDontSave");
        QVERIFY(report->focusReport(812 + 10)); // loading another report starts unmarked
        QVERIFY(!report->changed());

        // A form takes no edits: neither a typed key marks it nor does a direct ChangeSet() turn
        // Save on.
        QVERIFY(report->focusReport(6102));
        title->setFocus();
        QTest::keyClick(title, Qt::Key_B);
        QVERIFY(!report->changed());
        report->ChangeSet();
        QVERIFY(!save->isEnabled());
    }

    void formatListsAndClosing()
    {
        AdministrationServices::values().UserRights = Rights::all(true);
        auto report = screen();
        auto *dates = control<QComboBox>(*report, "repDateFormat");
        // Nine entries means indexes 0 to 8, so the two texts checked below are the first and the
        // last.
        QCOMPARE(dates->count(), 9);
        QCOMPARE(dates->itemText(0), QStringLiteral("Default"));
        QCOMPARE(dates->itemText(8), QStringLiteral("dddd mmmm, yyyy"));
        QCOMPARE(control<QComboBox>(*report, "repNumberFormat")->count(), 11);
        QCOMPARE(FormatLists::formats(QStringLiteral("Time")).last(), QStringLiteral("HH:mm"));
        // A list name that is not known gives an empty list rather than an error.
        QVERIFY(FormatLists::formats(QStringLiteral("Colour")).isEmpty());
        QCOMPARE(control<QLabel>(*report, "ReportPages")->text(), QStringLiteral("Page 0 of 0"));

        report->show();
        // Accepts a refused close as well as a hidden screen; the next check then demands that it
        // is hidden in either case. The report table has to stay open, because the same screen
        // object can be shown again.
        QVERIFY(report->close() == false || !report->isVisible());
        QVERIFY(!report->isVisible()); // hidden, kept
        QVERIFY(report->memReport().isActive());
    }

    // The number in a group's object name identifies it: the time choice makes optRadioGroup99,
    // the year choice the number passed in, here 7. Groups are stacked, each starting where the
    // one above ends.
    void optionGroups()
    {
        AdministrationServices::values().UserRights = Rights::all(true);
        auto report = screen();
        report->RadioGroupChoiceByTime(3);
        report->RadioGroupYearChoices(7, 0, QStringLiteral("Year"));
        auto *period = report->findChild<QGroupBox *>(QStringLiteral("optRadioGroup99"));
        auto *years = report->findChild<QGroupBox *>(QStringLiteral("optRadioGroup7"));
        QVERIFY(period && years);
        QCOMPARE(period->title(), QStringLiteral("For Period"));
        // Both heights fit 20 a row plus 10: 4 x 20 + 10 = 90 here, 5 x 20 + 10 = 110 for the
        // years.
        QCOMPARE(period->height(), 90); // 7 short items in 2 columns: 4 rows
        QCOMPARE(years->height(), 110); // long items in 1 column: 5 rows
        QCOMPARE(years->y(), period->y() + period->height());
        // The groups are gone as soon as this returns, since the search right after it finds none;
        // period and years must not be used from here on.
        report->OptionsClear();
        QVERIFY(!report->findChild<QGroupBox *>(QStringLiteral("optRadioGroup99")));
    }

    void loadingAReportGivesItsFieldsAndSettings()
    {
        AdministrationServices::values().UserRights = Rights::all(true);
        OptionValues::setText(m_fixture->options(), QStringLiteral("LocationList"), QStringLiteral("Region; State ;;Site"));
        // The sort orders run against the display order on purpose: StaffCode comes first but
        // sorts second. NoSuchField is a saved setting for a field the data set lacks.
        addField(812, QStringLiteral("StaffCode"), 1, 2, true, QStringLiteral("Employee"));
        addField(812, QStringLiteral("LeaveCode"), 2, 1, true);
        addField(812, QStringLiteral("NoSuchField"), 3, 3, true);
        addField(822, QStringLiteral("StaffCode"), 1, QVariant(), false);
        auto report = screen();

        QVERIFY(report->focusReport(812));
        QVERIFY(report->tables().repTable.isActive());
        QCOMPARE(report->tables().keyField, QStringLiteral("StaffCode"));
        QCOMPARE(report->tables().selectionTable, QStringLiteral("memStaff"));
        QCOMPARE(gridValue(*report, QStringLiteral("StaffCode"), "Display").toBool(), true);
        QCOMPARE(gridValue(*report, QStringLiteral("StaffCode"), "defTitle").toString(), QStringLiteral("Employee"));
        QCOMPARE(gridValue(*report, QStringLiteral("StaffCode"), "TableName").toString(), QStringLiteral("LeaveAccrual.DAT"));
        // LeaveCode has sort order 1 and StaffCode 2, so the list is turned round from the display
        // order. NoSuchField, saved with 3, is left out instead of breaking the sort.
        QCOMPARE(report->fieldGrid().sortList(), (QStringList{QStringLiteral("LeaveCode"), QStringLiteral("StaffCode")}));
        QCOMPARE(gridValue(*report, QStringLiteral("NoSuchField"), "Code").toString(), QStringLiteral("<missing>"));
        // Rows without a saved order are numbered after the saved ones, no two alike.
        QSet<int> orders;
        Engine::MemTable &rows = report->fieldGrid().table();
        for (rows.first(); !rows.eof(); rows.next())
            orders.insert(rows.fieldByName(QStringLiteral("Order"))->asInteger());
        // Two rows sharing an order would collapse into one entry, leaving the set smaller than
        // the record count.
        QCOMPARE(orders.size(), rows.recordCount());
        QVERIFY(!orders.contains(0));

        // An empty DateDisplay shows grey, an empty DateText the option's text.
        QCOMPARE(control<QCheckBox>(*report, "repDateFlag")->checkState(), Qt::PartiallyChecked);
        QCOMPARE(control<QLineEdit>(*report, "repDateText")->text(), QStringLiteral("Date:"));
        QCOMPARE(control<QLineEdit>(*report, "repTitle")->text(), QStringLiteral("Listing Title"));
        // "Which?" offers the registered companies.
        QCOMPARE(control<QComboBox>(*report, "repCompanyText")->itemText(0), QStringLiteral("Acme Manufacturing"));
        QCOMPARE(control<QComboBox>(*report, "repCompanyText")->currentText(), QStringLiteral("Acme Manufacturing"));
        // Filling all these controls while loading must not look like an edit by the user.
        QVERIFY(!report->changed());

        // Another report of the same data set keeps the grid and drops the old sort.
        const QString firstCode = gridValue(*report, QStringLiteral("StaffCode"), "Code").toString();
        // The one field row saved for 822 is StaffCode, hidden and without a sort order. So the
        // sort list empties, StaffCode's Display turns from true to false, and LeaveCode loses the
        // sort order 1 it had from 812.
        QVERIFY(report->focusReport(822));
        QCOMPARE(report->tables().keyField, QStringLiteral("StaffCode"));
        QVERIFY(report->fieldGrid().sortList().isEmpty());
        QCOMPARE(gridValue(*report, QStringLiteral("StaffCode"), "Display").toBool(), false);
        QVERIFY(gridValue(*report, QStringLiteral("LeaveCode"), "SortOrder").isNull());

        // A data set outside the table binds nothing: an empty grid and no Process.
        m_fixture->addRow(QStringLiteral("Report"), {{QStringLiteral("Number"), 20010}, {QStringLiteral("Name"), QStringLiteral("Odd")},
                                                     {QStringLiteral("Type"), QStringLiteral("G")}, {QStringLiteral("ParentNumber"), 810},
                                                     {QStringLiteral("ParentTop"), 80}, {QStringLiteral("EquivKey"), 999}});
        // A second screen is built because report 20010 was added after the first one had filled
        // its tree.
        auto again = screen();
        QVERIFY(again->focusReport(20010));
        QVERIFY(!again->tables().repTable.isActive());
        QCOMPARE(again->fieldGrid().table().recordCount(), 0);
    }

    void shippedReportsAreShownAndLoadTheirFields()
    {
        AdministrationServices::values().UserRights = Rights::all(true);
        // The tables come first, as the delivered rows are written into them; both must be done
        // before the screen reads its reports. The rows from init() are still there beside them.
        m_fixture->createTables(QStringLiteral("DBCommon"));
        FirstTimeSetup::writeDeliveredRows(m_fixture->session());
        auto report = screen();
        const QSet<int> codes = treeCodes(*report);
        // Checks one report at a time so that a failure names the number that is missing.
        for (const Catalogue::StandardReport &shipped : Catalogue::standardReports())
            QVERIFY2(codes.contains(shipped.number), qPrintable(QString::number(shipped.number)));

        QVERIFY(report->focusReport(6432));
        QCOMPARE(report->currentDataSet(), 6430);
        QStringList shown;
        Engine::MemTable &rows = report->fieldGrid().table();
        for (rows.first(); !rows.eof(); rows.next())
            if (rows.fieldByName(QStringLiteral("Display"))->asBoolean())
                shown << rows.fieldByName(QStringLiteral("FieldName"))->asString();
        // Compares lists, so the shown fields must match the catalogue in order as well as in
        // content.
        QCOMPARE(shown, Catalogue::standardReportFields(6430));
        QCOMPARE(control<QLineEdit>(*report, "repTitle")->text(), QStringLiteral("Area Timesheets"));

        report->resize(1200, 800);
        report->show();
        report->MenuOptions(221); // the bottom panel
        QVERIFY(TestSupport::grabToPng(*report, QStringLiteral("reportviewer")));
    }

    // Process lays a staff listing out; its PDF holds the title, the captions and the summary.
    void processedListingWritesItsPdf()
    {
        AdministrationServices::values().UserRights = Rights::all(true);
        addReport(510, QStringLiteral("S"), QVariant(), 500, 10, 500, QStringLiteral("Staff Listing"));
        addField(510, QStringLiteral("Surname"), 1, 1, true);
        addField(510, QStringLiteral("BirthDate"), 2, QVariant(), true);
        auto report = screen();
        report->Open(510, 10); // the main window's way: focused and run at once
        // The limit is Open()'s second argument. It is a ceiling: the three staff rows all fit
        // below 10, yet the summary still speaks of a sample of 10 entries.
        QCOMPARE(report->rowLimit(), 10);
        // A message raised during the run fails the test with its own text. value(0) gives a
        // default entry when the list is empty, so it can be asked for at any time.
        QVERIFY2(m_fixture->ui.dialogs.isEmpty(), qPrintable(m_fixture->ui.dialogs.value(0).text));
        QCOMPARE(report->run().repQuery.recordCount(), 3);
        QVERIFY(report->pages().pageCount() >= 1);
        QVERIFY(control<QToolButton>(*report, "BtnPrint")->isEnabled());

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
        QVERIFY(report->writePdf(pdf));
        const QString content = pdfText(pdf, {QStringLiteral("-layout")});
        // Searched in the text extracted with -layout, which keeps words printed on one line
        // together, so "Sorted By: Surname" can be found as one string. On failure the whole text
        // is shown.
        for (const QString &expected : {QStringLiteral("Staff Listing Title"), QStringLiteral("Surname"),
                                        QStringLiteral("Brown"), QStringLiteral("Sorted By: Surname"),
                                        QStringLiteral("Sample of 10 entries")})
            QVERIFY2(content.contains(expected), qPrintable(expected + QStringLiteral(" in\n") + content));

        // A user limited to his subordinates whose login is linked to no employee sees nothing.
        ShareState::instance().UserViewWhich = 2;
        report->RefreshRepClick(0);
        // Put back before the next check, which could leave the test early; cleanup() does not
        // reset it. The failing layout below also needs the rows back, or it would end with the no
        // entries message instead.
        ShareState::instance().UserViewWhich = 0;
        QCOMPARE(m_fixture->ui.dialogs.value(0).text, QStringLiteral("(C53) No entries to print for selected report"));

        // A layout that fails is reported, and nothing can be printed.
        m_fixture->ui.dialogs.clear();
        // A component bound to a field the query lacks makes the layout fail. The dialog list was
        // emptied just before, because the check below reads its first entry and would otherwise
        // find the no entries message.
        report->ppReport1().detail.add(ReportEngine::ComponentKind::DBText, QStringLiteral("stray"))->field =
            QStringLiteral("NoSuchField");
        report->RefreshRepClick(0);
        // Only the start is compared: the routine's name and the two carriage returns. The error's
        // own text follows them and may vary.
        QVERIFY(m_fixture->ui.dialogs.value(0).text.startsWith(QStringLiteral("(PRG) ReportForm.RefreshRepClick\r\r")));
        // The button was on after the first run, so a failed run has to turn it off again.
        QVERIFY(!control<QToolButton>(*report, "BtnPrint")->isEnabled());
    }

    // On the Selected page the rows picked by hand are the report's.
    void processingThePickedRows()
    {
        AdministrationServices::values().UserRights = Rights::all(true);
        addReport(510, QStringLiteral("S"), QVariant(), 500, 10, 500, QStringLiteral("Staff Listing"));
        addField(510, QStringLiteral("Surname"), 1, 1, true);
        auto report = screen();
        QVERIFY(report->focusReport(510));
        report->MenuOptions(221);
        // Page 1 of the tabs is the Selected page, and its current selection decides which rows
        // the run takes.
        control<QTabBar>(*report, "tabExtended")->setCurrentIndex(1);
        auto *selected = control<Toolkit::DataGrid>(*report, "ExtendedGrid1");
        QItemSelectionModel *selection = selected->view()->selectionModel();
        Engine::DataSet &rows = report->tables().repTable;
        // Grid rows count from 0 and rowsAt() from 1, so grid row 0 is compared with rowsAt(1, 1).
        // Select without Clear adds each row to the selection; with Clear only the last picked row
        // would remain.
        for (int row = 0; row < rows.recordCount(); ++row)
            if (rows.rowsAt(row + 1, 1).first().values.value(rows.fieldByName(QStringLiteral("Surname"))->index()) != QStringLiteral("Brown"))
                selection->select(selected->view()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        report->RefreshRepClick(0);
        QVERIFY2(m_fixture->ui.dialogs.isEmpty(), qPrintable(m_fixture->ui.dialogs.value(0).text));
        QStringList surnames;
        Engine::DataSet &result = report->run().repQuery;
        for (result.first(); !result.eof(); result.next())
            surnames << result.fieldByName(QStringLiteral("Surname"))->asString();
        // Brown was not picked and must be missing. The other two come in surname order because
        // the field was saved with sort order 1.
        QCOMPARE(surnames, (QStringList{"Nguyen", "Smith"}));
    }

    // Print goes through the printer path: the Formatting tab's printer and orientation reach
    // the printer, and a print file (the printer writing PDF) holds the report's text.
    void printingTheProcessedPages()
    {
        auto report = staffListing();
        control<QComboBox>(*report, "repPrinterOrientation")->setCurrentText(QStringLiteral("Landscape"));
        // The target is the test's own copy, so giving it a file name does not change the screen's
        // settings.
        ReportEngine::DeviceTarget target = report->printTarget();
        QTemporaryDir dir;
        target.fileName = dir.filePath(QStringLiteral("printed.pdf"));
        QVERIFY(report->printTo(target)); // nothing processed yet: nothing printed
        QVERIFY(!QFile::exists(target.fileName));

        report->RefreshRepClick(0);
        QVERIFY2(m_fixture->ui.dialogs.isEmpty(), qPrintable(m_fixture->ui.dialogs.value(0).text));
        // Taken afresh after processing. The assignment replaces the whole target, so the file
        // name has to be set again before printing.
        target = report->printTarget();
        QCOMPARE(target.printerName, QStringLiteral("Default"));
        QVERIFY(target.showPrintDialog);
        target.fileName = dir.filePath(QStringLiteral("printed.pdf"));
        QVERIFY(report->printTo(target));
        const QString content = pdfText(target.fileName, {QStringLiteral("-layout")});
        for (const QString &expected : {QStringLiteral("Staff Listing Title"), QStringLiteral("Surname"),
                                        QStringLiteral("Smith"), QStringLiteral("Sorted By: Surname")})
            QVERIFY2(content.contains(expected), qPrintable(expected + QStringLiteral(" in\n") + content));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {target.fileName});
        QVERIFY(info.waitForFinished(30000));
        // Captures the page's width and height in points from the pdfinfo output. A landscape A4
        // page, for instance, gives about 842 x 595, and the first number is the larger.
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                                                 .match(QString::fromUtf8(info.readAllStandardOutput()));
        QVERIFY(size.hasMatch());
        QVERIFY2(size.captured(1).toDouble() > size.captured(2).toDouble(), qPrintable(size.captured(0))); // landscape

        // A print file that cannot be written is reported, not passed over.
        target.fileName = dir.filePath(QStringLiteral("no/such/folder/printed.pdf"));
        // The folder does not exist, so the file can't be created. The call returns false and also
        // raises a message; the list was empty until now, so that message is entry 0.
        QVERIFY(!report->printTo(target));
        QVERIFY(m_fixture->ui.dialogs.value(0).text.startsWith(QStringLiteral("(PRG) ReportForm.BtnPrintClick\r\r")));
    }

    // With a CUPS-PDF queue, Print leaves a PDF of the same text on the queue's printer.
    void printingToACupsPdfQueue()
    {
        QString queue;
        // Takes the last printer whose name contains "PDF" in upper or lower case. Without one the
        // test is skipped, not failed, as it depends on how the machine is set up.
        for (const QString &name : QPrinterInfo::availablePrinterNames())
            if (name.contains(QLatin1String("PDF"), Qt::CaseInsensitive))
                queue = name;
        if (queue.isEmpty())
            QSKIP("no CUPS-PDF queue is set up");
        auto report = staffListing();
        auto *printers = control<QComboBox>(*report, "repPrinterDefault");
        printers->setCurrentIndex(printers->findText(queue));
        report->RefreshRepClick(0);
        // A print dialog would wait for an answer that nobody gives in a test run.
        report->ppReport1().showPrintDialog = false;
        // Taken before Print() so that files left by earlier jobs can be told from this one.
        const QDateTime started = QDateTime::currentDateTime();
        report->Print();
        QString printed;
        QElapsedTimer waited;
        waited.start();
        // The queue writes its file on its own time after Print() has returned, so the folders are
        // searched every half second for up to 30 seconds.
        while (printed.isEmpty() && waited.elapsed() < 30000) {
            QTest::qWait(500);
            // The queue may write below the home folder or in its spool folder, so both are
            // searched with their subfolders. A file counts if it changed no earlier than one
            // second before the start, which allows for file times that are coarser than the
            // clock.
            for (const QString &folder : {QDir::homePath() + QStringLiteral("/PDF"), QStringLiteral("/var/spool/cups-pdf")})
                for (QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
                    if (const QString file = it.next(); it.fileInfo().lastModified() >= started.addSecs(-1))
                        printed = file;
        }
        QVERIFY2(!printed.isEmpty(), "the queue wrote no PDF");
        const QString content = pdfText(printed);
        QVERIFY(content.contains(QStringLiteral("Staff Listing Title")) && content.contains(QStringLiteral("Smith")));
    }

    void selectingEntriesByCriteria()
    {
        AdministrationServices::values().UserRights = Rights::all(true);
        addReport(510, QStringLiteral("S"), QVariant(), 500, 10, 500);
        addField(510, QStringLiteral("Surname"), 1, QVariant(), true);
        addField(510, QStringLiteral("BirthDate"), 2, QVariant(), true);
        auto report = screen();
        QVERIFY(report->focusReport(510));
        // Gives the Selected grid the report's own fields as columns; the two fields saved above
        // make the two columns checked below.
        report->GridShowFields(true);
        QVERIFY(report->fieldGrid().tableFieldList().contains(QStringLiteral("STAFF.DAT^Surname")));
        auto *selected = control<Toolkit::DataGrid>(*report, "ExtendedGrid1");
        const QList<Toolkit::GridColumn> columns = selected->columns();
        QCOMPARE(columns.size(), 2);
        QCOMPARE(columns.at(1).minWidth, 10);

        // Sets a criterion on Surname alone: the "A.." choice with the value "Sm", which the
        // description below words as "begins with Sm".
        report->fieldGrid().SetFieldOptions(QStringLiteral("Surname"), -1, -1, {}, {}, {}, {}, QStringLiteral("A.."),
                                            QStringLiteral("Sm"), QString(), QString(), QString());
        // Command 252 selects by the criteria, 250 selects all rows and 251 none. Of the three
        // staff rows only Smith begins with "Sm", so the counts are 1, 3 and 0.
        report->MenuOptions(252);
        QCOMPARE(report->criteriaDescription(), QStringLiteral("(Surname begins with Sm)"));
        QCOMPARE(selected->view()->selectionModel()->selectedRows().size(), 1);
        report->MenuOptions(250);
        QCOMPARE(selected->view()->selectionModel()->selectedRows().size(), 3);
        report->MenuOptions(251);
        QCOMPARE(selected->view()->selectionModel()->selectedRows().size(), 0);

        // Without a data set the text itself is the list: it is split at the semicolons and
        // sorted, so "Sm;Br" comes back as Br, Sm.
        QVERIFY(report->SetFieldLookupList(nullptr, QStringLiteral("Sm;Br"), true));
        QCOMPARE(report->lookupList(), (QStringList{QStringLiteral("Br"), QStringLiteral("Sm")}));
        // With a data set the text names a field, and the list is filled from its values. The last
        // argument is false this time, and the five entries fit the two from the call above plus
        // three surnames. A field that does not exist gives false.
        QVERIFY(report->SetFieldLookupList(&m_fixture->table(QStringLiteral("Staff")), QStringLiteral("Surname"), false));
        QCOMPARE(report->lookupList().size(), 5);
        QVERIFY(!report->SetFieldLookupList(&m_fixture->table(QStringLiteral("Staff")), QStringLiteral("NoSuchField"), true));
    }

    // The Selected grid and the field grid keep nothing of another data set's report.
    void anotherDataSetReplacesTheSelectedGridAndTheFieldRows()
    {
        AdministrationServices::values().UserRights = Rights::all(true);
        addReport(510, QStringLiteral("S"), QVariant(), 500, 10, 500);
        addField(510, QStringLiteral("Surname"), 1, 1, true);
        addField(812, QStringLiteral("StaffCode"), 1, QVariant(), true);
        auto report = screen();
        auto *selected = control<Toolkit::DataGrid>(*report, "ExtendedGrid1");
        // Reads the columns anew at each call, as they change with GridShowFields(). The grid
        // pointer can be kept because the same screen is used throughout.
        const auto shownFields = [selected] {
            QStringList names;
            for (const Toolkit::GridColumn &column : selected->columns())
                names << column.fieldName;
            return names;
        };
        const auto firstCell = [selected] { return selected->view()->model()->index(0, 0).data(); };

        // On the second pass the staff report is loaded straight after the leave report, so
        // leftovers are looked for in both directions.
        for (int pass = 0; pass < 2; ++pass) {
            QVERIFY(report->focusReport(510));
            report->GridShowFields(true);
            QCOMPARE(shownFields(), QStringList{QStringLiteral("Surname")});
            Engine::DataSet &staff = report->tables().repTable;
            QCOMPARE(selected->view()->model()->rowCount(), staff.recordCount());
            // Surname is the only column shown, so the grid's cell 0, 0 must hold the surname of
            // the table's first row.
            QCOMPARE(firstCell(), staff.rowsAt(1, 1).first().values.value(staff.fieldByName(QStringLiteral("Surname"))->index()));
            QCOMPARE(gridValue(*report, QStringLiteral("Surname"), "SortOrder").toInt(), 1);

            // A leave report: its own table's rows (under the columns shown until its fields are
            // shown) and none of the staff report's settings.
            QVERIFY(report->focusReport(812));
            Engine::DataSet &leave = report->tables().repTable;
            QCOMPARE(shownFields(), QStringList{QStringLiteral("Surname")});
            QCOMPARE(selected->view()->model()->rowCount(), leave.recordCount());
            // The leave table may have no rows, and then there is no first cell to compare.
            if (leave.recordCount() > 0)
                QCOMPARE(firstCell(), leave.rowsAt(1, 1).first().values.value(leave.fieldByName(QStringLiteral("Surname"))->index()));
            report->GridShowFields(true);
            QCOMPARE(shownFields(), QStringList{QStringLiteral("StaffCode")});
            QVERIFY(report->fieldGrid().sortList().isEmpty());
            // A null, not false: the field has a place in the grid, but nothing is saved for it in
            // this test.
            QVERIFY(gridValue(*report, QStringLiteral("LeaveCode"), "Display").isNull());
            QCOMPARE(gridValue(*report, QStringLiteral("StaffCode"), "Display").toBool(), true);
        }
    }

    void theFieldGridEditsByTypeLetter()
    {
        AdministrationServices::values().UserRights = Rights::all(true);
        auto report = screen();
        QVERIFY(report->focusReport(822));
        auto *grid = control<Toolkit::DataGrid>(*report, "ExtendedGrid2");
        QAbstractItemModel *model = grid->view()->model();
        const QList<Toolkit::GridColumn> columns = grid->columns();
        // The position in the grid's column list is also the model's column number. Gives -1 when
        // no column has the name.
        const auto column = [&columns](const char *name) {
            for (int i = 0; i < columns.size(); ++i)
                if (columns.at(i).fieldName == QLatin1String(name))
                    return i;
            return -1;
        };
        // Finds the row by the text in its FieldName column, so the tests don't depend on the
        // order in which fields are listed.
        const auto row = [&](const char *fieldName) {
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, column("FieldName")).data().toString() == QLatin1String(fieldName))
                    return r;
            return -1;
        };
        // Either flag lets the user change the cell: a check box column can be ticked without
        // being editable as text.
        const auto editable = [&](const char *fieldName, const char *columnName) {
            return bool(model->flags(model->index(row(fieldName), column(columnName)))
                        & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
        };
        QVERIFY(editable("Duration", "Total"));      // a float is totalled
        QVERIFY(!editable("StartDate", "Total"));    // a date is not
        QVERIFY(editable("StartDate", "SortOrder"));
        QVERIFY(!editable("Duration", "Name"));

        // The editor is asked for directly, without opening it in the view, to see which widget
        // the field's type gets. The view does not know of it, so the test deletes it; if the
        // check fails first, its parent, the viewport, frees it.
        QAbstractItemDelegate *delegate = grid->view()->itemDelegate();
        QWidget *editor = delegate->createEditor(grid->view()->viewport(), QStyleOptionViewItem(),
                                                 model->index(row("StartDate"), column("Criteria1")));
        QVERIFY(qobject_cast<QDateEdit *>(editor));
        delete editor;

        // A sort order typed in the grid goes through the sort rules.
        QVERIFY(model->setData(model->index(row("StartDate"), column("SortOrder")), 9));
        QTRY_COMPARE(report->fieldGrid().sortList(), QStringList{QStringLiteral("StartDate")});
        // The 9 that was set has become 1, because StartDate is the only sorted field. This has to
        // follow the retrying check above, which waits until the sort list has been updated.
        QCOMPARE(model->index(row("StartDate"), column("SortOrder")).data().toInt(), 1);
    }

    void periods_data()
    {
        // The period is an int column, so the enumerators are cast below: QFETCH must ask for
        // exactly the type the column was declared with.
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        using namespace ReportOptions;
        // The last day of a year must already give the whole of the following one, just as a day
        // in June does.
        QTest::newRow("next year from new year's eve") << int(NextYear) << QDate(2025, 12, 31) << QDate(2026, 1, 1)
                                                       << QDate(2026, 12, 31);
        QTest::newRow("next year from june") << int(NextYear) << QDate(2025, 6, 15) << QDate(2026, 1, 1)
                                             << QDate(2026, 12, 31);
        // 31 January has no counterpart in February. The range must still be 1 to 28 February and
        // not slip into March.
        QTest::newRow("next month from 31 january") << int(NextMonth) << QDate(2025, 1, 31) << QDate(2025, 2, 1)
                                                    << QDate(2025, 2, 28);
        QTest::newRow("next month from december") << int(NextMonth) << QDate(2025, 12, 15) << QDate(2026, 1, 1)
                                                  << QDate(2026, 1, 31);
        // Weeks run from Sunday to Saturday: Wednesday 6 March 2024 belongs to 3 to 9 March.
        QTest::newRow("this week from a wednesday") << int(ThisWeek) << QDate(2024, 3, 6) << QDate(2024, 3, 3)
                                                    << QDate(2024, 3, 9);
        // Saturday is the last day of its week, so the next week starts on the very next day.
        QTest::newRow("next week from a saturday") << int(NextWeek) << QDate(2024, 3, 9) << QDate(2024, 3, 10)
                                                   << QDate(2024, 3, 16);
        QTest::newRow("this month, leap") << int(ThisMonth) << QDate(2024, 2, 10) << QDate(2024, 2, 1)
                                          << QDate(2024, 2, 29);
        // No period means no limits, given as two invalid dates.
        QTest::newRow("all") << int(All) << QDate(2024, 2, 10) << QDate() << QDate();
    }

    // Today's date is passed in rather than read from the clock, so the results are the same
    // whenever the test runs.
    void periods()
    {
        QFETCH(int, period);
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const ReportOptions::DateRange range = ReportOptions::periodRange(period, today);
        QCOMPARE(range.start, start);
        QCOMPARE(range.end, end);
    }
};

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestReportScreen)
#include "tst_reportscreen.moc"
