/*
 * Answers the data rules' requests about the open record window: finding controls by name,
 * changing their state, text or binding, refreshing counters and running named routines. Each call
 * starts from the current TFSub, and without one it does nothing or gives an empty answer. The
 * index from dataset fields to control names is shared by the whole program and belongs to one
 * form at a time. Binding a control through bindControl drops that index, and the next field
 * question builds it again.
 */
#include "SubFormServices.h"

#include "RecordEntrySteps.h"
#include "TFSub.h"

#include "foundation/ErrorReport.h"
#include "screens/record/AddressPhoneLocks.h"
#include "screens/record/KindForm.h"
#include "screens/record/KindFormSetUp.h"
#include "screens/record/LeaveMarkControls.h"
#include "screens/record/TabFilters.h"
#include "screens/record/processes/SubProcessMenus.h"
#include "screens/record/handlers/FormHandlers.h"
#include "screens/record/FormSources.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataAware.h"
#include "toolkit/DataSource.h"
#include "toolkit/FormHelpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace {

// The names already reported as missing, so each is reported once.
QSet<QString> &reported()
{
    static QSet<QString> names;
    return names;
}

// The bound controls of the open kind form by "DATASET.FIELD", the first in page order; the
// rules ask for several fields at every scroll of a child list, so the form is walked once and
// again only after a control was bound anew.
struct FieldControls
{
    // A QPointer, so it turns null when the form is deleted. A new form at the same address is
    // then not taken for the old one.
    QPointer<TKindForm> form;
    QHash<QString, QString> names;
};

FieldControls &fieldControls()
{
    static FieldControls index;
    return index;
}

QString fieldKey(const QString &dataSet, const QString &field)
{
    // Upper case on both sides makes the match ignore case: "TStaff" and "FullName" give
    // "TSTAFF.FULLNAME".
    return dataSet.toUpper() + QLatin1Char('.') + field.toUpper();
}

// A page not made yet answers from its declaration: its controls are bound as declared until
// they are made.
const QHash<QString, QString> &fieldControlsOf(TKindForm &form)
{
    FieldControls &index = fieldControls();
    if (index.form != &form) {
        index.form = &form;
        index.names.clear();
        for (int tab = 1; tab <= form.pageCount(); ++tab) {
            // Asking for the widgets of such a page is avoided, so looking up a field does not
            // depend on the page being built. The declared keys are stored as they come and must
            // already have the form fieldKey gives.
            if (!form.isPageBuilt(tab)) {
                for (const auto &[key, name] : form.pageBindings(tab))
                    if (!index.names.contains(key))
                        index.names.insert(key, name);
                continue;
            }
            for (QWidget *widget : form.page(tab)->findChildren<QWidget *>()) {
                // Widgets without a data source or dataset have no key to be found by and are left
                // out. The cast is dynamic because DataAware is a separate base beside QWidget.
                const auto *aware = dynamic_cast<Toolkit::DataAware *>(widget);
                if (!aware || !aware->dataSource() || !aware->dataSource()->dataSet())
                    continue;
                const QString key = fieldKey(aware->dataSource()->dataSet()->name(), aware->dataField());
                if (!index.names.contains(key))
                    index.names.insert(key, widget->objectName());
            }
        }
    }
    return index.names;
}

} // namespace

QWidget *SubFormServices::find(const QString &control) const
{
    TFSub *window = TFSub::instance();
    if (!window)
        return nullptr;
    // Every control request passes through here, so a wrong name in a rule shows up as one error
    // message while the rule itself carries on with null.
    QWidget *found = window->component(control);
    if (!found) {
        // The form's name is part of the key, so a control missing from two forms is reported once
        // for each. "FSub" stands in while no kind form is loaded.
        const QString form = window->kindForm() ? window->kindForm()->objectName() : QStringLiteral("FSub");
        const QString key = form + QLatin1Char('.') + control.toUpper();
        if (!reported().contains(key)) {
            reported().insert(key);
            TovrinCommon::CallError(TovrinCommon::routineErrorText(
                QStringLiteral("SubForm.Controls"),
                QStringLiteral("The form %1 has no control %2").arg(form, control)));
        }
    }
    return found;
}

void SubFormServices::setControlEnabled(const QString &control, bool enabled)
{
    if (QWidget *widget = find(control))
        widget->setEnabled(enabled);
}

void SubFormServices::setControlVisible(const QString &control, bool visible)
{
    if (QWidget *widget = find(control))
        widget->setVisible(visible);
}

void SubFormServices::setControlColour(const QString &control, Colour colour)
{
    QWidget *widget = find(control);
    if (!widget)
        return;
    switch (colour) {
    // Disabled is a state and not a colour, so it goes through the check box helper; the other two
    // only paint the control.
    case Colour::Disabled: Toolkit::setCheckBoxEnabled(widget, false); break;
    case Colour::Shared: Toolkit::setControlColour(widget, QColor(0xE0, 0xF0, 0xFF)); break;
    case Colour::Window: Toolkit::setControlColour(widget, widget->palette().color(QPalette::Base)); break;
    }
}

bool SubFormServices::controlChecked(const QString &control) const
{
    // A missing control or one that is not a button answers false, the same as an unchecked box.
    const auto *box = qobject_cast<QAbstractButton *>(find(control));
    return box && box->isChecked();
}

void SubFormServices::setControlChecked(const QString &control, bool checked)
{
    auto *box = qobject_cast<QAbstractButton *>(find(control));
    // Stopping at an equal state matters because clicked is emitted below: a click handler that
    // leads back here with the same value ends instead of going round again.
    if (!box || box->isChecked() == checked)
        return;
    box->setChecked(checked);
    // Set from a rule, the box still runs its own click handler, as a user's click would.
    emit box->clicked(checked);
}

void SubFormServices::setControlText(const QString &control, const QString &text)
{
    QWidget *widget = find(control);
    // A data control bound to no field only shows the text: as an edit of its own it would
    // fall back to its (empty) field at once.
    const auto *aware = dynamic_cast<Toolkit::DataAware *>(widget);
    // With a null pointer the blocker does nothing, so a control bound to a field still sends its
    // change signals and the edit reaches the dataset. The block lasts until the end of the
    // method.
    const QSignalBlocker quiet(aware && aware->dataField().isEmpty() ? widget : nullptr);
    // The first matching type decides. Text editors take the text as plain, so markup in it is not
    // interpreted, and a widget of another type stays unchanged.
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *line = qobject_cast<QLineEdit *>(widget))
        line->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        plain->setPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(widget))
        rich->setPlainText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
}

void SubFormServices::bindControl(const QString &control, const QString &dataSource)
{
    auto *aware = dynamic_cast<Toolkit::DataAware *>(find(control));
    // An empty source name unbinds the control.
    if (aware)
        aware->setDataSource(dataSource.isEmpty() ? nullptr : RecordForms::formSource(dataSource));
    // Clearing the form is enough: fieldControlsOf then sees a different form and walks it anew.
    // Without this, controlOfField could go on naming the control by its earlier binding.
    fieldControls().form = nullptr;
}

QString SubFormServices::controlOfField(const QString &dataSet, const QString &field) const
{
    TFSub *window = TFSub::instance();
    TKindForm *form = window ? window->kindForm() : nullptr;
    // Gives the control's object name, which the other methods here accept. Empty when no form is
    // open or no control is bound to the field.
    return form ? fieldControlsOf(*form).value(fieldKey(dataSet, field)) : QString();
}

QString SubFormServices::payrollFieldControls(const QString &key) const
{
    return Custom::PayrollFieldControls(key);
}

void SubFormServices::setLookupList(const QString &control, Engine::DataSet *rows, const QString &keyField,
                                    const QStringList &columns)
{
    // A missing control has been reported by find already; one that is not a lookup combo is left
    // as it is.
    auto *combo = qobject_cast<Toolkit::DBLookupCombo *>(find(control));
    if (!combo)
        return;
    combo->setLookupField(keyField);
    combo->setLookupDataSet(rows);
    combo->setSelectedColumns(columns);
}

bool SubFormServices::pageLocked() const
{
    TFSub *window = TFSub::instance();
    TKindForm *form = window ? window->kindForm() : nullptr;
    if (!form)
        return false;
    // Judges the page now in front, by the kind and its tab number. With no form open the answer
    // above is false, so the page counts as not locked.
    return !Custom::tabMayChange(form->kind(), window->activePageTag());
}

int SubFormServices::activePageTag() const
{
    TFSub *window = TFSub::instance();
    return window ? window->activePageTag() : 0;
}

bool SubFormServices::listGridFiltered() const
{
    return false; // the list filters come with the main window's lists
}

void SubFormServices::UpdateCounter(int mode)
{
    if (TFSub *window = TFSub::instance())
        window->UpdateCounter(mode);
}

void SubFormServices::UpdateSubCounter(int tab)
{
    // The window's own child navigator is passed along, so the count belongs to the list that
    // navigator drives.
    if (TFSub *window = TFSub::instance())
        window->UpdateSubCounter(tab, window->NavigatorSub(), 0);
}

void SubFormServices::DisplayAttachNbr()
{
    if (TFSub *window = TFSub::instance())
        window->DisplayAttachNbr();
}

void SubFormServices::DisplayAttachSubNbr(int tab)
{
    if (TFSub *window = TFSub::instance())
        window->DisplayAttachSubNbr(tab);
}

void SubFormServices::TabFilterChange(const QString &handler)
{
    Custom::TabFilterChange(handler);
}

namespace {

// The record-kind routines the rules call by name, beside the entry steps.
struct NamedRoutine
{
    const char *name;
    void (*run)(TFSub &window, const QVariantList &arguments);
};
// Names are compared exactly, including case. An entry here is reached only when neither the entry
// steps nor the form's handlers have taken the same name.
const NamedRoutine NamedRoutines[] = {
    {"Custom.AllowControl", [](TFSub &, const QVariantList &arguments) { Custom::AllowControl(arguments.value(0).toString()); }},
    {"Custom.TabPageSetup", [](TFSub &window, const QVariantList &) { Custom::TabSheetChange(window); }},
    {"Custom.LeaveCheckBoxesEnable",
     [](TFSub &, const QVariantList &arguments) { LeaveMarkControls::LeaveCheckBoxesEnable(arguments); }},
    {"Custom.LeaveStatusLabels", [](TFSub &, const QVariantList &) { LeaveMarkControls::LeaveStatusLabels(); }},
    {"Custom.SetLeavePanels", [](TFSub &, const QVariantList &) { LeaveMarkControls::SetLeavePanels(); }},
    {"Custom.SubProcessMenus", [](TFSub &, const QVariantList &) { Custom::SubProcessMenus(); }},
    {"Custom.AddressEditLock", [](TFSub &, const QVariantList &) { Custom::AddressEditLock(); }},
    {"Custom.PhoneEditLock", [](TFSub &, const QVariantList &) { Custom::PhoneEditLock(); }},
};

} // namespace

void SubFormServices::RecordKindRoutine(const QString &routine, const QVariantList &arguments)
{
    TFSub *window = TFSub::instance();
    if (!window)
        return;
    // The order decides who gets a name: entry steps first, then the open form's handlers, then
    // the table above. The first to accept it ends the search, so a routine runs once.
    if (RecordEntrySteps::run(*window, routine, arguments))
        return;
    if (window->kindForm() && FormHandlers::run(*window->kindForm(), routine, arguments))
        return;
    // A name that matches nothing here either passes without effect and without a message.
    for (const NamedRoutine &named : NamedRoutines)
        if (routine == QLatin1String(named.name)) {
            named.run(*window, arguments);
            return;
        }
}

void SubFormServices::installOnce()
{
    // Made on the first call and kept until the program ends, so the pointer handed to install
    // stays valid. Later calls install the same object again.
    static SubFormServices services;
    RecordWindowServices::install(&services);
}
