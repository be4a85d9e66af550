#pragma once

#include <QString>
#include <functional>

namespace ReportEngine {
class Report;
class ReportDesigner;
}

namespace ReportLibrary {

class LibraryService;

// The report designer on the library's layouts: behind the "ReportDesigner" opener (item name
// and folder; an empty name makes a new report in that folder) and behind the custom report
// editor's design seam. Only a user who may change the library designs, and only into folders
// he sees; the designer is the active window flag's while it is active.
class LibraryDesigner
{
public:
    // Registers the opener and the seam.
    static void install();

    // Throws LibraryError when the user may not design there, ReportError when the layout does
    // not load. A layout already open is brought to the front instead.
    static ReportEngine::ReportDesigner *open(LibraryService &library, const QString &aliasColumn,
                                              const QString &name, int folderId);
    static ReportEngine::ReportDesigner *openReport(LibraryService &library, const QString &aliasColumn,
                                                    const ReportEngine::Report &report, const QString &name, int folderId);

    // Save As: a name and one of the user's folders; false on Cancel. Replaceable for tests.
    using SaveAsDialog = std::function<bool(const LibraryService &library, QString &name, int &folderId)>;
    static void setSaveAsDialog(SaveAsDialog dialog);
    // Whether the layout may be saved under that name into that folder; asks before it replaces
    // another item. Throws LibraryError naming what is wrong.
    static bool checkSaveTarget(const LibraryService &library, const QString &name, int folderId,
                                const QString &currentName, int currentFolder);

private:
    static ReportEngine::ReportDesigner *create(LibraryService &library, const QString &aliasColumn, int folderId);
};

} // namespace ReportLibrary
