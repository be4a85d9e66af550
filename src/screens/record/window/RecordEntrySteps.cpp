/*
 * Connects the record window's insert and delete commands to the record rules, and carries out the
 * window steps those rules name in return. install fills the shared routines with lambdas that
 * look up the data module and the open window at the time of the call. run matches a step by its
 * name and acts on the given window, mostly to choose the page and the control that takes the
 * focus.
 */
#include "RecordEntrySteps.h"

#include "RecordWindowRoutines.h"
#include "TFSub.h"

#include "data/modules/CustomTables.h"
#include "data/records/RecordRules.h"
#include "data/staffpay/StaffEntries.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/ScreenState.h"
#include "screens/record/KindForm.h"
#include "screens/record/KindFormSetUp.h"

#include <QTabWidget>

namespace RecordEntrySteps {

namespace {

bool canTakeFocus(const QWidget *widget)
{
    // isVisibleTo leaves out whether the window itself is on screen, so a control is accepted
    // before the window is shown. The TabFocus bit rules out controls that take the focus by mouse
    // only.
    return widget->isEnabled() && widget->isVisibleTo(widget->window()) && (widget->focusPolicy() & Qt::TabFocus);
}

// The first control of the panel, in tab order, that can take the focus.
QWidget *firstFocusable(QWidget *panel)
{
    if (!panel)
        return nullptr;
    // The focus chain is a ring through the whole window. The walk ends at the first widget
    // outside the panel, so the panel's controls must stand together in tab order to be found.
    for (QWidget *widget = panel->nextInFocusChain(); widget && widget != panel; widget = widget->nextInFocusChain()) {
        if (!panel->isAncestorOf(widget))
            break;
        if (canTakeFocus(widget))
            return widget;
    }
    return nullptr;
}

// A new row's page before its first entry: a hand-made employment entry is tied to no position,
// and a leave row is entered on the leave details.
void prepareNewRowPage(TKindForm &form, int tab)
{
    if (form.kind() == 3 && tab == 2)
        Custom::EmploymentControlsEditable(form, true);
    if (form.kind() == 2 && tab == 8)
        if (auto *leave = form.controlAs<QTabWidget>(QStringLiteral("pcLeave")); leave && leave->currentIndex() != 0)
            leave->setCurrentIndex(0);
}

// The page is prepared first, because switching the leave tab changes which controls are visible
// and so which one is found. Panels are tried in page order, and the focus stays put when none has
// a usable control.
void focusFirstEntry(TFSub &window, int tab)
{
    TKindForm *form = window.kindForm();
    if (!form)
        return;
    prepareNewRowPage(*form, tab);
    for (QWidget *panel : form->pagePanels(tab))
        if (QWidget *entry = firstFocusable(panel)) {
            entry->setFocus();
            return;
        }
}

// The employee form's header, from its fourth control, then the name panel.
void focusHeaderPanel(TFSub &window)
{
    TKindForm *form = window.kindForm();
    QWidget *page = form ? form->page(1) : nullptr;
    const QList<QWidget *> panels = form ? form->pagePanels(1) : QList<QWidget *>();
    if (!page || panels.isEmpty())
        return;
    for (QWidget *panel : panels) {
        const QList<QWidget *> controls = panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        // Only the first panel skips indexes 0 to 2: with five controls it tries 3 and 4, with
        // three or fewer the search moves on to the next panel. Only direct children count, not
        // controls nested deeper.
        for (qsizetype i = panel == panels.first() ? 3 : 0; i < controls.size(); ++i)
            if (canTakeFocus(controls.at(i))) {
                controls.at(i)->setFocus();
                return;
            }
    }
}

template<typename Rule>
void withModule(Rule rule)
{
    // Without the data module the rule is left out silently, so these routines can be called
    // before it exists.
    if (TCustomTables *module = TCustomTables::instance())
        rule(*module);
}

} // namespace

void install()
{
    RecordRules::install();
    RecordRules::services().TabCaption = [](int kind, int tab) { return TovrinCommon::tabOf(kind, tab).Caption; };
    RecordRules::services().CreateEmployment = &Custom::CreateEmployment;
    RecordWindowRoutines &routines = RecordWindowRoutines::instance();
    routines.NewRecord = [](Engine::DataSet &main) {
        withModule([&](TCustomTables &module) {
            // The flag is read when the user inserts, not when the routine is installed.
            RecordRules::NewRecord(module, main, ScreenState::instance().CreateTopLevelFlag);
        });
    };
    routines.DeleteRecord = [](Engine::DataSet &main) {
        withModule([&](TCustomTables &module) { RecordRules::DeleteRecord(module, main); });
    };
    routines.NewSubRecord = [](Engine::DataSet &child, qint64 mainCode, int tab) {
        withModule([&](TCustomTables &module) {
            // The kind comes from the window open at that moment, and is 0 when there is none.
            RecordRules::NewSubRecord(module, TFSub::instance() ? TFSub::instance()->kind() : 0, &child, true, tab,
                                      mainCode);
        });
    };
    routines.DeleteSubRecord = [](Engine::DataSet &child) {
        withModule([&](TCustomTables &module) { RecordRules::DeleteSubRecord(module, child); });
    };
}

bool run(TFSub &window, const QString &routine, const QVariantList &arguments)
{
    QTabWidget *pages = window.pageControl();
    if (routine == QLatin1String("Custom.ShowPageControl")) {
        if (pages)
            pages->show();
    } else if (routine == QLatin1String("Custom.ShowFirstPage")) {
        if (pages && pages->count() > 0)
            pages->setCurrentIndex(0);
    } else if (routine == QLatin1String("Custom.PanelEnable")) {
        Custom::PanelEnable(arguments.value(0).toInt(), arguments.value(1).toInt(), nullptr);
    } else if (routine == QLatin1String("Custom.FocusFirstEntry")) {
        focusFirstEntry(window, arguments.value(0).toInt());
    } else if (routine == QLatin1String("Custom.FocusHeaderPanel")) {
        focusHeaderPanel(window);
    } else {
        // False lets RecordKindRoutine in SubFormServices go on to the form handlers. A known step
        // returns true even when it had nothing to act on, such as a window without pages.
        return false;
    }
    return true;
}

} // namespace RecordEntrySteps
