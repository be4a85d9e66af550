/*
 * Finds a free payroll template id by advancing a program's stored counter until the resulting id
 * is not yet in PLTemplate. The whole search runs in one transaction scope, which is committed
 * once a free id is found.
 */
#include "TemplateIds.h"

#include "PayrollLinkStatements.h"

#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "engine/TransactionScope.h"

#include <QVariantMap>

namespace PayrollTemplateIds {

namespace {

Engine::SqlRunResult run(Engine::Database &database, const QString &sql, const QString &id, bool wantRows)
{
    return Engine::DatabaseSql::run(database, sql, [&id](const QString &) { return QVariant(id); }, wantRows);
}

} // namespace

QString next(Engine::Database &payLink, const QString &programId)
{
    Engine::TransactionScope unit(&payLink);
    for (;;) {
        // The update takes the program row's lock before the counter is read.
        if (run(payLink, QLatin1String(PayrollLinkStatements::advanceTemplateCounter), programId, false).rowsAffected == 0)
            throw Engine::NotFound(QStringLiteral("There is no payroll program %1").arg(programId));
        const int counter =
            run(payLink, QStringLiteral("select TemplateGenKey from PLProgram where Id = :Id"), programId, true)
                .rows.value(0).value(0).toInt();
        const QString number = QStringLiteral("%1").arg(counter, 2, 10, QLatin1Char('0'));
        // With a counter of 7 the number is "07", so the program id keeps at most its first 8
        // characters; a counter of 123 leaves room for 7.
        const QString id = programId.left(10 - number.size()) + number;
        if (run(payLink, QStringLiteral("select Id from PLTemplate where Id = :Id"), id, true).rows.isEmpty()) {
            unit.commit();
            return id;
        }
    }
}

} // namespace PayrollTemplateIds
