#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace Engine {
class DataSet;
}

// The payroll comparison as the import shows and counts it, without widgets: the display
// options and the row filter, the count line and the texts of the run log.
namespace PayrollRows {

// The three row choices act as one exclusive choice with a fallback; "Display Terminated?"
// stands on its own.
enum class Choice { ShowAll, NewOnly, ChangedOnly };

struct DisplayOptions
{
    bool showAll = true;     // "New && Upd?"
    bool newOnly = false;    // "New Only?"
    bool changedOnly = false; // "Updated Only?"
    bool terminated = true;  // "Display Terminated?"

    bool checked(Choice choice) const;
    void setChecked(Choice choice, bool on);
    bool operator==(const DisplayOptions &) const = default;
};

// The options after the user set the box to checked: checking one clears the others,
// unchecking one checks its fallback.
DisplayOptions clicked(DisplayOptions options, Choice box, bool checked);

// PayrollRowFilter: the row's Action and terminate date against the options; a data set without
// a terminate column shows terminated rows too.
bool accept(const DisplayOptions &options, const QString &action, bool hasTerminateField, const QVariant &terminateDate);
bool accept(const DisplayOptions &options, const Engine::DataSet &row);
// The Mismatches column shows with "New && Upd?" or "Updated Only?".
inline bool mismatchesShown(const DisplayOptions &options) { return options.showAll || options.changedOnly; }

// "12 entries     3 selected".
QString countLine(int entries, int selected);

// What one data set's auto import did.
struct Counts
{
    int added = 0;
    int updated = 0;
    int terminated = 0;
    bool any() const { return added > 0 || updated > 0 || terminated > 0; }
};

// Counts one imported row: "New" a new employee or row, "Upd" an update, which also terminates
// when its mismatches name TerminateDate and it holds a terminate date.
void count(Counts &counts, const QString &action, const QString &mismatches, const QVariant &terminateDate);
// "1 new, 2 updates, 1 termination".
QString summary(const Counts &counts);
QString inProgressLine(const QString &dataset);
// The data set's text + " is finished", and " - " + the summary when anything was counted.
QString finishedLine(const QString &dataset, const Counts &counts);
inline const char *const ErrorsLine = "  Errors:";
inline QString errorLine(const QString &message) { return QStringLiteral("  ") + message; }

// The leave accrual guard: the first payroll key, in the order of the selected rows, of which
// not every row that passes the filter is selected; empty when the selection is whole.
QString partialKey(const QStringList &selectedKeys, const QHash<QString, int> &rowsPerKey);

inline const char *const NotFoundText = "Company %1 not found in list";
inline const char *const PartialSelectionText = "Please select all records with Payroll Key: ";

} // namespace PayrollRows
