/*
 * Runs the report library against a fixture database and checks who may see, change, import and
 * merge what. A typical test makes a LibraryService for one user, calls ensureRootFolders so that
 * the top folders exist, adds folders and reports below them, and then looks at the lists or
 * expects a refusal with its exact text. Reports enter through TemplateStore, while folder and
 * item rules go through the service. The explorer rules and import refusals are plain functions
 * and are tested from data tables. Some state is shared by the whole process, such as the
 * ReportServices values, the explorer shower and the e-mail module, so it has to be put back after
 * use.
 */
#include "HrFixture.h"

#include "reports/library/ExplorerRules.h"
#include "reports/library/LibraryService.h"
#include "reports/library/ReportBuilderHost.h"
#include "reports/library/TemplateTransfer.h"

#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/ReportServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "reportengine/Expression.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/TemplateFile.h"
#include "reportengine/TemplateFormat.h"
#include "reportengine/TemplateStore.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportLibrary;

// The report library's folders and items, its rules and its template files.
class TestReportLibrary : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> m_fixture;

    // Goes through the current test's fixture, so it may be called only between init and cleanup;
    // outside them the pointer is null.
    Engine::Database *common() { return m_fixture->database(QStringLiteral("DBCommon")); }

    // The defaults describe a designer without a group who may make changes; a test names only
    // what differs.
    static LibraryUser user(const QString &code, const QString &group = {}, bool designer = true, bool viewOnly = false)
    {
        return {code, group, designer, viewOnly};
    }

    static QStringList names(const QList<Folder> &folders)
    {
        QStringList result;
        for (const Folder &f : folders)
            result << f.name;
        return result;
    }

    // Searches only the folders this library's user can see and returns 0 when the name is not
    // among them. A folder hidden from one user must therefore be looked up through the service of
    // another who sees it.
    int folderId(LibraryService &library, const QString &name)
    {
        for (const Folder &f : library.folders())
            if (f.name == name)
                return f.id;
        return 0;
    }

    // Passes only if the action throws a LibraryError with exactly this text. Other exceptions go
    // through to the test. A failed check returns from this helper alone, so the calling test
    // still runs its next lines.
    static void expectRefusal(const std::function<void()> &action, const QString &text)
    {
        try {
            action();
        } catch (const LibraryError &error) {
            QCOMPARE(error.text(), text);
            return;
        }
        QFAIL(qPrintable(QStringLiteral("not refused: ") + text));
    }

    // A one-band layout to save and compare.
    static void fillReport(ReportEngine::Report &report)
    {
        report.name = QStringLiteral("Payroll");
        // The second value, "Data", is the pipeline name that mergeHook later expects in the
        // criterion.
        report.dataViews.append({QStringLiteral("Staff"), QStringLiteral("Data"), {}, QStringLiteral("SELECT Code FROM Staff")});
        report.detail.height = 12.5;
    }

private slots:
    void init()
    {
        // Runs before each test and each data row, so folders and ids from one cannot reach the
        // next.
        m_fixture = std::make_unique<HrFixture>();
        m_fixture->table(QStringLiteral("rbFolder"));
        m_fixture->table(QStringLiteral("rbItem"));
    }
    void cleanup()
    {
        // The shower and the service values are static and outlive the test. One shower captures a
        // local counter by reference and would be left pointing at a dead variable if it were not
        // cleared. This runs after a failed test too.
        ReportBuilderHost::setExplorerShower({});
        ReportServices::values() = {};
        m_fixture.reset();
    }

    void rootFoldersOnceAndPrivate()
    {
        LibraryService member(common(), user(QStringLiteral("JSMITH"), QStringLiteral("Safety")));
        // The result is the number of folders made: five for a user with a group, then none,
        // because a second call finds them in place.
        QCOMPARE(member.ensureRootFolders(), 5);
        QCOMPARE(member.ensureRootFolders(), 0);
        QCOMPARE(names(member.folders()), (QStringList{"Common", "Safety (Group)", "JSMITH (User)", "Email", "Integrated"}));

        // Another user without a group: his own folder is made, the group's and JSMITH's hidden.
        LibraryService other(common(), user(QStringLiteral("BLEE")));
        // Common, Email and Integrated exist already and this user has no group, so only his own
        // folder is missing.
        QCOMPARE(other.ensureRootFolders(), 1);
        // Looked up through member, since other does not see this folder and would get 0.
        const int smithRoot = folderId(member, QStringLiteral("JSMITH (User)"));
        const int smithSub = member.addFolder(smithRoot, QStringLiteral("Mine"));
        ReportEngine::Report report;
        fillReport(report);
        ReportEngine::TemplateStore(common()).save(report, QStringLiteral("Secret"), smithSub);
        // An orphan: its parent is gone.
        other.CreateNewFolder(QStringLiteral("Orphan"), QStringLiteral("C"), 99999);

        // His own folder comes last, made after the shared ones. Neither JSMITH's folders nor the
        // orphan under the unknown parent 99999 is listed.
        QCOMPARE(names(other.folders()), (QStringList{"Common", "Email", "Integrated", "BLEE (User)"}));
        QVERIFY(!other.isVisible(smithSub));
        // Hiding is not enough: a caller who knows the id is refused as well.
        expectRefusal([&] { other.renameFolder(smithSub, QStringLiteral("Taken")); },
                      QStringLiteral("You cannot modify or move selected folder"));
        expectRefusal([&] { other.deleteFolder(smithSub); }, QStringLiteral("You cannot delete selected folder"));
        QVERIFY(member.isVisible(smithSub));
        // The subfolder took its parent's kind.
        QCOMPARE(member.folder(smithSub).type, QStringLiteral("U"));
        // Only the kind is inherited: a user's top folder cannot be deleted, a folder made below
        // it can.
        QVERIFY(member.folder(smithSub).canDelete);
    }

    void folderAndItemRules()
    {
        LibraryService library(common(), user(QStringLiteral("JSMITH")));
        library.ensureRootFolders();
        const int commonId = folderId(library, QStringLiteral("Common"));
        const int sub = library.addFolder(commonId, QStringLiteral("Safety"));
        const int other = library.addFolder(commonId, QStringLiteral("Staff"));
        ReportEngine::Report report;
        fillReport(report);
        ReportEngine::TemplateStore(common()).save(report, QStringLiteral("Hazards"), sub);
        // Looked up by name and folder; an id of 0 would mean there is no such item.
        const int itemId = library.item(QStringLiteral("Hazards"), sub).id;

        // 0 is no folder, so neither a folder nor a report may be moved there. The folder itself
        // could be moved, hence the message about the position; for Common the message is about
        // the folder.
        expectRefusal([&] { library.moveFolder(sub, 0); }, QStringLiteral("You cannot move folder to selected position"));
        expectRefusal([&] { library.moveFolder(commonId, sub); }, QStringLiteral("You cannot modify or move selected folder"));
        expectRefusal([&] { library.moveItem(itemId, 0); }, QStringLiteral("You cannot move report to selected position"));
        expectRefusal([&] { library.deleteFolder(commonId); }, QStringLiteral("You cannot delete selected folder"));
        // Names: empty, or one the parent holds in any case, are refused naming the folder.
        expectRefusal([&] { library.addFolder(commonId, QStringLiteral("  ")); }, QStringLiteral("A folder needs a name."));
        // Renames Staff to "SAFETY" beside its sibling "Safety". The message quotes the name as it
        // was typed and the parent as it is stored.
        expectRefusal([&] { library.renameFolder(other, QStringLiteral("SAFETY")); },
                      QStringLiteral("The folder \"Common\" already holds a folder named \"SAFETY\"."));
        // This only proposes a name and makes nothing, so the folder has to be added before the
        // next call moves on to "(2)".
        QCOMPARE(library.newFolderName(commonId), QStringLiteral("New Folder"));
        library.addFolder(commonId, QStringLiteral("New Folder"));
        QCOMPARE(library.newFolderName(commonId), QStringLiteral("New Folder (2)"));
        // A folder under its own subfolder would close a loop.
        const int deeper = library.addFolder(sub, QStringLiteral("Deeper"));
        expectRefusal([&] { library.moveFolder(sub, deeper); }, QStringLiteral("You cannot move folder to selected position"));
        // The same folder may go to a sibling, which lies outside its own branch.
        library.moveFolder(deeper, other);
        QCOMPARE(library.folder(deeper).parentId, other);

        QVERIFY(!library.binHoldsItems());
        // Moving an item to the bin is what deletes it: the move also stamps the deletion time.
        library.moveItem(itemId, RecycleBin);
        QVERIFY(library.binHoldsItems());
        QVERIFY(library.items(RecycleBin).first().deleted.isValid());
        // Moving it out again restores it. Without this step the bin would already hold the item,
        // and the count after deleteFolder would prove nothing.
        library.moveItem(itemId, sub);
        // Deleting a folder sends its items, and those of its subfolders, to the bin.
        library.deleteFolder(sub);
        // Deeper was moved to Staff above, so Hazards is the only report that goes with this
        // folder and the bin holds one item.
        QVERIFY(!library.isVisible(sub));
        QCOMPARE(library.items(RecycleBin).size(), 1);
        library.emptyRecycleBin();
        QVERIFY(!library.binHoldsItems());
    }

    void viewOnlyChangesNothing()
    {
        // The folders are made by a user with full rights first, as the users below cannot add
        // any.
        LibraryService owner(common(), user(QStringLiteral("JSMITH")));
        owner.ensureRootFolders();
        const int commonId = folderId(owner, QStringLiteral("Common"));
        const int sub = owner.addFolder(commonId, QStringLiteral("Safety"));

        const QString refused = QStringLiteral("You do not have the permissions to change the report library.");
        // Either flag is enough to refuse: the first user is a designer who may only view, the
        // second may change things but is no designer.
        for (const LibraryUser &who : {user(QStringLiteral("JSMITH"), {}, true, true), user(QStringLiteral("JSMITH"), {}, false, false)}) {
            LibraryService library(common(), who);
            expectRefusal([&] { library.addFolder(commonId, QStringLiteral("More")); }, refused);
            expectRefusal([&] { library.renameFolder(sub, QStringLiteral("Other")); }, refused);
            expectRefusal([&] { library.deleteFolder(sub); }, refused);
            expectRefusal([&] { library.emptyRecycleBin(); }, refused);
            QTemporaryDir dir;
            // Any.rtm does not exist, so getting this text shows that the rights are checked
            // before the file is opened.
            expectRefusal([&] { TemplateTransfer::importFile(library, dir.filePath("Any.rtm"), sub, [](const QString &) { return true; }); },
                          refused);
        }
        ReportBuilderHost host(common(), user(QStringLiteral("JSMITH"), {}, true, true), false);
        // Such a user still gets a host, one that opens reports to the preview and offers no
        // design.
        QVERIFY(host.openToPreview());
        QVERIFY(!host.mayDesign());
    }

    void explorerRules_data()
    {
        // "top" is the name of the root folder above the selection. Roots cannot be deleted,
        // folders under Common or a user folder can, and folders under Email cannot.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("top");
        QTest::addColumn<bool>("deletable");
        QTest::newRow("under Common") << "Safety" << "Common" << true;
        QTest::newRow("Common itself") << "Common" << "Common" << false;
        QTest::newRow("a user folder") << "JSMITH (User)" << "JSMITH (User)" << false;
        QTest::newRow("under a user folder") << "Mine" << "JSMITH (User)" << true;
        QTest::newRow("under Email") << "Alerts" << "Email" << false;
    }
    void explorerRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, top);
        QFETCH(bool, deletable);
        ExplorerSelection selection;
        selection.name = name;
        selection.top = top;
        // A selection whose name equals its top is the root itself and has no parent.
        selection.parent = name == top ? QString() : top;
        QCOMPARE(folderDeletable(selection), deletable);
        // The delete command has to follow the same rule, or the menu would offer what the library
        // then refuses.
        QCOMPARE(explorerCommands(selection, ExplorerOptions{true}).deleteFolder, deletable);
        // Nothing new or printable in the recycle bin.
        ExplorerSelection bin;
        bin.recycleBin = true;
        const ExplorerCommands commands = explorerCommands(bin, ExplorerOptions{true});
        QVERIFY(!commands.newFolder && !commands.newReport && !commands.printable && !commands.upOneLevel);
    }

    void importRefusals_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("top");
        QTest::addColumn<bool>("subfolders");
        // The refusal to show; an empty text means that the import may go ahead.
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0 << "" << "" << false << "No folder has been selected to import report into";
        // The bin has a negative id, so a check for 0 alone would take it for a real folder.
        QTest::newRow("bin") << -2 << "Recycle Bin" << "" << false << "Cannot import a report into recycle bin";
        QTest::newRow("email parent") << 5 << "Alerts" << "EMAIL" << true << "Can only import into the lowest folder.";
        QTest::newRow("data definitions") << 6 << "Data Definitions" << "Email" << false << "Cannot import into \"Data Definitions\".";
        QTest::newRow("all folders") << 0 << "All Folders" << "" << true << "Cannot import into \"All Folders\".";
        QTest::newRow("a folder") << 7 << "Safety" << "Common" << false << "";
    }
    void importRefusals()
    {
        QFETCH(int, folder);
        QFETCH(QString, caption);
        QFETCH(QString, top);
        QFETCH(bool, subfolders);
        QFETCH(QString, text);
        // The last value tells whether anything is selected. Id 0 occurs both for no selection and
        // for "All Folders", and only the caption tells them apart.
        ImportTarget target{folder, caption, top, subfolders, folder != 0 || caption == QLatin1String("All Folders")};
        QCOMPARE(TemplateTransfer::importRefusal(target), text);
    }

    void exportThenImport()
    {
        LibraryService library(common(), user(QStringLiteral("JSMITH")));
        library.ensureRootFolders();
        const int sub = library.addFolder(folderId(library, QStringLiteral("Common")), QStringLiteral("Pay"));
        ReportEngine::Report report;
        fillReport(report);
        ReportEngine::TemplateStore(common()).save(report, QStringLiteral("Payroll"), sub);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Payroll.rtm"));
        TemplateTransfer::exportItem(library, QStringLiteral("Payroll"), sub, file);
        // The content is the exported Payroll report, so the refusal below can come only from the
        // file name.
        QFile::copy(file, dir.filePath(QStringLiteral("std_list.rtm")));
        // The empty file is enough, because definitionBeside looks for the same base name with the
        // ending xml. The temporary QFile closes it at once.
        QFile(dir.filePath(QStringLiteral("Payroll.xml"))).open(QIODevice::WriteOnly);
        QCOMPARE(TemplateTransfer::definitionBeside(file), dir.filePath(QStringLiteral("Payroll.xml")));
        // The name ends at the first dot, not the last: "Pay.roll.rtm" gives "Pay".
        QCOMPARE(TemplateTransfer::itemNameOf(dir.filePath(QStringLiteral("Pay.roll.rtm"))), QStringLiteral("Pay"));

        expectRefusal([&] { TemplateTransfer::importFile(library, dir.filePath("std_list.rtm"), sub, [](const QString &) { return true; }); },
                      QStringLiteral("You do not have the permissions to import a standard report."));

        // A folder that does not hold a Payroll yet, so the first import has nothing to ask.
        const int target = library.addFolder(folderId(library, QStringLiteral("JSMITH (User)")), QStringLiteral("Back"));
        QStringList asked;
        // Keeps the question and answers No. One function serves both imports: the list stays
        // empty after the first and holds one question after the second.
        const auto ask = [&](const QString &question) { asked << question; return false; };
        QCOMPARE(TemplateTransfer::importFile(library, file, target, ask), QStringLiteral("Payroll"));
        QVERIFY(asked.isEmpty());
        ReportEngine::Report back, original;
        ReportEngine::TemplateStore(common()).load(back, QStringLiteral("Payroll"), target);
        ReportEngine::TemplateStore(common()).load(original, QStringLiteral("Payroll"), sub);
        // Both reports are loaded from the store and saved to text again, so they are compared
        // after the same journey and differ only if export or import lost something.
        QCOMPARE(ReportEngine::TemplateFormat::save(back), ReportEngine::TemplateFormat::save(original));
        // A second import asks before it overrides; No keeps the item.
        QCOMPARE(TemplateTransfer::importFile(library, file, target, ask), QString());
        QCOMPARE(asked, QStringList{"There is an existing report with the same name! Do you want to override this report?"});

        // Not a template: an error naming the file, nothing saved.
        const QString bad = dir.filePath(QStringLiteral("Old.rtm"));
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("TPF0\x0bTppReport");
        // Closed first, so that the bytes are in the file when the import reads it.
        out.close();
        try {
            TemplateTransfer::importFile(library, bad, target, ask);
            QFAIL("an old template was imported");
        } catch (const ReportEngine::ReportError &error) {
            QVERIFY2(error.message().contains(bad), qPrintable(error.message()));
        }
        // The failed import must not leave a half-made item behind; id 0 means that none was
        // found.
        QCOMPARE(library.item(QStringLiteral("Old"), target).id, 0);
    }

    void customReportByBoundName()
    {
        LibraryService library(common(), user(QStringLiteral("JSMITH")));
        library.ensureRootFolders();
        const int commonId = folderId(library, QStringLiteral("Common"));
        // Written straight into the table, which lets the test set the data view name itself.
        m_fixture->addRow(QStringLiteral("rbItem"), {{"FolderId", commonId}, {"Name", "O'Brien's List"}, {"ItemType", 1},
                                                    {"DataViewName", "Custom"}});
        // The apostrophe would end a quoted literal if the name were pasted into the statement. As
        // a bound value it is compared character by character.
        QVERIFY(library.isCustomReport(QStringLiteral("O'Brien's List"), commonId));
        // Pasted into a statement, this text would make the condition true for other rows; bound,
        // it is just a name that no report has.
        QVERIFY(!library.isCustomReport(QStringLiteral("x' OR '1'='1"), commonId));
    }

    void hostShowsExplorerUnlessBusy()
    {
        int shown = 0;
        // The constructor of the host calls the shower, so the counter tells whether the explorer
        // was opened. The blocks below end one host before the next begins.
        ReportBuilderHost::setExplorerShower([&](ReportBuilderHost &) { ++shown; });
        AppState::instance().emailDefaultWindowOpen = true;
        { ReportBuilderHost host(common(), user(QStringLiteral("JSMITH")), true); QCOMPARE(host.fieldAlias(), QStringLiteral("FieldAlias")); }
        QCOMPARE(shown, 0);
        // The two reasons to stay closed are tried one at a time, so either must be enough by
        // itself.
        AppState::instance().emailDefaultWindowOpen = false;
        ReportServices::values().ReportPrintingFlag = true;
        { ReportBuilderHost host(common(), user(QStringLiteral("JSMITH")), false); }
        QCOMPARE(shown, 0);
        ReportServices::values().ReportPrintingFlag = false;
        ReportBuilderHost host(common(), user(QStringLiteral("JSMITH")), false);
        QCOMPARE(shown, 1);
        QCOMPARE(host.fieldAlias(), QStringLiteral("UserAlias"));
        // The test never calls ensureRootFolders: the host has made the roots, four of them for a
        // user without a group.
        QCOMPARE(names(host.library().folders()).size(), 4);
        // No report function opens stored secrets.
        QVERIFY_THROWS_EXCEPTION(ReportEngine::ReportError,
                                 ReportEngine::Expression::parse(QStringLiteral("DecodePassword('x')")));
    }

    // The e-mail module's default template: its folder outside folder 1, by name in any case.
    void defaultMergeFolder_data()
    {
        QTest::addColumn<QString>("mergeName");
        QTest::addColumn<bool>("found");
        QTest::newRow("no e-mail module") << QString() << false;
        QTest::newRow("by name") << QStringLiteral("Welcome") << true;
        QTest::newRow("any case") << QStringLiteral("WELCOME") << true;
        QTest::newRow("no such report") << QStringLiteral("Farewell") << false;
    }
    void defaultMergeFolder()
    {
        QFETCH(QString, mergeName);
        QFETCH(bool, found);
        // Stands in for the e-mail module and answers with the name from the data row.
        struct Module : EmailServices
        {
            QString name;
            QString defaultMergeName() override { return name; }
        } module;
        module.name = mergeName;
        // An empty name stands for a program without the module, so nothing is installed in that
        // row.
        if (!mergeName.isEmpty())
            EmailServices::install(&module);
        // The module is a local object, so the installed pointer has to go before it does. The
        // guard is declared later and so runs first, also when a check fails and leaves the test
        // early.
        const auto restore = qScopeGuard([] { EmailServices::install(nullptr); });
        LibraryService library(common(), user(QStringLiteral("JSMITH")));
        library.ensureRootFolders();
        const int alerts = library.addFolder(folderId(library, QStringLiteral("Email")), QStringLiteral("Alerts"));
        ReportEngine::Report report;
        fillReport(report);
        const ReportEngine::TemplateStore store(common());
        // The same name in two folders: only the one under Email may be found, which shows that
        // folder 1 is passed over.
        store.save(report, QStringLiteral("Welcome"), 1);
        store.save(report, QStringLiteral("Welcome"), alerts);
        // A value the host does not write, so that a result of 0 is known to be set and not left
        // over.
        ReportServices::values().DefaultMergeFolder = -1;
        ReportBuilderHost host(common(), user(QStringLiteral("JSMITH")), false);
        QCOMPARE(ReportServices::values().DefaultMergeFolder, found ? alerts : 0);
    }

    void mergeHook()
    {
        ReportEngine::Report report;
        ReportServices::values().MergeKeyField = QStringLiteral("Code");
        ReportServices::values().MergeKeyValue = 1001;
        // This report has no data view yet, so there is no pipeline to merge on: the hook returns
        // false and shows one dialog.
        QVERIFY(!ReportBuilderHost::mergeBeforePrint(report));
        QCOMPARE(m_fixture->ui.dialogs.size(), 1);
        QCOMPARE(m_fixture->ui.dialogs.first().caption, QStringLiteral("Merging Error"));
        QVERIFY(m_fixture->ui.dialogs.first().text.contains(QStringLiteral("Report master pipeline is called \"Email\"")));

        fillReport(report);
        // A blank criterion stands there beforehand. The count of one afterwards shows that the
        // hook replaces what it finds and does not add to it.
        report.criteria.append(ReportEngine::SearchCriterion{});
        QVERIFY(ReportBuilderHost::mergeBeforePrint(report));
        QCOMPARE(report.criteria.size(), 1);
        QCOMPARE(report.criteria.first().field, QStringLiteral("Code"));
        // The key was set as the number 1001 and arrives in the criterion as text.
        QCOMPARE(report.criteria.first().value, QStringLiteral("1001"));
        QCOMPARE(report.criteria.first().pipeline, QStringLiteral("Data"));
    }
};

QTEST_MAIN(TestReportLibrary)
#include "tst_reportlibrary.moc"
