/*
 * Fills the address and phone controls of the front record form from the datasets it is given. The
 * entry point picks an employee, emergency contact or location routine by kind and tab; each reads
 * the owner and the type from the current row, asks the caller's text functions for the text and
 * hands it to the form through RecordWindowServices. A location's slot also walks up the location
 * tree, as its row may stand for an ancestor's, and shows that in a check box and in whether the
 * control can be edited.
 */
#include "AddressPhoneDisplay.h"

#include "AddressPhoneSets.h"

#include "data/RecordWindowServices.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"

namespace ContactAssociations {

namespace {

using Colour = RecordWindowServices::Colour;

RecordWindowServices &window()
{
    return RecordWindowServices::instance();
}

void setEnabled(const QString &control, bool enabled)
{
    window().setControlEnabled(control, enabled);
    window().setControlColour(control, enabled ? Colour::Window : Colour::Disabled);
}

// Null reads as 0, so a missing code or type reaches the callers as "none".
qint64 integerOf(const Engine::DataSet &row, const QString &field)
{
    const Engine::Field *value = row.fieldByName(field);
    return value->isNull() ? 0 : value->asInteger();
}

// A slot of the form: its control, the set field and the row's type field.
struct Slot
{
    const char *control;
    const char *setField;
    const char *typeField;
    bool address;
};

// Index 0 to 3 stands for slot 1 to 4. Locations use the same table by index, together with
// LocationCheckBoxes, so the two arrays must keep the same order and length. setField matters for
// locations only.
const Slot EmployeeSlots[] = {
    {"Memo1", "AddressCode", "SetAddress1", true},
    {"Memo2", "AddressCode", "SetAddress2", true},
    {"Edit1", "PhoneCode", "SetPhone1", false},
    {"Edit2", "PhoneCode", "SetPhone2", false},
};

const char *const LocationCheckBoxes[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"};

void showEmployee(const DisplaySources &sources)
{
    // The text functions get the contact's code here, with the kind "Contact"; a location's slot
    // passes them a set code with the kind "Company".
    const qint64 contact = integerOf(sources.staff, QStringLiteral("ContactCode"));
    for (const Slot &slot : EmployeeSlots) {
        const qint64 type = integerOf(sources.staff, QLatin1String(slot.typeField));
        const SetText &text = slot.address ? sources.setAddress : sources.setPhone;
        window().setControlText(QLatin1String(slot.control), text(QStringLiteral("Contact"), contact, type));
    }
    window().RecordKindRoutine(QStringLiteral("Custom.PhoneEditLock"), {});
    window().RecordKindRoutine(QStringLiteral("Custom.AddressEditLock"), {});
}

void showEmergency(const DisplaySources &sources)
{
    struct EmergencySlot
    {
        Engine::DataSet &rows;
        const char *memo;
        const char *edit;
        int number;
    };
    const EmergencySlot emergencySlots[] = {{sources.emergency1, "Memo3", "Edit3", 1}, {sources.emergency2, "Memo4", "Edit4", 2}};
    for (const EmergencySlot &slot : emergencySlots) {
        // A contact type without its emergency row shows nothing, and the group's controls stand
        // disabled (the routine finds no contact).
        if (!slot.rows.isActive() || slot.rows.isEmpty()) {
            window().setControlText(QLatin1String(slot.memo), QString());
            window().setControlText(QLatin1String(slot.edit), QString());
            window().RecordKindRoutine(QStringLiteral("Custom.DisplayAddressPhone"), {slot.number, window().pageLocked()});
            continue;
        }
        // When a contact has several rows, the first one is shown.
        slot.rows.first();
        const qint64 contact = integerOf(slot.rows, QStringLiteral("ContactCode"));
        window().setControlText(QLatin1String(slot.memo),
                                sources.setAddress(QStringLiteral("Contact"), contact,
                                                   integerOf(slot.rows, QStringLiteral("SetAddressType"))));
        window().setControlText(QLatin1String(slot.edit),
                                sources.setPhone(QStringLiteral("Contact"), contact,
                                                 integerOf(slot.rows, QStringLiteral("SetPhoneType"))));
        window().RecordKindRoutine(QStringLiteral("Custom.DisplayAddressPhone"), {slot.number, window().pageLocked()});
    }
}

void showLocationSlot(const DisplaySources &sources, int index)
{
    const Slot &slot = EmployeeSlots[index];
    const qint64 code = integerOf(sources.location, QStringLiteral("Code"));
    const qint64 type = integerOf(sources.location, QLatin1String(slot.typeField));
    const QString setField = QLatin1String(slot.setField);
    // A top-level location owns its rows; below, the row may come from an ancestor.
    qint64 owner = code;
    bool inherited = false;
    if (integerOf(sources.location, QStringLiteral("Level")) > 1) {
        // Example: location 30 at level 3 has ParentFlag on its row of this type and its parent 20
        // has not. The walk ends at 20, which differs from 30, so the slot counts as inherited and
        // 20's set supplies the text. Had the walk ended at 30, the slot would be the location's
        // own.
        const qint64 found = CommonData::findApplicableSet(sources.locationTree, slot.address ? sources.addresses
                                                                                              : sources.phones,
                                                           code, type, setField)
                                 .ownerCode;
        inherited = found >= 0 && found != code;
        if (inherited)
            owner = found;
    }
    // Stays 0 when the owner is missing, its set field is null or the lookup throws; a failing
    // lookup does not stop the rest of the slot from being shown.
    qint64 ownerSet = 0;
    try {
        const QVariantList found = sources.locationTree.lookup(QStringLiteral("Code"), {owner}, setField);
        ownerSet = found.isEmpty() || found.first().isNull() ? 0 : found.first().toLongLong();
    } catch (...) {
    }
    const SetText &text = slot.address ? sources.setAddress : sources.setPhone;
    window().setControlText(QLatin1String(slot.control), text(QStringLiteral("Company"), ownerSet, type));

    // The box's click handler passes the slot on; showing the state is no click.
    const QString box = QLatin1String(LocationCheckBoxes[index]);
    // The box is touched only when its state differs. The starting flag is raised around the
    // change and put back to its former value, not simply to false, because the caller may itself
    // be running during start; the same is done before an exception goes on.
    if (window().controlChecked(box) != inherited) {
        AppState &state = AppState::instance();
        const bool wasStarting = state.starting;
        state.starting = true;
        try {
            window().setControlChecked(box, inherited);
        } catch (...) {
            state.starting = wasStarting;
            throw;
        }
        state.starting = wasStarting;
    }
    // An inherited text belongs to the ancestor, so it can't be edited here even on an unlocked
    // page.
    setEnabled(QLatin1String(slot.control), !window().pageLocked() && !inherited);
}

} // namespace

// The slot number narrows the work for locations only: 3 refreshes just the third slot, while the
// employee and emergency branches redraw all of theirs whatever it is. An inactive or empty staff
// or location dataset leaves the controls as they are, whereas a missing emergency row blanks its
// controls.
void synchronizeAddressPhone(int slot, int kind, int tab, const DisplaySources &sources)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.SynchronizeAddressPhone"), [&] {
        if (kind == 2 && tab == 1 && sources.staff.isActive() && !sources.staff.isEmpty())
            showEmployee(sources);
        else if (kind == 2 && tab == 3)
            showEmergency(sources);
        else if (kind == 11 && tab == 1 && sources.location.isActive() && !sources.location.isEmpty())
            for (int index = 0; index < 4; ++index)
                if (slot == 0 || slot == index + 1)
                    showLocationSlot(sources, index);
    });
}

} // namespace ContactAssociations
