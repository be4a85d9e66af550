#pragma once

#include <QString>

// What a lookup combo of a kind form looks up, by the table and field it is bound to: a code
// list (through the list's cursor), a company, a contact, an employee, a location, an area and
// so on. The form set-up picks the not-in-list handler and the drop-down columns by it.
namespace RecordForms {

enum class LookupKind { None, CodeList, Company, Contact, Staff, Location, Area, Position, Equipment, Hazard,
                        Committee, Country, Occupation, Registration };

struct LookupTarget
{
    LookupKind kind = LookupKind::None;
    QString dataSet;  // the lookup cursor's component name
    QString keyField; // the field of the cursor the bound field stores
    QString display;  // the first column shown
    int list = 0;     // the code list's number
};

// "Staff", "SetAddress1" -> the address-type list 45 through its cursor, keyed by Code.
LookupTarget lookupTarget(const QString &table, const QString &field);

} // namespace RecordForms
