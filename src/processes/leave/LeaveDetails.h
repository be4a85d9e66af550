#pragma once

#include "data/leave/LeaveMarks.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>

namespace Engine {
class Database;
class DataSet;
class MemTable;
class Query;
class Table;
}

// Leave decided in bulk: the unpayrolled entries of chosen employees inside a date window
// listed one a row with their approval and taken marks, the marks changed under the employee
// screen's rules, and the changed pairs written back "By Wizard". No widgets.
namespace LeaveDetails {

static inline const QString DatesText = QStringLiteral("Finish Date must be later than Start Date");
static inline const QString NoEmployeeText = QStringLiteral("At least one employee must be selected to continue");
static inline const QString NoEntriesText = QStringLiteral("No entries to process");
static inline const QString ApprovalRefusedText = QStringLiteral(
    "Cannot change Approved Status as Taken Status has already been assigned.  Please unmark Taken Status first");
static inline const QString TakenRefusedText = QStringLiteral(
    "Cannot change Taken Status as either leave item was not approved or has already been payrolled");
static inline const QString WizardReason = QStringLiteral("By Wizard");
static inline const QString ProcessedText = QStringLiteral(" entries were successfully processed");

// The date window and whether decided entries are listed too. A blank start lists everything
// up to the end.
struct Window
{
    QDate start;
    QDate end;
    bool includeDecided = false;
};

// Step 1's rule: empty when the window is in order, else the message.
QString checkWindow(const Window &window);

// Whether any entry of the employees lies in the window (the count rule of step 2).
bool AnyEntries(Engine::Query &work, const Window &window, const QList<qint64> &staffCodes);

// The grid rows (memLveDetails).
void defineDetails(Engine::MemTable &details);

// What the listing looks up besides the work query.
struct Lookups
{
    Engine::DataSet *staffWork = nullptr;  // FullName by Code
    QHash<qint64, QString> leaveTypeNames; // list 365
};

// Builds LveDetailsWork on the work query and fills the grid rows for the employees in the order
// given; empty times take the window's times. The number of rows.
int processLveDetails(Engine::Query &work, Engine::MemTable &details, const QList<qint64> &staffCodes,
                      const Window &window, const Lookups &lookups, const QTime &startTime = {},
                      const QTime &endTime = {});

// A click on the check column of the Tag (1 approved Yes .. 4 taken No) of the current grid row:
// the clicked mark takes its opposite and clears its partner, unless the rules refuse it, when
// the marks stay and the message is the answer.
QString gridLveDetailsToggleClick(Engine::MemTable &details, int tag, const LeaveMarks::Options &options);

// Writes the rows whose approval or taken pair differs from the entry's, in one unit: the pair,
// its date, time and reason "By Wizard", and its own "By" (the user's linked contact, when there
// is one). A row whose entry is gone is passed over. A failure rolls everything back and throws.
// The number of entries changed.
int CommitLeaveDetails(Engine::Database &database, Engine::Table &leave, Engine::MemTable &details);

} // namespace LeaveDetails
