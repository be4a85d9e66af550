/*
 * Supplies the database steps for running a custom report: finding the report session's database,
 * reading the library item, executing the setup SQL and loading the template with its data views
 * opened. The PreparedSetup made by ApplyCriteria is used in two places: its SQL and parameters in
 * RunSetupSql, its caption lines as the argument of LoadTemplate.
 */
#include "CustomReportRun.h"

#include "reports/catalogue/ReportErrors.h"
#include "reports/query/ReportRun.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "engine/TransactionScope.h"
#include "foundation/Rights.h"
#include "reportengine/Component.h"
#include "reportengine/DataView.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/TemplateStore.h"

namespace CustomReports {

// Returns null while no report session exists, which callers must check; otherwise the session is
// prepared before the database is looked up.
Engine::Database *ReportDatabase()
{
    Engine::Session *session = Engine::Session::find(ReportQuery::ReportSession);
    if (!session)
        return nullptr;
    ReportQuery::prepareReportSession(*session);
    return session->databaseByName(ReportQuery::ReportDatabase);
}

CustomReportItem LoadReport(Engine::Database &database, const QString &name)
{
    Engine::Query query;
    query.setDatabase(&database);
    query.setSql(QStringLiteral("select CustomDesc, CustomSettings, FolderId from rbItem where Name = :Name;"));
    query.setParam(QStringLiteral("Name"), name);
    query.open();
    if (query.isEmpty())
        throw Engine::NotFound(QStringLiteral("The report library has no item \"%1\".").arg(name));
    CustomReportItem item;
    item.name = name;
    item.description = query.fieldByName(QStringLiteral("CustomDesc"))->asString();
    item.settings = query.fieldByName(QStringLiteral("CustomSettings"))->asString();
    item.folderId = int(query.fieldByName(QStringLiteral("FolderId"))->asInteger());
    return item;
}

void RunSetupSql(Engine::Database &database, const PreparedSetup &setup)
{
    // A blank statement returns before a transaction is opened. Otherwise the commit is reached
    // only if execSql did not throw.
    if (setup.sql.trimmed().isEmpty())
        return;
    Engine::TransactionScope unit(&database);
    Engine::Query query;
    query.setDatabase(&database);
    query.setSql(setup.sql);
    for (auto it = setup.parameters.cbegin(); it != setup.parameters.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.execSql();
    unit.commit();
}

void LoadTemplate(ReportEngine::Report &report, ReportEngine::DataViewRunner &views, Engine::Database &database,
                  const CustomReportItem &item, const QStringList &captionLines)
{
    try {
        ReportEngine::TemplateStore(&database).load(report, item.name, item.folderId);
    } catch (const ReportEngine::ReportError &e) {
        // Wrapped again to add the report's name, keeping the original message as the second part.
        throw ReportEngine::ReportError(
            QStringLiteral("The template of the custom report \"%1\" does not load: %2").arg(item.name, e.message()));
    }
    // The memo is optional: a template without that component opens normally and just shows no
    // criteria. Its text is set before the views open, one caption line per row.
    if (ReportEngine::Component *memo = report.findComponent(QStringLiteral("varCriteriaMemo")))
        memo->text = captionLines.join(u'\n');
    views.open(report, &database);
}

bool MayDefineCustomReports()
{
    return Rights::granted(ReportCustom::AdministrationRights(), Rights::ReportBuilder);
}

} // namespace CustomReports
