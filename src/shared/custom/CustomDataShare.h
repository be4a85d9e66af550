#pragma once

#include <QString>
#include <QVariant>

namespace Engine {
class DataSet;
class Field;
class Query;
class Table;
}
namespace CommonDataShare {
struct KeyCursors;
}

// Record rules of the HR and safety tables that the program and the web library apply alike.
// The routines own no datasets: the caller passes its tables (a data module's, or the web
// library's) and reports what they raise. Rules that leave a row in edit leave it for the
// caller's post; the contact, position and counter rows they touch are posted at once. Where
// the web library behaves differently the routine says so; it branches on
// ShareState::WebLibrary.
namespace CustomDataShare {

// Refill the accrual-type table (ShareState::LeaveTypes) from the accrual-type list cursor
// (list 365: Code, DescriptionLong, ParameterNumber1 the unit) and the duration-unit table
// (ShareState::UnitTypes) from the duration-unit list cursor (list 352: ParameterNumber2 the
// hours factor), in the cursor's order, every row kept. A closed cursor is opened and closed
// again, an open one refreshed.
void LoadCodeTable(Engine::DataSet &accrualTypes);
void LoadCodeTableFloat(Engine::DataSet &durationUnits);

// The default leave-accrual rows of one employee (also called RecalcLeaveAccrual): one row per
// entry of the accrual-type list cursor (every entry, reloaded into ShareState::LeaveTypes), a
// missing one appended with a key of counter 317 drawn through the keys, an existing one only
// dated today. The rows are written through the work query; the accrual table is opened or
// refreshed before and refreshed after, the type cursor left open. Errors reach the caller.
void AddLeaveAccrualDefaults(qint64 staffCode, Engine::DataSet &accruals, Engine::DataSet &accrualTypes,
                             Engine::Query &work, const CommonDataShare::KeyCursors &keys);

// Sets the field of the current row and posts it, only when the row's Code is above 0.
void SetCodeField(Engine::DataSet &table, const QString &fieldName, const QVariant &value);

// Keeps the position row's parallel holder lists (IncumbentCodesCurrent, IncumbentNamesCurrent,
// every item followed by ';') up to date: "A" adds a holding that is not listed, "D" removes a
// listed one with its name, "M" renames a listed one. The row is left in edit, not posted. Any
// other mode changes nothing.
void UpdateIncumbents(const QString &mode, Engine::DataSet &positions, qint64 positionStaffCode,
                      const QString &holderName);

// After Surname, FirstName, Title, OtherNames or PreferredName of a staff row changed: rebuilds
// FullName (and Initials when FirstName or OtherNames changed), copies the changed value to the
// employee's contact and renames the holder in the positions of the active holdings, posting
// each position.
void BuildFullName(Engine::Field &changed, Engine::DataSet &contacts, Engine::DataSet &positionStaff,
                   Engine::DataSet &positions);

// After CompanyCode of a staff row changed: the registered company's code and name, the
// contact's CompanyCode and, with the option bioAddress 1, the company's street address and
// switchboard phone as the contact's business address and phone. Any error is raised again
// as "(PRG) CustomData.TStaffCompanyCodeChange" and the message.
void TStaffCompanyCodeChange(Engine::Field &changed, Engine::DataSet &registration, Engine::DataSet &contacts,
                             Engine::DataSet &companies, Engine::Table &addresses, Engine::Table &phones,
                             bool silent);

// The company's street address and switchboard phone (its TcomCompany sets) copied into the
// current contact row's sets as its business address and phone, notes left behind; nothing
// for a company that is not there. What the staff company change and the staff contacts'
// company check share.
void CopyCompanyAddress(Engine::DataSet &contacts, Engine::DataSet &companies, Engine::Table &addresses,
                        Engine::Table &phones, const QVariant &companyCode, bool silent);

// The next automatic case number of hazards (kind 6, counter row 821) or incidents (kind 7,
// row 822), stored back in the counter row; empty when numbering is off, the row is missing or
// the kind is another.
QString NextCaseNumber(int recordKind, Engine::DataSet &codes);

// Rewrites the victim summary of the incident row (Victim, VictimCompany, VictimBodyPart) from
// the incident-employee rows given, and posts it. The web library writes only Victim, the
// names joined by ";".
void RefreshVictimNames(Engine::DataSet &incidentEmployees, Engine::DataSet &incidents, Engine::DataSet &contacts,
                        Engine::DataSet &companies);

// Writes the positions a person held at a date (a day number; EmptyDate is today) into the
// target row's PositionAtTime and PositionStaffCodes, and the staff details of that person
// into the target's fields of the same names, as far as the target has them. The target is
// left in edit. The web library writes only the two position texts.
void PositionAtTime(qint64 contactCode, Engine::DataSet &target, Engine::DataSet &positionStaff, double date,
                    Engine::DataSet &staff, Engine::DataSet &contacts, Engine::DataSet &positions);

// A field named stem + "Yes" set true clears stem + "No", and the other way round.
void YesNoPairChange(Engine::Field &changed);

// A flag and its date kept together: the flag set dates it today, cleared empties the date; a
// date set or emptied sets or clears the flag.
void FlagDateChange(Engine::Field &changed, const QString &flagField, const QString &dateField);

} // namespace CustomDataShare
