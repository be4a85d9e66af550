/*
 * Drives a five-page wizard that adds, changes or deletes education rows for many employees at
 * once. The ticked mode decides what the second page collects in m_entries, which review list the
 * fourth builds from that and the chosen employees, and which commit function the fifth runs.
 * Field choices are kept as flag strings in m_choices, position by position with
 * EducationFields::choices(), the list rows and m_controls. Initialise must run first, as it
 * defines m_entries and its hooks. Changes to mode, options or entries go through resetLater,
 * because the review is built only while page 4 counts as unvisited.
 */
#include "EducationBulkWizard.h"

#include "EducationFields.h"
#include "EducationEmployeeStep.h"
#include "WizardParts.h"

#include "processes/keys/KeyBlock.h"
#include "processes/pages/PageWidgets.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/WizardNavigator.h"

#include "data/modules/CustomTables.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "screens/record/FormSources.h"
#include "screens/record/LookupColumns.h"
#include "screens/record/window/RecordWindowRoutines.h"
#include "shared/DataModule.h"
#include "shared/DataSetShare.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/DBCheckBox.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DBRichEdit.h"
#include "toolkit/DBSpinEdit.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace EducationBulk;
using EducationFields::Control;

namespace {

// The record kind the wizard runs under. Initialise stores it in AppState and opens the Screen
// tables for the same number, so the two must stay alike.
constexpr int StaffKnowledgeKind = 3;

// Fixes the first argument so that the function fits LookupResolver. It serves the entry combos
// here and, through EducationSources::lists, the name columns of the review tables.
LookupSource programLookup(const QString &codeField)
{
    return WizardParts::programLookup(QStringLiteral("Education"), codeField);
}

// The not-in-list handler of an entry control, by its kind.
QString notInListHandler(Control control)
{
    switch (control) {
    case Control::Course:
        return QStringLiteral("NotInListChoice");
    case Control::CodeList:
        return QStringLiteral("NotInList");
    case Control::Company:
        return QStringLiteral("CompanyNotInList");
    // Kinds without a handler give an empty name, and lookupControl then refuses the typed text
    // without calling the routine.
    default:
        return QString();
    }
}

// Builds the combo unbound; entryControlFor binds it to its field afterwards. When no list is
// found for the field the combo is still made, only without rows or columns, so that m_controls
// keeps one control for each choice.
Toolkit::DBLookupCombo *lookupControl(const EducationFields::Choice &choice)
{
    auto *combo = new Toolkit::DBLookupCombo;
    const LookupSource source = programLookup(QLatin1String(choice.field));
    if (source.dataSet) {
        combo->setLookupDataSet(source.dataSet);
        combo->setLookupField(source.keyField);
        combo->setDisplayFields({source.resultField});
        switch (choice.control) {
        case Control::Course:
        case Control::CodeList:
            Custom::CodeLookupColumns(*combo, QString(), 20);
            break;
        case Control::Contact:
            Custom::StaffLookupColumns(*combo);
            break;
        case Control::Company:
            combo->setSelectedColumns({QStringLiteral("Name\t20")});
            break;
        // Area ends up here along with the lookup kinds not named above, so a new kind gets the
        // location columns unless it is given a case of its own.
        default:
            Custom::LocationLookupColumns(*combo, QString());
            break;
        }
    }
    combo->setListOnly(false);
    const QString handler = notInListHandler(choice.control);
    // Refusal is the starting answer, and only the registered routine can change it. The routine
    // is read when the signal arrives, not when the combo is built, so one registered later is
    // still found.
    QObject::connect(combo, &Toolkit::DBLookupCombo::notInList, combo, [combo, handler](const QString &text, bool *accept) {
        *accept = false;
        const auto &routine = RecordWindowRoutines::instance().NotInList;
        if (routine && !handler.isEmpty())
            TovrinCommon::Guarded(QStringLiteral("Custom.") + handler, [&] { routine(handler, *combo, text, *accept); });
    });
    return combo;
}

// Inside this template Control names the widget class and hides the enum of the same name. The
// widget is created without a parent; it gets one when buildEntryPanel puts it into the panel's
// grid.
template<typename Control>
Control *bound(Toolkit::DataSource *source, const QString &field)
{
    auto *control = new Control;
    control->bind(source, field);
    return control;
}

// The entry controls known by a name of their own (the close-ups find the company field by it);
// the others are "edt" + field.
struct NamedEntry
{
    const char *field;
    const char *name;
};
const NamedEntry NamedEntries[] = {{"AreaCode", "edtEducBulkArea"}, {"FacilitatorCode", "edtEducBulkFacilitator"}};

// CourseCode is not in the table and becomes "edtCourseCode", the name courseMissing passes on
// with its message. AreaCode is in the table and becomes "edtEducBulkArea" instead of
// "edtAreaCode".
QString entryControlName(const QString &field)
{
    for (const NamedEntry &entry : NamedEntries)
        if (field == QLatin1String(entry.field))
            return QLatin1String(entry.name);
    return QStringLiteral("edt") + field;
}

// As on the knowledge form: an inactive area is chosen only when confirmed, and a facilitator
// brings the institution of its company.
void wireEntryCloseUp(Toolkit::DBLookupCombo *combo, Control control)
{
    // The combo is also the context object of the connection, so the lambda's captured pointer is
    // not used after the combo is destroyed.
    if (control == Control::Area)
        QObject::connect(combo, &Toolkit::DBLookupCombo::closeUp, combo,
                         [combo](bool changed) { Custom::AreaCloseUpConfirm(*combo, changed); });
    else if (control == Control::Contact)
        QObject::connect(combo, &Toolkit::DBLookupCombo::closeUp, combo,
                         [combo](bool changed) { Custom::ContactCompanyCloseUp(3, *combo, changed); });
}

// Picks the bound control for a choice. The default branch takes every lookup kind, so a new kind
// that is not a lookup needs its own case here or it turns into a combo.
QWidget *entryControlFor(const EducationFields::Choice &choice, Toolkit::DataSource *source)
{
    const QString field = QLatin1String(choice.field);
    QWidget *control = nullptr;
    switch (choice.control) {
    case Control::Check:
        control = bound<Toolkit::DBCheckBox>(source, field);
        break;
    case Control::Spin: {
        auto *spin = bound<Toolkit::DBSpinEdit>(source, field);
        spin->setRange(0, choice.maximum);
        control = spin;
        break;
    }
    case Control::Date:
        control = bound<Toolkit::DBDateEdit>(source, field);
        break;
    case Control::Edit:
        control = bound<Toolkit::DBLineEdit>(source, field);
        break;
    case Control::RichText:
        control = bound<Toolkit::DBRichEdit>(source, field);
        break;
    default: {
        Toolkit::DBLookupCombo *combo = lookupControl(choice);
        combo->bind(source, field);
        wireEntryCloseUp(combo, choice.control);
        control = combo;
        break;
    }
    }
    control->setObjectName(entryControlName(field));
    return control;
}

// A rich-text control stays enabled and only refuses edits, while the other controls are disabled
// outright. Callers must go through this function in both directions, since the two states are
// undone in different ways.
void setControlReadOnly(QWidget *control, bool readOnly)
{
    if (auto *memo = qobject_cast<Toolkit::DBRichEdit *>(control))
        memo->setReadOnly(readOnly);
    else
        control->setEnabled(!readOnly);
}

} // namespace

// Collects the program's own cursors. Without the custom tables or their second module the result
// is returned unfilled, which is why ProcessChoice checks the database, the education cursor and
// the key cursors before it writes.
EducationSources programEducationSources()
{
    EducationSources found;
    TCustomTables *custom = TCustomTables::instance();
    if (!custom || !custom->secondModule())
        return found;
    DataModule *second = custom->secondModule();
    found.database = custom->database();
    found.education = second->component(QStringLiteral("FStaffEducationWork"));
    found.staffWork = second->component(QStringLiteral("FStaffWork"));
    found.shownEducation = custom->component(QStringLiteral("TStaffEducation"));
    const KeyBlock::ProgramCursors keys = KeyBlock::programCursors();
    found.checkKey = keys.checkKey;
    found.counters = keys.counters;
    found.lists.resolve = programLookup;
    found.lists.contacts = RecordForms::formDataSet(QStringLiteral("FcomContactLookup"));
    // The working cursors are opened or refreshed on each call, so the review and the commit each
    // start from current rows. The shown education cursor is left out: ProcessChoice refreshes it
    // after a run, and only if it is active.
    for (Engine::DataSet *cursor : {found.education, found.staffWork, found.counters})
        if (cursor)
            TovrinCommonShare::OpenOrRefresh(*cursor);
    return found;
}

EducationBulkWizard::EducationBulkWizard(EducationSourcesProvider sources) : m_sources(std::move(sources)) {}

EducationBulkWizard::~EducationBulkWizard()
{
    // The form goes while the pages still exist, because prepareReview has placed one of its grids
    // on the fourth page.
    m_form.reset();
    qDeleteAll(m_pages);
}

// Asked anew by prepareReview and by ProcessChoice, so nothing is held between building the review
// and writing it. A provider given to the constructor takes the place of the program's cursors.
EducationSources EducationBulkWizard::sources() const
{
    return m_sources ? m_sources() : programEducationSources();
}

// Reads the mode straight from the check boxes, so there is no second copy to keep in step. The
// pointers are tested because the boxes do not exist before buildPages, and the answer until then
// is None.
EducationBulk::Mode EducationBulkWizard::mode() const
{
    if (m_add && m_add->isChecked())
        return Mode::Add;
    if (m_modify && m_modify->isChecked())
        return Mode::Modify;
    if (m_delete && m_delete->isChecked())
        return Mode::Delete;
    return Mode::None;
}

bool EducationBulkWizard::pageText(int page, PageText &text) const
{
    const Mode current = mode();
    // Everything but Modify and Delete gets the Add wording, so a wizard with no mode ticked still
    // has a text for each page.
    const auto byMode = [current](const char *add, const char *modify, const char *remove) {
        return QLatin1String(current == Mode::Modify ? modify : current == Mode::Delete ? remove : add);
    };
    switch (page) {
    case 1:
        text = {QStringLiteral("Select options"),
                QStringLiteral("Select bulk process options - addition, modification or deletion")};
        return true;
    case 2:
        text.title = QStringLiteral("Select values and/or criteria for education/training items");
        text.description = byMode(
            "Use + on the left to add education entries and enter the values you would like to assign on the right",
            "Select the entry values you would like to assign, then click on Criteria button to choose the entries "
            "that will be modified",
            "Select the criteria for the entries that you would like deleted");
        return true;
    case 3:
        text = {QStringLiteral("Choose employees"),
                QStringLiteral("Select the employees for whom entries will be processed")};
        return true;
    case 4:
        text.title = QStringLiteral("Confirm and make changes");
        text.description =
            byMode("Make individual entry modifications and choose which grid entries you wish to add to the database",
                   "Make individual entry modifications and choose which grid entries you wish to modify",
                   "Choose which grid entries you would like to be deleted");
        return true;
    case 5:
        text.title = QStringLiteral("Update Now");
        text.description = byMode("Press the Process button to commit your additions",
                                  "Press the Process button to commit your changes",
                                  "Press the Process button to commit your deletions.  Entries cannot be retrieved "
                                  "once deleted.");
        return true;
    default:
        return false;
    }
}

// The control is found by its position in choices(), not by its object name, which for some fields
// differs from "edt" plus the field. An unknown field gives null.
QWidget *EducationBulkWizard::entryControl(const QString &field) const
{
    for (int i = 0; i < m_controls.size(); ++i)
        if (field == QLatin1String(EducationFields::choices().at(i).field))
            return m_controls.at(i).second;
    return nullptr;
}

// Builds the widgets once. Initialise and PreparePage both call it, and the pages outlive Close,
// so a second run finds them made and only resets their contents.
void EducationBulkWizard::buildPages()
{
    if (!m_pages.isEmpty())
        return;
    m_pages = PageWidgets::makePages(pageCount(), QStringLiteral("pgWzdEducBulk%1"));

    // Step 1: the mode and the option.
    auto *first = static_cast<QVBoxLayout *>(m_pages.at(0)->layout());
    first->addWidget(new QLabel(QStringLiteral("1. Mode")));
    m_add = new QCheckBox(QStringLiteral("Add?"));
    m_modify = new QCheckBox(QStringLiteral("Modify?"));
    m_delete = new QCheckBox(QStringLiteral("Delete?"));
    m_add->setObjectName(QStringLiteral("chkEducAdd"));
    m_modify->setObjectName(QStringLiteral("chkEducModify"));
    m_delete->setObjectName(QStringLiteral("chkEducDelete"));
    for (QCheckBox *box : {m_add, m_modify, m_delete}) {
        first->addWidget(box);
        // clicked is sent for the user's action only, not for setChecked. That lets modeClicked
        // untick the other boxes without being entered again for each of them.
        QObject::connect(box, &QCheckBox::clicked, box, [this, box] { modeClicked(box); });
    }
    first->addWidget(new QLabel(QStringLiteral("2. Options")));
    m_notPresent = new QCheckBox(QStringLiteral("Create only if not present?"));
    m_notPresent->setObjectName(QStringLiteral("chkEducNotPresent"));
    m_notPresent->setEnabled(false);
    QObject::connect(m_notPresent, &QCheckBox::clicked, m_notPresent, [this] { resetLater(); });
    first->addWidget(m_notPresent);
    first->addStretch();

    // Step 2: the entries on the left, the fields and their values on the right.
    auto *second = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_heading = new QLabel(QStringLiteral("Items"));
    m_heading->setObjectName(QStringLiteral("lblEducHeading"));
    left->addWidget(m_heading);
    m_entrySource = new Toolkit::DataSource(&m_entries, m_pages.at(1));
    m_entryGrid = new Toolkit::DataGrid;
    m_entryGrid->setObjectName(QStringLiteral("gridEducEntries"));
    m_entryGrid->setDataSource(m_entrySource);
    m_entryGrid->setColumns({{QStringLiteral("@CourseDescription"), QStringLiteral("Course/Subject")}});
    m_entryGrid->setEditable(false);
    left->addWidget(m_entryGrid);
    auto *entryButtons = new QHBoxLayout;
    m_entryAdd = new QPushButton(QStringLiteral("+"));
    m_entryAdd->setObjectName(QStringLiteral("btnEducEntryAdd"));
    m_entryDelete = new QPushButton(QStringLiteral("-"));
    m_entryDelete->setObjectName(QStringLiteral("btnEducEntryDelete"));
    entryButtons->addWidget(m_entryAdd);
    entryButtons->addWidget(m_entryDelete);
    left->addLayout(entryButtons);
    QObject::connect(m_entryAdd, &QPushButton::clicked, m_entryAdd, [this] { addEntry(); });
    QObject::connect(m_entryDelete, &QPushButton::clicked, m_entryDelete, [this] { deleteEntry(); });
    m_entryValues = new QPushButton(QStringLiteral("Entry Values"));
    m_criteria = new QPushButton(QStringLiteral("Criteria"));
    // A button group is exclusive by default, so checking one view releases the other, and
    // m_criteria->isChecked() alone tells which view is shown.
    auto *views = new QButtonGroup(m_pages.at(1));
    for (QPushButton *button : {m_entryValues, m_criteria}) {
        button->setCheckable(true);
        views->addButton(button);
        left->addWidget(button);
    }
    m_entryValues->setObjectName(QStringLiteral("btnEducEntryValues"));
    m_criteria->setObjectName(QStringLiteral("btnEducCriteria"));
    m_entryValues->setChecked(true);
    QObject::connect(m_entryValues, &QPushButton::clicked, m_entryValues, [this] { showView(false); });
    QObject::connect(m_criteria, &QPushButton::clicked, m_criteria, [this] { showView(true); });
    m_fields = new QListWidget;
    m_fields->setObjectName(QStringLiteral("cblEducFields"));
    // The rows are filled before itemChanged is connected. Setting flags and check states would
    // otherwise call fieldTicked while m_controls is still empty, as the panel is built further
    // down.
    for (const EducationFields::Choice &choice : EducationFields::choices()) {
        auto *item = new QListWidgetItem(QLatin1String(choice.caption), m_fields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    QObject::connect(m_fields, &QListWidget::itemChanged, m_fields,
                     [this](QListWidgetItem *item) { fieldTicked(m_fields->row(item)); });
    left->addWidget(m_fields);
    m_allEntries = new QCheckBox(QStringLiteral("All Entries?"));
    m_allEntries->setObjectName(QStringLiteral("chkEducAllEntries"));
    QObject::connect(m_allEntries, &QCheckBox::clicked, m_allEntries, [this] { allEntriesClicked(); });
    left->addWidget(m_allEntries);
    second->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("lblEducTitle"));
    m_instruction = new QLabel;
    m_instruction->setObjectName(QStringLiteral("lblEducInstruction"));
    right->addWidget(m_title);
    right->addWidget(m_instruction);
    buildEntryPanel(m_pages.at(1));
    right->addWidget(m_panel, 1);
    second->addLayout(right, 2);
    static_cast<QVBoxLayout *>(m_pages.at(1)->layout())->addLayout(second);

    // Step 3: the employees.
    m_employees = std::make_unique<EducationEmployeeStep>(m_pages.at(2));

    // Step 5: the update.
    const WizardParts::ProcessPage last = WizardParts::addProcessPage(m_pages.at(4), "btnEducProcess");
    m_process = last.button;
    m_resultLabel = last.result;
}

// Fills m_controls in the order of choices(). Row i of the field list, flag i in m_choices and
// pair i in m_controls must mean the same field, so no choice may be skipped here.
void EducationBulkWizard::buildEntryPanel(QWidget *page)
{
    m_panel = new QWidget(page);
    m_panel->setObjectName(QStringLiteral("pnlEducEntry"));
    auto *grid = new QGridLayout(m_panel);
    int row = 0;
    for (const EducationFields::Choice &choice : EducationFields::choices()) {
        auto *label = new QLabel(QLatin1String(choice.label));
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(choice.field));
        QWidget *control = entryControlFor(choice, m_entrySource);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        m_controls.append({label, control});
        ++row;
    }
}

// Starts a run: drops the review and the choices of an earlier one, takes the starting mode from
// the wizard's data code and defines the entry table with its hooks.
void EducationBulkWizard::Initialise(WizardNavigator &wizard)
{
    m_wizard = &wizard;
    buildPages();
    m_form.reset();
    m_choices.clear();
    m_allStates.clear();
    m_result.clear();
    m_resultLabel->clear();
    const Mode start = modeOf(wizard.DataCode());
    // setChecked does not send clicked, so modeClicked is not run here and the "not present"
    // option has to be set to match by hand.
    m_add->setChecked(start == Mode::Add);
    m_modify->setChecked(start == Mode::Modify);
    m_delete->setChecked(start == Mode::Delete);
    m_notPresent->setEnabled(start == Mode::Add);
    AppState::instance().currentRecordKind = StaffKnowledgeKind;
    if (TCustomTables *custom = TCustomTables::instance())
        custom->OpenTables(QStringLiteral("Screen"), StaffKnowledgeKind);
    defineEntryTable(m_entries);
    // Only a row in Edit state is checked, so addEntry can post its new row before a course is
    // chosen. courseMissing stands last in the condition because it shows a message, which must
    // not appear in the other modes.
    m_entries.beforePost = [this](Engine::DataSet &) {
        if (m_entries.state() == Engine::DataSetState::Edit && mode() == Mode::Add && courseMissing())
            throw Engine::Abort();
    };
    // Holds the cursor on an Add row that lacks its course. m_showingView lifts the check while
    // showView or deleteEntry moves the cursor itself.
    m_entries.beforeScroll = [this](Engine::DataSet &) {
        if (m_entries.isEditing() && !m_showingView && mode() == Mode::Add && courseMissing())
            throw Engine::Abort();
    };
    // Posting or deleting an entry makes a review built from the old entries out of date.
    m_entries.afterPost = [this](Engine::DataSet &) { resetLater(); };
    m_entries.afterDelete = [this](Engine::DataSet &) { resetLater(); };
}

// m_wizard is null before the first page call and again after Close, and a change at such a time
// has no later pages to reset.
void EducationBulkWizard::resetLater()
{
    if (m_wizard)
        m_wizard->ResetLaterWizardPages();
}

// Not a plain test: when the course is empty it also reports the error, so call it only where the
// user should see the message.
bool EducationBulkWizard::courseMissing()
{
    if (!m_entries.fieldByName(QStringLiteral("CourseCode"))->isNull())
        return false;
    // Relies on the course being the first choice, since its label begins the message.
    const EducationFields::Choice &course = EducationFields::choices().first();
    TovrinCommon::CallError(QStringLiteral("edtCourseCode"), QLatin1String(course.label) + CourseMissingText);
    return true;
}

// Switching mode throws the entries away, because their rows mean different things: Add rows take
// codes from a counter, while Modify and Delete look for the fixed codes 1 and 2. An Add row left
// behind with code 1 could pass for the entry-values row.
void EducationBulkWizard::modeClicked(QCheckBox *box)
{
    // One mode at a time: ticking one unticks the others.
    if (box->isChecked())
        for (QCheckBox *other : {m_add, m_modify, m_delete})
            if (other != box)
                other->setChecked(false);
    m_notPresent->setEnabled(m_add->isChecked());
    if (m_entries.isActive()) {
        // An edit in progress is dropped first, so it is not posted and does not raise the course
        // check.
        m_entries.cancel();
        m_entries.emptyTable();
    }
    // Modify and Delete lock the controls of unticked fields. Add shows no tick list with which to
    // unlock them, so all are opened here.
    m_panel->setEnabled(true);
    for (const auto &[label, control] : std::as_const(m_controls)) {
        label->setEnabled(true);
        setControlReadOnly(control, false);
    }
    resetLater();
}

void EducationBulkWizard::PreparePage(WizardNavigator &wizard, int page)
{
    buildPages();
    m_wizard = &wizard;
    switch (page) {
    case 2:
        prepareValues();
        break;
    case 3:
        m_employees->prepare(wizard);
        break;
    case 4:
        // Coming back to a visited review keeps the user's ticks and edits. Building it each time
        // would throw them away.
        if (!wizard.visited(4))
            prepareReview(wizard);
        break;
    default:
        break;
    }
}

// Shows the parts of page 2 that the mode uses and makes the right row of m_entries current. Add
// works with any number of rows, Modify with the two rows coded 1 and 2, and Delete with the row
// coded 2 alone.
void EducationBulkWizard::prepareValues()
{
    const Mode current = mode();
    m_entryGrid->setVisible(current == Mode::Add);
    m_entryAdd->setVisible(current == Mode::Add);
    m_entryDelete->setVisible(current == Mode::Add);
    m_entryDelete->setEnabled(!m_entries.isEmpty());
    m_entryValues->setVisible(current == Mode::Modify);
    m_criteria->setVisible(current == Mode::Modify);
    const bool choosing = current != Mode::Add;
    m_instruction->setVisible(choosing);
    m_fields->setVisible(choosing);
    m_allEntries->setVisible(choosing);
    m_heading->setText(current == Mode::Add ? QStringLiteral("Items") : QStringLiteral("Fields"));
    m_title->setText(current == Mode::Modify   ? QStringLiteral("Modify Education/Training Entries")
                     : current == Mode::Delete ? QStringLiteral("Delete Education/Training Entries")
                                               : QStringLiteral("Add Education/Training Entries"));
    if (current == Mode::Modify) {
        // Slot 0 holds the entry-value flags and slot 1 the criteria flags. Delete has a single
        // slot, so there slot 0 is the criteria; prepareReview and AllowTabChangeCustom read them
        // by the same rule.
        if (m_choices.isEmpty()) {
            m_choices = {QString(), QString()};
            m_allStates = QStringLiteral("NN");
        }
        if (m_entries.isEmpty())
            showView(false);
        else
            m_entries.locate(QStringLiteral("Code"), m_criteria->isChecked() ? CriteriaRow : EntryValuesRow);
    } else if (current == Mode::Delete) {
        if (m_choices.isEmpty()) {
            m_choices = {QString()};
            m_allStates = QStringLiteral("NN");
        }
        // The controls edit whatever row is current, so the criteria row must exist and be current
        // before the user types. It is added on the first visit and found again on later ones.
        if (!m_entries.locate(QStringLiteral("Code"), CriteriaRow)) {
            m_entries.append();
            m_entries.fieldByName(QStringLiteral("Code"))->setValue(CriteriaRow);
            m_entries.post();
        }
        tickFromFlags(m_choices.at(0));
        m_instruction->setText(QStringLiteral("Specify criteria for choosing entries to delete"));
    }
}

// Brings the list and the controls in line with a flag string. ticksOf has to give a value for
// each of the Count fields, even for the empty string of a view not yet used.
void EducationBulkWizard::tickFromFlags(const QString &flags)
{
    const QList<bool> ticks = EducationFields::ticksOf(flags);
    // With signals on, each changed tick would run fieldTicked and so reset the later pages merely
    // because the page is shown. The labels and controls are therefore set in the loop itself.
    const QSignalBlocker blocker(m_fields);
    for (int i = 0; i < EducationFields::Count; ++i) {
        m_fields->item(i)->setCheckState(ticks.at(i) ? Qt::Checked : Qt::Unchecked);
        m_controls.at(i).first->setEnabled(ticks.at(i));
        setControlReadOnly(m_controls.at(i).second, !ticks.at(i));
    }
}

// Writes the list's present ticks into a slot. Add has no slots, and the range check then makes
// this do nothing.
void EducationBulkWizard::storeTicks(int entry)
{
    if (entry < 0 || entry >= m_choices.size())
        return;
    QList<bool> ticks;
    for (int i = 0; i < EducationFields::Count; ++i)
        ticks << (m_fields->item(i)->checkState() == Qt::Checked);
    m_choices[entry] = EducationFields::flagsOf(ticks);
}

// Swaps the two views of Modify, which share one tick list, one "All Entries?" box and one set of
// controls. An entry that cannot be posted stops the switch before anything is stored.
void EducationBulkWizard::showView(bool criteria)
{
    if (!postEntry())
        return;
    (criteria ? m_criteria : m_entryValues)->setChecked(true);
    m_instruction->setText(criteria ? QStringLiteral("Specify criteria for choosing entries to change")
                                    : QStringLiteral("Specify entries you would like to assign"));
    // The view left keeps its ticks and its "All Entries?" state; the view shown brings its own.
    const int left = criteria ? 0 : 1;
    const int shown = criteria ? 1 : 0;
    storeTicks(left);
    const int leftState = criteria ? 1 : 0; // character 2 the entry values, 1 the criteria
    const int shownState = criteria ? 0 : 1;
    // Only 'T' counts as ticked. Leaving the entry values with the box ticked turns "NN" into
    // "NT"; the criteria then read the first character, 'N', and show the box clear.
    m_allStates[leftState] = m_allEntries->isChecked() ? QLatin1Char('T') : QLatin1Char('F');
    // setChecked does not send clicked, so allEntriesClicked is not run; it would set all fields
    // alike and reset the later pages.
    m_allEntries->setChecked(m_allStates.at(shownState) == QLatin1Char('T'));
    tickFromFlags(m_choices.value(shown));
    const int row = criteria ? CriteriaRow : EntryValuesRow;
    m_showingView = true;
    if (!m_entries.locate(QStringLiteral("Code"), row)) {
        m_entries.append();
        m_entries.fieldByName(QStringLiteral("Code"))->setValue(row);
        m_entries.post();
    }
    m_showingView = false;
}

// Runs for a tick made by the user; changes made in code are blocked from reaching it. An unticked
// field keeps the value in its row and is only locked, since the flags decide which fields take
// part.
void EducationBulkWizard::fieldTicked(int item)
{
    if (item < 0 || item >= m_controls.size())
        return;
    const bool ticked = m_fields->item(item)->checkState() == Qt::Checked;
    m_controls.at(item).first->setEnabled(ticked);
    setControlReadOnly(m_controls.at(item).second, !ticked);
    resetLater();
}

void EducationBulkWizard::allEntriesClicked()
{
    const bool all = m_allEntries->isChecked();
    {
        // Blocking the signals replaces a run of fieldTicked for each field by one pass over the
        // controls and a single reset below.
        const QSignalBlocker blocker(m_fields);
        for (int i = 0; i < EducationFields::Count; ++i)
            m_fields->item(i)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
    }
    for (const auto &[label, control] : std::as_const(m_controls)) {
        label->setEnabled(all);
        setControlReadOnly(control, !all);
    }
    resetLater();
}

// Posts a pending edit and tells whether the caller may go on. Only the Abort of the course check
// is turned into false; other failures pass through to the caller.
bool EducationBulkWizard::postEntry()
{
    if (!m_entries.isEditing())
        return true;
    try {
        m_entries.post();
    } catch (const Engine::Abort &) {
        return false; // the course check said why
    }
    return true;
}

// Adds an entry row after the current one has been posted, so a row still without its course keeps
// the user where they are.
void EducationBulkWizard::addEntry()
{
    if (!postEntry())
        return;
    // The row is left in insert, a state the beforePost check lets pass, so the first post works
    // without a course. The edit that follows puts it in the state where the check applies.
    appendEntry(m_entries, MainWindowServices::values().UserContactCode);
    // A new row is kept at once and edited on: its course is asked for when it is left.
    m_entries.post();
    m_entries.edit();
    m_entryDelete->setEnabled(true);
    if (QWidget *course = entryControl(QStringLiteral("CourseCode")))
        course->setFocus();
    resetLater();
}

void EducationBulkWizard::deleteEntry()
{
    if (m_entries.isEmpty())
        return;
    QVariant unused;
    if (TovrinCommon::DisplayDialog(1, QStringLiteral("Delete?"), QStringLiteral("Delete this record?"), QString(),
                                    QString(), false, unused)
        != int(DialogResult::Ok))
        return;
    // The row being removed may have no course yet. The flag keeps beforeScroll from asking for
    // one while the edit is cancelled and the row deleted.
    m_showingView = true;
    if (m_entries.isEditing())
        m_entries.cancel();
    m_entries.deleteRecord();
    m_showingView = false;
    m_entryDelete->setEnabled(!m_entries.isEmpty());
}

// Decides whether the page with this number, counted from one, may be left. False with no message
// set means that the reason was already shown, as by postEntry, or that no mode is ticked.
bool EducationBulkWizard::AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message)
{
    switch (index) {
    case 2: {
        if (!postEntry())
            return false;
        switch (mode()) {
        case Mode::Add:
            if (m_entries.isEmpty()) {
                message = NoEntriesText;
                return false;
            }
            return true;
        case Mode::Modify:
            // Ticks otherwise reach m_choices only when the view changes, so those on screen are
            // stored first: in slot 1 with the criteria shown, in slot 0 with the entry values.
            // Both slots then need at least one tick.
            storeTicks(m_criteria->isChecked() ? 1 : 0);
            if (!EducationFields::anyTicked(m_choices.value(0))) {
                message = NoEntryValuesText;
                return false;
            }
            if (!EducationFields::anyTicked(m_choices.value(1))) {
                message = NoCriteriaText;
                return false;
            }
            return true;
        case Mode::Delete:
            storeTicks(0);
            if (!EducationFields::anyTicked(m_choices.value(0))) {
                message = NoCriteriaText;
                return false;
            }
            return true;
        default:
            return false;
        }
    }
    case 3: {
        TFEmployeeSelector *selector = wizard.existingEmployeeSelector();
        // A selector that does not exist counts as no employee ticked.
        if (!selector || selector->list().tickedCodes().isEmpty()) {
            message = NoEmployeeText;
            return false;
        }
        return true;
    }
    case 4: {
        Engine::DataSet *rows = nullptr;
        if (m_form)
            rows = mode() == Mode::Modify ? static_cast<Engine::DataSet *>(&m_form->memEducBulkModify())
                                          : &m_form->memEducItemPick();
        // A tick just made may still sit in an unposted row, so the row is posted before the ticks
        // are counted.
        if (rows && rows->isEditing())
            rows->post();
        if (!rows || !rows->isActive() || tickedCount(*rows) == 0) {
            message = NoEducationText;
            return false;
        }
        return true;
    }
    default:
        return true;
    }
}

// Builds the review list on a fresh form. It relies on page 2 having posted the entries and stored
// the ticks when it was left, and it leaves the form in place for ProcessChoice to commit from.
void EducationBulkWizard::prepareReview(WizardNavigator &wizard)
{
    Toolkit::BusyCursor busy;
    const EducationSources data = sources();
    m_form = std::make_unique<TFprocEducSkill>(data.lists);
    TFEmployeeSelector &selector = wizard.employeeSelector();
    const QList<Employee> employees =
        data.staffWork ? employeesOf(*data.staffWork, selector.list().tickedCodes()) : QList<Employee>();
    // Modify and Delete start from query rows that carry a staff code, and this map gives them the
    // names.
    QHash<qint64, QString> names;
    for (const Employee &employee : employees)
        names.insert(employee.code, employee.name);
    Toolkit::DataGrid *grid = nullptr;
    try {
        switch (mode()) {
        case Mode::Add: {
            m_form->SetupMode(QStringLiteral("E"));
            HeldCourses held;
            // Two entries for three employees give six rows. With the option ticked, an employee
            // who already holds one of the two courses gets no row for it, which leaves five. With
            // it clear, null is passed and nobody is left out.
            const bool onlyNew = m_notPresent->isChecked();
            if (onlyNew && data.database) {
                QList<qint64> codes;
                for (const Employee &employee : employees)
                    codes << employee.code;
                held = heldCourses(*data.database, codes);
            }
            BuildBulkAddItems(m_form->memEducItemPick(), m_entries, employees, onlyNew ? &held : nullptr);
            grid = m_form->gridEducItemPick();
            break;
        }
        case Mode::Modify:
            m_form->SetupMode(QStringLiteral("EM"));
            m_form->qryEducation().setDatabase(data.database);
            // The criteria statement selects through the memory table Emp, so the chosen employees
            // must be in it before the query opens.
            if (wizard.work())
                selector.FillMemoryEmp(*wizard.work());
            m_form->showModifyColumns(m_choices.value(0));
            // In Modify the query is opened with slot 1, the criteria, while the columns and the
            // new values use slot 0. Exchanging them would select by the new values.
            OpenCriteriaQuery(m_form->qryEducation(), m_entries, m_choices.value(1));
            BuildModifyList(m_form->memEducBulkModify(), m_form->qryEducation(), m_entries, m_choices.value(0), names,
                            data.lists.resolve);
            grid = m_form->gridEducBulkModify();
            break;
        case Mode::Delete:
            m_form->SetupMode(QStringLiteral("ED"));
            m_form->qryEducation().setDatabase(data.database);
            if (wizard.work())
                selector.FillMemoryEmp(*wizard.work());
            // Delete has only the criteria, so here slot 0 goes to the query.
            OpenCriteriaQuery(m_form->qryEducation(), m_entries, m_choices.value(0));
            BuildDeleteList(m_form->memEducItemPick(), m_form->qryEducation(), names);
            grid = m_form->gridEducItemPick();
            break;
        default:
            break;
        }
    } catch (const std::exception &failure) {
        TovrinCommon::CallError(PageWidgets::failureText(failure));
    }
    // The grid is set as the last step of each mode, so after a failure it is still null here.
    // Page 4 is m_pages.at(3), as the list counts from zero.
    PageWidgets::placeOn(m_pages.at(3), grid);
}

// Asks for confirmation, writes the ticked rows and reports the number. False means nothing was
// written: the user declined, a cursor is missing, or the commit failed and was rolled back.
bool EducationBulkWizard::ProcessChoice(WizardNavigator &wizard)
{
    if (wizard.activeIndex() != 4 || !m_form)
        return false;
    const Mode current = mode();
    const QString question = current == Mode::Add      ? QStringLiteral("New records will be added. Continue?")
                             : current == Mode::Modify ? QStringLiteral("Records will be modified. Continue?")
                                                       : QStringLiteral("Records will be deleted. Continue?");
    QVariant unused;
    if (TovrinCommon::DisplayDialog(0, QStringLiteral("Confirm"), question, QString(), QString(), false, unused)
        != int(DialogResult::Yes))
        return false;
    const EducationSources data = sources();
    // commit turns these pointers into references, so each must be checked before it is called.
    if (!data.database || !data.education || !data.checkKey || !data.counters)
        return false;
    int written = 0;
    try {
        written = commit(data);
    } catch (const std::exception &failure) {
        // Nothing of the run stays: the review rows are kept for another try.
        TovrinCommon::CallError(PageWidgets::failureText(failure));
        return false;
    }
    const QString done = current == Mode::Add      ? QStringLiteral(" entries have been created. Please exit now.")
                         : current == Mode::Modify ? QStringLiteral(" entries have been modified. Please exit now.")
                                                   : QStringLiteral(" entries have been deleted. Please exit now.");
    m_result = QString::number(written) + done;
    m_resultLabel->setText(m_result);
    // Once the rows are written, Previous is hidden so that the user cannot step back to a review
    // list that has already been carried out.
    wizard.setPreviousVisible(false);
    // The rows went in through the working cursor, so the cursor on screen has to be read again to
    // show them. One that is not open is left closed.
    if (data.shownEducation && data.shownEducation->isActive())
        data.shownEducation->refresh();
    return true;
}

// Hands the review table of the mode to its commit function. ProcessChoice has already made sure
// of the form and the cursors; with no mode, nothing is written and the count is 0.
int EducationBulkWizard::commit(const EducationSources &data)
{
    const Cursors cursors{*data.database, *data.education, *data.checkKey, *data.counters};
    switch (mode()) {
    case Mode::Add:
        return commitAdd(cursors, m_form->memEducItemPick());
    case Mode::Modify:
        return commitModify(cursors, m_form->memEducBulkModify(), m_choices.value(0));
    case Mode::Delete:
        return commitDelete(cursors, m_form->memEducItemPick());
    default:
        return 0;
    }
}

// Ends the run but keeps the pages for the next Initialise.
void EducationBulkWizard::Close(WizardNavigator &wizard)
{
    Q_UNUSED(wizard)
    m_form.reset();
    if (m_entries.isActive()) {
        // A half-typed entry is dropped rather than posted, so closing neither asks for a course
        // nor fails on one.
        m_entries.cancel();
        m_entries.close();
    }
    // Cleared last; from here on resetLater does nothing until the wizard is started again.
    m_wizard = nullptr;
}
