#pragma once

// TFContact.BuildVisibleContacts: the contacts a user limited to his subordinates may see.

#include "data/edits/PendingPosts.h"
#include "data/panels/SecurityFilters.h"

namespace ContactWindows {

inline const QString OtherContactType = QStringLiteral("HROther");

// Builds memContact afresh (so contacts added since the last showing are seen; no limit on its
// size): the contacts actively assigned to the positions at and below each current position of
// the user's employee (linkedContact's staff row), with those positions in memPosition, and every
// "HROther" contact. Then the contact table is held to the list, and with a security-level view
// the staff table to its filter. find reaches the modules' components by name.
void BuildVisibleContacts(const DataRules::DataSetFinder &find, qint64 linkedContact,
                          const CustomData::ViewScope &scope);

} // namespace ContactWindows
