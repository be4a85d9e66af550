#include "SqlRunner.h"

#include "Errors.h"
#include "Excerpt.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Engine {

SqlRunner::SqlRunner(const QSqlDatabase &connection, ParameterSource parameters)
    : m_connection(connection)
    , m_parameters(std::move(parameters))
{
}

QSqlQuery SqlRunner::execute(const TranslatedStatement &statement, const BackendStatement &step)
{
    QSqlQuery query(m_connection);
    query.setForwardOnly(true);
    auto refuse = [&](const QSqlError &error) {
        QString reason = error.databaseText().trimmed();
        if (reason.isEmpty())
            reason = error.text().trimmed();
        throw SqlError(QStringLiteral("%1 in statement: %2").arg(reason, excerpt(statement.source)));
    };
    // PostgreSQL prepares on the server, which takes no definitions: plain text runs directly.
    if (step.parameters.isEmpty()) {
        if (!query.exec(step.sql))
            refuse(query.lastError());
        return query;
    }
    if (!query.prepare(step.sql))
        refuse(query.lastError());
    for (int i = 0; i < step.parameters.size(); ++i)
        query.bindValue(i, m_parameters ? m_parameters(step.parameters.at(i)) : QVariant());
    if (!query.exec())
        refuse(query.lastError());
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
        for (int s = 0; s < statement.steps.size(); ++s) {
            const BackendStatement &step = statement.steps.at(s);
            const bool resultStep = wantRows && i == lastWithRows && s == statement.steps.size() - 1;
            if (step.resultOnly && !resultStep)
                continue;
            QSqlQuery query = execute(statement, step);
            if (resultStep) {
                result.hasRows = true;
                result.record = query.record();
                const int columns = result.record.count();
                while (query.next()) {
                    QList<QVariant> row;
                    row.reserve(columns);
                    for (int c = 0; c < columns; ++c)
                        row << query.value(c);
                    result.rows << row;
                }
            } else if (!query.isSelect()) {
                result.rowsAffected += qMax(0, query.numRowsAffected());
            }
        }
    }
    return result;
}

} // namespace Engine
