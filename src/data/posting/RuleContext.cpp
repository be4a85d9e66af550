/*
 * Finds the posting rules' datasets by name, turning a missing one into an exception, and wraps a
 * rule's writes in one transaction scope.
 */
#include "RuleContext.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"

namespace Posting {

Engine::DataSet &RuleContext::dataSet(const QString &name) const
{
    if (Engine::DataSet *found = find(name))
        return *found;
    throw Engine::NotFound(QStringLiteral("There is no dataset %1 for the posting rules").arg(name));
}

Engine::Table &RuleContext::table(const QString &name) const
{
    // An unknown name has already thrown in dataSet(), so this failure means a dataset of another
    // class.
    if (auto *found = dynamic_cast<Engine::Table *>(&dataSet(name)))
        return *found;
    throw Engine::NotFound(QStringLiteral("%1 is not a table").arg(name));
}

Engine::Database *databaseOf(Engine::DataSet &dataSet)
{
    auto *table = dynamic_cast<Engine::Table *>(&dataSet);
    return table ? table->database() : nullptr;
}

void runAsOneUnit(Engine::Database *database, const QList<Engine::DataSet *> &touched,
                  const std::function<void()> &body)
{
    // When body throws, commit is skipped and the scope's destructor ends the unit.
    Engine::TransactionScope unit(database, touched);
    body();
    unit.commit();
}

} // namespace Posting
