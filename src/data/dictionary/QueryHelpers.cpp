/*
 * Each helper loads text and parameters into a query through one shared step, then executes or
 * opens it. The single-value path closes its query before returning, while openQuery hands a
 * query, open if asked, to its caller.
 */
#include "QueryHelpers.h"

#include "engine/Query.h"

namespace CommonData {

namespace {

void setStatement(Engine::Query &query, const QString &sql, const QVariantMap &parameters)
{
    // Closed first, because the query may still be open on its previous statement when its text is
    // replaced.
    query.close();
    query.setSql(sql);
    // Parameters left from the previous statement are removed, so only the names in the map are
    // bound.
    query.clearParams();
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        query.setParam(it.key(), it.value());
}

std::unique_ptr<Engine::Query> newQuery(const QString &databaseName, const QString &sessionName)
{
    auto query = std::make_unique<Engine::Query>();
    query->setSessionName(sessionName.isEmpty() ? QStringLiteral("sesDBCommon") : sessionName);
    query->setDatabaseName(databaseName.isEmpty() ? QStringLiteral("DBCommon") : databaseName);
    return query;
}

// Closes the query on every way out of the scope.
struct CloseOnExit
{
    Engine::Query &query;
    ~CloseOnExit() { query.close(); }
};

} // namespace

QString runOnQuery(Engine::Query &query, const QString &sql, const QString &fieldName, const QVariantMap &parameters)
{
    setStatement(query, sql, parameters);
    // The field name picks the mode: empty suits statements without a result set, and the result
    // is then an empty string.
    if (fieldName.isEmpty()) {
        query.execSql();
        return QString();
    }
    // Declared before open, so the query is closed even when opening or the field lookup throws.
    // The returned text is built before the guard runs.
    CloseOnExit closing{query};
    query.open();
    return query.isEmpty() ? QString() : query.fieldByName(fieldName)->asString();
}

QString execQuery(const QString &sql, const QString &fieldName, const QVariantMap &parameters,
                  const QString &databaseName, const QString &sessionName)
{
    std::unique_ptr<Engine::Query> query = newQuery(databaseName, sessionName);
    return runOnQuery(*query, sql, fieldName, parameters);
}

std::unique_ptr<Engine::Query> openQuery(const QString &sql, const QVariantMap &parameters, bool open, bool live,
                                         const QString &databaseName, const QString &sessionName)
{
    std::unique_ptr<Engine::Query> query = newQuery(databaseName, sessionName);
    setStatement(*query, sql, parameters);
    // Set before the optional open, so it already applies when the cursor opens.
    query->setRequestLive(live);
    if (open)
        query->open();
    return query;
}

} // namespace CommonData
