#pragma once

#include <QString>
#include <functional>

namespace ReportLibrary {

class LibraryService;

// The folder an import is aimed at, as the explorer's tree shows it.
struct ImportTarget
{
    int folderId = 0;      // 0 with nothing selected
    QString caption;       // the node's text ("All Folders" for the root)
    QString topName;       // the top-level folder's name
    bool hasSubfolders = false;
    bool selected = true;
};

// Report templates to and from ".rtm" files in the engine's template format.
namespace TemplateTransfer {

// The first of the import refusals that applies, in their order; empty when none does.
QString importRefusal(const ImportTarget &target);
// "Importing into " + caption + ".  Do you wish to continue?"
QString importQuestion(const QString &caption);
// The item name a file gives: its name without folder up to its first ".".
QString itemNameOf(const QString &fileName);
// The definition file that may lie beside a template file: the same name with ".xml".
QString definitionBeside(const QString &fileName);

// Loads the file (an error naming it when it is not one of our templates), refuses standard
// reports, asks askOverride when the folder holds an item of the name (stops on false), and saves
// the item in one transaction. Returns the item's name, empty when the user stopped.
QString importFile(LibraryService &library, const QString &fileName, int folderId,
                   const std::function<bool(const QString &question)> &askOverride);

// Writes the item's template to the file whole or not at all.
void exportItem(const LibraryService &library, const QString &name, int folderId, const QString &fileName);

} // namespace TemplateTransfer

} // namespace ReportLibrary
