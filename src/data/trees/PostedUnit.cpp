#include "PostedUnit.h"

#include "engine/Database.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/ErrorReport.h"

#include <QHash>

#include <memory>

namespace OrganisationTrees {

namespace {

struct Waiting;
using Registry = QHash<const Engine::DataSet *, std::shared_ptr<Waiting>>;

Registry &registry()
{
    static Registry waiting;
    return waiting;
}

// Forgets the work when its dataset goes before it is posted or cancelled.
class Watch : public Engine::DataSetListener
{
public:
    void dataSetDestroyed(Engine::DataSet &dataSet) override { registry().remove(&dataSet); }
};

struct Waiting
{
    QString where;
    PostedWork work;
    QList<Engine::DataSet *> refreshed;
    Engine::DataSet::Event beforePost, afterPost, afterCancel; // the dataset's own
    Engine::DataSet::ErrorEvent postError;
    std::unique_ptr<Engine::TransactionScope> unit; // from the post to the end of the work, when none ran
    Watch watch;
};

Engine::Database *databaseOf(Engine::DataSet &dataSet)
{
    if (auto *table = dynamic_cast<Engine::Table *>(&dataSet))
        return table->database();
    if (auto *query = dynamic_cast<Engine::Query *>(&dataSet))
        return query->database();
    return nullptr;
}

// The dataset gets its own events back and the work leaves the registry.
std::shared_ptr<Waiting> take(Engine::DataSet &row)
{
    std::shared_ptr<Waiting> waiting = registry().take(&row);
    if (waiting) {
        row.beforePost = waiting->beforePost;
        row.afterPost = waiting->afterPost;
        row.afterCancel = waiting->afterCancel;
        row.onPostError = waiting->postError;
        row.removeListener(&waiting->watch);
    }
    return waiting;
}

void rereadAfterRollback(Engine::DataSet &row, const Waiting &waiting)
{
    for (Engine::DataSet *dataSet : QList<Engine::DataSet *>{&row} + waiting.refreshed) {
        try {
            if (dataSet->isEditing())
                dataSet->cancel();
            if (dataSet->isActive())
                dataSet->refresh();
        } catch (...) {
        }
    }
}

void beforePost(Engine::DataSet &row)
{
    const std::shared_ptr<Waiting> waiting = registry().value(&row);
    if (!waiting)
        return;
    if (waiting->beforePost)
        waiting->beforePost(row);
    // The row itself is not one of the unit's datasets: a failed write keeps it in edit.
    Engine::Database *database = databaseOf(row);
    if (database && !database->inTransaction())
        waiting->unit = std::make_unique<Engine::TransactionScope>(database);
}

// A post whose write fails keeps the row in edit with the work waiting, but must not keep the
// database's transaction while the user decides: the next attempt opens a new one.
void postError(Engine::DataSet &row, const Engine::EngineError &error, Engine::DataAction &action)
{
    const std::shared_ptr<Waiting> waiting = registry().value(&row);
    if (!waiting)
        return;
    if (waiting->postError)
        waiting->postError(row, error, action);
    if (action == Engine::DataAction::Retry)
        return;
    waiting->unit.reset();
}

void afterPost(Engine::DataSet &row)
{
    const std::shared_ptr<Waiting> waiting = take(row);
    if (!waiting)
        return;
    const bool own = waiting->unit != nullptr;
    try {
        // The descendants first: the row's own after-post rules copy from them (a location's
        // positions and areas take their locations' new names).
        waiting->work(row);
        if (waiting->afterPost)
            waiting->afterPost(row);
        if (own)
            waiting->unit->commit();
    } catch (...) {
        if (!own)
            throw;
        const std::exception_ptr failure = std::current_exception();
        waiting->unit.reset();
        rereadAfterRollback(row, *waiting);
        try {
            std::rethrow_exception(failure);
        } catch (const Engine::Abort &) {
        } catch (...) {
            TovrinCommon::CallError(TovrinCommon::routineErrorText(waiting->where,
                                                                   TovrinCommon::exceptionMessage(failure)));
        }
    }
}

void afterCancel(Engine::DataSet &row)
{
    const std::shared_ptr<Waiting> waiting = take(row);
    if (!waiting)
        return;
    waiting->unit.reset();
    if (waiting->afterCancel)
        waiting->afterCancel(row);
}

} // namespace

void runAfterPost(Engine::DataSet &row, const QString &where, PostedWork work, const QList<Engine::DataSet *> &refreshed)
{
    std::shared_ptr<Waiting> &waiting = registry()[&row];
    if (!waiting) {
        waiting = std::make_shared<Waiting>();
        waiting->beforePost = row.beforePost;
        waiting->afterPost = row.afterPost;
        waiting->afterCancel = row.afterCancel;
        waiting->postError = row.onPostError;
        row.beforePost = &beforePost;
        row.afterPost = &afterPost;
        row.afterCancel = &afterCancel;
        row.onPostError = &postError;
        row.addListener(&waiting->watch);
    }
    waiting->where = where;
    waiting->work = std::move(work);
    waiting->refreshed = refreshed;
}

bool workPending(const Engine::DataSet &row)
{
    return registry().contains(&row);
}

} // namespace OrganisationTrees
