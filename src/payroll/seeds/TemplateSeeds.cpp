/*
 * Runs the ready-made template scripts one by one from the program's resources, through the
 * caller's runner or, without one, in a transaction each on the payroll-link database.
 */
#include "TemplateSeeds.h"

#include "payroll/link/PaylinkTables.h"

#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "engine/TransactionScope.h"

#include <QFile>

namespace TemplateSeeds {

const QStringList &templateIds()
{
    static const QStringList ids{"Ruvaster", "ArrowD", "ArrowS", "Attache", "EPayDay", "Excel",
                                 "HR3",      "HR3SQL", "Myob",   "Txt",     "WageEasy", "Paveno"};
    return ids;
}

QString script(const QString &templateId)
{
    QFile file(QStringLiteral(":/payroll/seeds/%1.sql").arg(templateId));
    // The list is checked before the file is opened; a resource that cannot be opened also gives
    // an empty text.
    if (!templateIds().contains(templateId) || !file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void runScript(Engine::Database &product, const QString &text)
{
    Engine::TransactionScope unit(&product);
    Engine::DatabaseSql::run(product, text, [](const QString &) { return QVariant(); }, false);
    // Reached only when the whole script has run; an exception leaves the scope uncommitted.
    unit.commit();
}

void InsertPayrollTemplates(const std::function<void(const QString &)> &run)
{
    std::function<void(const QString &)> runner = run;
    // The database is checked before the first script, so its absence raises with nothing
    // inserted.
    if (!runner) {
        TPaylinkTables *module = TPaylinkTables::instance();
        if (!module || !module->database())
            throw Engine::StateError(QStringLiteral("The ready-made payroll templates need the payroll-link database"));
        runner = [module](const QString &text) { runScript(*module->database(), text); };
    }
    for (const QString &id : templateIds())
        runner(script(id));
}

} // namespace TemplateSeeds
