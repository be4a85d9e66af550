/*
 * Connects the leave and pay controls of two record forms to the LeaveMarks rules and shows the
 * rules' answers on screen. wire attaches the handlers to whatever pages exist and marks each
 * control with a property, so it can run again after another page is made without connecting
 * twice. A click on a mark box goes to the rules with the current leave row; the marks are then
 * read back from that row and decide which boxes are enabled and how the status symbols look. The
 * three public routines refresh the same displays from outside, taking the marks from a passed
 * list or from the boxes themselves. Data sets are looked up through TCustomTables at the moment
 * of use, and a missing one ends the action quietly.
 */
#include "LeaveMarkControls.h"

#include "KindForm.h"
#include "KindForms.h"

#include "data/leave/LeaveMarks.h"
#include "data/modules/CustomTables.h"
#include "foundation/ErrorReport.h"
#include "toolkit/DBCheckBox.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataSource.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace LeaveMarkControls {

namespace {

using Toolkit::DBCheckBox;

constexpr int BiographyKind = 2;
constexpr int MonetaryKind = 5;
constexpr const char *MarkTagProperty = "leaveMarkTag";

// The mark boxes and their Tags, in Tag order.
constexpr const char *MarkBoxes[] = {"DBCheckBox8", "DBCheckBox9", "DBCheckBox10", "DBCheckBox11", "DBCheckBox12"};

// The status marks beside the leave list: caption and symbol label.
struct StatusMark
{
    const char *caption;
    const char *captionName;
    const char *symbolName;
    // A pointer to member lets one loop in showStatus pick the right state for each row of the
    // table.
    LeaveMarks::MarkState LeaveMarks::StatusStates::*state;
};
const StatusMark StatusMarks[] = {
    {"Approved", "lbllveApproved", "lbllveApproved1", &LeaveMarks::StatusStates::approval},
    {"Taken", "lbllveTaken", "lbllveTaken1", &LeaveMarks::StatusStates::taken},
    {"Payrolled", "lbllvePayrolled", "lblLvePayrolled1", &LeaveMarks::StatusStates::payrolled},
};

// What the options show of the leave page, part by part.
struct ShownPart
{
    const char *name;
    bool LeaveMarks::PanelVisibility::*shown;
};
const ShownPart ShownParts[] = {
    {"Panel48", &LeaveMarks::PanelVisibility::approvalPanel},
    {"lbllveApproved", &LeaveMarks::PanelVisibility::approvalMark},
    {"lbllveApproved1", &LeaveMarks::PanelVisibility::approvalMark},
    {"Panel49", &LeaveMarks::PanelVisibility::takenPanel},
    {"lbllveTaken", &LeaveMarks::PanelVisibility::takenMark},
    {"lbllveTaken1", &LeaveMarks::PanelVisibility::takenMark},
    {"Panel51", &LeaveMarks::PanelVisibility::payrolledPanel},
    {"lbllvePayrolled", &LeaveMarks::PanelVisibility::payrolledMark},
    {"lblLvePayrolled1", &LeaveMarks::PanelVisibility::payrolledMark},
};

// Returns nullptr when the module, the source or its data set is missing, so callers need one test
// only.
Engine::DataSet *sourceSet(const char *source)
{
    TCustomTables *module = TCustomTables::instance();
    Toolkit::DataSource *found = module ? module->dataSource(QLatin1String(source)) : nullptr;
    return found ? found->dataSet() : nullptr;
}

Engine::DataSet *staffWork()
{
    TCustomTables *module = TCustomTables::instance();
    DataModule *second = module ? module->secondModule() : nullptr;
    return second ? second->component(QStringLiteral("FStaffWork")) : nullptr;
}

// A control of a page already made; nullptr otherwise (asking would make the page).
template<typename T>
T *built(const TKindForm &form, const char *name)
{
    // Page number 0 counts as not found. The page test must come before control(), which would
    // otherwise create the page as a side effect.
    const int tab = form.pageOf(QLatin1String(name));
    return tab && form.isPageBuilt(tab) ? qobject_cast<T *>(form.control(QLatin1String(name))) : nullptr;
}

// A widget the form's declaration does not name (the status marks, inner pages), wherever the
// page control is lent.
template<typename T>
T *unnamed(const TKindForm &form, const char *name)
{
    return form.PageControl1() ? form.PageControl1()->findChild<T *>(QLatin1String(name)) : nullptr;
}

TKindForm *biography()
{
    return Custom::KindForm(BiographyKind);
}

// The state's number minus one picks the look, so MarkState has to run from 1 to 3 in the order of
// the table: state 2 takes entry 1, the dark red cross. A new state needs a new entry here, or the
// index runs past the end.
void SetStatusMark(QLabel &caption, QLabel &symbol, LeaveMarks::MarkState state)
{
    static const struct
    {
        const char *text;
        QColor colour;
    } looks[] = {{"", Qt::gray}, {"\u2717", QColor(128, 0, 0)}, {"\u2713", QColor(0, 128, 0)}};
    const auto &look = looks[int(state) - 1];
    symbol.setText(QString::fromUtf8(look.text));
    for (QLabel *label : {&caption, &symbol}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, look.colour);
        label->setPalette(palette);
    }
}

void applyEnabling(const TKindForm &form, const LeaveMarks::Marks &marks)
{
    // An entry that cannot be edited keeps its boxes as they are.
    if (auto *leaveType = built<QWidget>(form, "wwDBLookupCombo49"); leaveType && !leaveType->isEnabled())
        return;
    const LeaveMarks::Enabling enabling = LeaveMarks::CheckBoxesEnable(marks, LeaveMarks::Options::current());
    // One entry per box in the order of MarkBoxes: the yes and no boxes of approval share one
    // answer, as do those of taken, and payrolled has a single box.
    const bool enabled[] = {enabling.approval, enabling.approval, enabling.taken, enabling.taken, enabling.payrolled};
    for (int i = 0; i < 5; ++i)
        if (QWidget *box = built<QWidget>(form, MarkBoxes[i]))
            box->setEnabled(enabled[i]);
}

// A mark whose caption or symbol is not there is skipped, so this may run before addStatusMarks
// has made the row.
void showStatus(const TKindForm &form, const LeaveMarks::Marks &marks)
{
    const LeaveMarks::StatusStates states = LeaveMarks::StatusLabels(marks, LeaveMarks::Options::current());
    for (const StatusMark &mark : StatusMarks) {
        auto *caption = unnamed<QLabel>(form, mark.captionName);
        auto *symbol = unnamed<QLabel>(form, mark.symbolName);
        if (caption && symbol)
            SetStatusMark(*caption, *symbol, states.*mark.state);
    }
}

DBCheckBox::Toggle LeaveCheckBoxClick(int tag)
{
    Engine::DataSet *leave = sourceSet("SStaffLeave");
    TKindForm *form = biography();
    if (!leave || !form)
        return DBCheckBox::Toggle::Refuse;
    // Stays false unless CheckBoxClick finishes and says yes, so a click that fails inside the
    // guard is refused like one the rules turn down.
    bool applied = false;
    TovrinCommon::Guarded(QStringLiteral("Custom.LeaveCheckBoxClick"),
                          [&] { applied = LeaveMarks::CheckBoxClick(tag, *leave, staffWork()); });
    if (!applied)
        return DBCheckBox::Toggle::Refuse;
    // Reads the marks from the row after the rule has run, not from the boxes, so the enabling and
    // the symbols follow what was really stored.
    const LeaveMarks::Marks marks = LeaveMarks::Marks::of(*leave);
    applyEnabling(*form, marks);
    showStatus(*form, marks);
    return DBCheckBox::Toggle::Handled;
}

// Works out the lost-time cost from the leave row's duration type, staff code and duration,
// together with the staff data set, and puts it in CostLostTime. The row is left in edit state:
// nothing here posts it.
void LostTimeButtonClick(const TKindForm &form)
{
    Engine::DataSet *leave = sourceSet("SStaffLeave");
    Engine::DataSet *staff = staffWork();
    if (!leave || !staff || !leave->isActive())
        return;
    TovrinCommon::Guarded(QStringLiteral("Custom.LostTimeButtonClick"), [&] {
        if (QWidget *edit = built<QWidget>(form, "edtBiogLostTime"))
            edit->setFocus();
        // The row has to be in edit state before the field is assigned.
        leave->edit();
        leave->fieldByName(QStringLiteral("CostLostTime"))
            ->setAsCurrency(LeaveMarks::LostTimeCost(*staff, leave->fieldByName(QStringLiteral("DurationType"))->asInteger(),
                                                     leave->fieldByName(QStringLiteral("StaffCode"))->asInteger(), false,
                                                     leave->fieldByName(QStringLiteral("Duration"))->asFloat()));
    });
}

// The status marks stand in a row above the leave list.
void addStatusMarks(const TKindForm &form)
{
    auto *list = unnamed<QWidget>(form, "pnlLeaveList");
    auto *column = list ? qobject_cast<QBoxLayout *>(list->layout()) : nullptr;
    // The first caption serves as the sign that the row already exists; without this test each
    // further wire call would add another row of marks.
    if (!column || unnamed<QLabel>(form, StatusMarks[0].captionName))
        return;
    auto *row = new QWidget(list);
    row->setObjectName(QStringLiteral("pnlLeaveStatusMarks"));
    auto *marks = new QHBoxLayout(row);
    marks->setContentsMargins(2, 0, 2, 0);
    for (const StatusMark &mark : StatusMarks) {
        auto *caption = new QLabel(QLatin1String(mark.caption), row);
        caption->setObjectName(QLatin1String(mark.captionName));
        auto *symbol = new QLabel(row);
        symbol->setObjectName(QLatin1String(mark.symbolName));
        // Reserves the width of a check mark plus 4 pixels, so the row does not shift when an
        // empty symbol turns into a mark.
        symbol->setMinimumWidth(symbol->fontMetrics().horizontalAdvance(QChar(0x2713)) + 4);
        marks->addWidget(caption);
        marks->addWidget(symbol);
        marks->addSpacing(12);
        SetStatusMark(*caption, *symbol, LeaveMarks::MarkState::Undecided);
    }
    marks->addStretch();
    column->insertWidget(0, row);
}

void wireLeave(const TKindForm &form)
{
    // Tags count from 1 and the box table from 0, so tag 1 belongs to DBCheckBox8 and tag 5 to
    // DBCheckBox12. Tags and table must keep the same order.
    for (int tag = LeaveMarks::ApprovedYesTag; tag <= LeaveMarks::PayrolledTag; ++tag) {
        auto *box = built<DBCheckBox>(form, MarkBoxes[tag - 1]);
        // The form's "tag" marks locked controls: the mark's Tag has a name of its own.
        if (!box || box->property(MarkTagProperty).toInt() == tag)
            continue;
        // An unset property reads as 0, which is no box's tag, so a new box passes the test above
        // and a wired one is skipped from now on.
        box->setProperty(MarkTagProperty, tag);
        box->setBeforeToggle([tag](bool) { return LeaveCheckBoxClick(tag); });
    }
    if (auto *button = built<QPushButton>(form, "btnBiogLostTime"); button && !button->property("wired").toBool()) {
        button->setProperty("wired", true);
        // The handler holds a reference to the form, so the form must exist for as long as the
        // button can be clicked. Passing the button as context ends the connection with it.
        QObject::connect(button, &QPushButton::clicked, button, [&form] { LostTimeButtonClick(form); });
    }
    // The first mark box stands for the whole leave page: once it is built, the status row can be
    // added.
    if (built<QWidget>(form, "DBCheckBox8"))
        addStatusMarks(form);
}

void wireRemuneration(const TKindForm &form)
{
    if (auto *super = built<DBCheckBox>(form, "cbRemSuper"); super && !super->property("wired").toBool()) {
        super->setProperty("wired", true);
        // The super box posts its row as soon as it is toggled.
        QObject::connect(super, &QCheckBox::clicked, super, [] {
            // The row is posted only while it is being edited; a click that left it in browse
            // state has nothing to store.
            if (Engine::DataSet *pay = sourceSet("SStaffRemuneration"); pay && pay->isEditing())
                TovrinCommon::Guarded(QStringLiteral("Custom.PostCheckBoxRecord"), [pay] { pay->post(); });
        });
    }
    auto *component = built<Toolkit::DBLookupCombo>(form, "wwDBLookupCombo1");
    if (!component || component->property("superWired").toBool())
        return;
    // Separate from the "wired" flag of the other controls, so this handler is tracked on its own.
    component->setProperty("superWired", true);
    QObject::connect(component, &Toolkit::DBLookupCombo::closeUp, component, [component](bool chosen) {
        // Fetched at each close-up instead of being captured when wiring, so the handler never
        // holds on to an old data set.
        Engine::DataSet *pay = sourceSet("SStaffRemuneration");
        if (!pay || !component->lookupDataSet())
            return;
        TovrinCommon::Guarded(QStringLiteral("Custom.RemComponentCloseUp"), [&] {
            LeaveMarks::RemComponentCloseUp(*component->lookupDataSet(), *pay, chosen);
        });
    });
}

} // namespace

void wire(const TKindForm &form)
{
    if (form.kind() == BiographyKind)
        wireLeave(form);
    else if (form.kind() == MonetaryKind)
        wireRemuneration(form);
}

// The last two entries change places, because Marks wants TakenNo before PayrolledFlag: a list of
// true, false, false, true, false means approved and payrolled, with the true at position 3 going
// to the fifth mark. Entries missing from a short list count as false.
void LeaveCheckBoxesEnable(const QVariantList &states)
{
    if (TKindForm *form = biography())
        applyEnabling(*form, {states.value(0).toBool(), states.value(1).toBool(), states.value(2).toBool(),
                              states.value(4).toBool(), states.value(3).toBool()});
}

// Takes the marks from the boxes as shown, unlike the click handler, which reads the row. A box
// whose page is not built counts as unchecked.
void LeaveStatusLabels()
{
    TKindForm *form = biography();
    if (!form)
        return;
    bool checked[5] = {};
    for (int i = 0; i < 5; ++i)
        if (auto *box = built<DBCheckBox>(*form, MarkBoxes[i]))
            checked[i] = box->isChecked();
    showStatus(*form, {checked[0], checked[1], checked[2], checked[3], checked[4]});
}

void SetLeavePanels()
{
    TKindForm *form = biography();
    if (!form)
        return;
    const LeaveMarks::PanelVisibility shown = LeaveMarks::LeavePanels(LeaveMarks::Options::current());
    for (const ShownPart &part : ShownParts)
        if (auto *widget = unnamed<QWidget>(*form, part.name))
            widget->setVisible(shown.*part.shown);
    auto *inner = unnamed<QTabWidget>(*form, "pcLeave");
    auto *status = unnamed<QWidget>(*form, "tsLeaveStatus");
    // The tab is found by its widget, not by a fixed number; indexOf gives -1 when the page is not
    // in this tab control, which the test above excludes.
    if (inner && status && inner->indexOf(status) >= 0)
        inner->setTabVisible(inner->indexOf(status), shown.statusPage);
}

} // namespace LeaveMarkControls
