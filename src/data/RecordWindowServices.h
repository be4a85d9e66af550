#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace Engine {
class DataSet;
}

// What the data-module rules need of the front record window and its form: controls by
// component name (state, colour, visibility, text, binding), the active page's Tag, the
// counters, the tab filters and the record-kind routines they ask for. The screens install the
// real one; the default does nothing, so the rules run without any window.
class RecordWindowServices
{
public:
    // The colours a rule asks for; the screens map them to the options' colours.
    enum class Colour { Window, Shared, Disabled };

    virtual ~RecordWindowServices() = default;

    virtual void setControlEnabled(const QString &control, bool enabled) { Q_UNUSED(control) Q_UNUSED(enabled) }
    virtual void setControlVisible(const QString &control, bool visible) { Q_UNUSED(control) Q_UNUSED(visible) }
    virtual void setControlColour(const QString &control, Colour colour) { Q_UNUSED(control) Q_UNUSED(colour) }
    virtual void setControlText(const QString &control, const QString &text) { Q_UNUSED(control) Q_UNUSED(text) }
    // A check box's state; setting it runs the box's own click handler, as a user's click would.
    virtual bool controlChecked(const QString &control) const { Q_UNUSED(control) return false; }
    virtual void setControlChecked(const QString &control, bool checked) { Q_UNUSED(control) Q_UNUSED(checked) }
    // Attaches a data-aware control to a data source; an empty source detaches and empties it.
    virtual void bindControl(const QString &control, const QString &dataSource) { Q_UNUSED(control) Q_UNUSED(dataSource) }
    // The control of a field on the current form (for colouring by field), empty when none.
    virtual QString controlOfField(const QString &dataSet, const QString &field) const
    {
        Q_UNUSED(dataSet) Q_UNUSED(field) return QString();
    }
    // A lookup combo's list: the rows, the field that holds the key and the columns shown, one
    // line each ("name\twidth\ttitle").
    virtual void setLookupList(const QString &control, Engine::DataSet *rows, const QString &keyField,
                               const QStringList &columns)
    {
        Q_UNUSED(control) Q_UNUSED(rows) Q_UNUSED(keyField) Q_UNUSED(columns)
    }
    // The payroll field-control list: the ';' list of the controls whose fields the payroll
    // connection of the key maps (each name followed by ';'), empty for an unknown key.
    virtual QString payrollFieldControls(const QString &key) const
    {
        Q_UNUSED(key) return QString();
    }
    // The page's editable group is locked for this user (its first control carries Tag 1).
    virtual bool pageLocked() const { return false; }

    // The Tag of the active page of the front record form (the tab number), 0 without one.
    virtual int activePageTag() const { return 0; }
    // The position of the active page of the front record form among its visible pages, counted
    // from 1; 0 without one.
    virtual int activeVisiblePage() const { return 0; }
    // The 1-based position of the last entry equal to the key in the program's tab-key list, -1
    // when it is not there.
    virtual int tabIndexOfKey(int key) const { Q_UNUSED(key) return -1; }
    // The current slot's list grid exists and has a filter text.
    virtual bool listGridFiltered() const { return false; }

    // TFSub counters: the main navigator (mode 1 the list grid's rows, 0 the table's records),
    // a tab's entries on the sub-navigator, the attachment counts.
    virtual void UpdateCounter(int mode) { Q_UNUSED(mode) }
    virtual void UpdateSubCounter(int tab) { Q_UNUSED(tab) }
    virtual void DisplayAttachNbr() {}
    virtual void DisplayAttachSubNbr(int tab) { Q_UNUSED(tab) }

    // A form's tab filter handler ("TFBiog.tbcLeaveTabFilterChange"), which filters its detail
    // table to the current main record and the chosen tab.
    virtual void TabFilterChange(const QString &handler) { Q_UNUSED(handler) }
    // A routine of the record-kind unit ("Custom.TabPageSetup", "Custom.AllowControl" ...).
    virtual void RecordKindRoutine(const QString &routine, const QVariantList &arguments)
    {
        Q_UNUSED(routine) Q_UNUSED(arguments)
    }

    // The installed services; never null.
    static RecordWindowServices &instance();
    static void install(RecordWindowServices *services); // not owned; nullptr restores the default
};
