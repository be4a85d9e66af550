#pragma once

// The address and phone slots of a record window: storing what the window confirmed, and which
// slot controls are usable.

#include <QString>

namespace Engine {
class DataSet;
}

namespace CommonData {

class SlotControls;

enum class SlotKind { Address, Phone };

// After the window closed: not confirmed cancels the row's pending changes; confirmed without
// changes sets confirmed false; otherwise the composed text (AddressMemo or PhoneMemo) is stored
// from the row, the row posted and the slot control shows it. A failure cancels the row, sets
// confirmed false and reports "(C34) Problem with Address, No Changes Made" ("(C35)" for phones).
// The control is read-only again on every path.
void updateSlot(SlotKind kind, Engine::DataSet &set, SlotControls &controls, const QString &control,
                bool &confirmed);

// Enables the slot controls of the type lookup's slot pair (its name ends in the slot number)
// where a type is chosen, and disables and empties them where none is.
void enableSlotControls(SlotControls &controls, const QString &typeLookupName);

} // namespace CommonData
