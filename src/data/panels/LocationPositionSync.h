#pragma once

// Custom.LocationPositionSync: fills the visibility lists of the logged-in user (memStaff,
// memPosition, memLocation, memArea of the second custom module) and switches on the security
// filters that hold the record tables to them.

#include "data/edits/PendingPosts.h"
#include "data/panels/SecurityFilters.h"

#include <QString>

namespace CustomData {

inline constexpr int SyncStaffLists = 1; // employees, positions and locations
inline constexpr int SyncAreaList = 2;   // areas and the safety records tied to them

// Who the lists are built for.
struct SyncUser
{
    ViewScope scope;             // the view bits, security level and "below"
    qint64 contactCode = -1;     // UserContactCode: the linked employee's contact, -1 when not linked
    qint64 linkedContact = 0;    // UserLinkedContact: the contact of the user's row
    QString userCode;
    bool selectedAreasOnly = false;

    // The logged-in user's.
    static SyncUser current();
};

// Type 1 builds the employee, position and location lists, type 2 the area list; other types do
// nothing. A list that is open counts as built. find reaches the modules' components by name;
// "qWork" must be a query on the product database.
void LocationPositionSync(int type, const DataRules::DataSetFinder &find, const SyncUser &user);

// Makes the routine over the live modules the one the opening of a record kind's tables runs.
void installLocationPositionSync();

} // namespace CustomData
