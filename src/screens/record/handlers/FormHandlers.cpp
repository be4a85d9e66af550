/*
 * Joins the controls of record forms to functions in the Custom namespace through one static table
 * of kind, control names, event and handler. wire walks the rows of the form's kind, asks the
 * finder for the named widgets, marks a found widget with a dynamic property for the event and
 * hands it to connectHandler, which connects a signal or installs a focus filter. When the event
 * comes, the handler runs inside TovrinCommon::Guarded under the name "form.control". Those
 * properties on the widgets are the sole memory of what is wired, so wire can run again as pages
 * are made. Beside the table, run maps routine names to functions, and install fills the hooks
 * through which other code opens the timesheet window and sets the leave panels.
 */
#include "FormHandlers.h"

#include "AddressPhoneHandlers.h"
#include "AreaHandlers.h"
#include "EmployeeHandlers.h"
#include "IncidentHandlers.h"

#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "screens/record/FormSources.h"
#include "screens/record/KindForm.h"
#include "screens/record/KindFormSetUp.h"
#include "screens/record/matrix/TFHazardMatrix.h"
#include "screens/record/timesheet/TFTimesheet.h"
#include "screens/record/window/RecordWindowRoutines.h"
#include "screens/record/window/TFSub.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataAware.h"
#include "toolkit/StepButtons.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTabWidget>

namespace FormHandlers {

namespace {

// Enter and Exit are served by an event filter, the others by signals. A new value needs a case in
// both propertyOf and connectHandler.
enum class Event { Enter, Exit, CloseUp, DropDown, Click, Step, TextEdited, Browse };

// A handler: the form, the control and, for a close-up, whether the user changed the choice.
using Handler = void (*)(TKindForm &, QWidget &, bool);

// One row of the table. The array behind controls lives as long as the Binding it was
// brace-initialised in, which suits a static table; a Binding built inside a function and copied
// out would point to a dead array.
struct Binding
{
    int kind;
    std::initializer_list<const char *> controls;
    Event event;
    Handler handler;
};

// An unchecked cast, so the table must name a control of the class its handler expects. For
// close-up, drop-down, click and text events connectHandler has already tested the class with
// qobject_cast; a Browse row is tested just for its action, so its control must be a QLineEdit by
// the table's own care.
template<typename T>
T &as(QWidget &widget)
{
    return *static_cast<T *>(&widget);
}

// Adapters from here on give Custom functions of differing signatures the one Handler shape a
// table row can hold. The flag matters only to actionCloseUp, personAtTime and step; the others
// leave it unnamed.
void showAddress(TKindForm &f, QWidget &w, bool) { Custom::ShowAddress(f, w); }
void showPhone(TKindForm &f, QWidget &w, bool) { Custom::ShowPhone(f, w); }
void changeSetParams(TKindForm &f, QWidget &w, bool) { Custom::ChangeSetParams(f, as<Toolkit::DBLookupCombo>(w)); }
void payrollCloseUp(TKindForm &, QWidget &, bool) { Custom::PayrollDBComboBoxCloseUp(); }
void prescriptionCheck(TKindForm &, QWidget &, bool) { Custom::PrescriptionActiveCheck(); }
void emailOther(TKindForm &f, QWidget &w, bool)
{
    // Read at the click and not at wiring, so a change of UserViewWhich takes effect without
    // wiring the form again.
    if (ShareState::instance().UserViewWhich != 4)
        Custom::EmailClickOther(f, w);
}
void mail(TKindForm &f, QWidget &w, bool) { Custom::btnMail1Click(f, w); }
void yesNo(TKindForm &f, QWidget &w, bool) { Custom::YesNoClick(f, as<QAbstractButton>(w)); }
void atTime(TKindForm &f, QWidget &, bool) { Custom::IconFormDisplayClick(f); }
void rtwAtTime(TKindForm &f, QWidget &, bool) { Custom::incBtnAtTimeDetailsClick(f); }
// Goes in pairs with cancelFilter, as hazardFilter does with cancelHazardFilter: one runs on
// drop-down, the other on close-up. The paired rows in the table must list the same combos, or a
// combo would get its filter without the call that cancels it.
void victimFilter(TKindForm &, QWidget &w, bool) { Custom::SetVictimFilter(as<Toolkit::DBLookupCombo>(w)); }
void cancelFilter(TKindForm &, QWidget &w, bool) { Custom::CancelContactFilter(as<Toolkit::DBLookupCombo>(w)); }
void hazardFilter(TKindForm &, QWidget &w, bool) { Custom::LinkedHazardFilter(as<Toolkit::DBLookupCombo>(w)); }
void cancelHazardFilter(TKindForm &, QWidget &w, bool) { Custom::CancelLinkedHazardFilter(as<Toolkit::DBLookupCombo>(w)); }
void actionCloseUp(TKindForm &, QWidget &w, bool changed) { Custom::incActionCloseup(as<Toolkit::DBLookupCombo>(w), changed); }
void personAtTime(TKindForm &f, QWidget &w, bool changed)
{
    // A list closed without a new choice does nothing here, whereas actionCloseUp passes the flag
    // on and leaves the decision to its function.
    if (changed)
        Custom::PersonAtTimeCloseUp(f.kind(), as<Toolkit::DBLookupCombo>(w));
}
void rtwHistory(TKindForm &, QWidget &w, bool)
{
    // QAbstractButton emits clicked after the state has toggled, so isChecked gives the new state.
    // Without the custom tables the click has no effect.
    if (TCustomTables *custom = TCustomTables::instance())
        custom->IncidentRTWHistoryHandle(as<QAbstractButton>(w).isChecked());
}
void hazardMatrix(TKindForm &, QWidget &w, bool) { Custom::HazardMatrixClick(w); }
void incidentMatrix(TKindForm &, QWidget &w, bool) { Custom::IncidentMatrixClick(w); }
void checkBox(TKindForm &f, QWidget &w, bool) { Custom::CheckBoxClick(f, as<QAbstractButton>(w)); }
void fileName(TKindForm &f, QWidget &w, bool) { Custom::UpdateFileNameInDS(f.kind(), as<QLineEdit>(w).text()); }
void fileDialog(TKindForm &f, QWidget &w, bool) { Custom::FileNameAfterDialog(f, as<QLineEdit>(w)); }
void fileImage(TKindForm &f, QWidget &, bool) { Custom::FileImageClick(f); }
void webAddress(TKindForm &f, QWidget &w, bool) { Custom::WebAddressClick(f, w); }
// A stepper's bottom click goes forward ("changed"), its top click back.
void step(TKindForm &f, QWidget &w, bool forward)
{
    if (forward)
        Custom::ChildRecordNext(f, w);
    else
        Custom::ChildRecordPrior(f, w);
}

// A control name may recur under several kinds, as btnView does under 9, 10 and 11, because wire
// compares the kind first. Within one kind a control may recur only with a different event: wire
// marks control and event together, so a second row for the same pair would be skipped. A name the
// finder does not know is passed over silently, so a misspelt one shows up just as a control that
// does nothing.
const Binding Bindings[] = {
    // Biography.
    {2, {"Memo1", "Memo2", "Memo3", "Memo4"}, Event::Enter, showAddress},
    {2, {"Edit1", "Edit2", "Edit3", "Edit4"}, Event::Enter, showPhone},
    {2, {"wwDBLookupCombo3", "wwDBLookupCombo4", "wwDBLookupCombo12", "wwDBLookupCombo25", "wwDBLookupCombo17",
         "wwDBLookupCombo18", "wwDBLookupCombo16", "wwDBLookupCombo21", "wwDBLookupCombo14", "wwDBLookupCombo22",
         "wwDBLookupCombo13", "wwDBLookupCombo19"},
     Event::CloseUp, changeSetParams},
    {2, {"wwDBLookupCombo7"}, Event::CloseUp, payrollCloseUp},
    {2, {"wwDBDateTimePicker11", "wwDBDateTimePicker12", "wwDBDateTimePicker16"}, Event::Exit, prescriptionCheck},
    {2, {"emlChildren", "emlCitizenship", "emlPassport", "emlVisa", "emlAllergy", "emlInoculation", "emlAilment",
         "emlDisability"},
     Event::Click, emailOther},
    {2, {"btnMail1", "btnMail2"}, Event::Click, mail},
    {2, {"sbPassport", "sbChildren", "sbVisa", "sbCitizenship", "sbAllergy", "sbAilment", "sbInoculation",
         "sbDisability"},
     Event::Step, step},
    // Hazards and incidents.
    {6, {"btnHzdMatrix"}, Event::Click, hazardMatrix},
    {7, {"btnIncMatrix"}, Event::Click, incidentMatrix},
    {7, {"incChkFirstAidAdministeredYes", "incChkFirstAidAdministeredNo", "incChkFollowupCareYes",
         "incChkFollowupCareNo", "incChkRTWInsurerNotifiedYes", "incChkRTWInsurerNotifiedNo",
         "incChkRTWCoordinatorAssignedYes", "incChkRTWCoordinatorAssignedNo"},
     Event::Click, yesNo},
    {7, {"IconFormDisplay"}, Event::Click, atTime},
    {7, {"incBtnAtTimeDetails"}, Event::Click, rtwAtTime},
    {7, {"incLookupCombo9", "incLookupComboRTWVictim", "incLookupCombo13"}, Event::DropDown, victimFilter},
    {7, {"incLookupCombo9", "incLookupComboRTWVictim", "incLookupCombo13"}, Event::CloseUp, cancelFilter},
    {7, {"incLookupCombo15"}, Event::DropDown, hazardFilter},
    {7, {"incLookupCombo15"}, Event::CloseUp, cancelHazardFilter},
    {7, {"incLookupCombo6"}, Event::CloseUp, actionCloseUp},
    {7, {"incChkRTWIncInHistory"}, Event::Click, rtwHistory},
    {7, {"incLookupCombo4"}, Event::CloseUp, personAtTime},
    {7, {"sbBodyPart"}, Event::Step, step},
    // Committees: the incumbent's company close-up is bound by the set-up's close-ups.
    {9, {"comLookupCombo5"}, Event::CloseUp, personAtTime},
    {9, {"comFilenameEdit1"}, Event::TextEdited, fileName},
    {9, {"comFilenameEdit1"}, Event::Browse, fileDialog},
    {9, {"btnView"}, Event::Click, fileImage},
    // Areas.
    {10, {"DBCheckBox1", "DBCheckBox2", "areCheckBox1"}, Event::Click, checkBox},
    {10, {"areFilenameEdit1"}, Event::TextEdited, fileName},
    {10, {"areFilenameEdit1"}, Event::Browse, fileDialog},
    {10, {"btnView"}, Event::Click, fileImage},
    {10, {"areBtn1"}, Event::Click, webAddress},
    // Company structure.
    {11, {"Memo1", "Memo2"}, Event::Enter, showAddress},
    {11, {"Edit1", "Edit2"}, Event::Enter, showPhone},
    {11, {"wwDBLookupCombo3", "wwDBLookupCombo4", "wwDBLookupCombo12", "wwDBLookupCombo25"}, Event::CloseUp,
     changeSetParams},
    {11, {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"}, Event::Click, checkBox},
    {11, {"locFilenameEdit1"}, Event::TextEdited, fileName},
    {11, {"locFilenameEdit1"}, Event::Browse, fileDialog},
    {11, {"btnView"}, Event::Click, fileImage},
    {11, {"locBtn1"}, Event::Click, webAddress},
};

// Runs a handler on entering or leaving a control, as a user moves the focus; the focus coming
// back when a window closes is no entering.
class FocusHandler : public QObject
{
public:
    // Parented to the control, which deletes it, so the bare new in connectHandler needs no other
    // owner. The form is held by reference and must stay valid as long as the control can receive
    // focus events.
    FocusHandler(TKindForm &form, QWidget &control, Event event, Handler handler)
        : QObject(&control)
        , m_form(form)
        , m_control(control)
        , m_event(event)
        , m_handler(handler)
    {
        control.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Any event but Enter is taken as leaving, so this class is meant to be made for Enter and
        // Exit alone.
        const QEvent::Type wanted = m_event == Event::Enter ? QEvent::FocusIn : QEvent::FocusOut;
        // This test must come before the cast below, which is valid just for focus events.
        if (event->type() != wanted)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The rule holds in both directions: switching to another window or opening a popup over
        // the control is no leaving either, so an Exit handler does not run while the user is
        // still at work in the field.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        // An event filter sees the event before the control does, so the handler runs ahead of the
        // control's own focus processing.
        TovrinCommon::Guarded(m_form.objectName() + QLatin1Char('.') + m_control.objectName(),
                              [this] { m_handler(m_form, m_control, false); });
        // The event must go on to the control; returning true would swallow it, and the control
        // would miss its own gain or loss of focus.
        return false;
    }

private:
    TKindForm &m_form;
    QWidget &m_control;
    Event m_event;
    Handler m_handler;
};

// A separate property for each event lets one control carry several handlers. A shared name would
// make the first wired event block the rest.
const char *propertyOf(Event event)
{
    switch (event) {
    case Event::Enter: return "handlerEnterWired";
    case Event::Exit: return "handlerExitWired";
    case Event::CloseUp: return "handlerCloseUpWired";
    case Event::DropDown: return "handlerDropDownWired";
    case Event::Click: return "handlerClickWired";
    case Event::Step: return "handlerStepWired";
    case Event::TextEdited: return "handlerTextWired";
    case Event::Browse: return "handlerBrowseWired";
    }
    // The switch returns for all eight values, so this line just gives the function a return on
    // every path.
    return "";
}

// The lambda made here is copied into the connections and outlives the call. Its references name
// the form and the control themselves, not this call's parameters. The control, or an object that
// is the control, serves as the connection's context, so the connection ends when the control is
// destroyed.
void connectHandler(TKindForm &form, QWidget &control, Event event, Handler handler)
{
    // A failure the handler does not report itself is reported with the form's and control's
    // names; the form stays usable.
    const auto run = [&form, &control, handler](bool flag) {
        TovrinCommon::Guarded(form.objectName() + QLatin1Char('.') + control.objectName(),
                              [&] { handler(form, control, flag); });
    };
    switch (event) {
    case Event::Enter:
    case Event::Exit:
        new FocusHandler(form, control, event, handler);
        break;
    case Event::CloseUp:
        // The signal's own flag reaches the handler, so run is connected directly; the other
        // events wrap it to supply a fixed value. A control of another class simply gets no
        // connection.
        if (auto *combo = qobject_cast<Toolkit::DBLookupCombo *>(&control))
            QObject::connect(combo, &Toolkit::DBLookupCombo::closeUp, combo, run);
        break;
    case Event::DropDown:
        if (auto *combo = qobject_cast<Toolkit::DBLookupCombo *>(&control))
            QObject::connect(combo, &Toolkit::DBLookupCombo::dropDown, combo, [run] { run(false); });
        break;
    case Event::Click:
        // clicked comes from the user or from click(), not from setChecked, so ticking a box from
        // data does not run its handler.
        if (auto *button = qobject_cast<QAbstractButton *>(&control))
            QObject::connect(button, &QAbstractButton::clicked, button, [run] { run(false); });
        break;
    case Event::Step:
        if (auto *stepper = qobject_cast<Toolkit::StepButtons *>(&control)) {
            QObject::connect(stepper, &Toolkit::StepButtons::topClicked, stepper, [run] { run(false); });
            QObject::connect(stepper, &Toolkit::StepButtons::bottomClicked, stepper, [run] { run(true); });
        }
        break;
    case Event::TextEdited:
        // textEdited is not emitted by setText, so loading a record's file name into the edit does
        // not write it back to the data set.
        if (auto *edit = qobject_cast<QLineEdit *>(&control))
            QObject::connect(edit, &QLineEdit::textEdited, edit, [run] { run(false); });
        break;
    case Event::Browse:
        // The action must already exist under the control, named "browse", when the form is wired;
        // one added later is not picked up.
        if (auto *browse = control.findChild<QAction *>(QStringLiteral("browse")))
            QObject::connect(browse, &QAction::triggered, &control, [run] { run(false); });
        break;
    }
}

// The incident person combo adds a typed person through its own handler.
void wireVictimNotInList(Toolkit::DBLookupCombo &combo)
{
    // Set on every call; just the connection below is limited to the first one.
    combo.setProperty("notInListHandler", QStringLiteral("IncidentVictimNotInList"));
    if (combo.property("victimNotInListWired").toBool())
        return;
    // A second connection would run the handler twice for one typed name.
    combo.setProperty("victimNotInListWired", true);
    // The answer goes back through accept while the signal is being emitted, so the connection has
    // to stay direct: a queued one would write after the sender had read it.
    QObject::connect(&combo, &Toolkit::DBLookupCombo::notInList, &combo,
                     [&combo](const QString &text, bool *accept) { Custom::IncidentVictimNotInList(combo, text, *accept); });
}

} // namespace

// Everything done for a table row, including a stepper's tag and the release of the inherit boxes
// from their data source, happens on the first wiring of that control and event and is not
// repeated later.
void wire(int kind, TKindForm &form, const std::function<QWidget *(const QString &)> &control)
{
    for (const Binding &binding : Bindings) {
        if (binding.kind != kind)
            continue;
        for (const char *name : binding.controls) {
            QWidget *widget = control(QLatin1String(name));
            // A null widget belongs to a page not made yet and stays unmarked, so a later run can
            // still wire it. For example, incLookupCombo9 gets handlerDropDownWired from one row
            // and handlerCloseUpWired from the next: the first run connects both, a second run
            // neither.
            if (!widget || widget->property(propertyOf(binding.event)).toBool())
                continue;
            widget->setProperty(propertyOf(binding.event), true);
            connectHandler(form, *widget, binding.event, binding.handler);
            // Steppers add rows only where the page may be changed.
            if (binding.event == Event::Step)
                widget->setProperty("tag", Custom::tabMayChange(kind, form.pageOf(widget->objectName())) ? 0 : 1);
            // The location's inherit boxes are no field's: a click ticks them.
            if (kind == 11 && binding.handler == checkBox)
                if (auto *aware = dynamic_cast<Toolkit::DataAware *>(widget))
                    aware->setDataSource(nullptr);
        }
    }
    // Kept out of the table because notInList carries a text and an answer, which the Handler
    // shape cannot pass. The same combo also has a close-up row there.
    if (kind == 7)
        if (auto *victim = qobject_cast<Toolkit::DBLookupCombo *>(control(QStringLiteral("incLookupCombo4"))))
            wireVictimNotInList(*victim);
    // The tab widget has no matching Event value, so it is wired by hand with a property of its
    // own, following the same once-only rule.
    if (kind == 2)
        if (auto *leave = qobject_cast<QTabWidget *>(control(QStringLiteral("pcLeave")));
            leave && !leave->property("handlerChangeWired").toBool()) {
            leave->setProperty("handlerChangeWired", true);
            // currentChanged also fires when code switches the page. The window is looked up at
            // that moment, and without one nothing happens.
            QObject::connect(leave, &QTabWidget::currentChanged, leave, [] {
                if (TFSub *window = TFSub::instance())
                    Custom::TabSheetChange(*window);
            });
        }
}

// The result says whether the name was known, not whether the routine achieved anything. Missing
// arguments are tolerated: value() past the end gives an invalid QVariant, read as 0 or false, so
// an empty list calls DisplayAddressPhone with 0 and false. DisplayConsideration differs: it looks
// at the second argument alone, and when that is absent it takes true.
bool run(TKindForm &form, const QString &routine, const QVariantList &arguments)
{
    if (routine == QLatin1String("Custom.DisplayAddressPhone"))
        Custom::DisplayAddressPhone(form, arguments.value(0).toInt(), arguments.value(1).toBool());
    else if (routine == QLatin1String("Custom.DisplayConsideration"))
        Custom::DisplayConsideration(form, arguments.size() < 2 || arguments.at(1).toBool());
    else if (routine == QLatin1String("Custom.AreaContactControlSet"))
        Custom::AreaContactControlSet(form, arguments.value(0).toInt(), arguments.value(1).toBool(),
                                      arguments.value(2).toBool());
    else if (routine == QLatin1String("Custom.VictimStaffCheck"))
        Custom::VictimStaffCheck(form);
    else if (routine == QLatin1String("Custom.RTWVictimStaffCheck"))
        Custom::RTWVictimStaffCheck(form);
    else
        return false;
    return true;
}

namespace {

// The area form's timesheet window over the current area: shown modally, its rows written
// through the timesheet work cursor, the area's timesheet list read again afterwards.
void openTimesheet(const QVariantList &arguments)
{
    Engine::DataSet *shown = RecordForms::formDataSet(QStringLiteral("TAreaTimesheet"));
    Engine::DataSet *work = RecordForms::formDataSet(QStringLiteral("FAreaTimesheetWork"));
    Engine::DataSet *areas = RecordForms::formDataSet(QStringLiteral("FAreaLookup"));
    Engine::DataSet *area = RecordForms::formDataSet(QStringLiteral("TArea"));
    // The work cursor and the area lookup are required. The shown list and the current area are
    // optional and tested where they are used.
    if (!work || !areas)
        return;
    // Posts a half-edited row first, so that no edit is pending in the list while the window works
    // on timesheets through the other cursor.
    if (shown && shown->isActive() && shown->isEditing())
        shown->post();
    // Stands in for a missing first argument; 0 when there is no open area row to take a code
    // from.
    const qint64 current = area && area->isActive() && !area->isEmpty()
                               ? area->fieldByName(QStringLiteral("Code"))->asInteger()
                               : 0;
    TFTimesheet window(TFSub::instance());
    // Each default applies only when the list is too short to hold that argument. With the single
    // argument 12 the window gets area 12, the areaTimeframeUnit option and the text "Area".
    window.Execute(*work, *areas, arguments.value(0, current).toLongLong(),
                   arguments.value(1, int(OptionValues::integer(QStringLiteral("areaTimeframeUnit")))).toInt(),
                   arguments.value(2, QStringLiteral("Area")).toString());
    // Blocks until the window closes, which is why the refresh below can follow directly.
    window.exec();
    // The list is left alone if it is closed or has a row in editing again.
    if (shown && shown->isActive() && !shown->isEditing())
        shown->refresh();
}

} // namespace

void install()
{
    Custom::installRiskMatrix();
    // The window and its form are looked up at each call, so this can be installed before either
    // exists and does nothing while one is missing.
    RecordWindowRoutines::instance().SetLeavePanelHeights = [] {
        if (TFSub *window = TFSub::instance(); window && window->kindForm())
            Custom::SetLeavePanelHeights(*window->kindForm());
    };
    // The guard reports a failure while opening or running the window under the name given here.
    WindowOpeners::install(QStringLiteral("FTimesheet"), [](const QVariantList &arguments) {
        TovrinCommon::Guarded(QStringLiteral("TFTimesheet.Execute"), [&] { openTimesheet(arguments); });
    });
}

} // namespace FormHandlers
