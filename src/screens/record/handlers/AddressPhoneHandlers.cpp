/*
 * Connects the address and phone boxes of the structure and biography forms with the sets they
 * show. A click goes through ShowAddress or ShowPhone to editSlot, which finds the set behind the
 * box, opens its editor and copies a changed set back into the row's flat fields. A change of a
 * combo goes through SetDetails, which has the custom module show the slots again.
 * DisplayAddressPhone and DisplayConsideration then decide what is enabled or visible. Controls
 * are found by name, so their numbers must agree with the tables here.
 */
#include "AddressPhoneHandlers.h"
#include "HandlerKinds.h"

#include "data/RecordWindowServices.h"
#include "data/contacts/SetEditWindows.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "screens/main/ModuleLookup.h"
#include "screens/record/FormSources.h"
#include "screens/record/KindForm.h"
#include "shared/CommonDataShare.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/FormHelpers.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>

namespace Custom {

namespace {

// Set types that editSlot compares with the edited slot's type: a location is marked for passing
// down only when its address has the first or its phone the second.
constexpr qint64 StreetAddress = 110;
constexpr qint64 LocationPhone = 115;

// The slot controls of a kind form for the common module's slot rules.
class FormSlotControls : public CommonData::SlotControls
{
public:
    // Keeps only a reference to the form, so it is made for one call and must not outlive the
    // form.
    explicit FormSlotControls(TKindForm &form)
        : m_form(form)
    {
    }
    // Signals are blocked so that text set by code is not taken for the user's typing. A name the
    // form does not have is passed over, as a null widget matches none of the casts.
    void setText(const QString &control, const QString &text) override
    {
        QWidget *widget = m_form.control(control);
        const QSignalBlocker quiet(widget);
        if (auto *line = qobject_cast<QLineEdit *>(widget))
            line->setText(text);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
            plain->setPlainText(text);
        else if (auto *rich = qobject_cast<QTextEdit *>(widget))
            rich->setPlainText(text);
    }
    void setReadOnly(const QString &control, bool readOnly) override
    {
        QWidget *widget = m_form.control(control);
        if (auto *line = qobject_cast<QLineEdit *>(widget))
            line->setReadOnly(readOnly);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
            plain->setReadOnly(readOnly);
        else if (auto *rich = qobject_cast<QTextEdit *>(widget))
            rich->setReadOnly(readOnly);
    }
    // A missing lookup reads the same as an empty one.
    QString lookupText(const QString &lookup) const override
    {
        const auto *combo = m_form.controlAs<Toolkit::DBLookupCombo>(lookup);
        return combo ? combo->currentText() : QString();
    }
    void setSlotEnabled(const QString &control, bool enabled) override
    {
        Toolkit::enableDisableControl(m_form.control(control), enabled);
    }

private:
    TKindForm &m_form;
};

// What a slot control edits: the set's code, the type, and the row whose flat fields follow it
// (none for the emergency contacts).
struct SlotTarget
{
    // 0 means that there is no set, and editSlot then opens nothing.
    qint64 setCode = 0;
    qint64 type = 0;
    Engine::DataSet *flatRow = nullptr;
};

// A missing or closed data set, an empty one, an unknown field and a null all give 0, so callers
// need just one test for "no code".
qint64 integerOf(const Engine::DataSet *row, const QString &field)
{
    const Engine::Field *value = row && row->isActive() && !row->isEmpty() ? row->findField(field) : nullptr;
    return value && !value->isNull() ? value->asInteger() : 0;
}

// The contact's address or phone set; 0 when the contact is not found.
qint64 setOfContact(qint64 contact, const QString &setField)
{
    Engine::DataSet *contacts = RecordForms::formDataSet(QStringLiteral("FcomContactWork"));
    if (!contacts || contact <= 0)
        return 0;
    // Opened on demand, since a lookup needs the contacts active.
    if (!contacts->isActive())
        contacts->open();
    const QVariantList found = contacts->lookup(QStringLiteral("Code"), {contact}, setField);
    return found.isEmpty() || found.first().isNull() ? 0 : found.first().toLongLong();
}

// Slot n (1 to 4: the own slots, then the two emergency contacts) of the form.
SlotTarget slotTarget(int kind, int slot, bool address)
{
    const QString setField = address ? QStringLiteral("AddressCode") : QStringLiteral("PhoneCode");
    // Slot 2 reads its type from SetAddress2 or SetPhone2. The name is used for the own slots; the
    // emergency contacts keep their type in a field of their own row.
    const QString ownType = (address ? QStringLiteral("SetAddress%1") : QStringLiteral("SetPhone%1")).arg(slot);
    SlotTarget target;
    if (kind == HandlerKinds::Structure && slot <= 2) {
        Engine::DataSet *location = RecordForms::formDataSet(QStringLiteral("TLocation"));
        // A location holds its set codes itself, whereas an employee's are reached through the
        // contact in ContactCode.
        target = {integerOf(location, setField), integerOf(location, ownType), location};
    } else if (kind == HandlerKinds::Biography && slot <= 2) {
        Engine::DataSet *staff = RecordForms::formDataSet(QStringLiteral("TStaff"));
        target = {setOfContact(integerOf(staff, QStringLiteral("ContactCode")), setField), integerOf(staff, ownType), staff};
    } else if (kind == HandlerKinds::Biography) {
        Engine::DataSet *emergency =
            RecordForms::formDataSet(slot == 3 ? QStringLiteral("TStaffEmergency") : QStringLiteral("TStaffEmergency2"));
        // No flat row here: the emergency contact's set is edited, but nothing is copied into the
        // employee's row. Another kind of form falls through with set code 0.
        target = {setOfContact(integerOf(emergency, QStringLiteral("ContactCode")), setField),
                  integerOf(emergency, address ? QStringLiteral("SetAddressType") : QStringLiteral("SetPhoneType")), nullptr};
    }
    return target;
}

// The slot is the last digit of the control's name: Memo3 gives 3, while Edit9 or a name without a
// final digit gives 0, which callers treat as no slot.
int slotOf(const QString &name)
{
    const int slot = name.right(1).toInt();
    return slot >= 1 && slot <= 4 ? slot : 0;
}

// Edits the set behind one box. The target is worked out before the editor opens, so the copy
// afterwards goes to the same set and row.
void editSlot(TKindForm &form, QWidget &control, bool address)
{
    const int slot = slotOf(control.objectName());
    TCommonTables *common = ModuleLookup::commonTables();
    if (!slot || !common)
        return;
    const SlotTarget target = slotTarget(form.kind(), slot, address);
    if (target.setCode <= 0)
        return; // no set: nothing to edit
    CommonData::SetEditWindows &windows = CommonData::SetEditWindows::instance();
    // Slot 1 opens with its left edge on the control's; the others line up on the right.
    const QPoint at = slotEditorPosition(control, slot == 1, address ? windows.addressWidth() : windows.phoneWidth());
    bool changed = address ? common->ShowAddressEdit(at.x(), at.y(), target.setCode, target.type)
                           : common->ShowPhoneEdit(at.x(), at.y(), target.setCode, target.type);
    FormSlotControls controls(form);
    if (address)
        common->UpdateAddress(controls, control.objectName(), changed);
    else
        common->UpdatePhone(controls, control.objectName(), changed);
    // The set itself has been dealt with by now; what follows only keeps the row's flat copy and
    // the location marks in step with it.
    if (!changed || !target.flatRow)
        return;
    Engine::DataSet &sets = common->dataSet(address ? QStringLiteral("TcomAddress") : QStringLiteral("TcomPhone"));
    if (address)
        CommonDataShare::AssignAddressFields(*target.flatRow, sets, target.setCode);
    else
        CommonDataShare::AssignPhoneFields(*target.flatRow, sets, target.setCode);
    // A location's street address and phone pass down the structure when it is saved.
    TCustomTables *custom = TCustomTables::instance();
    if (form.kind() == HandlerKinds::Structure && custom) {
        if (address && target.type == StreetAddress)
            custom->locationMarks().addressChanged = true;
        if (!address && target.type == LocationPhone)
            custom->locationMarks().phoneChanged = true;
    }
}

// The address and phone group of a combo number.
struct SlotGroup
{
    std::initializer_list<int> combos;
    // A type of 0 also tells DisplayAddressPhone that the group does not depend on a contact.
    int type, contact, phone, address; // combo numbers; 0: an own group (no type or contact)
    const char *edit;
    const char *memo;
};
// The first two rows are the own groups, the last two the emergency contacts. Combo 16, for
// example, is in the third row, so a change to it concerns Edit3 and Memo3. Each number stands in
// one row only, so the first match in groupOf is the only one.
const SlotGroup SlotGroups[] = {
    {{3, 12}, 0, 0, 12, 3, "Edit1", "Memo1"},
    {{4, 25}, 0, 0, 25, 4, "Edit2", "Memo2"},
    {{13, 14, 16, 17, 1}, 17, 13, 16, 14, "Edit3", "Memo3"},
    {{18, 19, 21, 22, 2}, 18, 19, 21, 22, "Edit4", "Memo4"},
};

const SlotGroup *groupOf(int comboNumber)
{
    for (const SlotGroup &group : SlotGroups)
        for (int number : group.combos)
            if (number == comboNumber)
                return &group;
    return nullptr;
}

// wwDBLookupCombo12 gives 12; another prefix or a tail that is not a number gives 0, which belongs
// to no group.
int comboNumber(const QString &name)
{
    static const QString prefix = QStringLiteral("wwDBLookupCombo");
    return name.startsWith(prefix) ? name.mid(prefix.size()).toInt() : 0;
}

QString comboText(const TKindForm &form, int number)
{
    const auto *combo = form.controlAs<Toolkit::DBLookupCombo>(QStringLiteral("wwDBLookupCombo%1").arg(number));
    return combo ? combo->currentText().trimmed() : QString();
}

// An unusable slot is emptied as well as disabled, so that no old address or phone stays on view.
// A usable slot on a locked form keeps its text and is only disabled.
void showSlot(TKindForm &form, const char *name, bool usable, bool readOnly)
{
    QWidget *control = form.control(QLatin1String(name));
    if (!control)
        return;
    if (!usable)
        FormSlotControls(form).setText(QLatin1String(name), QString());
    Toolkit::enableDisableControl(control, usable && !readOnly);
}

// The structure form's set combos and the slot each shows.
const std::pair<int, int> StructureSlots[] = {{3, 1}, {4, 2}, {12, 3}, {25, 4}};

} // namespace

// Returns screen coordinates at the control's top. With the control at x 500, 200 wide, and a
// window of 300, right alignment gives 500 + 200 - 300 = 400, so both end at 700.
QPoint slotEditorPosition(const QWidget &control, bool alignLeft, int windowWidth)
{
    const QPoint topLeft = control.mapToGlobal(QPoint(0, 0));
    return {alignLeft ? topLeft.x() : topLeft.x() + control.width() - windowWidth, topLeft.y()};
}

void ShowAddress(TKindForm &form, QWidget &memo)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.ShowAddress"), [&] { editSlot(form, memo, true); });
}

void ShowPhone(TKindForm &form, QWidget &edit)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.ShowPhone"), [&] { editSlot(form, edit, false); });
}

// Tells whether a combo picks a set. On the biography form combos 1 and 2 belong to the emergency
// groups but are left out; on the structure form just the four in StructureSlots count.
bool isSetCombo(int kind, const QString &name)
{
    const int number = comboNumber(name);
    if (kind == HandlerKinds::Structure)
        return number == 3 || number == 4 || number == 12 || number == 25;
    return kind == HandlerKinds::Biography && number != 1 && number != 2 && groupOf(number);
}

void ChangeSetParams(TKindForm &form, Toolkit::DBLookupCombo &combo)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.ChangeSetParams"), [&] { SetDetails(form, combo); });
}

// Refreshes what depends on the changed combo. The structure form refreshes one slot, the
// biography form all of them, because an emergency type or contact affects a phone and an address
// together.
void SetDetails(TKindForm &form, Toolkit::DBLookupCombo &combo)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.SetDetails"), [&] {
        TCustomTables *custom = TCustomTables::instance();
        if (!custom)
            return;
        const int number = comboNumber(combo.objectName());
        if (form.kind() == HandlerKinds::Structure) {
            // These slot numbers are not those of the boxes: combo 12 is slot 3 here, although it
            // sits in the group of Edit1.
            for (const auto &[combos, slot] : StructureSlots)
                if (combos == number)
                    custom->SynchronizeAddressPhone(slot);
            return;
        }
        if (form.kind() != HandlerKinds::Biography)
            return;
        // The emergency contact type positions that type's row first.
        if (number == 17 || number == 18) {
            Engine::DataSet *staff = RecordForms::formDataSet(QStringLiteral("TStaff"));
            Engine::DataSet *emergency = RecordForms::formDataSet(number == 17 ? QStringLiteral("TStaffEmergency")
                                                                               : QStringLiteral("TStaffEmergency2"));
            if (staff && emergency)
                custom->SynchronizeEmergency(*emergency, integerOf(staff, QStringLiteral("Code")),
                                             integerOf(staff, number == 17 ? QStringLiteral("SetEmergencyType1")
                                                                           : QStringLiteral("SetEmergencyType2")));
        }
        // The page's slots show their sets again, with the groups' enabled states and locks.
        custom->SynchronizeAddressPhone(0);
    });
}

// Sets the phone and address boxes of the combo's group. An emergency group needs both a contact
// and a type, and each box also needs its own type. With combos 13, 17 and 14 filled but 16 blank,
// Memo3 is usable and Edit3 is emptied and disabled.
void DisplayAddressPhone(TKindForm &form, int number, bool readOnly)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.DisplayAddressPhone"), [&] {
        const SlotGroup *group = groupOf(number);
        if (!group)
            return;
        const bool usable = !group->type || (!comboText(form, group->contact).isEmpty() && !comboText(form, group->type).isEmpty());
        showSlot(form, group->edit, usable && !comboText(form, group->phone).isEmpty(), readOnly);
        showSlot(form, group->memo, usable && !comboText(form, group->address).isEmpty(), readOnly);
    });
}

// Shows a notes box only where its consideration has a type. storedTypes chooses the source: the
// codes in the employee's row, or the text now in the combos, which may not be saved yet.
void DisplayConsideration(TKindForm &form, bool storedTypes)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.DisplayConsideration"), [&] {
        static const char *const Combos[] = {"wwDBLookupCombo15", "wwDBLookupCombo20", "wwDBLookupCombo24"};
        Engine::DataSet *staff = RecordForms::formDataSet(QStringLiteral("TStaff"));
        for (int i = 1; i <= 3; ++i) {
            // The boxes are numbered from 6: i = 1 pairs wwDBRichEdit6 with wwDBLookupCombo15, and
            // i = 3 pairs wwDBRichEdit8 with wwDBLookupCombo24.
            QWidget *notes = form.control(QStringLiteral("wwDBRichEdit%1").arg(5 + i));
            if (!notes)
                continue;
            const auto *combo = form.controlAs<Toolkit::DBLookupCombo>(QLatin1String(Combos[i - 1]));
            notes->setVisible(storedTypes ? integerOf(staff, QStringLiteral("SetConsiderType%1").arg(i)) > 0
                                          : combo && !combo->currentText().isEmpty());
        }
    });
}

} // namespace Custom
