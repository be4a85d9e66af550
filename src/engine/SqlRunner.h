#pragma once

#include "SqlTranslator.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVariant>
#include <functional>
#include <memory>

class QSqlQuery;

namespace Engine {

class StatementCache;

// What running a translated text gave: the rows of the last statement that returns rows (when
// asked for), and the rows the other statements changed.
struct SqlRunResult
{
    bool hasRows = false;
    QSqlRecord record;            // the columns of the rows
    QList<QList<QVariant>> rows;  // materialised
    int rowsAffected = 0;
};

// Runs translated statements in order on one connection. Every parameter is bound (a name
// without a value is bound as null); a statement the back end refuses is an SqlError that
// quotes the statement as written and names the back end's reason. With a statement cache the
// statements with parameters are prepared once and kept for their next run.
class SqlRunner
{
public:
    using ParameterSource = std::function<QVariant(const QString &name)>;

    SqlRunner(const QSqlDatabase &connection, ParameterSource parameters, StatementCache *cache = nullptr);
    SqlRunResult run(const QList<TranslatedStatement> &statements, bool wantRows);

private:
    std::unique_ptr<QSqlQuery> execute(const TranslatedStatement &statement, const BackendStatement &step);
    std::unique_ptr<QSqlQuery> newQuery() const;
    bool bindAndRun(QSqlQuery &query, const BackendStatement &step) const;
    QSqlDatabase m_connection;
    ParameterSource m_parameters;
    StatementCache *m_cache;
};

} // namespace Engine
