#pragma once

// What the common data module needs of the address and phone windows and of the record windows'
// address and phone slots. The program installs the windows; tests install scripted doubles. The
// default shows nothing and answers Cancel, so no edit is ever confirmed without a window.

#include <QString>

namespace CommonData {

// Modal results of the windows.
inline constexpr int ModalOk = 1;
inline constexpr int ModalCancel = 2;

class SetEditWindows
{
public:
    virtual ~SetEditWindows() = default;

    // Shows the window over the address (phone) row the module's table is on, at the screen
    // position, modally; returns its modal result. Before it returns, the window hands its
    // controls' pending typing to the row.
    virtual int showAddress(int left, int top) { Q_UNUSED(left) Q_UNUSED(top) return ModalCancel; }
    virtual int showPhone(int left, int top) { Q_UNUSED(left) Q_UNUSED(top) return ModalCancel; }
    // The windows' widths, for callers that align a window's right edge with a control.
    virtual int addressWidth() const { return 0; }
    virtual int phoneWidth() const { return 0; }

    static SetEditWindows &instance();
    static void install(SetEditWindows *windows); // not owned; nullptr restores the default
};

// The slot controls of one record window, by component name: the address memos Memo1/Memo2, the
// phone edits Edit1/Edit2 and the type lookups wwDBLookupCombo1..4.
class SlotControls
{
public:
    virtual ~SlotControls() = default;

    virtual void setText(const QString &control, const QString &text) = 0;
    virtual void setReadOnly(const QString &control, bool readOnly) = 0;
    // What a type lookup shows (empty without a type).
    virtual QString lookupText(const QString &lookup) const = 0;
    // Enabled with the window colour, or disabled with the options' disabled colour.
    virtual void setSlotEnabled(const QString &control, bool enabled) = 0;
};

} // namespace CommonData
