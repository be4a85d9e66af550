/*
 * Turns a trial open of one view into a value: a std::exception thrown while the query is
 * prepared, opened or read becomes text in error, so callers test ok() instead of catching.
 */
#include "DataViewCheck.h"

#include "reportengine/DataView.h"

#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/Session.h"

#include <exception>

namespace ReportEngine {

DataViewCheck DataViewCheck::run(const DataView &view, Engine::Database *database)
{
    DataViewCheck check;
    const QString name = view.name.isEmpty() ? view.pipeline : view.name;
    if (view.sql.trimmed().isEmpty()) {
        check.error = QStringLiteral("Data view \"%1\": there is no SQL").arg(name);
        return check;
    }
    // A named database is looked up through the passed database's session; with no name or no
    // session, the passed one is used.
    Engine::Database *target = database;
    if (!view.databaseName.isEmpty() && database && database->session())
        target = database->session()->databaseByName(view.databaseName);
    try {
        Engine::Query query;
        query.setDatabase(target);
        query.setSql(view.sql);
        query.setReadOnly(true);
        query.open();
        check.fields = query.fieldNames();
        query.close();
    } catch (const std::exception &error) {
        check.error = QStringLiteral("Data view \"%1\": %2").arg(name, QString::fromUtf8(error.what()));
    }
    return check;
}

} // namespace ReportEngine
