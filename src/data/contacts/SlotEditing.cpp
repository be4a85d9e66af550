/*
 * Stores a confirmed address or phone edit and keeps the slot controls of a record window in step
 * with it. updateSlot composes the memo text from the row, posts it and shows it, while
 * enableSlotControls opens or empties the controls according to the chosen types. The two share no
 * state; the caller's confirmed flag carries the outcome back.
 */
#include "SlotEditing.h"

#include "AddressPhoneSets.h"
#include "SetEditWindows.h"
#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"

namespace CommonData {

namespace {

struct SlotPair
{
    const char *phoneControl;
    const char *addressControl;
    const char *phoneLookup;
    const char *addressLookup;
};

// Slots 1 and 3 are the first address and phone slot, 2 and 4 the second.
const SlotPair FirstSlots{"Edit1", "Memo1", "wwDBLookupCombo3", "wwDBLookupCombo1"};
const SlotPair SecondSlots{"Edit2", "Memo2", "wwDBLookupCombo4", "wwDBLookupCombo2"};

// Only the first character after the prefix decides: "wwDBLookupCombo3" gives '3' and so the first
// pair. A name without the prefix, or with another character there, gives null.
const SlotPair *slotPairOf(const QString &lookupName)
{
    static const QString prefix = QStringLiteral("wwDBLookupCombo");
    if (!lookupName.startsWith(prefix) || lookupName.size() <= prefix.size())
        return nullptr;
    switch (lookupName.at(prefix.size()).unicode()) {
    case '1':
    case '3':
        return &FirstSlots;
    case '2':
    case '4':
        return &SecondSlots;
    default:
        return nullptr;
    }
}

void enableOne(SlotControls &controls, const char *control, const char *lookup)
{
    const QString name = QLatin1String(control);
    const bool chosen = !controls.lookupText(QLatin1String(lookup)).isEmpty();
    controls.setSlotEnabled(name, chosen);
    if (!chosen)
        controls.setText(name, QString());
}

} // namespace

void updateSlot(SlotKind kind, Engine::DataSet &set, SlotControls &controls, const QString &control,
                bool &confirmed)
{
    if (!confirmed) {
        set.cancel();
        return;
    }
    // A row that is not in edit mode holds nothing to store, so the confirmation is withdrawn.
    if (!set.isEditing()) {
        confirmed = false;
        return;
    }
    try {
        controls.setReadOnly(control, false);
        controls.setText(control, QString());
        Engine::Field *memo = set.fieldByName(kind == SlotKind::Address ? QStringLiteral("AddressMemo")
                                                                        : QStringLiteral("PhoneMemo"));
        memo->setAsString(kind == SlotKind::Address ? composeAddressMemo(set) : composePhoneMemo(set));
        // The text is read back from the field before the post, so the control shows what the
        // field holds, and only once the post has succeeded.
        const QString shown = memo->asString();
        set.post();
        controls.setText(control, shown);
        controls.setReadOnly(control, true);
    } catch (...) {
        confirmed = false;
        // The failure may have come after the row left edit mode, so only a pending edit is
        // cancelled.
        if (set.isEditing())
            set.cancel();
        controls.setReadOnly(control, true);
        TovrinCommon::CallError(kind == SlotKind::Address ? QStringLiteral("(C34) Problem with Address, No Changes Made")
                                                          : QStringLiteral("(C35) Problem with Phone, No Changes Made"));
    }
}

void enableSlotControls(SlotControls &controls, const QString &typeLookupName)
{
    const SlotPair *pair = slotPairOf(typeLookupName);
    if (!pair)
        return;
    // Both controls of the pair are refreshed, each by its own lookup: a change in
    // wwDBLookupCombo4 sets Edit2 by that lookup and Memo2 by wwDBLookupCombo2.
    enableOne(controls, pair->phoneControl, pair->phoneLookup);
    enableOne(controls, pair->addressControl, pair->addressLookup);
}

} // namespace CommonData
