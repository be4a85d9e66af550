/*
 * Drives the report explorer window through its public calls and actions, and checks the library,
 * the tree, the list and the saved window state behind it. Each test gets a new database and a
 * ReportBuilderHost with three added folders and one report; most then make an explorer on that
 * host. Dialogs, file choosers and the windows for custom reports are replaced by recorders, so
 * nothing waits for a user: answers are queued beforehand and the texts shown are read back
 * afterwards. The settings file outlives a single test, so those that depend on its state delete
 * it first.
 */
#include "HrFixture.h"
#include "LibraryFolders.h"

#include "reports/library/LibraryService.h"
#include "reports/library/ReportBuilderHost.h"
#include "reports/library/ReportExplorer.h"
#include "reports/library/TemplateTransfer.h"

#include "foundation/neighbours/WindowOpeners.h"
#include "reportengine/Report.h"
#include "reportengine/TemplateFile.h"
#include "reportengine/TemplateStore.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace ReportLibrary;

// The explorer window over a small library: Common/Safety with one report, the user's folder,
// Email/Alerts/Data Definitions.
class TestReportExplorer : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> m_fixture;
    // Works on the fixture's database and is used by reference in the explorers, so it must be
    // destroyed after them and before the fixture.
    std::unique_ptr<ReportBuilderHost> m_host;
    // Lives as long as the test object, so files written by one test are still there for the next,
    // unlike the database.
    QTemporaryDir m_dir;
    // The windows that would have opened, as form name and arguments in order of opening.
    QList<QPair<QString, QVariantList>> m_opened;
    int m_safety = 0, m_alerts = 0, m_definitions = 0;
    // The answer of both file choosers. A test sets it before it imports or exports.
    QString m_chosenFile;

    Engine::Database *common() { return m_fixture->database(QStringLiteral("DBCommon")); }

    int folderId(const QString &name) { return folderIdOf(m_host->library(), name); }

    // Replaces the host made by init. An explorer keeps using the host it was made with, so this
    // has to be called before the explorer is created.
    void makeHost(bool designer, bool viewOnly = false)
    {
        m_host = std::make_unique<ReportBuilderHost>(common(), LibraryUser{QStringLiteral("JSMITH"), {}, designer, viewOnly}, false);
    }

    // Texts of all dialogs shown since init, questions as well as errors, oldest first. Tests
    // therefore compare the last one.
    QStringList shownErrors() const
    {
        QStringList texts;
        for (const DialogRequest &d : m_fixture->ui.dialogs)
            texts << d.text;
        return texts;
    }

    // Queues answers for dialogs still to come, so it must be called before the command that asks.
    void answer(std::initializer_list<DialogResult> results)
    {
        for (DialogResult r : results)
            m_fixture->ui.answers << DialogAnswer{r, {}};
    }

private slots:
    void initTestCase()
    {
        // A settings folder of this run's own: the SQLite and server runs of this test start
        // together and would read each other's window state.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        // Where the variable above has no effect, a file from an earlier run could still be there,
        // and its widths and sorting would change the results.
        QFile::remove(ReportExplorer::settingsFile());
        for (const char *form : {"frmCustomFilter", "frmCustomReport"})
            WindowOpeners::install(QString::fromUtf8(form), [this, form](const QVariantList &arguments) {
                // The form name is captured by value because the loop variable changes; it points
                // to a string literal, which stays valid for the whole run.
                m_opened.append({QString::fromUtf8(form), arguments});
            });
        // Opening and saving both return the same path, so a report that was just exported can be
        // imported again without choosing another file.
        ReportExplorer::setFileChoosers([this](const QString &, const QString &) { return m_chosenFile; },
                                        [this](const QString &, const QString &) { return m_chosenFile; });
    }
    void cleanupTestCase()
    {
        QFile::remove(ReportExplorer::settingsFile());
    }

    void init()
    {
        m_fixture = std::make_unique<HrFixture>();
        // The returned tables are not used; the calls are made for their effect, ahead of the host
        // that works on this database.
        m_fixture->table(QStringLiteral("rbFolder"));
        m_fixture->table(QStringLiteral("rbItem"));
        makeHost(true);
        LibraryService &library = m_host->library();
        // The parents are looked up by name, so these lines need the host. Data Definitions goes
        // under Alerts, which gives the import test a folder without children that must still be
        // refused.
        m_safety = library.addFolder(folderId(QStringLiteral("Common")), QStringLiteral("Safety"));
        m_alerts = library.addFolder(folderId(QStringLiteral("Email")), QStringLiteral("Alerts"));
        m_definitions = library.addFolder(m_alerts, QStringLiteral("Data Definitions"));
        ReportEngine::Report report;
        report.dataViews.append({QStringLiteral("Staff"), QStringLiteral("Data"), {}, QStringLiteral("SELECT Code FROM Staff")});
        ReportEngine::TemplateStore(common()).save(report, QStringLiteral("Hazards"), m_safety);
        // Cleared last, so that tests counting windows or dialogs, such as aboutBox, see just what
        // they caused themselves.
        m_opened.clear();
        m_fixture->ui.dialogs.clear();
    }
    void cleanup()
    {
        // The host goes first because it holds a pointer to a database that belongs to the
        // fixture.
        m_host.reset();
        m_fixture.reset();
    }

    void treeTitleAndStatus()
    {
        ReportExplorer explorer(*m_host);
        QCOMPARE(explorer.windowTitle(), QStringLiteral("Report Explorer"));
        QCOMPARE(explorer.tree()->topLevelItem(0)->text(0), QStringLiteral("All Folders"));
        QCOMPARE(explorer.tree()->topLevelItem(1)->data(0, ReportExplorer::NodeFolderRole).toInt(), RecycleBin);
        QCOMPARE(explorer.tree()->topLevelItem(0)->childCount(), 4);
        explorer.selectFolder(m_safety);
        // The path leaves out "All Folders" and joins the names with a backslash.
        QCOMPARE(explorer.title(), QStringLiteral(" Contents of Common\\Safety"));
        QCOMPARE(explorer.statusText(), QStringLiteral("1 items"));
        explorer.selectItems({QStringLiteral("Hazards")});
        QCOMPARE(explorer.statusText(), QStringLiteral("1 item(s) selected"));
        QVERIFY(explorer.action(QStringLiteral("actPrintPreview"))->isEnabled());
        explorer.selectFolder(folderId(QStringLiteral("JSMITH (User)")));
        // The user's own folder starts out empty, so its size is zero, not blank.
        QCOMPARE(explorer.sizeText(), QStringLiteral("0 bytes"));
        // The bin shows full once it holds an item, and may be emptied then.
        QVERIFY(!explorer.tree()->topLevelItem(1)->data(0, ReportExplorer::BinFullRole).toBool());
        explorer.selectFolder(m_safety);
        explorer.selectItems({QStringLiteral("Hazards")});
        // Deleting moves the report to the bin: the bin turns full at once, without the tree being
        // reloaded by the test, and then lists one item.
        explorer.deleteSelected();
        QVERIFY(explorer.tree()->topLevelItem(1)->data(0, ReportExplorer::BinFullRole).toBool());
        explorer.selectFolder(RecycleBin);
        QVERIFY(explorer.action(QStringLiteral("actEmptyBin"))->isEnabled());
        QCOMPARE(explorer.statusText(), QStringLiteral("1 items"));
    }

    void dropsMoveFoldersAndReports()
    {
        ReportExplorer explorer(*m_host);
        const int user = folderId(QStringLiteral("JSMITH (User)"));
        explorer.moveFolderTo(m_safety, user);
        QCOMPARE(m_host->library().folder(m_safety).parentId, user);
        // The selection follows the folder that was moved. The next step relies on it, since
        // Hazards is named without saying which folder it is in.
        QCOMPARE(explorer.selectedFolder(), m_safety);
        explorer.moveItemsTo({QStringLiteral("Hazards")}, RecycleBin);
        QVERIFY(explorer.tree()->topLevelItem(1)->data(0, ReportExplorer::BinFullRole).toBool());
        // A report dropped on "All Folders" stays where it is.
        explorer.selectFolder(RecycleBin);
        // The bin had to be selected first, because the report now lies there. The root folder
        // holds no reports itself, so the move ends in a message.
        explorer.moveItemsTo({QStringLiteral("Hazards")}, RootFolder);
        QCOMPARE(shownErrors().last(), QStringLiteral("You cannot move report to selected position"));
        // A folder dropped on the bin is deleted; the next node is selected.
        explorer.moveFolderTo(m_safety, RecycleBin);
        QVERIFY(!m_host->library().isVisible(m_safety));
        QCOMPARE(explorer.selectedFolder(), user);
    }

    void viewOnlyUser()
    {
        // The folders and the report made by init are in the database, so they are still there for
        // this host, whose user may not design.
        makeHost(false);
        ReportExplorer explorer(*m_host);
        QCOMPARE(explorer.windowTitle(), QStringLiteral("Report Explorer - View Only"));
        explorer.selectFolder(m_safety);
        // Three actions disappear for this user, while New Folder stays visible but disabled.
        for (const char *name : {"actImport", "actExport", "actCustom"})
            QVERIFY2(!explorer.action(QString::fromUtf8(name))->isVisible(), name);
        QVERIFY(!explorer.action(QStringLiteral("actNewFolder"))->isEnabled());
        // The command itself refuses, whatever the buttons show.
        explorer.newFolder();
        QCOMPARE(shownErrors().last(), QStringLiteral("You do not have the permissions to change the report library."));
        QVERIFY(!m_host->mayDesign());
    }

    void importRefusalsInOrder()
    {
        ReportExplorer explorer(*m_host);
        // "Email" is refused because it has a subfolder. "All Folders" has subfolders too and must
        // still give its own text, so its test has to come before the one for the lowest folder.
        const QList<QPair<int, QString>> cases{
            {RecycleBin, "Cannot import a report into recycle bin"},
            {folderId(QStringLiteral("Email")), "Can only import into the lowest folder."},
            {m_definitions, "Cannot import into \"Data Definitions\"."},
            {RootFolder, "Cannot import into \"All Folders\"."},
        };
        for (const auto &[folder, text] : cases) {
            explorer.selectFolder(folder);
            explorer.importReport();
            QCOMPARE(shownErrors().last(), text);
        }
    }

    void importWithDefinitionAndExport()
    {
        ReportExplorer explorer(*m_host);
        explorer.selectFolder(m_safety);
        explorer.selectItems({QStringLiteral("Hazards")});
        m_chosenFile = m_dir.filePath(QStringLiteral("Payroll.rtm"));
        explorer.exportReport();
        QVERIFY(QFile::exists(m_chosenFile));
        // An empty file with the report's base name is enough: the import looks for a definition
        // next to the .rtm file, and here just the path passed on is checked. The temporary QFile
        // closes it at the end of the statement.
        QFile(m_dir.filePath(QStringLiteral("Payroll.xml"))).open(QIODevice::WriteOnly);

        const int target = folderId(QStringLiteral("JSMITH (User)"));
        explorer.selectFolder(target);
        answer({DialogResult::Yes});
        explorer.importReport();
        // This is the first dialog of the test, so the export before it went through without
        // asking anything.
        QCOMPARE(m_fixture->ui.dialogs.first().text,
                 QStringLiteral("Importing into JSMITH (User).  Do you wish to continue?"));
        // The report takes its name from the file, Payroll, not from Hazards, under which it was
        // exported. An id of 0 would mean it was not found.
        QVERIFY(m_host->library().item(QStringLiteral("Payroll"), target).id != 0);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().first, QStringLiteral("frmCustomReport"));
        QCOMPARE(m_opened.first().second.value(1).toString(), m_dir.filePath(QStringLiteral("Payroll.xml")));

        // The copy has the same content as the report just accepted, so it is the STD_ name that
        // brings the refusal, even for a designer.
        QFile::copy(m_chosenFile, m_dir.filePath(QStringLiteral("STD_list.rtm")));
        m_chosenFile = m_dir.filePath(QStringLiteral("STD_list.rtm"));
        answer({DialogResult::Yes});
        explorer.importReport();
        QCOMPARE(shownErrors().last(), QStringLiteral("You do not have the permissions to import a standard report."));

        // Export asks for exactly one report.
        explorer.selectItems({});
        explorer.exportReport();
        QCOMPARE(shownErrors().last(), QStringLiteral("Choose a report to export"));
    }

    void customReportsOpenTheirWindows()
    {
        // Written straight into the item table, since the template store is not needed for it. The
        // view name "Custom" sets it apart from Hazards, and its preview opens the filter window.
        m_fixture->addRow(QStringLiteral("rbItem"), {{"FolderId", m_safety}, {"Name", "Staff List"}, {"ItemType", 1},
                                                    {"DataViewName", "Custom"}});
        ReportExplorer explorer(*m_host);
        explorer.selectFolder(m_safety);
        explorer.selectItems({QStringLiteral("Staff List")});
        explorer.previewSelected();
        // value(0) gives an empty pair when no window opened, so the comparison fails cleanly
        // instead of reading past the list.
        QCOMPARE(m_opened.value(0).first, QStringLiteral("frmCustomFilter"));
        explorer.selectItems({QStringLiteral("Staff List"), QStringLiteral("Hazards")});
        explorer.customSelected();
        QCOMPARE(shownErrors().last(), QStringLiteral("You can only choose one report to customise at a time"));
        explorer.selectItems({});
        explorer.customSelected();
        QCOMPARE(shownErrors().last(), QStringLiteral("Choose a report to customise"));
        explorer.selectItems({QStringLiteral("Hazards")});
        explorer.customSelected();
        // Second entry, because the two refused attempts opened nothing. Hazards may be customised
        // too, although it was not saved as a custom report.
        QCOMPARE(m_opened.value(1).first, QStringLiteral("frmCustomReport"));
    }

    // Stands among the test slots but is not run as one: Qt Test calls just those private slots
    // that return void and take no arguments. The same goes for saveReport below.
    QStringList listedNames(const ReportExplorer &explorer) const
    {
        QStringList names;
        for (int i = 0; i < explorer.list()->topLevelItemCount(); ++i)
            names << explorer.list()->topLevelItem(i)->text(0);
        return names;
    }

    // The number of data views sets how large the stored template gets, which gives the size sort
    // something to order by.
    void saveReport(const QString &name, int views)
    {
        ReportEngine::Report report;
        for (int i = 0; i < views; ++i)
            report.dataViews.append({QStringLiteral("View%1").arg(i), QStringLiteral("Data%1").arg(i), {},
                                     QStringLiteral("SELECT Code, Surname, FirstName FROM Staff")});
        ReportEngine::TemplateStore(common()).save(report, name, m_safety);
    }

    // Names without regard to case, sizes by value; a negative mode sorts down.
    void sortModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("order");
        // With regard to case, "bins" would come last, after both capitals; here it belongs
        // between Audits and Hazards.
        QTest::newRow("name") << 1 << QStringList{"Audits", "bins", "Hazards"};
        QTest::newRow("name down") << -1 << QStringList{"Hazards", "bins", "Audits"};
        QTest::newRow("size down") << -2 << QStringList{"bins", "Hazards", "Audits"};
        QTest::newRow("out of range") << 9 << QStringList{"Audits", "bins", "Hazards"};
    }
    void sortModes()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, order);
        // With no views Audits is the smallest, Hazards has one from init, and bins with four is
        // the largest. Sorting down by size must give bins, Hazards, Audits.
        saveReport(QStringLiteral("Audits"), 0);
        saveReport(QStringLiteral("bins"), 4);
        ReportExplorer explorer(*m_host);
        explorer.setSortMode(mode);
        explorer.selectFolder(m_safety);
        QCOMPARE(listedNames(explorer), order);
        // Modes from -4 to 4 are kept as set, the sign giving the direction. Mode 9 lies outside
        // and falls back to 1, sorting by name.
        QCOMPARE(explorer.sortMode(), qBound(-4, mode, 4) == mode ? mode : 1);
    }

    void listAndDetailsViews()
    {
        // A settings file left by another test could bring back the details view, and the defaults
        // would go untested.
        QFile::remove(ReportExplorer::settingsFile());
        ReportExplorer explorer(*m_host);
        explorer.selectFolder(m_safety);
        QTreeWidget *list = explorer.list();
        // List by default: names only.
        QVERIFY(explorer.viewList());
        QVERIFY(list->isHeaderHidden());
        for (int column = 1; column < 4; ++column)
            QVERIFY(list->isColumnHidden(column));
        explorer.action(QStringLiteral("actViewDetails"))->trigger();
        QVERIFY(!list->isHeaderHidden());
        for (int column = 0; column < 4; ++column)
            QVERIFY(!list->isColumnHidden(column));
        QCOMPARE(list->columnWidth(3), 140);
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("Report"));
        // A click on the size header sorts by size, a second one down.
        list->header()->setSortIndicator(1, Qt::AscendingOrder);
        QCOMPARE(explorer.sortMode(), 2);
        list->header()->setSortIndicator(1, Qt::DescendingOrder);
        QCOMPARE(explorer.sortMode(), -2);
    }

    void aboutBox()
    {
        ReportExplorer explorer(*m_host);
        explorer.action(QStringLiteral("actAbout"))->trigger();
        QCOMPARE(m_fixture->ui.dialogs.size(), 1);
        QCOMPARE(m_fixture->ui.dialogs.first().caption, QStringLiteral("About"));
        // Only the start is compared, so the test does not depend on the version number.
        QVERIFY(m_fixture->ui.dialogs.first().text.startsWith(QStringLiteral("Report Explorer\nVersion ")));
    }

    void secondStartRestoresState()
    {
        QFile::remove(ReportExplorer::settingsFile());
        {
            // The inner block matters: the state is saved when the explorer goes away, and that
            // must happen before the second one is made.
            ReportExplorer explorer(*m_host);
            explorer.setGeometry(40, 50, 700, 500);
            // The width is set while the list view still hides the column, so it must also survive
            // the change to details on the next line.
            explorer.list()->setColumnWidth(1, 77);
            explorer.action(QStringLiteral("actViewDetails"))->trigger();
            explorer.selectFolder(m_safety);
            explorer.selectItems({QStringLiteral("Hazards")});
        }
        ReportExplorer again(*m_host);
        QCOMPARE(again.selectedFolder(), m_safety);
        QCOMPARE(again.selectedItems(), QStringList{"Hazards"});
        QCOMPARE(again.list()->columnWidth(1), 77);
        QVERIFY(!again.list()->isHeaderHidden());
        QVERIFY(again.action(QStringLiteral("actViewDetails"))->isChecked());
        // The size is compared but not the position, which a window manager may change.
        QCOMPARE(again.geometry().size(), QSize(700, 500));
        QCOMPARE(again.sortMode(), 1);
    }

    // The details' widths and the sort survive a close in the list view, which hides the columns.
    void listViewKeepsWidthsAndSort()
    {
        QFile::remove(ReportExplorer::settingsFile());
        {
            ReportExplorer explorer(*m_host);
            explorer.action(QStringLiteral("actViewDetails"))->trigger();
            explorer.list()->setColumnWidth(2, 66);
            explorer.list()->header()->setSortIndicator(3, Qt::DescendingOrder);
            // Leaving in the list view is the hard case: Qt reports a hidden column's width as 0,
            // so the widths must be remembered before the columns are hidden.
            explorer.action(QStringLiteral("actViewList"))->trigger();
        }
        QSettings ini(ReportExplorer::settingsFile(), QSettings::IniFormat);
        // The names in the file count columns from 1, so the width of column 2 is stored under
        // Column3.
        QCOMPARE(ini.value(QStringLiteral("Explorer Form State/ListViewColumn3Width")).toInt(), 66);
        // Column 3 sorted down is stored as -(3 + 1) = -4.
        QCOMPARE(ini.value(QStringLiteral("Explorer Form State/SortMode")).toInt(), -4);
        ReportExplorer again(*m_host);
        QVERIFY(again.viewList());
        QCOMPARE(again.sortMode(), -4);
        // Back in details, the width and the sort mark on the header must return, not just the
        // stored mode.
        again.action(QStringLiteral("actViewDetails"))->trigger();
        QCOMPARE(again.list()->columnWidth(2), 66);
        QCOMPARE(again.list()->header()->sortIndicatorSection(), 3);
    }
};

// The explorer is a real window, so this test needs the GUI application that this macro creates.
QTEST_MAIN(TestReportExplorer)
#include "tst_reportexplorer.moc"
