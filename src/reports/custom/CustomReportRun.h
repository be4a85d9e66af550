#pragma once

#include "CriteriaSql.h"

#include <QString>
#include <QStringList>

namespace Engine {
class Database;
}
namespace ReportEngine {
class DataViewRunner;
class Report;
} // namespace ReportEngine

// Running a custom report without widgets: the item read with a bound query, the setup SQL run
// in its own unit of work, then the template loaded and its data views opened, both on the same
// database (and so the same session and connection), so the views see the memory tables the
// setup SQL made.
namespace CustomReports {

struct CustomReportItem
{
    QString name;
    QString description; // CustomDesc
    QString settings;    // CustomSettings, the definition as XML
    int folderId = -1;
};

// The report session's common database (opened with the custom one beside it), or none.
Engine::Database *ReportDatabase();

// Throws Engine::NotFound naming the item when there is none of that name.
CustomReportItem LoadReport(Engine::Database &database, const QString &name);

// Runs the prepared setup SQL (nothing when it is empty) in its own TransactionScope: a
// statement the back end refuses rolls back the ones before it, and the error goes on.
void RunSetupSql(Engine::Database &database, const PreparedSetup &setup);

// The template of the item, with the caption lines in its "varCriteriaMemo" (when it has one) and
// its data views opened on the database. A template that does not load throws ReportError naming
// the item.
void LoadTemplate(ReportEngine::Report &report, ReportEngine::DataViewRunner &views, Engine::Database &database,
                  const CustomReportItem &item, const QStringList &captionLines);

// The right that lets a user define, edit and import a custom report's SQL.
bool MayDefineCustomReports();

} // namespace CustomReports
