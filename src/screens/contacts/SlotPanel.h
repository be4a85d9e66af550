#pragma once

#include "data/contacts/SetEditWindows.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class TCommonTables;

namespace Engine {
class DataSet;
}
namespace Toolkit {
class DataSource;
class DBLookupCombo;
} // namespace Toolkit

// The two address and two phone slots of a contact or a company: a type lookup per slot
// (wwDBLookupCombo1/2 the address types, 3/4 the phone types, bound to SetAddress1/2 and
// SetPhone1/2) and its text (Memo1/Memo2 the addresses, Edit1/Edit2 the phones). Entering a
// text opens the address or phone editor for the owner's set and the slot's type.
class SlotPanel : public QWidget, public CommonData::SlotControls
{
    Q_OBJECT
public:
    enum class Owner { Contact, Company };
    enum class Kind { Address, Phone };

    // addressTypes and phoneTypes: the code-list cursors of the owner's slot types.
    SlotPanel(Owner owner, TCommonTables &common, Toolkit::DataSource &source, Engine::DataSet &addressTypes,
              Engine::DataSet &phoneTypes, QWidget *parent = nullptr);

    // The slot texts of the current row, and which text boxes are usable.
    void showSlots();
    // The slot types (and with them the texts) may be changed or not.
    void setTypesEnabled(bool enabled);
    // Opens the editor of a slot (1 or 2); true when it closed with OK and the text was stored.
    bool editSlot(Kind kind, int slot);

    // After an editor closed with OK (the company passes the change down to its locations).
    std::function<void(Kind kind)> edited;

    // The not-in-list routine the four type lookups use.
    void setNotInList(const std::function<void(Toolkit::DBLookupCombo &, const QString &, bool *)> &handler);

    // SlotControls
    void setText(const QString &control, const QString &text) override;
    void setReadOnly(const QString &control, bool readOnly) override;
    QString lookupText(const QString &lookup) const override;
    void setSlotEnabled(const QString &control, bool enabled) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint64 ownerNumber(Kind kind) const;
    qint64 typeOf(Kind kind, int slot) const;
    QWidget *textBox(const QString &name) const;
    void showSlot(Kind kind, int slot);
    void enableSlots();

    Owner m_owner;
    TCommonTables &m_common;
    Toolkit::DataSource &m_source;
    Toolkit::DBLookupCombo *m_types[4] = {};
    QPlainTextEdit *m_addresses[2] = {};
    QLineEdit *m_phones[2] = {};
    bool m_editing = false;
};
