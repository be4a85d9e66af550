#pragma once

#include "LeaveToPay.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace Engine {
class Database;
class DataSet;
class Query;
class Table;
}

// Committed leave-to-payroll batches: the sent items become LeaveExport rows under a new process
// number, the leave entries are cut, payrolled and numbered, split remainders become entries of
// their own, and only the last three batches are kept. Also which batches the last page offers.
namespace LeaveBatches {

inline constexpr qint64 LeaveCounter = 365;
inline constexpr int KeptBatches = 3;
// Serialises the reading of the highest process number with the batch's writing on the
// server; SQLite's immediate write transactions already exclude each other.
inline constexpr qint64 BatchLockKey = 7405151;

static inline const QString ConfirmCaption = QStringLiteral("Confirmation!");
static inline const QString ConfirmText =
    QStringLiteral("Your selections and changes will now be processed and permanently updated");
static inline const QString ConfirmQuestion = QStringLiteral(" Do you wish to continue? ");

// The sent items in the order they were added (employee, leave code, a remainder after its
// first part), never the grid's order.
QList<LeaveToPay::Item> BuildPaySummary(const QList<LeaveToPay::Item> &items);

// Where a commit reads and writes.
struct CommitCursors
{
    Engine::Database &database;            // the custom database
    Engine::Table &leave;                  // the leave entries
    Engine::Table &leaveExport;            // the batches
    Engine::DataSet *staffWork = nullptr;  // FullName and PayrollKey by Code
    Engine::Table &checkKey;               // the key draw's check cursor
    Engine::DataSet &counters;             // the key counters
    QHash<qint64, QString> unitNames;      // the duration units: Code -> name
    QString userCode;                      // the logged-in user
};

struct CommitResult
{
    int processNumber = 0;
    int entries = 0; // leave entries written (updated or created)
};

// Commits the items as batch n (the highest stored number + 1, read under an exclusive lock), in
// one transaction: the export rows, the entry updates, the new remainder entries (keys drawn
// before it) and the deletion of batches up to n - 3. An entry deleted or payrolled elsewhere
// since the items were built is passed over: no export row, not counted. A failure rolls
// everything back and throws.
CommitResult CommitPaySummary(const CommitCursors &cursors, const QList<LeaveToPay::Item> &items);

// The highest process number in LeaveExport, 0 when it holds none.
int LastProcessNumber(Engine::Query &work);

// The last page's batch buttons: "Current " and two hidden "Nbr" buttons at first.
struct ProcessButtons
{
    QString current = QStringLiteral("Current ");
    bool firstShown = false;
    QString first = QStringLiteral("Nbr");
    bool secondShown = false;
    QString second = QStringLiteral("Nbr");
};
// The buttons after a walk over the stored rows' process numbers (table order). A button once
// shown stays shown: start from the buttons as they are.
void LoadProcessButtons(ProcessButtons &buttons, const QList<int> &rowNumbers, int last);
// The rows' process numbers of LeaveExport, in the table's order.
QList<int> storedProcessNumbers(Engine::Query &work);

// Opens the work query on the LeaveExport rows of one batch.
void LoadProcessNbr(Engine::Query &work, int number);

} // namespace LeaveBatches
