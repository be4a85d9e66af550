// The field dictionary, the query helpers, related tables and report items of TCommonTables.

#include "CommonTables.h"

#include "data/dictionary/FieldDictionary.h"
#include "data/dictionary/QueryHelpers.h"
#include "data/dictionary/RelatedTables.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"

#include <iterator>

using TovrinCommon::Guarded;

namespace {

// The modules whose work query a selector names.
const char *const WorkQueryModules[] = {"TSecurityTables", "TCommonTables", "TCustomTables"};

// Ends each name with CR LF, the last one included: A and B become "A\r\nB\r\n", and an empty list
// gives an empty string. Code that splits the text must expect an empty piece at the end.
QString asLines(const QStringList &names)
{
    QString text;
    for (const QString &name : names)
        text += name + QStringLiteral("\r\n");
    return text;
}

} // namespace

// Searches the field definitions in TcomFieldDef. found starts as false, so that is the answer if
// the body throws inside Guarded before the assignment; alias is written by the called routine
// alone.
bool TCommonTables::UserAliasFieldFound(const QString &tableName, const QString &fieldName, QString &alias)
{
    bool found = false;
    Guarded(QStringLiteral("CommonData.UserAlaisFieldFound"), [&] {
        found = CommonData::userAliasFieldFound(dataSet(QStringLiteral("TcomFieldDef")), tableName, fieldName, alias);
    });
    return found;
}

// Uses the same table as UserAliasFieldFound but returns the name itself, which stays empty if the
// lookup throws before assigning it.
QString TCommonTables::GetUserAliasField(const QString &tableName, const QString &fieldName)
{
    QString name;
    Guarded(QStringLiteral("CommonData.UserAlaisField"), [&] {
        name = CommonData::userAliasField(dataSet(QStringLiteral("TcomFieldDef")), tableName, fieldName);
    });
    return name;
}

// Turns a selector into the qWork query of a module: 0 is TSecurityTables, 1 TCommonTables, 2
// TCustomTables. The order of WorkQueryModules is therefore part of the contract with callers. The
// result is a reference to the module's own component, and failure is an exception, so there is no
// null to test for.
Engine::Query &TCommonTables::workQuery(int selector) const
{
    // Must come before the array is read: with three names, 0 to 2 pass, while -1 and 3 throw.
    if (selector < 0 || selector >= int(std::size(WorkQueryModules)))
        throw Engine::EngineError(QStringLiteral("ExecuteQuery: there is no database selector %1").arg(selector));
    const QString moduleName = QLatin1String(WorkQueryModules[selector]);
    for (DataModule *module : DataModule::modules()) {
        if (module->name().compare(moduleName, Qt::CaseInsensitive) != 0)
            continue;
        // The cast gives null both for a missing qWork and for one that is not a query; the search
        // then goes on to the next module.
        if (auto *query = dynamic_cast<Engine::Query *>(module->component(QStringLiteral("qWork"))))
            return *query;
    }
    // Reached when no listed module has the name as well as when the named one has no usable
    // qWork.
    throw Engine::NotFound(
        QStringLiteral("ExecuteQuery: selector %1 names %2, which has no work query").arg(selector).arg(moduleName));
}

// Runs on a query shared by whoever uses the same selector, so a later call reuses the same
// component. There is no Guarded here: a bad selector or a failing statement throws to the caller.
void TCommonTables::ExecuteQuery(const QString &sql, const QString &fieldName, int selector, QString &result,
                                 const QVariantMap &parameters)
{
    Engine::Query &query = workQuery(selector);
    const QString value = CommonData::runOnQuery(query, sql, fieldName, parameters);
    // Without a field name there is no value to fetch, so the caller's result keeps what it held
    // before.
    if (!fieldName.isEmpty())
        result = value;
}

// Follows the same rule for result as ExecuteQuery, but reaches the database by database and
// session name instead of borrowing a module's work query.
void TCommonTables::ExecQuery(const QString &sql, const QString &fieldName, const QString &databaseName,
                              const QString &sessionName, QString &result, const QVariantMap &parameters)
{
    const QString value = CommonData::execQuery(sql, fieldName, parameters, databaseName, sessionName);
    if (!fieldName.isEmpty())
        result = value;
}

// The caller owns the returned query. open and live are neighbouring bools, so swapping them
// compiles without complaint.
std::unique_ptr<Engine::Query> TCommonTables::OpenQuery(const QString &sql, bool open, bool live,
                                                        const QString &databaseName, const QString &sessionName,
                                                        const QVariantMap &parameters)
{
    return CommonData::openQuery(sql, parameters, open, live, databaseName, sessionName);
}

void TCommonTables::ModifyIndex(Engine::Table &table, const QString &indexFields, const QString &indexName)
{
    Guarded(QStringLiteral("CommonData.ModifyIndex"), [&] {
        Engine::Database *home = table.database();
        // Thrown inside the guarded body, so a table without a database takes the same path as a
        // failure in modifyIndex.
        if (!home)
            throw Engine::NotFound(QStringLiteral("%1 has no database").arg(table.description()));
        CommonData::modifyIndex(*home, table.tableName(), indexFields, indexName);
    });
}

// Returns the datasets that were closed, to be handed to OpenAllRelatedTables afterwards. The list
// holds plain pointers and owns nothing, so the modules must outlive the time between the two
// calls.
QList<Engine::DataSet *> TCommonTables::CloseAllRelatedTables(const Engine::Table &table)
{
    QList<Engine::DataSet *> closed;
    Guarded(QStringLiteral("CommonData.CloseAllRelatedTables"), [&] {
        // Gathers the components of all the live modules, since cursors on one file can sit in
        // several of them. The closing routine gets the table's name, not the table itself.
        QList<Engine::DataSet *> all;
        for (DataModule *module : DataModule::modules())
            for (Engine::DataSet *component : module->components())
                all.append(component);
        closed = CommonData::closeRelatedTables(all, table.tableName());
    });
    return closed;
}

void TCommonTables::OpenAllRelatedTables(const QList<Engine::DataSet *> &closed)
{
    Guarded(QStringLiteral("CommonData.OpenAllRelatedTables"), [&] { CommonData::openRelatedTables(closed); });
}

QString TCommonTables::GetLeaveExportReportItems()
{
    QString text;
    Guarded(QStringLiteral("CommonData.GetLeaveExportReportItems"), [&] {
        text = asLines(CommonData::historyReportItems(dataSet(QStringLiteral("TcomReportFolder")),
                                                      dataSet(QStringLiteral("TcomReportItem"))));
    });
    return text;
}

// Reads the same folder and item tables through the same routine as GetLeaveExportReportItems, so
// equal data gives equal lines.
QString TCommonTables::GetLeavePrintReportItems()
{
    QString text;
    Guarded(QStringLiteral("CommonData.GetLeavePrintReportItems"), [&] {
        text = asLines(CommonData::historyReportItems(dataSet(QStringLiteral("TcomReportFolder")),
                                                      dataSet(QStringLiteral("TcomReportItem"))));
    });
    return text;
}
