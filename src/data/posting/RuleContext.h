#pragma once

#include "data/edits/PendingPosts.h"

#include <QList>
#include <functional>
#include <QString>

namespace Engine {
class DataSet;
class Database;
class Table;
}

namespace Posting {

// The datasets the posting rules reach, by component name over the custom modules and the common
// module (the record windows' tables, the work cursors, the code-list cursors). A missing one is
// Engine::NotFound naming it.
class RuleContext
{
public:
    explicit RuleContext(DataRules::DataSetFinder find)
        : m_find(std::move(find))
    {
    }

    Engine::DataSet &dataSet(const QString &name) const;
    Engine::Table &table(const QString &name) const;
    Engine::DataSet *find(const QString &name) const { return m_find ? m_find(name) : nullptr; }

private:
    DataRules::DataSetFinder m_find;
};

// Runs body as one unit of work on the database: inside the caller's transaction when one is
// running, else in one of its own. On failure every dataset touched that is still editing is
// cancelled, the transaction rolled back and the touched datasets read their rows again; the
// exception then reaches the caller. No question may be asked inside body.
void runAsOneUnit(Engine::Database *database, const QList<Engine::DataSet *> &touched,
                  const std::function<void()> &body);

// The database the table-class dataset writes to, or nullptr for a dataset without one.
Engine::Database *databaseOf(Engine::DataSet &dataSet);

} // namespace Posting
