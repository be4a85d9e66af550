#pragma once

#include "LibraryService.h"

#include <QString>
#include <functional>
#include <memory>

namespace ReportEngine {
class Report;
}

namespace ReportLibrary {

// The hidden host of the report library, one for the program: it makes the user's root
// folders, decides what the explorer offers by the designer rights, finds the e-mail module's
// default merge folder and hooks the e-mail merge. Created on demand through the "FReportBuilder"
// opener, whose argument "ppReportExplorer1" shows the explorer.
class ReportBuilderHost
{
public:
    // The field dictionary's caption column by the "FieldDefinitions" option.
    static QString aliasColumn(bool fieldDefinitions);
    static bool fieldDefinitionsOption();
    // The common database of the report session, where the library is kept. Throws EngineError
    // when it is not open.
    static Engine::Database *libraryDatabase();

    // Runs the creation steps on the common database for the user; the explorer is shown at the
    // end unless a busy flag is up, also after an earlier step failed (its error then follows).
    ReportBuilderHost(Engine::Database *database, LibraryUser user, bool fieldDefinitions);
    ~ReportBuilderHost();

    static ReportBuilderHost *instance();
    static void destroyInstance();
    // Registers the "FReportBuilder" opener.
    static void install();
    // Who shows the explorer window for the host (the explorer installs itself).
    static void setExplorerShower(std::function<void(ReportBuilderHost &)> shower);

    // One of the four busy flags is up: the e-mail window, the alert definitions window, the
    // e-mail passes or a report being prepared.
    static bool busy();
    void showExplorer();

    LibraryService &library() { return m_library; }
    const QString &fieldAlias() const { return m_fieldAlias; }
    // The explorer's item action: previews only for a view-only user.
    bool openToPreview() const { return m_library.user().viewOnly; }
    // Designing a layout needs the designer right and no view-only right.
    bool mayDesign() const { return m_library.user().mayChange(); }

    // The e-mail merge's before-print hook: one criterion on the first data view, the merge key
    // field equal to the merge key. Shows "Merging Error" and returns false when it cannot.
    static bool mergeBeforePrint(ReportEngine::Report &report);

private:
    LibraryService m_library;
    QString m_fieldAlias;
};

} // namespace ReportLibrary
