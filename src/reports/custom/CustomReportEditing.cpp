/*
 * Loads, edits, stores, exports and imports the custom report definition held in one rbItem row.
 * LoadReport comes first, because it sets the item name and folder id that the later database and
 * template calls use. After that, work goes on in the public definition member, and SaveDefinition
 * or DeleteDefinition writes it back after checking the right. The template is stored separately:
 * Populate copies SQL from it into the definition, PrepareDesign puts the definition's SQL into a
 * loaded copy, and only ImportDefinition saves a template.
 */
#include "CustomReportEditing.h"

#include "CustomReportRun.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "engine/TransactionScope.h"
#include "reportengine/DataView.h"
#include "reportengine/Report.h"
#include "reportengine/TemplateFile.h"
#include "reportengine/TemplateStore.h"
#include "shared/TextLists.h"

#include <QFile>
#include <QSaveFile>

namespace CustomReports {

// Only the all-capitals form changes: "Staff.Xml" keeps its spelling, and templateFileName, which
// ignores case, still turns it into "Staff.rtm".
QString definitionFileName(const QString &fileName)
{
    QString name = fileName;
    return name.replace(QLatin1String(".XML"), QLatin1String(".xml"));
}

QString templateFileName(const QString &definitionFile)
{
    QString name = definitionFile;
    const qsizetype at = name.indexOf(QLatin1String(".xml"), 0, Qt::CaseInsensitive);
    return at < 0 ? name + QLatin1String(".rtm") : name.replace(at, 4, QLatin1String(".rtm"));
}

namespace {

Engine::SqlRunResult run(Engine::Database &db, const QString &sql, const QVariantMap &parameters, bool wantRows)
{
    return Engine::DatabaseSql::run(db, sql, [&parameters](const QString &name) { return parameters.value(name); },
                                    wantRows);
}

QList<QList<QVariant>> rows(Engine::Database &db, const QString &sql, const QVariantMap &parameters)
{
    return run(db, sql, parameters, true).rows;
}

} // namespace

CustomReportEditing::CustomReportEditing(Engine::Database *database)
    : mayDefine(&MayDefineCustomReports)
    , m_database(database)
{
}

void CustomReportEditing::LoadReport(const QString &name)
{
    const QList<QList<QVariant>> found =
        rows(*m_database,
             QStringLiteral("select Name, CustomDesc, CustomSettings, MenuCategory, FolderId, DataViewName from rbItem "
                            "where Name = :Name"),
             {{QStringLiteral("Name"), name}});
    if (found.isEmpty())
        throw Engine::NotFound(QStringLiteral("The report library has no item \"%1\".").arg(name));
    const QList<QVariant> &row = found.first();
    // The columns and the XML are first gathered in a local object, so settings that do not parse
    // throw before the name, folder or definition of the previously loaded item is touched.
    TCustomReportSql loaded;
    loaded.Description = row.at(1).toString();
    loaded.MenuCategory = row.at(3).toString();
    loaded.DataView = row.at(5).toString();
    loaded.LoadFromXml(row.at(2).toString());
    m_name = row.at(0).toString();
    m_folderId = row.at(4).toInt();
    m_loadedCategory = row.at(3).toString();
    // Both start out equal, then part: the accepted description moves on with each save, while the
    // loaded one stays as the baseline for MenuChanged().
    m_loadedDescription = m_acceptedDescription = row.at(1).toString();
    m_menuChanged = false;
    LoadSettings(loaded.SaveToXml());
}

QStringList CustomReportEditing::LoadCategories() const
{
    QStringList categories;
    // Sorted here: the translated ORDER BY of a DISTINCT is refused by PostgreSQL.
    for (const QList<QVariant> &row : rows(*m_database, QStringLiteral("select distinct MenuCategory from rbItem"), {}))
        if (!row.value(0).toString().isEmpty())
            categories << row.value(0).toString();
    categories.sort(Qt::CaseInsensitive);
    return categories;
}

void CustomReportEditing::LoadSettings(const QString &xml)
{
    definition.LoadFromXml(xml);
}

// Compares without regard to case and leaves out the item itself, so changing only the capitals of
// its own description is not a clash.
bool CustomReportEditing::IsDescriptionUsed(const QString &description) const
{
    const QList<QList<QVariant>> found =
        rows(*m_database, QStringLiteral("select Name from rbItem where upper(CustomDesc) = upper(:Desc) and Name <> :Name"),
             {{QStringLiteral("Desc"), description}, {QStringLiteral("Name"), m_name}});
    return !found.isEmpty() && !found.first().value(0).toString().isEmpty();
}

void CustomReportEditing::requireRight() const
{
    // An empty function counts as no right; calling it would throw std::bad_function_call instead
    // of EditRefused.
    if (!mayDefine || !mayDefine())
        throw EditRefused(QStringLiteral("You do not have the right to define custom reports."));
}

void CustomReportEditing::SaveDefinition()
{
    requireRight();
    const QString description = definition.Description;
    // The look-up runs only for a non-empty description that differs from the last accepted one,
    // so saving again unchanged skips it. The old description is put back before the throw,
    // leaving the editor with a usable value.
    if (description != m_acceptedDescription && !description.isEmpty() && IsDescriptionUsed(description)) {
        definition.Description = m_acceptedDescription;
        throw EditRefused(QStringLiteral("The report name \"%1\" is already in use.").arg(description));
    }
    // Empty texts are stored as NULL because CustomMenuItems selects with "is not null"; an empty
    // string would still pass that test on a database that tells the two apart.
    const auto nullIfEmpty = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    Engine::TransactionScope unit(m_database);
    run(*m_database,
                             QStringLiteral("update rbItem set CustomDesc = :Desc, CustomSettings = :Settings, "
                                            "MenuCategory = :Category, DataViewName = :View where Name = :Name"),
                             {{QStringLiteral("Desc"), nullIfEmpty(description)},
                              {QStringLiteral("Settings"), definition.SaveToXml()},
                              {QStringLiteral("Category"), nullIfEmpty(definition.MenuCategory)},
                              {QStringLiteral("View"), nullIfEmpty(definition.DataView)},
                              {QStringLiteral("Name"), m_name}},
                             false);
    unit.commit();
    // Reached only after the commit, so a failed update leaves both members as they were. Saving
    // the loaded values back makes m_menuChanged false again.
    m_acceptedDescription = description;
    m_menuChanged = definition.MenuCategory != m_loadedCategory || description != m_loadedDescription;
}

void CustomReportEditing::DeleteDefinition()
{
    requireRight();
    Engine::TransactionScope unit(m_database);
    run(*m_database,
                             QStringLiteral("update rbItem set CustomDesc = NULL, CustomSettings = NULL, "
                                            "MenuCategory = NULL, DataViewName = NULL where Name = :Name"),
                             {{QStringLiteral("Name"), m_name}}, false);
    unit.commit();
    // The definition in memory is emptied only once the row is, so an error in the update keeps
    // the user's edits.
    definition.Clear();
    definition.Description.clear();
    definition.MenuCategory.clear();
    definition.DataView.clear();
    m_acceptedDescription.clear();
    m_menuChanged = !m_loadedCategory.isEmpty() || !m_loadedDescription.isEmpty();
}

QString CustomReportEditing::DesignSql(const QString &userCode) const
{
    return TovrinCommonShare::SubstituteUserId(definition.ReportSql.join(QLatin1String("\r\n")), userCode);
}

QStringList CustomReportEditing::DataViewNames() const
{
    ReportEngine::Report report;
    ReportEngine::TemplateStore(m_database).load(report, m_name, m_folderId);
    QStringList names;
    for (const ReportEngine::DataView &view : report.dataViews)
        names << view.name;
    return names;
}

bool CustomReportEditing::Populate()
{
    ReportEngine::Report report;
    ReportEngine::TemplateStore(m_database).load(report, m_name, m_folderId);
    bool found = false;
    // There is no break, so with several views of the same name the last one wins, the same one
    // PrepareDesign picks. Without a match ReportSql stays untouched. The change is in memory
    // until SaveDefinition.
    for (const ReportEngine::DataView &view : report.dataViews)
        if (view.name == definition.DataView) {
            definition.ReportSql = splitSqlLines(view.sql);
            found = true;
        }
    return found;
}

std::unique_ptr<ReportEngine::Report> CustomReportEditing::PrepareDesign(const QString &userCode) const
{
    auto report = std::make_unique<ReportEngine::Report>();
    ReportEngine::TemplateStore(m_database).load(*report, m_name, m_folderId);
    ReportEngine::DataView *target = nullptr;
    for (ReportEngine::DataView &view : report->dataViews)
        if (view.name == definition.DataView)
            target = &view; // the last of that name
    if (!target) {
        // The pointer is taken after the append, since growing the list may move its elements. The
        // report is a loaded copy handed to the caller; nothing is stored here.
        report->dataViews.append(ReportEngine::DataView{definition.DataView, definition.DataView, QString(), QString()});
        target = &report->dataViews.last();
    }
    target->sql = DesignSql(userCode);
    return report;
}

QString CustomReportEditing::ExportDefinition(const QString &fileName)
{
    // Saving comes first, so a refused description or a missing right ends the export before a
    // file is written.
    SaveDefinition();
    const QString definitionFile = definitionFileName(fileName);
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
    // leaves an existing definition file intact.
    QSaveFile file(definitionFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(definition.SaveToXml().toUtf8()) < 0 || !file.commit())
        throw Engine::EngineError(QStringLiteral("Cannot write the definition file \"%1\": %2")
                                      .arg(definitionFile, file.errorString()));
    ReportEngine::Report report;
    ReportEngine::TemplateStore(m_database).load(report, m_name, m_folderId);
    ReportEngine::TemplateFile::save(report, templateFileName(definitionFile));
    return definitionFile;
}

void CustomReportEditing::ImportDefinition(const QString &fileName)
{
    requireRight();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Engine::EngineError(
            QStringLiteral("Cannot read the definition file \"%1\": %2").arg(fileName, file.errorString()));
    const QString xml = QString::fromUtf8(file.readAll());
    // Both files read before anything changes.
    TCustomReportSql imported;
    imported.LoadFromXml(xml);
    const QString templateFile = templateFileName(fileName);
    std::unique_ptr<ReportEngine::Report> report;
    // Without a template file the pointer stays null and the item's stored template is kept.
    if (QFile::exists(templateFile)) {
        report = std::make_unique<ReportEngine::Report>();
        ReportEngine::TemplateFile::load(*report, templateFile);
    }
    // Taken before LoadSettings because a failure further down has to bring back the whole
    // definition, while SaveDefinition itself restores only the description.
    const QString previous = definition.SaveToXml();
    LoadSettings(xml);
    try {
        Engine::TransactionScope unit(m_database);
        SaveDefinition();
        if (report)
            ReportEngine::TemplateStore(m_database).save(*report, m_name, m_folderId);
        unit.commit();
    } catch (...) {
        definition.LoadFromXml(previous);
        throw;
    }
}

} // namespace CustomReports
