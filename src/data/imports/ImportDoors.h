#pragma once

// The payroll import's doors of the custom data module: live queries over the real tables whose
// before-post handlers store the posted row into those tables (addresses, phones, inoculations,
// memberships, education and skills), and the new-entry defaults of the module's type lists.

#include "shared/CommonDataShare.h"

#include <QString>

class TCustomTables;

namespace Engine {
class DataSet;
class Query;
}

namespace ImportDoors {

// What the doors write into: the staff work cursor, the common module's contact, address and
// phone work cursors, the second module's detail work cursors, the module's type lists, its work
// query and the key cursors.
struct Cursors
{
    Engine::DataSet &staffWork;
    Engine::DataSet &contacts;
    Engine::DataSet &addresses;
    Engine::DataSet &phones;
    Engine::DataSet &inoculations;
    Engine::DataSet &memberships;
    Engine::DataSet &educations;
    Engine::DataSet &skills;
    Engine::DataSet &inoculationTypes;
    Engine::DataSet &membershipTypes;
    Engine::DataSet &courses;
    Engine::DataSet &skillTypes;
    Engine::Query &work;
    CommonDataShare::KeyCursors keys;
};
Cursors cursorsOf(TCustomTables &module);

// The text with the trimmed value after the separator; the text alone when the value is empty,
// the value alone when the text is.
QString AppendWithSeparator(const QString &text, const QString &separator, const QString &value);

// The address and phone doors: a new row belongs to the contact of the staff work cursor's row;
// a posted row is written into the contact's set (home address 101, home phone 106 by default) and
// its one-line text into the employee's AddressHome or PhoneHome. A row without a contact, or a
// contact without a set, stores nothing.
void ContactNewRecord(Engine::DataSet &door, Engine::DataSet &staffWork);
void AddressBeforePost(Engine::DataSet &door, const Cursors &cursors);
void PhoneBeforePost(Engine::DataSet &door, const Cursors &cursors);
// The employee doors. An employee who does not exist is reported ("Employee Doesnot Exist") and
// nothing is stored; the door's post goes on.
void InoculationBeforePost(Engine::DataSet &door, const Cursors &cursors);
void MembershipBeforePost(Engine::DataSet &door, const Cursors &cursors);
// An unknown course refuses the row with an error naming it, before anything is written.
void EducationBeforePost(Engine::DataSet &door, const Cursors &cursors);
void SkillBeforePost(Engine::DataSet &door, const Cursors &cursors);

// Binds the doors' statements and events, the type lists' new-entry defaults and the module's
// small forwarding handlers.
void registerHandlers(TCustomTables &module);
// Binds the duration fields' change handlers once the module's tables have their fields.
void bindFieldEvents(TCustomTables &module);

} // namespace ImportDoors
