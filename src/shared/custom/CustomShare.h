#pragma once

#include <QString>

namespace Engine {
class DataSet;
class Field;
}

// Defaults of new HR and safety rows and the field rules both deliverables apply: new employees,
// hazards, incidents and history entries, education requests, finish dates, date order,
// durations, cost contributions and the lists of employees and locations a restricted user may
// see. The routines own no datasets and show nothing: the caller passes its rows and tables and
// reports what they raise. Where the web library behaves differently the routine says so; it
// branches on ShareState::WebLibrary.
namespace CustomShare {

// A new hazard (kind 6) or incident (kind 7): Code, Active and the next case number (for an
// incident RegisterFlag false too), left in insert. Other kinds append nothing.
void AppendCaseEntry(int recordKind, Engine::DataSet &mainTable, Engine::DataSet &codes, qint64 newCode);

// A new history entry, left in insert: Code, StaffCode (when above 0) and the defaults of its
// table's key counter: 302 education (the request stamps of ApprovalDefaults, for the requester
// given), 303 employment (Active), 304 performance (PerformedBy, FollowBy, ScoreNbr, ScorePercent
// 0). Other counters get Code and StaffCode only.
void AppendHistoryEntry(qint64 newCode, qint64 staffCode, int keyCounter, Engine::DataSet &table,
                        qint64 requesterContactCode);

// The request stamps of an education row (and its approval when educAutoApproved is on). The
// requester is the contact of the employee asking: the program's UserContactCode, the web
// library's web user's employee; 0 or less leaves RequestBy and ApprovedBy alone.
void ApprovalDefaults(Engine::DataSet &education, qint64 requesterContactCode);

// After a start date changed: the finish dates of the record kind's tables that are still empty
// take its value. Leave rows never do. The web library fills only the education FinishDate.
void DefaultFinishDate(int recordKind, Engine::Field &changedStart);

// The message of the first failing date-order rule of the kind for the changed date field
// (a later failure replacing an earlier one), or an empty text when the change is acceptable;
// the message is also written to `message`. positions is the position table whose current row
// bounds a holding's dates (kind 12), or nullptr.
QString ValidateDateOrder(int recordKind, Engine::Field &changed, Engine::DataSet *positions, QString &message);

// After a duration or its unit changed: the unit defaulted from bioLeavePrefUnit, and the hours.
// The web library has no suitable-duties duration.
void DurationChange(Engine::Field &changed);
// Duration times the hours factor of the unit (0 for a unit not in the duration-unit table).
double DurationToHours(qint64 unitCode, double duration);

// After Cost, Contrib$ or Contrib% changed: the other two follow, in four-decimal currency
// arithmetic.
void CostContribChange(Engine::Field &changed);

// The staff codes of the active holders of a position (below clear) or of every position below
// it (below set; always so in the web library), added to the staff list (field StaffCode) when
// not yet there, and the positions to the position list (PositionCode) when one is given. A
// holder without a staff row adds 0.
void BuildAccessLevels(qint64 positionCode, Engine::DataSet &staffList, Engine::DataSet *positionList, bool below,
                       Engine::DataSet &positionStaff, Engine::DataSet &positions, Engine::DataSet &staff);
// BuildAccessLevels for each position in turn, with one read of each cursor for them all.
void BuildAccessLevelsOf(const QList<qint64> &positionCodes, Engine::DataSet &staffList,
                         Engine::DataSet *positionList, bool below, Engine::DataSet &positionStaff,
                         Engine::DataSet &positions, Engine::DataSet &staff);
// The employee and everyone below each of the employee's current positions.
void BuildCurrentPositions(qint64 staffCode, Engine::DataSet &staffList, Engine::DataSet *positionList,
                           Engine::DataSet &positionStaff, Engine::DataSet &positions, Engine::DataSet &staff);
// Appends to the memory table (its field fieldName) the tree row's code and those of every row
// below it.
void AddSubtreeCodes(qint64 code, const QString &fieldName, Engine::DataSet &memoryTable, Engine::DataSet &tree);
// The user's chosen locations (key type 1) or areas (2), each with its subtree.
void LoadUserKeys(const QString &userCode, const QString &fieldName, int keyType, Engine::DataSet &tree,
                  Engine::DataSet &memoryTable, Engine::DataSet &userAccess);

} // namespace CustomShare
