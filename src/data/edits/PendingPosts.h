#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Engine {
class DataSet;
}

namespace DataRules {

// Finds a module's component by name; nullptr when there is none.
using DataSetFinder = std::function<Engine::DataSet *(const QString &)>;

// What a pass over pending edits came to.
struct PostOutcome
{
    bool posted = true; // every pending edit was posted (or none was pending)
    QString table;      // the component whose post failed
    QString message;    // its error; empty when the post ended silently
    bool silent = false; // the post ended in the silent abort: its rule has shown its own message
    QString text;       // what the failure reports, "<prefix>\r\r<table>: <message>"
};

// Posts, in the order given, every named component that is open and being edited or inserted;
// the first failure stops the pass. Each post is the user's own unit: nothing is rolled back.
// Names that find no component are passed over.
PostOutcome PostPending(const QStringList &components, const DataSetFinder &find, const QString &failurePrefix);

} // namespace DataRules
