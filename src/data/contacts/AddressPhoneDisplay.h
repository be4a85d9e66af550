#pragma once

// The address and phone slots of the front record form: an employee's own slots and those of its
// two emergency contacts, and a location's four slots with the state each inherits from its
// parent. The form's controls are reached through RecordWindowServices.

#include <QString>

#include <functional>

namespace Engine {
class DataSet;
}

namespace ContactAssociations {

// The text of an owner's set row of a type ("Contact" or "Company", set code, type), as the
// common data module's SetAddress and SetPhone give it.
using SetText = std::function<QString(const QString &ownerKind, qint64 owner, qint64 type)>;

struct DisplaySources
{
    SetText setAddress;
    SetText setPhone;
    Engine::DataSet &staff;          // TStaff: the employee shown
    Engine::DataSet &emergency1;     // TStaffEmergency
    Engine::DataSet &emergency2;     // TStaffEmergency2
    Engine::DataSet &location;       // TLocation: the location shown
    Engine::DataSet &locationTree;   // FLocationWork, unfiltered
    Engine::DataSet &addresses;      // the address and phone sets the inherited state is read from
    Engine::DataSet &phones;
};

// Slot 0 for all, else 1 to 4. Kind 2 (tab 1: the employee's slots and the payroll locks; tab 3:
// the emergency contacts' slots) and kind 11 (tab 1: the location's slots, check boxes and
// enabled states); other kinds and tabs show nothing. Failures are reported.
void synchronizeAddressPhone(int slot, int kind, int tab, const DisplaySources &sources);

} // namespace ContactAssociations
