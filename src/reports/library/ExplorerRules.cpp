/*
 * Works out which commands the report explorer offers for the selected folder. explorerCommands
 * takes the answers for printing, new folders and new reports from the first matching row of an
 * ordered table, narrows them by the options, and derives the remaining commands from the
 * selection directly. Nothing is stored between calls, so the same selection and options give the
 * same answer.
 */
#include "ExplorerRules.h"

namespace ReportLibrary {

namespace {

bool is(const QString &name, const char *text)
{
    return name == QLatin1String(text);
}

bool isUserFolder(const QString &name)
{
    return name.contains(QLatin1String("(User)"));
}

// One row of the item rules: which selection it covers and what it allows.
struct ItemRule
{
    bool (*covers)(const ExplorerSelection &);
    int printable, newFolder, newReport; // 1 yes, 0 no, -1 by the options or selection
};

bool underEmail(const ExplorerSelection &s)
{
    return is(s.name, "Email") || s.root || is(s.parent, "Email");
}

// The first covering row wins, so the order matters: the bin comes before the subfolder rows, and
// the last row covers everything, which ends the search. "Sales" under "Common", without
// subfolders, fails the fifth row by its parent and takes the sixth: printing and new reports, but
// no new folder.
const ItemRule itemRules[] = {
    {[](const ExplorerSelection &s) { return s.recycleBin; }, 0, 0, 0},
    {[](const ExplorerSelection &s) { return s.hasSubfolders && underEmail(s); }, 0, 0, 0},
    {[](const ExplorerSelection &s) { return s.hasSubfolders && is(s.name, "Common"); }, 1, 1, 1},
    {[](const ExplorerSelection &s) { return s.hasSubfolders; }, 0, 1, 0},
    {[](const ExplorerSelection &s) {
         return !is(s.name, "Common") && !is(s.name, "Email") && !is(s.name, "Data Definitions") && !s.name.isEmpty()
             && !is(s.parent, "Email") && !is(s.parent, "Common") && !is(s.grandparent, "Email");
     },
     1, 1, 1},
    {[](const ExplorerSelection &s) {
         return (is(s.parent, "Common") || is(s.grandparent, "Email") || is(s.parent, "Email"))
             && !is(s.name, "Data Definitions");
     },
     1, 0, 1},
    {[](const ExplorerSelection &s) { return is(s.name, "Data Definitions"); }, 0, 0, 0},
    {[](const ExplorerSelection &) { return true; }, -1, -1, -1},
};

bool decide(int rule, bool otherwise)
{
    return rule < 0 ? otherwise : rule == 1;
}

} // namespace

bool folderDeletable(const ExplorerSelection &s)
{
    if (s.root || s.recycleBin || is(s.name, "Common") || isUserFolder(s.name))
        return false;
    return is(s.top, "Common") || isUserFolder(s.top);
}

ExplorerCommands explorerCommands(const ExplorerSelection &s, const ExplorerOptions &o)
{
    ExplorerCommands c;
    const ItemRule *rule = itemRules;
    while (!rule->covers(s))
        ++rule;
    c.printable = decide(rule->printable, s.itemSelected);
    // A row's 1 cannot override an option that is off.
    c.newFolder = decide(rule->newFolder, o.foldersNew) && o.foldersNew && !s.recycleBin;
    c.newReport = decide(rule->newReport, o.itemsNew) && o.designer && o.itemsNew && !s.recycleBin;

    c.upOneLevel = !s.root && !s.recycleBin;
    c.open = false;
    c.rename = !s.recycleBin && !s.root && s.hasSubfolders && o.foldersRename
            && !(underEmail(s) || is(s.grandparent, "Email"));
    c.importExport = !s.recycleBin && !s.hasSubfolders && o.designer;
    // Reads c.printable, so it has to stay below that assignment.
    c.design = c.printable && o.designer && o.itemsDesign;
    c.deleteFolder = folderDeletable(s) && o.foldersDelete;
    // folderDeletable refuses the bin, so the bin is let in separately.
    c.deleteItem = (s.recycleBin || (folderDeletable(s) && s.shownCount > 0)) && o.itemsDelete && s.itemSelected;
    return c;
}

} // namespace ReportLibrary
