#pragma once

// The rules of the code tables window that need no widget: what a node's protection letters and
// level allow, which parameter captions and controls a list shows, the single default of the
// course durations, the leave types' accrual bookkeeping, subtree deletions and import files.

#include "shared/catalogue/Protection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Engine {
class Database;
class DataSet;
class Table;
} // namespace Engine

namespace CodeTables {

// The lists with rules of their own.
constexpr int CourseSubjects = 351;
constexpr int CourseDurations = 352;
constexpr int LeaveTypes = 365;
constexpr int CounterLists[] = {11, 300, 820};
constexpr int EntryCounter = 12;
bool isCounterList(int list);

// What the focused node allows: its letters (none at the top level) and its level.
struct NodeRights
{
    bool add = false;
    bool editShort = false;
    bool editLong = false;
    bool remove = false;
};
NodeRights rightsOf(const QString &letters);

struct ButtonStates
{
    bool add = false;
    bool remove = false;
    bool import = false;
    bool codeReadOnly = true;
    bool nameReadOnly = true;
};
// A top category (level 0) reads no letters: nothing is allowed there.
ButtonStates buttonStates(int level, const NodeRights &rights);

// The control a parameter letter gets.
enum class Control { None, Counter, Lookup, Spin, Check };

struct ParameterPlacement
{
    int letter = 0;       // 1 to 14
    QString field;        // the TableCode column
    QString caption;      // the label's text
    int labelTop = 0;
    Control control = Control::None;
    int controlTop = 0;
    int lookupList = 0;   // the list a lookup offers
    QString lookupColumn; // "DescriptionLong\t5\tCategory"
};

// The TableCode column of parameter letter n (1 to 14).
QString parameterField(int letter);

// The parameter panel of a list: for each 'Y' of its flag, in letter order, the caption (the
// caption column at position letter + 2 of its Table.DAT row, through the alias routine) and
// the control the list gives that letter. Letter 14 shows its caption only.
QList<ParameterPlacement> parameterLayout(int list, const QString &parameterFlag, const QStringList &descriptionRow,
                                          const std::function<QString(const QString &)> &alias);

// Custom.TableUserAlias: a caption with "^" names a field of the dictionary by Id; its
// UserAlias is shown, or the text after "^" when no field has that Id.
QString TableUserAlias(const QString &caption, const std::function<QString(qint64 id, bool &found)> &userAlias);

// Custom.TableCodeDefaultReset: for list 352, when the focused entry is the default, no other
// entry of the list stays one. True when it wrote.
bool TableCodeDefaultReset(Engine::Database &common, int list, const QString &focusedShort, bool focusedIsDefault);

// Custom.TableCodeDeleteCheck: why an entry may not be deleted, empty when it may.
QString TableCodeDeleteCheck(Engine::Database &custom, int list, qint64 code);

// Custom.LeaveTypeAccrualDelete: the accrual rows of a leave type.
void LeaveTypeAccrualDelete(Engine::Database &custom, int list, qint64 code);

// A deletion below a list or group: the rows that may go and the rows kept.
struct SubtreeDeletion
{
    QList<qint64> rows;
    int protectedCount = 0;
    QStringList refusals; // "(C43) " + reason, one per refused row
};
// Every row below the node (the node itself stays): a row with D goes unless the check refuses
// it; a refused row or one without D is counted as protected.
SubtreeDeletion planSubtreeDeletion(const QList<Catalogue::Protection::TreeRow> &rows, qint64 node,
                                    const std::function<QString(qint64 code)> &check);
// The delete synopsis' lines.
QString deletionSynopsis(const SubtreeDeletion &plan);

// Deletes the rows as one unit of the common database, all or none, by key in bound batches
// (afterDelete runs for each row once its batch is gone, inside the unit). Returns the number of
// rows deleted, rows gone meanwhile not counted; a failure reaches the caller with nothing
// deleted. The leave types' accrual rows go afterwards (LeaveTypeAccrualDelete): they live in
// another database, whose writes must not wait inside this unit (one data file in local mode).
int deleteRows(Engine::Table &codes, const QList<qint64> &rows,
               const std::function<void(qint64 code)> &afterDelete = {});

// One entry of an import file.
struct ImportEntry
{
    QString shortText; // at most 10 characters
    QString longText;  // at most 80
};
// One entry per line: the first comma-separated item and the second, trimmed and cut; a line of
// one item gives an empty name, further items are ignored, empty lines give nothing.
QList<ImportEntry> parseImportLines(const QStringList &lines);

// The values of an entry added below a node, or false when the level or the node's letters
// refuse it ("(C41) Cannot add sub-entry at this level").
bool mayAddBelow(int level, const NodeRights &rights);
// Fills the new row in insert: code, parent, "DMN", and the default flag of lists 351 and 365.
void fillNewEntry(Engine::DataSet &row, qint64 code, qint64 parentCode, const QString &shortText = {},
                  const QString &longText = {});

// What the window works with of the live data modules.
struct Modules
{
    Engine::Database *common = nullptr; // TableCode.DAT, Table.DAT, the dictionary
    Engine::Database *custom = nullptr; // leave accruals and leave
    QString commonSession;
    Engine::Table *checkKey = nullptr;  // the key draws' cursors
    Engine::DataSet *counters = nullptr;
};
Modules liveModules();

// A new entry's key from counter 12 (locking mode, codes already in TableCode skipped); 0 or
// less when none could be drawn (reported).
qint64 drawEntryKey(const Modules &modules);

// ReSelectQuery: every open dataset of the common database whose Tag is the list is read again;
// when there is none, those of the other databases. Returns how many were.
int ReSelectQuery(int list);

// Custom.TableCodeAfterPost / TableCodeAfterDelete: the cached course-duration units (352) and
// leave types (365) are read again.
void TableCodeAfterChange(int list);

} // namespace CodeTables
