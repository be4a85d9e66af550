#pragma once

// The links between an employee and its contact, and the passes that carry a changed main address
// or phone of a company or location down to the locations that inherit it, to the company's
// contacts and to the employees holding positions there. Free routines over the work cursors they
// are handed; the custom data module's methods forward to them.

#include <QString>

namespace Engine {
class DataSet;
class Table;
} // namespace Engine

namespace CommonDataShare {
struct KeyCursors;
}
namespace OrganisationTrees {
struct TreeCursors;
}

namespace ContactAssociations {

// The work cursors a pass reads and writes. None of them is a cursor a screen shows; the tree
// cursor must be unfiltered, since descendants and inherited rows are read from it.
struct Cursors
{
    Engine::DataSet &staff;         // FStaffWork
    Engine::DataSet &locations;     // FLocationWork
    Engine::DataSet &positions;     // FPositionWork
    Engine::DataSet &assignments;   // FStaffPositionWork
    Engine::DataSet &contacts;      // FcomContactWork
    Engine::Table &addresses;       // FcomAddressWork
    Engine::Table &phones;          // FcomPhoneWork
    Engine::DataSet &companies;     // TcomCompany (read only)
};

// The staff Code of the employee whose ContactCode is the contact; 0 for a code of 0 or less, a
// closed cursor, no such employee or any failure.
qint64 findStaffFromContact(Engine::DataSet &staff, qint64 contactCode);
// The employee's ContactCode; 0 when not found or on any failure.
qint64 findContactFromStaff(Engine::DataSet &staff, qint64 staffCode);

// Copies the main address ("Address") or phone ("Phone") the employee takes under bioAddress into
// the employee's contact as its business row and into the staff row's flat column: with 1 the
// company's own set, with 2 the set that applies to the position's location. Nothing for
// bioAddress 0, an unknown kind, a missing employee or contact, or no source set. One
// transaction; a failure rolls back and is reported.
void assignEmpDefaultCompany(const Cursors &cursors, const QString &kind, qint64 staffCode, qint64 positionCode);
// Empties the employee's contact's business address and phone (the rows the copy above writes)
// and the staff row's flat copies. One transaction; a failure rolls back and is reported.
void assignEmpDefaultClear(const Cursors &cursors, qint64 staffCode);

// Passes the set row a window has just changed (the current row of changedSet, TcomAddress or
// TcomPhone) down from its owner ("Company" or "Location", code X): to the flat columns of X's
// location and the descendants that inherit the same row (any address or phone type of a
// location), and for the main address or phone under bioAddress 1 or 2 to the company's
// contacts (under 2 only the non-staff ones) and under 2 to the employees currently assigned to
// positions at those locations. A company's changes start at its level-1 location. One
// transaction; a failure rolls back, is reported, and false is returned.
bool associatedPhoneAddress(const Cursors &cursors, Engine::DataSet &changedSet, const QString &kind,
                            const QString &owner, qint64 code);

// What the structure screen raises when the user edits a location's address or phone slot, or
// a location's parent changes; kept by the custom data module for the program's run.
struct LocationMarks
{
    bool addressChanged = false;
    bool phoneChanged = false;
};

// Before the structure window leaves or saves a location (the current row of TLocation, the only
// dataset acted on): passes its marked address rows (110, 111) and phone rows (115, 116) down as
// a company's (level 1) or the location's own change, then clears both marks. Nothing while
// starting or with no record window open; after a failed pass the marks stay.
void locationAddressPhoneUpdateCheck(Engine::DataSet &dataSet, LocationMarks &marks, const Cursors &cursors);

// Gives the company (the current row of the company cursor) its level-1 location when it has
// none: a code from counter 310, the company's name, sets and the usual slot types. Returns the
// new code, 0 when the company already has a location, or -1 after a reported failure.
qint64 addNewRegistration(Engine::DataSet &company, Engine::DataSet &locations,
                          const CommonDataShare::KeyCursors &keys);

// The company's level-1 location takes the company's new name, and the tree-name rule passes it
// to the location's descendants when it is posted (through the tree cursors). A failure is
// reported; false then.
bool changeCompanyName(Engine::DataSet &locations, qint64 companyCode, const QString &name,
                       const OrganisationTrees::TreeCursors &treeCursors);

} // namespace ContactAssociations
