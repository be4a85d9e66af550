/*
 * Enables or disables the address and phone edits by comparing the type shown in each edit's combo
 * with the types the payroll reports. Both public locks hand their own table of pairs to one
 * template, which sets the edit's state and its colour together.
 */
#include "AddressPhoneLocks.h"

#include "window/TFSub.h"

#include "data/RecordWindowServices.h"
#include "foundation/neighbours/PayrollServices.h"

#include <QComboBox>

namespace Custom {

namespace {

struct TypedEdit
{
    const char *edit;
    const char *typeCombo;
};

const TypedEdit addressEdits[] = {{"Memo1", "wwDBLookupCombo3"}, {"Memo2", "wwDBLookupCombo4"}};
const TypedEdit phoneEdits[] = {{"Edit1", "wwDBLookupCombo12"}, {"Edit2", "wwDBLookupCombo25"}};

template<size_t N>
void lock(const TypedEdit (&edits)[N], const QStringList &ownedTypes)
{
    TFSub *window = TFSub::instance();
    RecordWindowServices &services = RecordWindowServices::instance();
    for (const TypedEdit &entry : edits) {
        const auto *type = window ? qobject_cast<QComboBox *>(window->component(QLatin1String(entry.typeCombo))) : nullptr;
        // Without a window, or without a combo of that name, the edit stays enabled.
        const bool enabled = !type || !EditOwnedByPayroll(type->currentText(), ownedTypes);
        services.setControlEnabled(QLatin1String(entry.edit), enabled);
        services.setControlColour(QLatin1String(entry.edit), enabled ? RecordWindowServices::Colour::Window
                                                                     : RecordWindowServices::Colour::Disabled);
    }
}

} // namespace

bool EditOwnedByPayroll(const QString &typeText, const QStringList &ownedTypes)
{
    // Only the shown text is trimmed, and the comparison minds case: " Home " matches an owned
    // "Home", but "home" does not.
    const QString type = typeText.trimmed();
    return !type.isEmpty() && ownedTypes.contains(type);
}

void AddressEditLock()
{
    lock(addressEdits, PayrollServices::instance().PayrollAddressTypes());
}

void PhoneEditLock()
{
    lock(phoneEdits, PayrollServices::instance().PayrollPhoneTypes());
}

} // namespace Custom
