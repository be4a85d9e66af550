#pragma once

#include "data/accruals/LeaveAccrualRules.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Engine {
class DataSet;
class Database;
class MemTable;
class Table;
}

// Medical history entries of chosen types moved into leave history, each medical history type
// mapped to a leave type: the three lists of the work form, their edits, and the move itself.
// No widgets: the wizard's pages show the lists.
namespace HistoryMove {

inline constexpr int MedicalTypeList = 348;
inline constexpr int LeaveTypeList = 365;
inline constexpr int DurationTypeList = 352;
inline constexpr int IncidentActionList = 857;
inline constexpr int LeaveCounter = 365;

// The type list (memMedHistItems), the types to map (memItemsToMap) and the leave types offered
// (memMapping).
void defineTypeList(Engine::MemTable &types);
void defineItemsToMap(Engine::MemTable &toMap);
void defineMapping(Engine::MemTable &mapping);

// One row per medical history type of the code list, in its order, ticked as asked; the list is
// left on its first row.
void FillMedHistItems(Engine::MemTable &types, Engine::DataSet &medicalTypes, bool tick);
void GridSelect(Engine::MemTable &types, bool tick);
bool anyTicked(Engine::MemTable &types);

// The types to map built again from the ticked types (each name once, by name), the leave type
// list emptied.
void AddItemsToMap(Engine::MemTable &types, Engine::MemTable &toMap, Engine::MemTable &mapping);
// The leave type list filled again from the code list (not appended to: a second entry into the
// step would list every type twice); left on its first row. The number of rows.
int FillLveHistItems(Engine::MemTable &mapping, Engine::DataSet &leaveTypes);

// The step's edits. Map: the current type to map gets the current leave type's name. Remove: its
// mapping emptied. A pending leave type edit is posted first.
void mapCurrent(Engine::MemTable &toMap, Engine::MemTable &mapping);
void removeCurrent(Engine::MemTable &toMap);
void addLeaveType(Engine::MemTable &mapping);
void deleteLeaveType(Engine::MemTable &mapping);
// Moves the types to map to the one of the current leave type's name, when there is one.
bool followLeaveType(Engine::MemTable &toMap, Engine::MemTable &mapping);
bool anyMapped(Engine::MemTable &toMap);
bool allMapped(Engine::MemTable &toMap);

// A medical history type and the leave type its entries move to: leaveCode is the listed type's
// code, 0 for a name typed in for a new type.
struct Mapping
{
    qint64 actionCode = 0;
    QString typeName;
    QString leaveTypeName;
    qint64 leaveCode = 0;
};
// The mapped rows of the types to map, each with the code its leave type was listed with.
QList<Mapping> mappingsOf(Engine::MemTable &toMap, Engine::MemTable &mapping);

struct Options
{
    QDate ignoreBefore; // entries starting before it stay; invalid: every entry moves
    QDate payrolledOn;  // invalid: the leave rows are not marked payrolled
};

// Where the move reads and writes: the custom database, the leave type list (a TableCode cursor
// of list 365, also the accrual rules' type cursor), the accrual rules' cursors, the duration
// type and incident action lists, and the key cursors.
struct Cursors
{
    Engine::Database &database;
    Engine::Table &leaveTypes;
    LeaveAccruals::Cursors accruals;
    Engine::DataSet &durationTypes;
    Engine::DataSet &incidentActionTypes;
};

struct Result
{
    int moved = 0;
    int newLeaveTypes = 0;
};

// The move. A mapped type whose listed leave type is gone refuses the run naming it, before
// anything is written. New leave types from the typed names are added first (each gives every
// employee its accrual row); then the leave keys are drawn from their counter, the entries'
// rows locked, and every entry moved in one transaction: the leave rows written, a matching
// incident action shown in the history re-pointed to each, then the entries deleted. A failure
// rolls the move back.
Result CommitToActiveData(const Cursors &cursors, const QList<Mapping> &mappings, const Options &options);

} // namespace HistoryMove
