#pragma once

// One-statement SQL helpers on the program's databases. Values always travel as bound
// parameters (":Name" in the text, the value in the map); nothing here builds SQL from values.
// Errors reach the caller.

#include <QString>
#include <QVariantMap>

#include <memory>

namespace Engine {
class Query;
}

namespace CommonData {

// Runs the statement on the query: without a field name it is executed; with one, the query is
// opened, that field of the first row is the result as text (empty without a row), and the query
// is closed again whatever happens. The query's text and parameters are replaced.
QString runOnQuery(Engine::Query &query, const QString &sql, const QString &fieldName,
                   const QVariantMap &parameters = {});

// runOnQuery on a new query of the named database and session (empty: DBCommon, sesDBCommon),
// freed afterwards.
QString execQuery(const QString &sql, const QString &fieldName, const QVariantMap &parameters = {},
                  const QString &databaseName = QString(), const QString &sessionName = QString());

// A new query of the named database and session (empty: DBCommon, sesDBCommon) with the text,
// parameters and live switch, opened when asked. The caller owns it; when opening fails it is
// freed before the error goes on.
std::unique_ptr<Engine::Query> openQuery(const QString &sql, const QVariantMap &parameters, bool open, bool live,
                                         const QString &databaseName = QString(),
                                         const QString &sessionName = QString());

} // namespace CommonData
