#pragma once

#include <QString>

namespace ReportLibrary {

// What the explorer knows of the selected folder when it decides which commands it offers.
struct ExplorerSelection
{
    bool root = false;
    bool recycleBin = false;
    bool hasSubfolders = false;
    QString name;        // N
    QString parent;      // P
    QString grandparent; // G
    QString top;         // T, the top-level folder's name
    bool itemSelected = false; // a report (not a folder entry) is selected in the list
    int shownCount = 0;        // what the status bar's first panel counts
};

// The explorer component's options as the designer host set them.
struct ExplorerOptions
{
    bool designer = false; // the user's right 551
    bool foldersNew = true, foldersDelete = true, foldersRename = true;
    bool itemsDesign = true, itemsNew = true, itemsDelete = true, itemsRename = true;
};

struct ExplorerCommands
{
    bool upOneLevel = false;
    bool open = false;
    bool newFolder = false;
    bool newReport = false;
    bool rename = false;
    bool deleteFolder = false; // tree: button, file menu, folder popup
    bool deleteItem = false;   // list: item popup
    bool printable = false;    // Print, Print Preview, Open in the list
    bool design = false;
    bool importExport = false;
};

// The tree and item rules of the explorer, run after every selection.
ExplorerCommands explorerCommands(const ExplorerSelection &selection, const ExplorerOptions &options);

// Delete in the tree: only under "Common" or a "(User)" folder, never on them.
bool folderDeletable(const ExplorerSelection &selection);

} // namespace ReportLibrary
