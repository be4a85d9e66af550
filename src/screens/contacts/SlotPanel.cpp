/*
 * Shows two address and two phone slots of the data source's current row and lets each be edited
 * in a modal window. The row supplies an owner number and a type per slot; the shared tables turn
 * these into text, which showSlot writes into the slot's box. The boxes are read-only, and focus
 * entering one is caught by the event filter and becomes a call of editSlot. Controls are found by
 * object name, so the names given in the constructor are also the keys used in the calls to the
 * shared tables.
 */
#include "SlotPanel.h"

#include "data/modules/CommonTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataSource.h"
#include "toolkit/FormHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Slot fields of the owner row, by kind and slot.
const char *const SlotFields[2][2] = {{"SetAddress1", "SetAddress2"}, {"SetPhone1", "SetPhone2"}};

QString textBoxName(SlotPanel::Kind kind, int slot)
{
    return (kind == SlotPanel::Kind::Address ? QStringLiteral("Memo%1") : QStringLiteral("Edit%1")).arg(slot);
}

// Position in m_types: address slots 1 and 2 give 0 and 1, phone slots 1 and 2 give 2 and 3. The
// lookup's object name is this index plus one, and lookupText reverses the mapping.
int lookupIndex(SlotPanel::Kind kind, int slot)
{
    return (kind == SlotPanel::Kind::Address ? 0 : 2) + slot - 1;
}

} // namespace

SlotPanel::SlotPanel(Owner owner, TCommonTables &common, Toolkit::DataSource &source, Engine::DataSet &addressTypes,
                     Engine::DataSet &phoneTypes, QWidget *parent)
    : QWidget(parent)
    , m_owner(owner)
    , m_common(common)
    , m_source(source)
{
    setObjectName(QStringLiteral("pnlSlots"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int kindIndex = 0; kindIndex < 2; ++kindIndex) {
        const Kind kind = kindIndex == 0 ? Kind::Address : Kind::Phone;
        for (int slot = 1; slot <= 2; ++slot) {
            const int index = lookupIndex(kind, slot);
            auto *type = new Toolkit::DBLookupCombo(this);
            type->setObjectName(QStringLiteral("wwDBLookupCombo%1").arg(index + 1));
            type->setLookupDataSet(kind == Kind::Address ? &addressTypes : &phoneTypes);
            type->setLookupField(QStringLiteral("Code"));
            type->setDisplayFields({QStringLiteral("DescriptionLong")});
            type->bind(&source, QLatin1String(SlotFields[kindIndex][slot - 1]));
            connect(type, &Toolkit::DBLookupCombo::valueChanged, this, [this, kind, slot] {
                // An error while choosing a type is ignored: the slot shows what it can.
                try {
                    showSlot(kind, slot);
                    enableSlots();
                } catch (...) {
                }
            });
            m_types[index] = type;
            QWidget *box = nullptr;
            if (kind == Kind::Address) {
                auto *memo = new QPlainTextEdit(this);
                memo->setMaximumHeight(64);
                m_addresses[slot - 1] = memo;
                box = memo;
            } else {
                auto *edit = new QLineEdit(this);
                m_phones[slot - 1] = edit;
                box = edit;
            }
            // The name has to be set before setReadOnly below, which finds the box through
            // findChild by that name.
            box->setObjectName(textBoxName(kind, slot));
            box->installEventFilter(this);
            // Addresses take grid rows 0 and 1, phones rows 2 and 3; phone slot 1 is 1 * 2 + 1 - 1
            // = 2.
            const int row = kindIndex * 2 + slot - 1;
            layout->addWidget(type, row, 0);
            layout->addWidget(box, row, 1);
            setReadOnly(box->objectName(), true);
        }
    }
    layout->setColumnStretch(1, 1);
}

// Each lookup keeps its own copy of the handler. A second call adds a connection and does not
// replace the first, so both handlers would then run.
void SlotPanel::setNotInList(const std::function<void(Toolkit::DBLookupCombo &, const QString &, bool *)> &handler)
{
    for (Toolkit::DBLookupCombo *type : m_types)
        connect(type, &Toolkit::DBLookupCombo::notInList, this,
                [handler, type](const QString &text, bool *accept) { handler(*type, text, accept); });
}

// A contact is identified by its own Code for both kinds, a company by its AddressCode or
// PhoneCode. Without a data set or a row the result is 0, which showSlot and editSlot treat as no
// owner.
qint64 SlotPanel::ownerNumber(Kind kind) const
{
    const Engine::DataSet *row = m_source.dataSet();
    if (!row || row->isEmpty())
        return 0;
    if (m_owner == Owner::Contact)
        return row->fieldByName(QStringLiteral("Code"))->asInteger();
    return row->fieldByName(kind == Kind::Address ? QStringLiteral("AddressCode") : QStringLiteral("PhoneCode"))
        ->asInteger();
}

// The slot must be 1 or 2, as it indexes SlotFields directly. No row gives 0, the same as no type
// chosen.
qint64 SlotPanel::typeOf(Kind kind, int slot) const
{
    const Engine::DataSet *row = m_source.dataSet();
    if (!row || row->isEmpty())
        return 0;
    return row->fieldByName(QLatin1String(SlotFields[kind == Kind::Address ? 0 : 1][slot - 1]))->asInteger();
}

void SlotPanel::showSlot(Kind kind, int slot)
{
    const QString owner = m_owner == Owner::Contact ? QStringLiteral("Contact") : QStringLiteral("Company");
    const qint64 number = ownerNumber(kind), type = typeOf(kind, slot);
    // Without an owner number the box is blanked and the shared tables are not asked.
    const QString text = number <= 0 ? QString()
                         : kind == Kind::Address ? m_common.SetAddress(owner, number, type)
                                                 : m_common.SetPhone(owner, number, type);
    setText(textBoxName(kind, slot), text);
}

// Only the two phone lookups are named here. The panel goes along as the set of controls to work
// on, so the rule can be applied through lookupText and setSlotEnabled.
void SlotPanel::enableSlots()
{
    m_common.AddressPhoneEnableDisable(QStringLiteral("wwDBLookupCombo3"), *this);
    m_common.AddressPhoneEnableDisable(QStringLiteral("wwDBLookupCombo4"), *this);
}

void SlotPanel::showSlots()
{
    for (Kind kind : {Kind::Address, Kind::Phone})
        for (int slot = 1; slot <= 2; ++slot)
            showSlot(kind, slot);
    enableSlots();
}

void SlotPanel::setTypesEnabled(bool enabled)
{
    for (Toolkit::DBLookupCombo *type : m_types)
        Toolkit::enableDisableControl(type, enabled);
    for (QWidget *box : {static_cast<QWidget *>(m_addresses[0]), static_cast<QWidget *>(m_addresses[1]),
                         static_cast<QWidget *>(m_phones[0]), static_cast<QWidget *>(m_phones[1])})
        Toolkit::enableDisableControl(box, enabled);
    // Enabling first opens all four boxes and then lets the slot rules narrow that down. When
    // disabling, the rules are skipped, since they could open a box that was just closed.
    if (enabled)
        enableSlots();
}

bool SlotPanel::editSlot(Kind kind, int slot)
{
    // A slot without a type or an owner has nothing to edit. m_editing turns away a second call
    // that arrives while a modal editor is still open.
    if (m_editing || typeOf(kind, slot) <= 0 || ownerNumber(kind) <= 0)
        return false;
    m_editing = true;
    // The destructor clears the flag on every way out, exceptions included. It runs after the
    // edited callback, so a call of editSlot from inside that callback returns false.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_editing};
    Engine::DataSet *row = m_source.dataSet();
    // The set's code comes from AddressCode or PhoneCode for contacts too, unlike ownerNumber,
    // which uses a contact's Code.
    const qint64 setCode =
        row->fieldByName(kind == Kind::Address ? QStringLiteral("AddressCode") : QStringLiteral("PhoneCode"))->asInteger();
    QWidget *box = textBox(textBoxName(kind, slot));
    // The editor is asked to open at the box's lower left corner, in screen coordinates.
    const QPoint at = box ? box->mapToGlobal(QPoint(0, box->height())) : QPoint();
    bool confirmed = kind == Kind::Address ? m_common.ShowAddressEdit(at.x(), at.y(), setCode, typeOf(kind, slot))
                                           : m_common.ShowPhoneEdit(at.x(), at.y(), setCode, typeOf(kind, slot));
    // The update runs after Cancel as well and is handed the outcome; the callback and the result
    // look at confirmed only afterwards.
    if (kind == Kind::Address)
        m_common.UpdateAddress(*this, textBoxName(kind, slot), confirmed);
    else
        m_common.UpdatePhone(*this, textBoxName(kind, slot), confirmed);
    if (confirmed && edited)
        edited(kind);
    return confirmed;
}

bool SlotPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        for (Kind kind : {Kind::Address, Kind::Phone})
            for (int slot = 1; slot <= 2; ++slot)
                if (watched->objectName() == textBoxName(kind, slot)) {
                    // Focus leaves the box first, so that the editor's close does not open it again.
                    parentWidget()->setFocus();
                    TovrinCommon::Guarded(kind == Kind::Address ? QStringLiteral("ShowAddress")
                                                                : QStringLiteral("ShowPhone"),
                                          [&] { editSlot(kind, slot); });
                    // The focus event is swallowed, so the box itself never handles it. The panel
                    // needs a parent widget, because that is where the focus was sent.
                    return true;
                }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *SlotPanel::textBox(const QString &name) const
{
    return findChild<QWidget *>(name);
}

// Tries the memo first, then the line edit. A name that matches neither is ignored, because a
// failed cast of a missing widget just gives null.
void SlotPanel::setText(const QString &control, const QString &text)
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(textBox(control)))
        memo->setPlainText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(textBox(control)))
        edit->setText(text);
}

void SlotPanel::setReadOnly(const QString &control, bool readOnly)
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(textBox(control)))
        memo->setReadOnly(readOnly);
    else if (auto *edit = qobject_cast<QLineEdit *>(textBox(control)))
        edit->setReadOnly(readOnly);
}

QString SlotPanel::lookupText(const QString &lookup) const
{
    // The row's slot type: the lookup shows it once the row is read, the rules need it now.
    for (int index = 0; index < 4; ++index)
        if (m_types[index]->objectName() == lookup) {
            // Index 3 is a phone, slot 3 % 2 + 1 = 2. A type of 0 is returned as empty text, not
            // as "0".
            const qint64 type = typeOf(index < 2 ? Kind::Address : Kind::Phone, index % 2 + 1);
            return type > 0 ? QString::number(type) : QString();
        }
    return QString();
}

void SlotPanel::setSlotEnabled(const QString &control, bool enabled)
{
    if (QWidget *box = textBox(control))
        Toolkit::enableDisableControl(box, enabled);
}
