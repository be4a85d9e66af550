#pragma once

// An employee's emergency contacts and emergency considerations: the entry of each type the staff
// row chooses exists, the chosen types of one employee stay distinct, and a consideration that
// says nothing is not kept. Free routines over the datasets they are handed; the custom data
// module's handlers forward to them.

#include <QString>

#include <array>

namespace Engine {
class DataSet;
class Field;
} // namespace Engine

namespace EmergencyEntries {

// Puts the emergency cursor on the employee's row of the type, first adding it (no contact yet,
// not primary) when the type is 1 or more and the row is missing; a pending edit of the cursor is
// posted first. False after a reported failure.
bool synchronizeEmergency(Engine::DataSet &emergency, qint64 staffCode, qint64 type);

// Puts the consideration cursor on the employee's row of the type, or appends it and leaves it in
// insert for its notes, when both numbers are not 0. A pending edit is posted first. False after a
// reported failure.
bool considerChangeRec(Engine::DataSet &consideration, qint64 staffCode, qint64 type);

// OnValidate of SetEmergencyType1 and SetEmergencyType2: a type the other slot already shows is
// refused with the silent abort; 0 is always accepted.
void setEmergencyTypeValidate(Engine::Field &field);

// OnValidate of SetConsiderType1..3: a type another slot already shows is refused with the silent
// abort and keeps the record window open; an accepted one lets it close again and gets its entry
// in the slot's consideration cursor (considerations[n - 1] for SetConsiderTypen).
void emergencyConTypeValidate(Engine::Field &field, const std::array<Engine::DataSet *, 3> &considerations);

// AfterPost of the consideration cursors: a row without an employee, a type or any visible text in
// its notes is deleted. False after a reported failure.
bool considerationAfterPost(Engine::DataSet &consideration);

} // namespace EmergencyEntries
