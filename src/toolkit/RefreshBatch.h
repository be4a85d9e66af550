#pragma once

#include <functional>

class QObject;

namespace Toolkit {

// Holds back what the data-aware controls show while a run of cursor changes is made: opening a
// record kind's tables tells every control bound to each cursor to show its value again on the
// open, on the first record and on each master's move, hundreds of times over one form that
// nobody sees yet. Inside a batch each control queues one showing, made when the outermost
// batch ends, with the values the cursors then hold. Only for runs that read no control.
class RefreshBatch
{
public:
    RefreshBatch();
    ~RefreshBatch();
    RefreshBatch(const RefreshBatch &) = delete;
    RefreshBatch &operator=(const RefreshBatch &) = delete;

    // Inside a batch: queues the object's showing (once; dropped if the object goes first) and
    // returns true. Outside one: false, and the caller shows now.
    static bool hold(QObject *object, std::function<void()> show);
};

} // namespace Toolkit
