/*
 * Opens report designers through the explorer, the window opener, the custom report hook and
 * LibraryDesigner::open, and checks the window, the saved item and the user's rights. Each test
 * starts from a new database fixture, a host for one user and a Safety folder holding the report
 * Hazards. Designers are free top-level windows, so the tests find them by scanning the
 * application. Questions are answered without a user: Save As from m_saveAsAnswers, message boxes
 * from the fixture's answers, and the texts shown are then compared.
 */
#include "HrFixture.h"
#include "LibraryFolders.h"

#include "reports/custom/TfrmCustomReport.h"
#include "reports/library/LibraryDesigner.h"
#include "reports/library/LibraryService.h"
#include "reports/library/ReportBuilderHost.h"
#include "reports/library/ReportExplorer.h"

#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/TemplateStore.h"
#include "reportengine/designer/ReportDesign.h"
#include "reportengine/designer/ReportDesigner.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

using namespace ReportLibrary;
using ReportEngine::ReportDesigner;

// The designer opened from the library: the explorer's "New Report" and double-click, the
// custom report editor's design seam, Save As into the user's folders, and the rights.
class TestLibraryDesigner : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<ReportBuilderHost> m_host;
    QTemporaryDir m_dir;
    int m_safety = 0;
    QList<QPair<QString, int>> m_saveAsAnswers; // name, folder; an empty name cancels

    Engine::Database *common() { return m_fixture->database(QStringLiteral("DBCommon")); }

    int folderId(const QString &name) { return folderIdOf(m_host->library(), name); }

    // Nothing here holds a pointer to an opened window, so designers are picked out of the
    // application's top-level widgets. The list is a snapshot: after a delete it must be taken
    // again.
    QList<ReportDesigner *> designers() const
    {
        QList<ReportDesigner *> list;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<ReportDesigner *>(w))
                list.append(d);
        return list;
    }

    QStringList shownTexts() const { return m_fixture->ui.dialogTexts(); }

private slots:
    void initTestCase()
    {
        // Set before any host or designer exists, so that settings looked up through this variable
        // come from the temporary folder and not from the user's own configuration.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        LibraryDesigner::install();
        // Returning false means cancel, both when the list has run out and when the next name is
        // empty. A cancelling entry is not taken off, so it goes on cancelling until the list is
        // changed.
        LibraryDesigner::setSaveAsDialog([this](const LibraryService &, QString &name, int &folder) {
            if (m_saveAsAnswers.isEmpty() || m_saveAsAnswers.first().first.isEmpty())
                return false;
            std::tie(name, folder) = m_saveAsAnswers.takeFirst();
            return true;
        });
        // Answers the question asked on closing with Discard, so that closing a changed design
        // does not wait for a click.
        ReportDesigner::setCloseQuestion([](const QString &) { return int(QMessageBox::Discard); });
    }

    void init()
    {
        m_fixture = std::make_unique<HrFixture>();
        m_fixture->table(QStringLiteral("rbFolder"));
        m_fixture->table(QStringLiteral("rbItem"));
        m_host = std::make_unique<ReportBuilderHost>(common(), LibraryUser{QStringLiteral("JSMITH"), {}, true, false}, false);
        m_safety = m_host->library().addFolder(folderId(QStringLiteral("Common")), QStringLiteral("Safety"));
        ReportEngine::Report report;
        report.title.add(ReportEngine::ComponentKind::Label, QStringLiteral("Caption"))->text = QStringLiteral("Hazards");
        ReportEngine::TemplateStore(common()).save(report, QStringLiteral("Hazards"), m_safety);
        // Drops anything shown during setup, so shownTexts holds only the test's own messages.
        m_fixture->ui.dialogs.clear();
        m_saveAsAnswers.clear();
    }

    void cleanup()
    {
        // Designers were opened on the host's library, so they go before the host, and the host
        // before the fixture whose database it uses.
        for (ReportDesigner *d : designers())
            delete d;
        // The application state outlives each test; a flag left on would reach the next one.
        AppState::instance().reportDesignerActive = false;
        m_host.reset();
        m_fixture.reset();
    }

    void newReportIsLaidOutSavedAndReopened()
    {
        ReportExplorer explorer(*m_host);
        explorer.selectFolder(m_safety);
        QAction *newReport = explorer.action(QStringLiteral("actNewReport"));
        QVERIFY(newReport->isVisible() && newReport->isEnabled());
        newReport->trigger();
        QCOMPARE(designers().size(), 1);
        ReportDesigner *designer = designers().first();
        QCOMPARE(designer->design().folderId(), m_safety);
        QVERIFY(designer->design().itemName().isEmpty());

        ReportEngine::ReportDesign &design = designer->design();
        design.place(ReportEngine::ComponentKind::DBText, {ReportEngine::BandKind::Detail, {}}, QPointF(20, 2.5));
        design.setProperty(QStringLiteral("field"), QStringLiteral("Surname"));
        // Save As refuses a folder the user does not see, then asks before it replaces an item.
        m_saveAsAnswers = {{QStringLiteral("Names"), 999999}, {QStringLiteral("Hazards"), m_safety},
                           {QStringLiteral("Names"), m_safety}};
        // A single save() uses up all three Save As answers: folder 999999 is refused (Ok),
        // Hazards exists and is not replaced (No), and Names is accepted. Two messages therefore
        // appear, not three.
        m_fixture->ui.answers << DialogAnswer{DialogResult::Ok, {}} << DialogAnswer{DialogResult::No, {}};
        QVERIFY(designer->save());
        QCOMPARE(shownTexts(), (QStringList{QStringLiteral("You cannot save a report into the selected folder"),
                                            QStringLiteral("There is an existing report with the same name! Do you want to override this report?")}));
        QCOMPARE(design.itemName(), QStringLiteral("Names"));
        // The item is in the folder.
        QVERIFY(m_host->library().item(QStringLiteral("Names"), m_safety).id != 0);
        // With the first window gone, the double-click has to load the layout from the store, not
        // bring an open designer forward.
        delete designer;

        explorer.selectFolder(m_safety);
        explorer.selectItems({QStringLiteral("Names")});
        Q_EMIT explorer.list()->itemDoubleClicked(explorer.list()->currentItem(), 0);
        QCOMPARE(designers().size(), 1);
        ReportEngine::ReportDesign &reopened = designers().first()->design();
        const ReportEngine::Component *text = reopened.report().detail.find(QStringLiteral("DBText1"));
        QVERIFY(text);
        QCOMPARE(text->rect.topLeft(), QPointF(20, 2.5));
        QCOMPARE(text->field, QStringLiteral("Surname"));
        // The same layout again is the same window.
        WindowOpeners::open(QStringLiteral("ReportDesigner"), {QStringLiteral("names"), m_safety});
        // Asking for "names" finds the open Names, so the comparison ignores case.
        QCOMPARE(designers().size(), 1);
    }

    void activeDesignerHoldsTheEmailPasses()
    {
        // A layout that is not there leaves no window behind.
        QVERIFY_THROWS_EXCEPTION(ReportEngine::ReportError, LibraryDesigner::open(m_host->library(), m_host->fieldAlias(),
                                                                                  QStringLiteral("Missing"), m_safety));
        QVERIFY(designers().isEmpty());
        WindowOpeners::open(QStringLiteral("ReportDesigner"), {QStringLiteral("Hazards"), m_safety});
        ReportDesigner *designer = designers().value(0);
        QVERIFY(designer);
        QApplication::setActiveWindow(designer);
        // Activation arrives through the event loop, hence the wait; closing must clear the flag
        // at once.
        QTRY_VERIFY(AppState::instance().reportDesignerActive);
        designer->close();
        QVERIFY(!AppState::instance().reportDesignerActive);
    }

    void viewOnlyUserCannotDesign()
    {
        // Replaces the host with a view-only one on the same database, so m_safety and Hazards
        // remain valid.
        m_host = std::make_unique<ReportBuilderHost>(common(), LibraryUser{QStringLiteral("JSMITH"), {}, true, true}, false);
        ReportExplorer explorer(*m_host);
        explorer.selectFolder(m_safety);
        QVERIFY(!explorer.action(QStringLiteral("actNewReport"))->isVisible());
        QVERIFY(!explorer.action(QStringLiteral("actPrintPreview"))->isVisible());
        // The hidden action is not the only guard: calling newReport directly shows a message, and
        // opening a layout directly throws.
        explorer.newReport();
        QCOMPARE(shownTexts().last(), QStringLiteral("You do not have the permissions to change the report library."));
        QVERIFY_THROWS_EXCEPTION(LibraryError, LibraryDesigner::open(m_host->library(), m_host->fieldAlias(),
                                                                      QStringLiteral("Hazards"), m_safety));
        QVERIFY(designers().isEmpty());
    }

    void customReportEditOpensItsTemplate()
    {
        QVERIFY(CustomReports::TfrmCustomReport::designTemplate);
        ReportEngine::Report report;
        ReportEngine::TemplateStore(common()).load(report, QStringLiteral("Hazards"), m_safety);
        // The data view is added only in memory, so finding it in the designer shows that the
        // passed report is used and not the stored one.
        report.dataViews.append({QStringLiteral("Custom"), QStringLiteral("Custom"), {}, QStringLiteral("SELECT Code FROM Staff WHERE Code = 'JSMITH'")});
        CustomReports::TfrmCustomReport::designTemplate(report, QStringLiteral("Hazards"), m_safety);
        QCOMPARE(designers().size(), 1);
        ReportDesigner *designer = designers().first();
        QCOMPARE(designer->design().itemName(), QStringLiteral("Hazards"));
        QCOMPARE(designer->design().report().dataViews.size(), 1);
        // m_saveAsAnswers is empty here, so a Save As would be cancelled; the save succeeds
        // because name and folder are already known.
        QVERIFY(designer->save());
        ReportEngine::Report stored;
        ReportEngine::TemplateStore(common()).load(stored, QStringLiteral("Hazards"), m_safety);
        QCOMPARE(stored.dataViews.value(0).name, QStringLiteral("Custom"));
    }
};

QTEST_MAIN(TestLibraryDesigner)
#include "tst_librarydesigner.moc"
