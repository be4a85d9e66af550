#include "RefreshBatch.h"

#include "ErrorReport.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <vector>

namespace Toolkit {

namespace {

struct Held
{
    QPointer<QObject> object;
    std::function<void()> show;
};

struct Batch
{
    int depth = 0;
    std::vector<Held> held;
    QHash<const QObject *, size_t> positions; // an object's place in held
};

Batch &batch()
{
    static Batch running;
    return running;
}

} // namespace

RefreshBatch::RefreshBatch()
{
    ++batch().depth;
}

RefreshBatch::~RefreshBatch()
{
    Batch &running = batch();
    if (--running.depth > 0)
        return;
    std::vector<Held> held = std::move(running.held);
    running.held.clear();
    running.positions.clear();
    for (const Held &each : held)
        if (each.object)
            guarded(QStringLiteral("RefreshBatch"), each.show);
}

bool RefreshBatch::hold(QObject *object, std::function<void()> show)
{
    Batch &running = batch();
    if (running.depth == 0)
        return false;
    // The place of a freed object may have been taken by a new one at the same address.
    const auto found = running.positions.constFind(object);
    if (found != running.positions.cend() && running.held[*found].object == object)
        return true;
    running.positions.insert(object, running.held.size());
    running.held.push_back({object, std::move(show)});
    return true;
}

} // namespace Toolkit
