/*
 * Moves report templates between files and the library's folders: an import reads a file into a
 * Report and stores it under a folder, an export loads an item and writes it out. The talk with
 * the user is kept apart from the work: importRefusal and importQuestion only supply texts, and
 * importFile calls neither, so a caller has to consult them first. Errors leave importFile and
 * exportItem as exceptions, while an empty name from importFile means the user declined to
 * override.
 */
#include "TemplateTransfer.h"

#include "LibraryService.h"

#include "engine/TransactionScope.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/TemplateFile.h"
#include "reportengine/TemplateStore.h"

#include <QDir>
#include <QFileInfo>

namespace ReportLibrary::TemplateTransfer {

namespace {

struct Refusal
{
    // A plain function pointer, so the lambdas in the table must stay without captures and can
    // judge by the target alone.
    bool (*applies)(const ImportTarget &);
    const char *text;
};

// In the order they are tested.
const Refusal refusals[] = {
    {[](const ImportTarget &t) { return !t.selected; }, "No folder has been selected to import report into"},
    {[](const ImportTarget &t) { return t.folderId == RecycleBin; }, "Cannot import a report into recycle bin"},
    {[](const ImportTarget &t) { return t.topName.compare(QLatin1String("Email"), Qt::CaseInsensitive) == 0 && t.hasSubfolders; },
     "Can only import into the lowest folder."},
    {[](const ImportTarget &t) {
         // The top-level name covers the folders further down, the caption covers the node itself.
         return t.topName.compare(QLatin1String("DATA DEFINITIONS"), Qt::CaseInsensitive) == 0
             || t.caption.compare(QLatin1String("DATA DEFINITIONS"), Qt::CaseInsensitive) == 0;
     },
     "Cannot import into \"Data Definitions\"."},
    {[](const ImportTarget &t) { return t.caption == QLatin1String("All Folders"); }, "Cannot import into \"All Folders\"."},
};

} // namespace

QString importRefusal(const ImportTarget &target)
{
    for (const Refusal &refusal : refusals)
        if (refusal.applies(target))
            return QString::fromUtf8(refusal.text);
    return {};
}

QString importQuestion(const QString &caption)
{
    return QStringLiteral("Importing into ") + caption + QStringLiteral(".  Do you wish to continue?");
}

QString itemNameOf(const QString &fileName)
{
    // Cuts at the first dot: "Leave.v2.rtm" gives "Leave", whereas definitionBeside cuts at the
    // last one and gives "Leave.v2.xml".
    return QFileInfo(fileName).fileName().section(QLatin1Char('.'), 0, 0);
}

QString definitionBeside(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".xml"));
}

QString importFile(LibraryService &library, const QString &fileName, int folderId,
                   const std::function<bool(const QString &question)> &askOverride)
{
    library.requireChange();
    const QString name = itemNameOf(fileName);
    if (name.left(3).compare(QLatin1String("STD"), Qt::CaseInsensitive) == 0)
        throw LibraryError(QStringLiteral("You do not have the permissions to import a standard report."));
    if (folderId <= 0 || !library.isVisible(folderId))
        throw LibraryError(QStringLiteral("No folder has been selected to import report into"));
    ReportEngine::Report report;
    // Read before the question and before the transaction, so a file that fails to load ends the
    // import with nothing asked or stored.
    ReportEngine::TemplateFile::load(report, fileName); // names the file when it is not a template
    if (library.item(name, folderId).id != 0
        && !askOverride(QStringLiteral("There is an existing report with the same name! Do you want to override this report?")))
        return {};
    // An exception from save leaves the function before the commit is reached.
    Engine::TransactionScope unit(library.database());
    ReportEngine::TemplateStore(library.database()).save(report, name, folderId);
    unit.commit();
    return name;
}

void exportItem(const LibraryService &library, const QString &name, int folderId, const QString &fileName)
{
    if (!library.user().designer)
        throw LibraryError(QStringLiteral("You do not have the permissions to export a report."));
    ReportEngine::Report report;
    ReportEngine::TemplateStore(library.database()).load(report, name, folderId);
    ReportEngine::TemplateFile::save(report, fileName);
}

} // namespace ReportLibrary::TemplateTransfer
