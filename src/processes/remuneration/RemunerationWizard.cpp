/*
 * Runs a five-step wizard that changes remuneration for many employees at once. The pages collect
 * the options, the ticked employees and the changes per component; step 4 turns these into a
 * result list through ProcessRemUpdate, and step 5 writes the ticked result rows through
 * CommitToActiveData. A work form holds the two lists and their grids for one run, while the pages
 * and their buttons outlive it and are reused by the next run. PreparePage builds the pages if
 * they do not exist yet and remembers the navigator, which the click handlers use later.
 */
#include "RemunerationWizard.h"

#include "processes/Processes.h"
#include "processes/keys/KeyBlock.h"
#include "processes/pages/PageWidgets.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/WizardNavigator.h"

#include "data/modules/CustomTables.h"
#include "data/staffpay/Remuneration.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "platform/Clock.h"
#include "shared/DataModule.h"
#include "shared/DataSetShare.h"
#include "toolkit/DataGrid.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace RemunerationBulk;
using namespace PageWidgets;

namespace {

// The program's custom modules: the lists, the work cursors and the key cursors.
RemunerationSources programSources()
{
    // Cursors that cannot be found stay out of the result instead of raising an error, so the
    // callers test each pointer they need before using it.
    RemunerationSources found;
    TCustomTables *custom = TCustomTables::instance();
    if (!custom || !custom->secondModule())
        return found;
    DataModule *second = custom->secondModule();
    found.components = custom->component(QStringLiteral("QRemComp"));
    found.calc = custom->component(QStringLiteral("FStaffRemunerationCalc"));
    found.shownStaff = custom->component(QStringLiteral("TStaff"));
    found.staffWork = second->component(QStringLiteral("FStaffWork"));
    // The commit needs a Table, not just any DataSet; dynamic_cast gives null when the component
    // is missing or of another type, and ProcessChoice then refuses to run.
    found.remuneration = dynamic_cast<Engine::Table *>(second->component(QStringLiteral("FStaffRemunerationWork")));
    found.database = custom->database();
    const KeyBlock::ProgramCursors keys = KeyBlock::programCursors();
    found.checkKey = keys.checkKey;
    found.counters = keys.counters;
    // Opening or refreshing here means that each call of sources() without a provider works on
    // current data. The shown staff cursor and the key check cursor are not in the list and keep
    // their state. The cast of the remuneration table is needed because a braced list in a
    // range-for must have a single element type.
    for (Engine::DataSet *cursor : {found.components, found.staffWork, found.calc, found.counters,
                                    static_cast<Engine::DataSet *>(found.remuneration)})
        if (cursor)
            TovrinCommonShare::OpenOrRefresh(*cursor);
    return found;
}

} // namespace

// ---- The work form ----

TFprocRemuneration::TFprocRemuneration()
{
    // Both lists get their fields here, before a grid with columns on those fields can be made;
    // the lists themselves are opened later, by the wizard's steps.
    defineComponentList(m_items);
    defineResultList(m_processed);
}

// The grids display m_items and m_processed, so they are deleted in the body, while those members
// still exist. A grid that was never asked for is null, and deleting null does nothing.
TFprocRemuneration::~TFprocRemuneration()
{
    delete m_itemGrid;
    delete m_processedGrid;
}

// Makes the grid on the first call and hands back the same one afterwards. The form keeps
// ownership even while the grid sits on a wizard page.
Toolkit::DataGrid *TFprocRemuneration::gridRemItemPick()
{
    if (m_itemGrid)
        return m_itemGrid;
    const QString percent = QStringLiteral("%");
    const QString dollars = QStringLiteral("$");
    m_itemGrid = makeGrid(m_items, {column("Check", QStringLiteral("Chg?"), 40, false, Toolkit::ColumnKind::Check),
                                    column("ComponentName", QStringLiteral("Component"), 243, true),
                                    column("BasePercent", percent, 40), column("BaseDol", dollars, 70),
                                    column("OnCostPercent", percent, 40), column("OnCostDol", dollars, 70),
                                    column("FBTPercent", percent, 40), column("FBTDol", dollars, 70)});
    m_itemGrid->setObjectName(QStringLiteral("gridRemItemPick"));
    // Three pairs of columns have the same "%" and "$" headings, and only the band above tells
    // them apart. Bands name their columns by field, so a renamed field has to change here as well
    // as in the column list.
    m_itemGrid->setBands({{QStringLiteral("Chg?"), {QStringLiteral("Check"), QStringLiteral("ComponentName")}},
                          {QStringLiteral("Base Chg"), {QStringLiteral("BasePercent"), QStringLiteral("BaseDol")}},
                          {QStringLiteral("On Cost Chg"), {QStringLiteral("OnCostPercent"), QStringLiteral("OnCostDol")}},
                          {QStringLiteral("FBT Change"), {QStringLiteral("FBTPercent"), QStringLiteral("FBTDol")}}});
    return m_itemGrid;
}

Toolkit::DataGrid *TFprocRemuneration::gridRemProcessed()
{
    if (m_processedGrid)
        return m_processedGrid;
    // SuperAmount has no column although RecomputeTotal counts it, so for an entry with super the
    // Total shown can be more than the visible figures explain.
    m_processedGrid = makeGrid(m_processed, {column("selFlag", QStringLiteral(" "), 24, false, Toolkit::ColumnKind::Check),
                                             column("FullName", QStringLiteral("Full Name"), 120, true),
                                             column("ModelType", QStringLiteral("C/N?"), 50, true),
                                             column("ComponentName", QStringLiteral("Component"), 110, true),
                                             column("EffectiveOn", QStringLiteral("Effective On"), 76, false,
                                                    Toolkit::ColumnKind::Date),
                                             column("ExpiryDate", QStringLiteral("Expiry Date"), 76, false,
                                                    Toolkit::ColumnKind::Date),
                                             column("Amount", QStringLiteral("Amount"), 64),
                                             column("OnCost", QStringLiteral("On Cost"), 48),
                                             column("FBT", QStringLiteral("FBT"), 50),
                                             column("Total", QStringLiteral("Total"), 64, true)});
    m_processedGrid->setObjectName(QStringLiteral("gridRemProcessed"));
    return m_processedGrid;
}

// ---- The wizard type ----

RemunerationWizard::RemunerationWizard(SourcesProvider sources) : m_sources(std::move(sources)) {}

// The form goes first because its destructor deletes the grids, which have been placed on the
// pages. A widget deleted before its parent leaves the parent's child list; in the reverse order
// the pages could delete the grids and the form would then delete them again.
RemunerationWizard::~RemunerationWizard()
{
    m_form.reset();
    qDeleteAll(m_pages);
}

// A provider given to the constructor replaces the program's modules entirely. The result is not
// kept: each step asks again, so it does not hold pointers from an earlier step.
RemunerationSources RemunerationWizard::sources() const
{
    return m_sources ? m_sources() : programSources();
}

bool RemunerationWizard::pageText(int page, PageText &text) const
{
    // The texts stand in page order, so a page added or moved in buildPages needs the same change
    // here. No widget is touched, so the texts can be read before the pages are built.
    static const QList<PageText> texts{
        {QStringLiteral("Bulk Change Options"),
         QStringLiteral("Options to select the type of update, whether to retain modified entries for historical "
                        "purposes, and what expiry and effective date periods to use")},
        {QStringLiteral("Choose employees"),
         QStringLiteral("Select the employees for whom remuneration entries are to be processsed for")},
        {QStringLiteral("Choose components"),
         QStringLiteral("Select the remuneration components to use and specify the percentage or dollar changes "
                        "required to each component")},
        {QStringLiteral("View and make changes"),
         QStringLiteral("View the results of processing of remuneration changes and make any further individual "
                        "changes if necessary")},
        {QStringLiteral("Update Now"),
         QStringLiteral("Press the Process button to commit changes for remuneration live changes or modelling "
                        "entry creation")},
    };
    return pageTextOf(texts, page, text);
}

void RemunerationWizard::buildPages()
{
    // The pages are built once; a second build would add every control again and lose the user's
    // choices.
    if (!m_pages.isEmpty())
        return;
    m_pages = makePages(pageCount(), QStringLiteral("pgWzdRemuneration%1"));

    // Step 1: the options.
    auto *options = new QGridLayout;
    // Radio buttons with the same parent exclude one another by default. Without a group for each
    // question, choosing "Yes" for removal would clear "Live Change". The groups are children of
    // the page and are deleted with it.
    auto *type = new QButtonGroup(m_pages.at(0));
    m_modelling = new QRadioButton(QStringLiteral("Modelling"));
    m_live = new QRadioButton(QStringLiteral("Live Change"));
    m_modelling->setObjectName(QStringLiteral("rbRemModelling"));
    m_live->setObjectName(QStringLiteral("rbRemLive"));
    type->addButton(m_modelling);
    type->addButton(m_live);
    m_modelling->setChecked(true);
    auto *remove = new QButtonGroup(m_pages.at(0));
    m_no = new QRadioButton(QStringLiteral("No"));
    m_yes = new QRadioButton(QStringLiteral("Yes"));
    m_no->setObjectName(QStringLiteral("rbRemRemoveNo"));
    m_yes->setObjectName(QStringLiteral("rbRemRemoveYes"));
    remove->addButton(m_no);
    remove->addButton(m_yes);
    m_no->setChecked(true);
    m_warning = new QLabel(WarningText);
    m_warning->setObjectName(QStringLiteral("lblRemWarning"));
    m_warning->setStyleSheet(QStringLiteral("color: red;"));
    // Hidden to match the defaults, Modelling and No; showWarning reveals it only for Modelling
    // together with Yes.
    m_warning->hide();
    m_expiry = datePicker("dtRemExpiry");
    m_effective = datePicker("dtRemEffective");
    options->addWidget(new QLabel(QStringLiteral("1. Please select update type")), 0, 0);
    options->addWidget(m_modelling, 0, 1);
    options->addWidget(m_live, 0, 2);
    options->addWidget(new QLabel(QStringLiteral("2. Remove previous entries?")), 1, 0);
    options->addWidget(m_no, 1, 1);
    options->addWidget(m_yes, 1, 2);
    options->addWidget(m_warning, 2, 0, 1, 3);
    options->addWidget(new QLabel(QStringLiteral("3. Assign expiry date of")), 3, 0);
    options->addWidget(m_expiry, 3, 1, 1, 2);
    options->addWidget(new QLabel(QStringLiteral("4. New effective date of")), 4, 0);
    options->addWidget(m_effective, 4, 1, 1, 2);
    // The cast is unchecked: it relies on makePages giving each page a QVBoxLayout, as do the same
    // casts for the later steps.
    static_cast<QVBoxLayout *>(m_pages.at(0)->layout())->addLayout(options);
    static_cast<QVBoxLayout *>(m_pages.at(0)->layout())->addStretch();
    // The clicked signal comes from the user's click and not from setChecked, so code that sets
    // one of these buttons has to call showWarning itself.
    for (QRadioButton *box : {m_modelling, m_live, m_no, m_yes})
        QObject::connect(box, &QRadioButton::clicked, box, [this] { showWarning(); });

    // Step 2: the employees; the selector's grid is placed below the boxes.
    auto *staffBoxes = new QHBoxLayout;
    auto *staffGroup = new QButtonGroup(m_pages.at(1));
    m_staffAll = new QRadioButton(QStringLiteral("All"));
    m_staffNone = new QRadioButton(QStringLiteral("None"));
    m_staffGrid = new QRadioButton(QStringLiteral("From Grid Highlighted"));
    for (QRadioButton *box : {m_staffAll, m_staffNone, m_staffGrid}) {
        staffGroup->addButton(box);
        staffBoxes->addWidget(box);
        QObject::connect(box, &QRadioButton::clicked, box, [this, box] { staffChoice(box); });
    }
    staffBoxes->addStretch();
    static_cast<QVBoxLayout *>(m_pages.at(1)->layout())->addLayout(staffBoxes);

    // Step 3: the components.
    auto *itemBoxes = new QHBoxLayout;
    auto *itemGroup = new QButtonGroup(m_pages.at(2));
    m_itemsAll = new QRadioButton(QStringLiteral("All"));
    m_itemsNone = new QRadioButton(QStringLiteral("None"));
    m_itemsAll->setChecked(true);
    for (QRadioButton *box : {m_itemsAll, m_itemsNone}) {
        itemGroup->addButton(box);
        itemBoxes->addWidget(box);
        // The form is looked up at the time of the click, since every run has a new one and there
        // is none before step 3 is first prepared.
        QObject::connect(box, &QRadioButton::clicked, box, [this, box] {
            if (m_form)
                GridSelect(m_form->memRemItemPick(), box == m_itemsAll);
        });
    }
    itemBoxes->addStretch();
    static_cast<QVBoxLayout *>(m_pages.at(2)->layout())->addLayout(itemBoxes);

    // Step 5: the update.
    m_process = new QPushButton(QStringLiteral("Process"));
    m_process->setObjectName(QStringLiteral("btnRemProcess"));
    m_pages.at(4)->layout()->addWidget(new QLabel(QStringLiteral("Update Now")));
    m_pages.at(4)->layout()->addWidget(m_process);
    static_cast<QVBoxLayout *>(m_pages.at(4)->layout())->addStretch();
}

void RemunerationWizard::showWarning()
{
    // Yes combined with Modelling is the case in which the commit deletes the employee's existing
    // modelling entries of the component, not just the entry a row stands for.
    m_warning->setVisible(m_modelling->isChecked() && m_yes->isChecked());
}

RemunerationBulk::Options RemunerationWizard::options() const
{
    // Before the pages are built there are no buttons to read, and the defaults apply: modelling,
    // nothing removed, no dates.
    if (!m_live)
        return {};
    // The values follow the member order of Options: live, removePrevious, expiry, effective. Two
    // neighbours of the same type swapped here would still compile.
    return {m_live->isChecked(), m_yes->isChecked(), pickedDate(m_expiry), pickedDate(m_effective)};
}

void RemunerationWizard::PreparePage(WizardNavigator &wizard, int page)
{
    buildPages();
    m_wizard = &wizard;
    switch (page) {
    case 1:
        // Only a missing expiry date triggers the defaults, so dates already picked survive a
        // return to step 1. The new entry starts the day after the old one ends: on 30 June the
        // expiry becomes 30 June and the effective date 1 July.
        if (!pickedDate(m_expiry).isValid()) {
            const QDate today = Clock::today();
            m_expiry->setDate(today);
            m_effective->setDate(today.addDays(1));
        }
        break;
    case 2:
        prepareEmployees(wizard);
        break;
    case 3:
        prepareComponents(wizard);
        break;
    case 4:
        prepareResults(wizard);
        break;
    default:
        break;
    }
}

void RemunerationWizard::prepareEmployees(WizardNavigator &wizard)
{
    TFEmployeeSelector &selector = wizard.employeeSelector();
    // The selector's table opens empty when it is made: a list without rows is filled.
    const bool fresh = selector.memStaffSelector().recordCount() == 0;
    if (fresh)
        selector.Execute();
    const WizardNavigator::Globals &globals = wizard.globals();
    // The last matching test wins. A data code selects the highlighted grid rows and no data code
    // selects None, but a wizard started from the main window ends on None in either case, with
    // the grid choice hidden. setChecked does not emit clicked, so staffChoice does not run here.
    if (wizard.DataCode().isEmpty())
        m_staffNone->setChecked(true);
    m_staffGrid->setVisible(!globals.WizardFromMain);
    if (!wizard.DataCode().isEmpty())
        m_staffGrid->setChecked(true);
    if (globals.WizardFromMain)
        m_staffNone->setChecked(true);
    // The selection is retrieved only for a newly filled list. On a later visit the list is just
    // placed on the page again, which leaves the user's ticks alone.
    if (fresh && wizard.work())
        selector.RetrieveSelectedStaff(wizard.DataCode(), Processes::currentKindGrid(), m_pages.at(1), *wizard.work());
    else
        selector.list().placeOn(m_pages.at(1));
}

void RemunerationWizard::staffChoice(QRadioButton *box)
{
    // The buttons outlive a run, and Close clears m_wizard, so a click without a navigator or its
    // work query does nothing.
    if (!m_wizard || !m_wizard->work())
        return;
    TFEmployeeSelector &selector = m_wizard->employeeSelector();
    selector.RetrieveSelectedStaff(m_wizard->DataCode(), Processes::currentKindGrid(), m_pages.at(1), *m_wizard->work());
    if (box == m_staffAll)
        selector.GridSelect(true);
    else if (box == m_staffNone)
        selector.GridSelect(false);
    else
        selector.RetrieveSelectedStaff(m_wizard->DataCode(), Processes::currentKindGrid(), m_pages.at(1),
                                       *m_wizard->work());
}

QList<qint64> RemunerationWizard::tickedStaff(WizardNavigator &wizard) const
{
    TFEmployeeSelector *selector = wizard.existingEmployeeSelector();
    // Asks for the existing selector so that a mere query does not create one; without a selector
    // the empty list makes AllowTabChangeCustom refuse to go on.
    return selector ? selector->tickedStaff() : QList<qint64>();
}

void RemunerationWizard::prepareComponents(WizardNavigator &wizard)
{
    Q_UNUSED(wizard)
    if (!m_form)
        m_form = std::make_unique<TFprocRemuneration>();
    Engine::MemTable &items = m_form->memRemItemPick();
    // An open list means it was already filled in this run, so ticks and changes survive a return
    // to step 3. Without a components cursor the list stays open but empty, and
    // AllowTabChangeCustom then finds no ticked component.
    if (!items.isActive()) {
        items.open();
        if (Engine::DataSet *components = sources().components)
            FillRemItems(items, *components);
        // The button may still show None from an earlier run, whereas FillRemItems has just ticked
        // every row.
        m_itemsAll->setChecked(true);
    }
    Toolkit::DataGrid *grid = m_form->gridRemItemPick();
    // The same grid is prepared on every visit, and without this the handlers would pile up. It
    // removes every receiver of the grid's cellClicked, so any other handler for that signal has
    // to be connected afterwards.
    QObject::disconnect(grid, &Toolkit::DataGrid::cellClicked, nullptr, nullptr);
    QObject::connect(grid, &Toolkit::DataGrid::cellClicked, grid, [this](int, const QString &field) {
        // Step 4 hides Next when it finds nothing to process; clicking a tick box here brings it
        // back so that the user can try another choice of components.
        if (field.compare(QLatin1String("Check"), Qt::CaseInsensitive) == 0 && m_wizard && !m_wizard->nextVisible())
            m_wizard->setNextVisible(true);
    });
    placeOn(m_pages.at(2), grid);
}

void RemunerationWizard::prepareResults(WizardNavigator &wizard)
{
    // The form is needed for both lists; prepareComponents creates it and fills the component
    // list.
    if (!m_form)
        prepareComponents(wizard);
    const RemunerationSources data = sources();
    Engine::MemTable &processed = m_form->memRemProcessed();
    int rows = 0;
    QString failed;
    try {
        // Runs on each visit to step 4, with the employees, components and options as they stand
        // at that moment. Without the work query or the staff cursor, rows stays 0 and the page
        // reports that there is nothing to process.
        if (wizard.work() && data.staffWork)
            rows = ProcessRemUpdate(*wizard.work(), m_form->memRemItemPick(), processed, tickedStaff(wizard),
                                    *data.staffWork, options());
    } catch (const std::exception &failure) {
        failed = failureText(failure);
        rows = 0;
    }
    m_nothingToProcess = rows == 0;
    if (rows == 0) {
        // A failure may leave the list closed or partly filled. It is opened if necessary and then
        // emptied, so step 5 has no leftover rows to write.
        if (!processed.isActive())
            processed.open();
        processed.emptyTable();
        TovrinCommon::CallError(failed.isEmpty() ? NoEntriesText : failed);
        wizard.setNextVisible(false);
    } else {
        wizard.setNextVisible(true);
    }
    placeOn(m_pages.at(3), m_form->gridRemProcessed());
}

bool RemunerationWizard::AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message)
{
    switch (index) {
    case 1:
        // Called for its effect: it makes sure the selector exists, since tickedStaff only looks
        // for an existing one.
        wizard.employeeSelector();
        return true;
    case 2:
        if (tickedStaff(wizard).isEmpty()) {
            message = NoEmployeeText;
            return false;
        }
        return true;
    case 3:
        if (!m_form || tickedComponents(m_form->memRemItemPick()).isEmpty()) {
            message = NoItemText;
            return false;
        }
        return true;
    default:
        return true;
    }
}

bool RemunerationWizard::ProcessChoice(WizardNavigator &wizard)
{
    // Acts only on the fifth page, whose index is 4 because activeIndex counts from 0, and only
    // after a work form exists.
    if (wizard.activeIndex() != 4 || !m_form)
        return false;
    const RemunerationSources data = sources();
    if (!data.database || !data.remuneration || !data.calc || !data.staffWork || !data.checkKey || !data.counters)
        return false;
    // The shown staff cursor is passed as a pointer and may be null; the other cursors are
    // dereferenced, which is why the test above covers them and not this one.
    const StaffPay::PayCursors pay{*data.calc, *data.staffWork, data.shownStaff};
    int written = 0;
    try {
        // The options are read from the buttons and date pickers again, not kept from step 4.
        // CommitToActiveData rolls back on failure, so the catch only reports the error and leaves
        // Previous as it was, and the user can go back and correct the rows.
        written = CommitToActiveData({*data.database, *data.remuneration, pay, *data.checkKey, *data.counters},
                                     m_form->memRemProcessed(), options());
    } catch (const std::exception &failure) {
        TovrinCommon::CallError(failureText(failure));
        return false;
    }
    // After a successful commit the way back is closed, so the steps before it cannot be repeated
    // on entries that have already been changed.
    wizard.setPreviousVisible(false);
    // The commit rebuilds the employees' totals, and an open staff display needs a refresh to show
    // them.
    if (data.shownStaff && data.shownStaff->isActive())
        data.shownStaff->refresh();
    return written > 0;
}

// Only the work form is renewed. The options and dates of step 1 are not reset here and carry over
// from an earlier run of the same wizard object.
void RemunerationWizard::Initialise(WizardNavigator &wizard)
{
    // A new run starts from a new work form.
    m_form.reset();
    m_wizard = &wizard;
}

void RemunerationWizard::Close(WizardNavigator &wizard)
{
    Q_UNUSED(wizard)
    m_form.reset();
    // Stops the click handlers of the surviving pages from using a navigator that may be gone by
    // then.
    m_wizard = nullptr;
}
