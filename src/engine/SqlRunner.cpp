/*
 * Runs translated statements in order on one connection and collects the wanted rows and the
 * change counts. run picks the step whose rows are wanted and hands each step it does not skip to
 * execute, which runs plain text directly or binds values to a prepared query, taken from the
 * statement cache if there is one. The unique_ptr marks who owns a query: the cache gives it up,
 * execute returns it, and run hands it back once its rows are read. A refusal leaves as an
 * exception, so no later step runs.
 */
#include "SqlRunner.h"

#include "Errors.h"
#include "Excerpt.h"
#include "SqlSupport.h"
#include "StatementCache.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Engine {

SqlRunner::SqlRunner(const QSqlDatabase &connection, ParameterSource parameters, StatementCache *cache)
    : m_connection(connection)
    , m_parameters(std::move(parameters))
    , m_cache(cache)
{
}

std::unique_ptr<QSqlQuery> SqlRunner::newQuery() const
{
    auto query = std::make_unique<QSqlQuery>(m_connection);
    query->setForwardOnly(true);
    return query;
}

bool SqlRunner::bindAndRun(QSqlQuery &query, const BackendStatement &step) const
{
    // Values are bound by position, so entry 0 of step.parameters belongs to the first
    // placeholder. Without a parameter source each one gets an invalid QVariant, which Qt binds as
    // null.
    for (int i = 0; i < step.parameters.size(); ++i)
        query.bindValue(i, m_parameters ? m_parameters(step.parameters.at(i)) : QVariant());
    return query.exec();
}

std::unique_ptr<QSqlQuery> SqlRunner::execute(const TranslatedStatement &statement, const BackendStatement &step)
{
    // Throws on both paths, so a failed query is never returned after a call to it. The general
    // error text serves only when the driver gave no database text.
    auto refuse = [&](const QSqlError &error) {
        QString reason = error.databaseText().trimmed();
        if (reason.isEmpty())
            reason = error.text().trimmed();
        if (isBusyError(error))
            throw Busy(busyText(reason, excerpt(statement.source)));
        throw SqlError(QStringLiteral("%1 in statement: %2").arg(reason, excerpt(statement.source)));
    };
    // PostgreSQL prepares on the server, which takes no definitions: plain text runs directly.
    if (step.parameters.isEmpty()) {
        std::unique_ptr<QSqlQuery> query = newQuery();
        if (!query->exec(step.sql))
            refuse(query->lastError());
        return query;
    }
    std::unique_ptr<QSqlQuery> query = m_cache ? m_cache->take(step.sql) : nullptr;
    if (query && bindAndRun(*query, step))
        return query;
    // A kept statement that fails is prepared again once: it may describe a table another
    // program changed since (the server refuses a plan whose result changed). A failed statement
    // changed nothing, so running it again is safe; the first failure is the one reported.
    const bool wasKept = query != nullptr;
    // Copied now, because the next assignment destroys the kept query and its error with it.
    const QSqlError keptError = wasKept ? query->lastError() : QSqlError();
    query = newQuery();
    if (!query->prepare(step.sql) || !bindAndRun(*query, step))
        refuse(wasKept ? keptError : query->lastError());
    return query;
}

SqlRunResult SqlRunner::run(const QList<TranslatedStatement> &statements, bool wantRows)
{
    SqlRunResult result;
    int lastWithRows = -1;
    for (int i = 0; i < statements.size(); ++i) {
        if (statements.at(i).returnsRows)
            lastWithRows = i;
    }
    for (int i = 0; i < statements.size(); ++i) {
        const TranslatedStatement &statement = statements.at(i);
        if (m_cache && statement.changesSchema)
            m_cache->clear(); // nothing kept may describe the tables as they were
        for (int s = 0; s < statement.steps.size(); ++s) {
            const BackendStatement &step = statement.steps.at(s);
            // For SELECT, UPDATE, SELECT the last index is 2, so only the final step there has its
            // rows read. With wantRows false there is no result step, and steps marked resultOnly
            // are skipped.
            const bool resultStep = wantRows && i == lastWithRows && s == statement.steps.size() - 1;
            if (step.resultOnly && !resultStep)
                continue;
            std::unique_ptr<QSqlQuery> query = execute(statement, step);
            if (resultStep) {
                result.hasRows = true;
                result.record = query->record();
                const int columns = result.record.count();
                while (query->next()) {
                    QList<QVariant> row;
                    row.reserve(columns);
                    for (int c = 0; c < columns; ++c)
                        row << query->value(c);
                    result.rows << row;
                }
            } else if (!query->isSelect()) {
                // Qt reports -1 when the count is not known; qMax keeps that from lowering the
                // sum.
                result.rowsAffected += qMax(0, query->numRowsAffected());
            }
            // Reached only after execute succeeded and the rows were read, so a failed query does
            // not get back into the cache.
            if (m_cache && !step.parameters.isEmpty())
                m_cache->keep(step.sql, std::move(query));
        }
    }
    return result;
}

} // namespace Engine
