#pragma once

#include "CustomReportSql.h"

#include "engine/Errors.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Engine {
class Database;
}
namespace ReportEngine {
class Report;
}

// The custom report editor's work on one library item, without widgets. Edits stay in memory
// until save(): loading writes nothing, so Cancel leaves the item as it was.
namespace CustomReports {

// A change refused: a description in use or a missing right. Nothing was written.
class EditRefused : public Engine::EngineError
{
public:
    using EngineError::EngineError;
};

class CustomReportEditing
{
public:
    explicit CustomReportEditing(Engine::Database *database);

    TCustomReportSql definition;

    // Reads the item and its definition (throws Engine::NotFound, DefinitionError).
    void LoadReport(const QString &name);
    const QString &name() const { return m_name; }
    int folderId() const { return m_folderId; }
    // The distinct menu categories of the library, sorted.
    QStringList LoadCategories() const;

    // Replaces the definition by the XML text (the editor's or a file's); the three names follow it.
    void LoadSettings(const QString &xml);

    // Writes the definition into the item: columns and XML agree afterwards. A description another
    // item uses is refused with "The report name "%s" is already in use." and the last accepted
    // description comes back into the definition; a user without the report-builder right is
    // refused. Both write nothing.
    void SaveDefinition();
    bool IsDescriptionUsed(const QString &description) const;
    // Whether the last save changed the menu category or the description against the loaded ones.
    bool MenuChanged() const { return m_menuChanged; }

    // Empties the item's four custom columns; the item and its template stay.
    void DeleteDefinition();

    // The report SQL as the template's data view gets it: ":UserId" in any case by the user's code.
    QString DesignSql(const QString &userCode) const;

    // The names of the template's data views.
    QStringList DataViewNames() const;
    // The report SQL from the template's data view of the definition's name; false when none.
    bool Populate();
    // The template ready for the designer: its data view of the definition's name (made when
    // missing) holding the design SQL.
    std::unique_ptr<ReportEngine::Report> PrepareDesign(const QString &userCode) const;

    // Writes the definition as <name>.xml (".XML" becomes ".xml") and the template beside it as
    // .rtm; returns the definition file's name.
    QString ExportDefinition(const QString &fileName);
    // Reads the definition file and, when one lies beside it, the template; then saves.
    void ImportDefinition(const QString &fileName);

    // The right test; tests replace it.
    std::function<bool()> mayDefine;

private:
    void requireRight() const;

    Engine::Database *m_database;
    QString m_name;
    int m_folderId = -1;
    QString m_loadedCategory, m_loadedDescription, m_acceptedDescription;
    bool m_menuChanged = false;
};

// The definition and template files of an export: "Report.XML" gives "Report.xml" and "Report.rtm".
QString definitionFileName(const QString &fileName);
QString templateFileName(const QString &definitionFile);

} // namespace CustomReports
