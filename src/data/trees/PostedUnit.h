#pragma once

// Work that must follow a row's post and stand or fall with it: the rewrite of a tree row's
// descendants. The work waits for the dataset's next post, runs before the post's own AfterPost
// rules (which then see the rewritten descendants) inside the transaction that the post opened
// (or the caller's), and the whole commits together; a cancel drops it. A failure rolls the post
// and the work back, re-reads the rows and is reported under the work's routine name; inside a
// caller's transaction it is raised to the caller instead. A post whose own write fails lets its
// transaction go and leaves the work waiting for the next attempt.

#include <QList>
#include <QString>

#include <functional>

namespace Engine {
class DataSet;
}

namespace OrganisationTrees {

using PostedWork = std::function<void(Engine::DataSet &row)>;

// Sets the work for the row's next post, in place of any work already waiting. refreshed are the
// further datasets to re-read after a rollback (the cursors the work writes through).
void runAfterPost(Engine::DataSet &row, const QString &where, PostedWork work,
                  const QList<Engine::DataSet *> &refreshed = {});
bool workPending(const Engine::DataSet &row);

} // namespace OrganisationTrees
