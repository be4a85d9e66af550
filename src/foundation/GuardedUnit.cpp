/*
 * Wraps a pass in a transaction scope and decides who handles its failure.
 */
#include "GuardedUnit.h"

#include "ErrorReport.h"

#include "engine/Database.h"
#include "engine/TransactionScope.h"

namespace TovrinCommon {

bool GuardedUnit(const QString &where, Engine::Database *database, const QList<Engine::DataSet *> &touched,
                 const std::function<void()> &pass)
{
    // A null database never counts as outermost, so its failures are thrown on. The scope is
    // destroyed before the catch body runs.
    const bool outermost = database && !database->inTransaction();
    try {
        Engine::TransactionScope unit(database, touched);
        pass();
        unit.commit();
        return true;
    } catch (...) {
        if (!outermost)
            throw;
        CallError(routineErrorText(where, exceptionMessage(std::current_exception())));
        return false;
    }
}

} // namespace TovrinCommon
