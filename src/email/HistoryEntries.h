#pragma once

#include "engine/DataSet.h"
#include "foundation/DataSetHelpers.h"

#include <QDateTime>
#include <QList>

#include <optional>

// The send state of the history entries: an entry is open until it is sent, cancelled or
// superseded (overridden).
namespace HistoryEntries {

struct State
{
    bool sent = false;
    bool cancelled = false;
    bool overridden = false;
    bool finished() const { return sent || cancelled || overridden; }
};

struct Row
{
    Engine::Bookmark bookmark;
    State state;
};

// The entries the cursor shows, in its order and filter, read without moving it.
QList<Row> states(const Engine::DataSet &history);

// Narrows the cursor to the filter while it lives and puts the cursor's own filter back after;
// a cursor filtered so already is left as it is (putting it back would read the whole table).
class ScopedEntries
{
public:
    ScopedEntries(Engine::DataSet &history, const QString &filter);

private:
    std::optional<TovrinCommon::ScopedFilter> m_scope;
};

// Cancels the entry being edited in the name of the logged-in user, at `when`.
void stampCancelled(Engine::DataSet &history, const QDateTime &when);

} // namespace HistoryEntries
