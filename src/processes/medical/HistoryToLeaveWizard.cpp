/*
 * Moves medical history items into leave history through four steps: pick the types, map each to a
 * leave type, set the options, run the move. The wizard class builds the pages and decides whether
 * a step may be left; the work form holds three in-memory lists with the widgets over them and
 * passes the list work to HistoryMove. Preparing step 1 creates a new work form, so the later
 * steps depend on it having been prepared first. The data sources are asked for again at each use,
 * and the commit starts from ProcessChoice on the last step.
 */
#include "HistoryToLeaveWizard.h"

#include "processes/pages/PageWidgets.h"
#include "processes/wizard/WizardNavigator.h"

#include "data/modules/CustomTables.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "platform/Clock.h"
#include "shared/DataModule.h"
#include "shared/DataSetShare.h"
#include "toolkit/DataGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace PageWidgets;

namespace {

// A button's hint "Caption|Help": the caption on the button's tip, the help in the status tip.
void setHint(QPushButton *button, const QString &hint)
{
    // value() returns an empty string for a part that is not there, so a hint without a bar sets
    // the tip and clears the status tip. "Add|Add new entry to database" gives the tip "Add" and
    // the status text "Add new entry to database".
    const QStringList parts = hint.split(QLatin1Char('|'));
    button->setToolTip(parts.value(0));
    button->setStatusTip(parts.value(1));
}

QPushButton *panelButton(const char *name, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    return button;
}

// The program's custom modules: the lists, the work tables and the key cursors.
HistoryToLeaveSources programSources()
{
    // There is no success flag: each return hands back what was found so far, and the callers test
    // medicalTypes and cursors themselves before using them.
    HistoryToLeaveSources found;
    TCustomTables *custom = TCustomTables::instance();
    if (!custom || !custom->secondModule() || !custom->database())
        return found;
    DataModule *second = custom->secondModule();
    found.medicalTypes = custom->component(QStringLiteral("QMedAction"));
    // The cast gives null both when the component is missing and when it is not an Engine::Table;
    // either way the cursors stay empty below.
    auto *leaveTypes = dynamic_cast<Engine::Table *>(custom->component(QStringLiteral("QAccrualType")));
    Engine::DataSet *durations = custom->component(QStringLiteral("QCourseDur"));
    Engine::DataSet *actions = custom->component(QStringLiteral("QIncAction"));
    for (const char *name : {"FStaffLeaveWork", "FIncidentActionWork", "FMedicalHistoryWork"})
        if (Engine::DataSet *work = second->component(QLatin1String(name)))
            found.refreshAfter << work;
    if (Engine::DataSet *leave = custom->component(QStringLiteral("TStaffLeave")))
        found.refreshAfter << leave;
    // Without all three data sets the cursors stay empty: step 2 then fills in no leave types and
    // ProcessChoice returns false. The type list and the tables to refresh are still handed back.
    if (!leaveTypes || !durations || !actions)
        return found;
    found.cursors.emplace(HistoryMove::Cursors{*custom->database(), *leaveTypes, LeaveAccruals::cursorsOf(*custom),
                                               *durations, *actions});
    return found;
}

} // namespace

// ---- The work form ----

TFHistToLeaveHist::TFHistToLeaveHist()
{
    HistoryMove::defineTypeList(m_types);
    HistoryMove::defineItemsToMap(m_toMap);
    HistoryMove::defineMapping(m_mapping);
    // Reaching another leave type by scrolling runs the same step as clicking on it. The handler
    // holds this, so the destructor has to take it off again.
    m_mapping.afterScroll = [this](Engine::DataSet &) { gridMappedItemsClick(); };
}

// The order matters. The scroll handler goes first, so that nothing calls back into a form being
// torn down. The widgets are deleted here in the body because their grids read the member lists,
// which are destroyed only after the body has ended.
TFHistToLeaveHist::~TFHistToLeaveHist()
{
    m_mapping.afterScroll = {};
    delete m_typeGrid;
    delete m_panel;
}

void TFHistToLeaveHist::Execute(bool firstEntry)
{
    // The wizard clears its first-entry flag once the loss question of step 1 has been answered
    // with Yes, so coming back to step 1 arrives here with false.
    if (!firstEntry && !m_toMap.isActive())
        m_toMap.open();
}

void TFHistToLeaveHist::FillMedHistItems(Engine::DataSet &medicalTypes, bool tick)
{
    HistoryMove::FillMedHistItems(m_types, medicalTypes, tick);
}

void TFHistToLeaveHist::GridSelect(bool tick)
{
    HistoryMove::GridSelect(m_types, tick);
}

void TFHistToLeaveHist::AddItemsToMap()
{
    HistoryMove::AddItemsToMap(m_types, m_toMap, m_mapping);
    // Called for its side effect: the first call creates the buttons, and m_off is null until
    // then. The calls in FillLveHistItems and the button handlers are there for the same reason.
    Panel1();
    m_off->setEnabled(!m_toMap.isEmpty());
    showLeaveTypes();
}

void TFHistToLeaveHist::FillLveHistItems(Engine::DataSet &leaveTypes)
{
    HistoryMove::FillLveHistItems(m_mapping, leaveTypes);
    Panel1();
    showLeaveTypes();
}

// Needs the panel to exist, since it uses the buttons and the grid without a null test; both
// callers run Panel1() first. A list that was never opened counts as having no leave types.
void TFHistToLeaveHist::showLeaveTypes()
{
    const bool any = m_mapping.isActive() && !m_mapping.isEmpty();
    m_mappingGrid->setVisible(any);
    m_off->setVisible(any);
    m_on->setVisible(any);
    m_delete->setEnabled(any);
}

// The mappings are read from the list with its controls disabled, so that the grid does not follow
// the reading. The local struct enables them again in its destructor, which runs after the result
// has been formed and also when the commit throws; without it a failed move would leave the grid
// frozen.
HistoryMove::Result TFHistToLeaveHist::CommitToActiveData(const HistoryMove::Cursors &cursors, const QDate &ignoreBefore,
                                                          const QDate &payrolledOn)
{
    m_toMap.disableControls();
    struct Resume
    {
        Engine::MemTable &list;
        ~Resume() { list.enableControls(); }
    } resume{m_toMap};
    return HistoryMove::CommitToActiveData(cursors, HistoryMove::mappingsOf(m_toMap, m_mapping),
                                           {ignoreBefore, payrolledOn});
}

// The names run against intuition: btnOff, shown as "<", maps the current history type to the
// current leave type, and btnOn, shown as ">", takes a mapping away.
void TFHistToLeaveHist::btnOffClick()
{
    HistoryMove::mapCurrent(m_toMap, m_mapping);
    Panel1();
    m_off->setEnabled(!m_mapping.isEmpty());
    m_on->setEnabled(true);
}

void TFHistToLeaveHist::btnOnClick()
{
    HistoryMove::removeCurrent(m_toMap);
    Panel1();
    m_off->setEnabled(true);
    // With two types mapped, removing one leaves the button enabled; removing the second disables
    // it, as nothing is left to unmap.
    m_on->setEnabled(HistoryMove::anyMapped(m_toMap));
}

void TFHistToLeaveHist::btnAddClick()
{
    // The list can still be closed here, because step 2 fills it only when the sources supply
    // cursors.
    if (!m_mapping.isActive())
        m_mapping.open();
    HistoryMove::addLeaveType(m_mapping);
    Panel1();
    m_mappingGrid->setVisible(true);
    m_off->setVisible(true);
    m_on->setVisible(true);
    m_delete->setEnabled(true);
}

void TFHistToLeaveHist::btnDeleteClick()
{
    HistoryMove::deleteLeaveType(m_mapping);
    if (m_mapping.isEmpty()) {
        Panel1();
        m_delete->setEnabled(false);
        m_off->setVisible(false);
    }
}

// This is reached from a focus change signal, and an exception must not travel through Qt's event
// handling, hence the Guarded call around the post. A list that is closed or not being edited has
// nothing to post.
void TFHistToLeaveHist::gridMappedItemsExit()
{
    if (m_mapping.isActive() && m_mapping.isEditing())
        TovrinCommon::Guarded(QStringLiteral("TFHistToLeaveHist.gridMappedItemsExit"), [this] { m_mapping.post(); });
}

void TFHistToLeaveHist::gridMappedItemsClick()
{
    // Reached from a cell click and from the list's afterScroll. While a leave type is being
    // edited the step is skipped, so the list of types to map does not move during typing.
    if (m_toMap.isActive() && m_mapping.isActive() && !m_mapping.isEditing())
        HistoryMove::followLeaveType(m_toMap, m_mapping);
}

Toolkit::DataGrid *TFHistToLeaveHist::gridMedHistItems()
{
    // Built at the first call and kept. It has no parent until placeOn puts it on a page, but the
    // form still deletes it. Only the tick column can be edited.
    if (!m_typeGrid) {
        m_typeGrid = makeGrid(m_types, {column("selFlag", QStringLiteral("Move?"), 40, false, Toolkit::ColumnKind::Check),
                                        column("MedicalHistTypeName", QStringLiteral("Medical History Type"), 200, true)});
        m_typeGrid->setObjectName(QStringLiteral("gridMedHistItems"));
    }
    return m_typeGrid;
}

QWidget *TFHistToLeaveHist::Panel1()
{
    // The panel is built once; later calls return the same widget, so its connections are made
    // only once.
    if (m_panel)
        return m_panel;
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("Panel1"));
    // Both columns are read-only, so a mapping changes through the arrow buttons and not by
    // typing. The leave type grid below is left editable, as new names are typed there.
    m_toMapGrid = makeGrid(m_toMap, {column("MedicalHistTypeName", QStringLiteral("Medical History Type"), 140, true),
                                     column("MappedValue", QStringLiteral("Mapped To"), 130, true)});
    m_toMapGrid->setObjectName(QStringLiteral("gridItemsToMap"));
    m_mappingGrid = makeGrid(m_mapping, {column("LeaveTypeName", QStringLiteral("Leave Type"), 240)});
    m_mappingGrid->setObjectName(QStringLiteral("gridMappedItems"));
    m_off = panelButton("btnOff", QStringLiteral("<"));
    m_on = panelButton("btnOn", QStringLiteral(">"));
    m_add = panelButton("btnAdd", QStringLiteral("+"));
    m_delete = panelButton("btnDelete", QStringLiteral("-"));
    setHint(m_add, AddHint);
    setHint(m_delete, DeleteHint);
    m_off->setToolTip(QStringLiteral("Map"));
    m_on->setToolTip(QStringLiteral("Remove mapping"));
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(m_off);
    arrows->addWidget(m_on);
    arrows->addStretch();
    auto *leaveSide = new QVBoxLayout;
    auto *leaveButtons = new QHBoxLayout;
    leaveButtons->addWidget(m_add);
    leaveButtons->addWidget(m_delete);
    leaveButtons->addStretch();
    leaveSide->addLayout(leaveButtons);
    leaveSide->addWidget(m_mappingGrid);
    // Only this layout is given the panel. Adding the grids and the nested layouts to it makes the
    // panel the parent of all the widgets, so deleting the panel deletes them too.
    auto *layout = new QHBoxLayout(m_panel);
    layout->addWidget(m_toMapGrid, 1);
    layout->addLayout(arrows);
    layout->addLayout(leaveSide, 1);
    // Each connection names the sending widget as its context and so ends with it. The destructor
    // deletes the panel while the form is still alive, which keeps the captured this valid.
    QObject::connect(m_off, &QPushButton::clicked, m_off, [this] { btnOffClick(); });
    QObject::connect(m_on, &QPushButton::clicked, m_on, [this] { btnOnClick(); });
    QObject::connect(m_add, &QPushButton::clicked, m_add, [this] { btnAddClick(); });
    QObject::connect(m_delete, &QPushButton::clicked, m_delete, [this] { btnDeleteClick(); });
    QObject::connect(m_mappingGrid, &Toolkit::DataGrid::cellClicked, m_mappingGrid, [this] { gridMappedItemsClick(); });
    // The signal covers the whole application, so both ends of the change are tested. A cell being
    // edited has its focus in a child of the grid, hence isAncestorOf: going from a cell editor to
    // the grid itself is no exit, going from it to the "+" button is.
    QObject::connect(qApp, &QApplication::focusChanged, m_mappingGrid, [this](QWidget *old, QWidget *now) {
        const auto inGrid = [this](QWidget *widget) {
            return widget && (widget == m_mappingGrid || m_mappingGrid->isAncestorOf(widget));
        };
        if (inGrid(old) && !inGrid(now))
            gridMappedItemsExit();
    });
    return m_panel;
}

// ---- The wizard type ----

HistoryToLeaveWizard::HistoryToLeaveWizard(SourcesProvider sources) : m_sources(std::move(sources)) {}

// The work form has to go before the pages. Its grid and panel were made children of the pages by
// placeOn, so deleting a page first would delete them and the form would then delete them a second
// time.
HistoryToLeaveWizard::~HistoryToLeaveWizard()
{
    m_form.reset();
    qDeleteAll(m_pages);
}

HistoryToLeaveSources HistoryToLeaveWizard::sources() const
{
    return m_sources ? m_sources() : programSources();
}

bool HistoryToLeaveWizard::pageText(int page, PageText &text) const
{
    // The entries stand in step order and are picked by the 1-based page number, so their number
    // has to match pageCount().
    static const QList<PageText> texts{
        {QStringLiteral("Choose Medical History Types"),
         QStringLiteral("Select the Medical History Types that will be moved to Leave History.  ")},
        {QStringLiteral("Map Medical History Items with Leave History Items"),
         QStringLiteral("Click on the + button to add new Leave Types.  Then map the Leave Types to the original "
                        "corresponding Medical History Types by highlighting a Leave Type and a Medical History "
                        "Type and clicking on the left-arrow button.  Please ensure all Medical History Types "
                        "have been mapped before moving to the next step.")},
        {QStringLiteral("Process options"), QStringLiteral("Please select your options before continuing.")},
        {QStringLiteral("Update Now"),
         QStringLiteral("Press the Process button to calculate and perform the move of Medical History Items to "
                        "Leave History")},
    };
    return pageTextOf(texts, page, text);
}

void HistoryToLeaveWizard::buildPages()
{
    // PreparePage calls this at every step; pages already built are kept, together with the
    // options chosen on them.
    if (!m_pages.isEmpty())
        return;
    m_pages = makePages(pageCount(), QStringLiteral("pgWzdMedHist%1"));
    // Takes a 1-based step number and hides the PageWidgets function of the same name. The cast
    // holds because makePages gives each page a QVBoxLayout.
    auto layoutOf = [this](int page) { return static_cast<QVBoxLayout *>(m_pages.at(page - 1)->layout()); };

    // Step 1: All and None over the type grid, which is placed below them.
    auto *boxes = new QHBoxLayout;
    auto *group = new QButtonGroup(m_pages.at(0));
    m_all = new QRadioButton(QStringLiteral("All"));
    m_none = new QRadioButton(QStringLiteral("None"));
    m_all->setChecked(true);
    for (QRadioButton *box : {m_all, m_none}) {
        group->addButton(box);
        boxes->addWidget(box);
        // clicked also comes when the button is already chosen, so pressing All again ticks the
        // rows that were unticked by hand. The form is looked up at the click and not captured,
        // because step 1 replaces it.
        QObject::connect(box, &QRadioButton::clicked, box, [this, box] {
            if (m_form)
                m_form->GridSelect(box == m_all);
        });
    }
    boxes->addStretch();
    layoutOf(1)->addLayout(boxes);

    // Step 3: the options.
    auto *options = new QGridLayout;
    m_ignoreBefore = datePicker("dtIgnoreBefore");
    m_payrolledOn = datePicker("dtPayrolledOn");
    auto *blankNote = new QLabel(QStringLiteral("Leave blank if you wish to move all history items"));
    blankNote->setStyleSheet(QStringLiteral("color: red;"));
    options->addWidget(new QLabel(QStringLiteral("1. Ignore history items before")), 0, 0);
    options->addWidget(m_ignoreBefore, 0, 1);
    options->addWidget(blankNote, 1, 1);
    options->addWidget(new QLabel(QStringLiteral("2. Mark leave items as payrolled on")), 2, 0);
    options->addWidget(m_payrolledOn, 2, 1);
    layoutOf(3)->addLayout(options);
    layoutOf(3)->addStretch();

    // Step 4: the move.
    auto *click = new QLabel(QStringLiteral("Click the Process Button to start the Process"));
    click->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    m_process = new QPushButton(QStringLiteral("Process"));
    m_process->setObjectName(QStringLiteral("btnMedHistProcess"));
    auto *exitNote = new QLabel(QStringLiteral("If you exit without processing, no changes will be reflected"));
    exitNote->setStyleSheet(QStringLiteral("color: red;"));
    layoutOf(4)->addWidget(click);
    layoutOf(4)->addWidget(m_process);
    layoutOf(4)->addWidget(exitNote);
    layoutOf(4)->addStretch();
}

// Dropping the form also removes its widgets from the pages. Until step 1 makes a new one,
// AllowTabChangeCustom lets every move pass and ProcessChoice returns false.
void HistoryToLeaveWizard::Initialise(WizardNavigator &wizard)
{
    Q_UNUSED(wizard)
    m_form.reset();
    // The pickers do not exist before the first buildPages(). The payroll date needs no clearing,
    // as step 3 sets it at each entry.
    if (m_ignoreBefore)
        clearDate(m_ignoreBefore);
}

void HistoryToLeaveWizard::PreparePage(WizardNavigator &wizard, int page)
{
    buildPages();
    switch (page) {
    case 1: {
        // A new work form at every entry: its type list filled afresh.
        m_form = std::make_unique<TFHistToLeaveHist>();
        m_form->Execute(wizard.globals().WizardFirstEntry);
        // The radio buttons belong to the page and outlive the work form, so a new type list
        // starts with the choice made before.
        if (Engine::DataSet *types = sources().medicalTypes)
            m_form->FillMedHistItems(*types, m_all->isChecked());
        // Replacing the form above deleted the former grid, which took itself off the page, so the
        // page holds one grid at a time.
        placeOn(m_pages.at(0), m_form->gridMedHistItems());
        break;
    }
    case 2: {
        const HistoryToLeaveSources data = sources();
        if (data.cursors)
            m_form->FillLveHistItems(data.cursors->leaveTypes);
        placeOn(m_pages.at(1), m_form->Panel1());
        break;
    }
    case 3:
        // Set at every entry to step 3, so a date picked on an earlier visit is replaced by today;
        // the ignore-before date is kept.
        m_payrolledOn->setDate(Clock::today());
        break;
    default:
        break;
    }
}

// Case 1 stands between steps 1 and 2, case 2 between steps 2 and 3. A refusal with a reason fills
// message; when the user declines the loss question, message is left alone, since the question has
// already been on the screen.
bool HistoryToLeaveWizard::AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message)
{
    if (!m_form)
        return true;
    switch (index) {
    case 1: {
        if (!HistoryMove::anyTicked(m_form->memMedHistItems())) {
            message = NoItemText;
            return false;
        }
        // Asked on every move from step 1, whose entry made a new work form: the types to map are
        // built again each time, so that a return to step 1 still has something to map.
        QVariant unused;
        if (TovrinCommon::DisplayDialog(0, QString(), LossText, LossQuestion, QString(), false, unused)
            != int(DialogResult::Yes))
            return false;
        // Has to run before step 2 is shown, because the check in case 2 and the panel both work
        // on the list built here.
        m_form->AddItemsToMap();
        wizard.globals().WizardFirstEntry = false;
        return true;
    }
    case 2:
        if (!HistoryMove::allMapped(m_form->memItemsToMap())) {
            message = UnmappedText;
            return false;
        }
        return true;
    default:
        return true;
    }
}

bool HistoryToLeaveWizard::ProcessChoice(WizardNavigator &wizard)
{
    // activeIndex() counts from 0, so 3 is step 4, while the page numbers elsewhere in this class
    // count from 1.
    if (wizard.activeIndex() != 3 || !m_form)
        return false;
    const HistoryToLeaveSources data = sources();
    if (!data.cursors)
        return false;
    HistoryMove::Result result;
    // A failure is kept as text and reported only after the work tables have been refreshed, so
    // they are up to date behind the message.
    QString failed;
    try {
        result = m_form->CommitToActiveData(*data.cursors, pickedDate(m_ignoreBefore), pickedDate(m_payrolledOn));
    } catch (const std::exception &failure) {
        failed = failureText(failure);
    }
    // Runs after a failure as well as after a success. Tables that are closed stay closed.
    for (Engine::DataSet *work : data.refreshAfter)
        if (work->isActive())
            work->refresh();
    if (!failed.isEmpty()) {
        TovrinCommon::CallError(failed);
        return false;
    }
    // True when anything was changed: no items moved but two leave types added gives true, while
    // nothing moved and nothing added gives false without an error message.
    return result.moved > 0 || result.newLeaveTypes > 0;
}

// The work form stays alive after closing, until Initialise, the next step 1 or the destructor
// lets it go.
void HistoryToLeaveWizard::Close(WizardNavigator &wizard)
{
    Q_UNUSED(wizard)
}
