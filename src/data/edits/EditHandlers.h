#pragma once

#include "data/edits/PendingPosts.h"
#include "data/sync/Synchronizer.h"

class DataModule;

namespace CustomData {

// What the record windows' edit rules keep between events (members of the custom data module).
struct EditMarks
{
    bool emptiedEntry = false; // a panel entry's key field was emptied: the after-post deletes it
    SyncState sync;
};

// Components by name in the live data modules, in their creation order.
DataRules::DataSetFinder liveComponents();

// The synchronisation over the live modules, with the routines of the other rules it calls.
Synchronizer synchronizerOver(SyncState &state);

// Binds, by name, the record windows' edit rules on the custom data module: the date checks, the
// multi-entry panels' posts, counters and new rows, and the scrolling that keeps the detail tables
// in step with the main record.
void registerEditHandlers(DataModule &module, EditMarks &marks);

// DateCompareValidate on any module whose fields name it; the holding dates are bounded by the
// custom module's positions.
void registerDateChecks(DataModule &module);

// Binds the guarded date fields of the module's tables to DateCompareValidate; called once their
// fields exist. Returns how many were bound.
int bindDateChecks(DataModule &module);

} // namespace CustomData
