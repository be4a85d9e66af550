/*
 * Opens report designer windows on library layouts and controls where their layouts may be saved.
 * Both ways in, open and openReport, go through create, which checks the user's right and the
 * folder, wires the window to the Save As dialog, the active flag and the explorer, and records it
 * in a shared list of open designers. open searches that list first, so a layout that is already
 * open is not loaded twice through it. install has to run before the opener and the custom report
 * editor can reach any of this.
 */
#include "LibraryDesigner.h"

#include "LibraryService.h"
#include "ReportBuilderHost.h"
#include "ReportExplorer.h"

#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "reportengine/Report.h"
#include "reportengine/designer/ReportDesign.h"
#include "reportengine/designer/ReportDesigner.h"
#include "reports/custom/TfrmCustomReport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>

namespace ReportLibrary {

namespace {

const QString replaceQuestion = QStringLiteral("There is an existing report with the same name! Do you want to override this report?");

// Any result other than 6 counts as a refusal.
bool askYes(const QString &question)
{
    QVariant unused;
    return TovrinCommon::DisplayDialog(0, QString(), question, QString(), QString(), false, unused) == 6;
}

// name and folderId carry the preset values in and the choice out; on Cancel both stay as they
// were.
bool folderDialog(const LibraryService &library, QString &name, int &folderId)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QObject::tr("Save Report As"));
    auto *nameEdit = new QLineEdit(name);
    auto *folders = new QComboBox;
    // The full path is shown, so folders of the same name in different branches can be told apart,
    // and the id travels as item data. When folderId is not in the list, the first entry stays
    // selected.
    for (const Folder &folder : library.folders()) {
        folders->addItem(library.path(folder.id).join(QLatin1Char('\\')), folder.id);
        if (folder.id == folderId)
            folders->setCurrentIndex(folders->count() - 1);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *form = new QFormLayout(&dialog);
    form->addRow(QObject::tr("Report Name"), nameEdit);
    form->addRow(QObject::tr("Folder"), folders);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = nameEdit->text().trimmed();
    // With no folder to choose from, currentData is invalid and gives 0, which checkSaveTarget
    // refuses.
    folderId = folders->currentData().toInt();
    return true;
}

LibraryDesigner::SaveAsDialog &saveAsDialog()
{
    static LibraryDesigner::SaveAsDialog dialog = folderDialog;
    return dialog;
}

// The list does not own the windows: each QPointer turns null when its designer is destroyed, so
// readers must test an entry before using it.
QList<QPointer<ReportEngine::ReportDesigner>> &openDesigners()
{
    static QList<QPointer<ReportEngine::ReportDesigner>> list;
    return list;
}

// The library the designer works on: the host's, or the logged-in user's on the library's
// database when the host was not made yet (the custom report editor opens it).
struct Context
{
    // Set only when there is no host. Moving the Context keeps the service at the same address, so
    // library stays valid, but only as long as the Context lives.
    std::unique_ptr<LibraryService> own;
    LibraryService *library = nullptr;
    QString aliasColumn;
};

Context context()
{
    Context c;
    if (ReportBuilderHost *host = ReportBuilderHost::instance()) {
        c.library = &host->library();
        c.aliasColumn = host->fieldAlias();
    } else {
        c.own = std::make_unique<LibraryService>(ReportBuilderHost::libraryDatabase(), LibraryUser::current());
        c.library = c.own.get();
        c.aliasColumn = ReportBuilderHost::aliasColumn(ReportBuilderHost::fieldDefinitionsOption());
    }
    return c;
}

} // namespace

// An empty function brings the built-in folder dialog back.
void LibraryDesigner::setSaveAsDialog(SaveAsDialog dialog)
{
    saveAsDialog() = dialog ? std::move(dialog) : SaveAsDialog(folderDialog);
}

bool LibraryDesigner::checkSaveTarget(const LibraryService &library, const QString &name, int folderId,
                                      const QString &currentName, int currentFolder)
{
    library.requireChange();
    if (name.trimmed().isEmpty())
        throw LibraryError(QStringLiteral("A report needs a name to be saved."));
    if (folderId <= 0 || !library.isVisible(folderId))
        throw LibraryError(QStringLiteral("You cannot save a report into the selected folder"));
    // Saving a layout under its own name in its own folder needs no question, whatever the case.
    // "Sales" from folder 7 saved as "SALES" in 7 passes straight through; saved into folder 9,
    // which holds another "sales", it asks first.
    const bool same = folderId == currentFolder && name.compare(currentName, Qt::CaseInsensitive) == 0;
    if (!same && library.item(name, folderId).id != 0)
        return askYes(replaceQuestion);
    return true;
}

ReportEngine::ReportDesigner *LibraryDesigner::create(LibraryService &library, const QString &aliasColumn, int folderId)
{
    // Checked before the window is built, so a refusal leaves nothing to clean up.
    library.requireChange();
    if (folderId <= 0 || !library.isVisible(folderId))
        throw LibraryError(QStringLiteral("You cannot save a report into the selected folder"));
    auto *designer = new ReportEngine::ReportDesigner(library.database(), aliasColumn);
    // The library service outlives the window only when it is the host's; the chooser takes a
    // copy of what it needs.
    auto service = std::make_shared<LibraryService>(library.database(), library.user());
    // Runs until the target is accepted or the dialog is cancelled. A declined replacement or a
    // LibraryError shows the dialog again with the values just entered, as name and folder are
    // passed by reference. The current name and folder are read from the design on every attempt,
    // not captured when the window is made.
    designer->setSaveAsChooser([designer, service](QString &name, int &folder) {
        while (saveAsDialog()(*service, name, folder)) {
            try {
                if (checkSaveTarget(*service, name, folder, designer->design().itemName(), designer->design().folderId()))
                    return true;
            } catch (const LibraryError &error) {
                TovrinCommon::CallError(error.text());
            }
        }
        return false;
    });
    QObject::connect(designer, &ReportEngine::ReportDesigner::activeChanged, designer,
                     [](bool active) { AppState::instance().reportDesignerActive = active; });
    // Clears the flag also when the window is destroyed while still active.
    QObject::connect(designer, &QObject::destroyed, [] { AppState::instance().reportDesignerActive = false; });
    // Selects the explorer's current folder again after a save, if an explorer exists.
    QObject::connect(designer, &ReportEngine::ReportDesigner::saved, designer, [](const QString &, int) {
        if (ReportExplorer *explorer = ReportExplorer::current())
            explorer->selectFolder(explorer->selectedFolder());
    });
    // Drops the entries of destroyed windows, so the list does not grow with every designer
    // opened.
    openDesigners().removeAll(nullptr);
    openDesigners().append(designer);
    return designer;
}

ReportEngine::ReportDesigner *LibraryDesigner::open(LibraryService &library, const QString &aliasColumn,
                                                    const QString &name, int folderId)
{
    for (const QPointer<ReportEngine::ReportDesigner> &open : std::as_const(openDesigners())) {
        // An empty name never matches, so each new report gets its own window.
        if (open && !name.isEmpty() && open->design().folderId() == folderId
            && open->design().itemName().compare(name, Qt::CaseInsensitive) == 0) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    ReportEngine::ReportDesigner *designer = create(library, aliasColumn, folderId);
    // Override cursors stack, so every way out below needs exactly one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (name.isEmpty())
            designer->openNew(folderId);
        else
            designer->openItem(name, folderId);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        // The window was not shown yet and nobody else will close it. Deleting it also turns its
        // entry in the open list null.
        delete designer;
        throw;
    }
    QApplication::restoreOverrideCursor();
    designer->showMaximized();
    return designer;
}

// The caller hands over the report itself, so nothing is loaded by name here and no open window is
// looked for; the checks in create still apply.
ReportEngine::ReportDesigner *LibraryDesigner::openReport(LibraryService &library, const QString &aliasColumn,
                                                          const ReportEngine::Report &report, const QString &name,
                                                          int folderId)
{
    ReportEngine::ReportDesigner *designer = create(library, aliasColumn, folderId);
    designer->openReport(report, name, folderId);
    designer->showMaximized();
    return designer;
}

void LibraryDesigner::install()
{
    ReportEngine::ReportDesigner::setErrorShower([](const QString &message) { TovrinCommon::CallError(message); });
    WindowOpeners::install(QStringLiteral("ReportDesigner"), [](const QVariantList &arguments) {
        // The Context ends with this call. The window's Save As chooser works on its own
        // LibraryService, so it does not depend on the one made here.
        Context c = context();
        // A missing argument reads as an empty name or folder 0, and create refuses folder 0 with
        // a LibraryError.
        open(*c.library, c.aliasColumn, arguments.value(0).toString(), arguments.value(1).toInt());
    });
    CustomReports::TfrmCustomReport::designTemplate = [](ReportEngine::Report &report, const QString &name, int folderId) {
        Context c = context();
        openReport(*c.library, c.aliasColumn, report, name, folderId);
    };
}

} // namespace ReportLibrary
