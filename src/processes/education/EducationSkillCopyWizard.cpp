/*
 * Runs the five-step wizard that copies a position's education items or skills to its holders or
 * to other positions. The navigator calls Initialise, then PreparePage for each step, and
 * AllowTabChangeCustom decides whether a step may be left. Step 1 fixes the source position and
 * the options, steps 2 and 3 fill a TFSelector each, step 4 turns their ticks into review rows,
 * and commit writes those rows. The steps share m_source, the selectors and m_form, so they must
 * be prepared in order. A quick run prepares all of them at once and asks a single question
 * instead.
 */
#include "EducationSkillCopyWizard.h"

#include "WizardParts.h"

#include "processes/keys/KeyBlock.h"
#include "processes/pages/PageWidgets.h"
#include "processes/selectors/TFSelector.h"
#include "processes/wizard/WizardNavigator.h"

#include "data/modules/CustomTables.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/TFDialog.h"
#include "platform/AppState.h"
#include "screens/record/FormSources.h"
#include "screens/record/LookupColumns.h"
#include "screens/record/forms/TFPositionForm.h"
#include "shared/DataModule.h"
#include "shared/DataSetShare.h"
#include "shared/OptionValues.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using PositionCopy::Kind;

namespace {

// Initialise stores this as the current record kind and also opens the screen tables with it, so
// both uses must keep the same value.
constexpr int PositionsKind = 12;

// The quick-run options of a type, by what they set.
struct QuickKeys
{
    // Each is a key for option(), and nullptr means that the type has no such option.
    const char *notPresent;
    const char *autoEnter;
    const char *mandatory;
    const char *higher;
};
// The keys are string literals, so the returned pointers stay valid for the whole run. Education
// has no higher-level option and gives nullptr there, which option() reads as false.
QuickKeys quickKeys(Kind kind)
{
    if (kind == Kind::Education)
        return {"posEducQuickNotPresent", "posEducQuickAutoEnter", "posEducQuickMandatory", nullptr};
    return {"posSkillQuickNotPresent", "posSkillQuickAutoEnter", "posSkillQuickMandatory", "posSkillQuickHigher"};
}

// A null key is answered here, before it can reach the option store, so callers need not ask which
// type they are running.
bool option(const char *key)
{
    return key && OptionValues::boolean(QLatin1String(key));
}

// A missing, closed or empty set gives 0, which callers take as no current record; they test for a
// value above 0 before using it.
qint64 codeOf(Engine::DataSet *set)
{
    return set && set->isActive() && !set->isEmpty() ? set->fieldByName(QStringLiteral("Code"))->asInteger() : 0;
}

// The position window's list of the people who held its position.
Toolkit::DataGrid *positionHolders()
{
    // Goes through every widget of the application, since nothing here holds a pointer to the
    // position window. The first form that has the named grid wins, and a form without it is
    // passed over. With no such window the result is nullptr, which sources() hands on as a
    // missing heldGrid.
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *form = qobject_cast<TFPositionForm *>(widget))
            if (auto *grid = form->findChild<Toolkit::DataGrid *>(QStringLiteral("dxDBGrid1")))
                return grid;
    return nullptr;
}

// A lookup of the field's list; width 0 shows the staff columns, else the description.
Toolkit::DBLookupCombo *listLookup(const char *name, const QString &table, const QString &field, int width)
{
    // The combo is created without a parent; the grid layout in buildAutoEnter gives it one. When
    // the field has no list the combo is still returned, only without lookup data, so the panel
    // keeps its rows.
    auto *combo = new Toolkit::DBLookupCombo;
    combo->setObjectName(QLatin1String(name));
    const EducationBulk::LookupSource source = WizardParts::programLookup(table, field);
    if (source.dataSet) {
        combo->setLookupDataSet(source.dataSet);
        combo->setLookupField(source.keyField);
        if (width == 0)
            Custom::StaffLookupColumns(*combo);
        else
            Custom::CodeLookupColumns(*combo, QString(), width);
    }
    return combo;
}

// Shows the confirmation and returns true for Yes alone; any other way of closing the box counts
// as No. The auto-enter panel is lent to the box rather than copied, so educationValues() and
// skillValues() read what the user typed there after the box has closed.
bool quickConfirmBox(const PositionCopy::QuickText &text, QWidget *panel)
{
    TFDialog box;
    // The parent has to be noted before the panel moves into the holder, because the layout's
    // addWidget changes the parent and the way back would be lost.
    QWidget *home = panel ? panel->parentWidget() : nullptr;
    QString second = text.second;
    if (panel) {
        // The blue line heads the panel: the details asked for stand right below it.
        auto *holder = new QWidget;
        auto *layout = new QVBoxLayout(holder);
        auto *heading = new QLabel(text.second.trimmed());
        heading->setStyleSheet(QStringLiteral("color: blue;"));
        layout->addWidget(heading);
        layout->addSpacing(15);
        layout->addWidget(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        panel->setContentsMargins(50, 0, 0, 0);
        box.setCallerPanel(holder);
        // The heading label above the panel now shows this line, so it is emptied to keep the
        // dialog from showing it a second time.
        second.clear();
    }
    const DialogRequest request =
        TovrinCommon::dialogRequest(0, QStringLiteral("Confirm"), text.first, second, text.third, false, {});
    const bool yes = box.execute(request).result == DialogResult::Yes;
    // The panel goes back to step 1 before the box goes.
    if (panel && home) {
        // Undoes the indent given for the box. Without the move back, the holder would still be
        // the panel's parent and would delete it when destroyed, leaving m_educPanel or
        // m_skillPanel dangling.
        panel->setContentsMargins(0, 0, 0, 0);
        panel->setParent(home);
        home->layout()->addWidget(panel);
    }
    return yes;
}

} // namespace

// Collects the program's cursors, the current position and holding, and the lookup lists. Without
// the custom tables or their second module it returns the defaults, all null or 0, and the steps
// then check what they need. It runs again at every sources() call, so each step sees the current
// records and not those of the wizard's start.
PositionCopySources programPositionCopySources(Kind kind)
{
    PositionCopySources found;
    TCustomTables *custom = TCustomTables::instance();
    if (!custom || !custom->secondModule())
        return found;
    DataModule *second = custom->secondModule();
    found.database = custom->database();
    found.education = second->component(QStringLiteral("FStaffEducationWork"));
    found.positionEducation = second->component(QStringLiteral("FPositionEducationWork"));
    found.skills = second->component(QStringLiteral("FStaffSkillWork"));
    found.positionSkills = second->component(QStringLiteral("FPositionSkillWork"));
    const KeyBlock::ProgramCursors keys = KeyBlock::programCursors();
    found.checkKey = keys.checkKey;
    found.counters = keys.counters;
    found.positions = RecordForms::formDataSet(QStringLiteral("FPositionLookup"));
    found.currentPosition = codeOf(custom->component(QStringLiteral("TPosition")));
    Engine::DataSet *holding = custom->component(QStringLiteral("TPositionStaff"));
    found.currentHolding = codeOf(holding);
    // The name is read only when there is a current holding and the set has the combined-name
    // column; otherwise currentName stays empty.
    if (found.currentHolding > 0 && holding->hasField(QStringLiteral("@comNameCombined")))
        found.currentName = holding->fieldByName(QStringLiteral("@comNameCombined"))->asString();
    found.heldGrid = positionHolders();
    const QString table = kind == Kind::Education ? QStringLiteral("Education") : QStringLiteral("Skill");
    // The table name is captured by value, because this function object outlives the local
    // variable: it travels inside the returned lists to the review form.
    found.lists.resolve = [table](const QString &field) { return WizardParts::programLookup(table, field); };
    found.lists.contacts = RecordForms::formDataSet(QStringLiteral("FcomContactLookup"));
    // Cursors that were not found are skipped, so one missing component does not keep the others
    // from being opened.
    for (Engine::DataSet *cursor : {found.education, found.positionEducation, found.skills, found.positionSkills,
                                    found.counters, found.positions})
        if (cursor)
            TovrinCommonShare::OpenOrRefresh(*cursor);
    return found;
}

// Without a provider the program's own sources are used. The confirmation box is a replaceable
// function, set here to the dialog.
EducationSkillCopyWizard::EducationSkillCopyWizard(Kind kind, PositionCopySourcesProvider sources)
    : m_kind(kind), m_sources(std::move(sources))
{
    confirmQuickRun = quickConfirmBox;
}

// The form and the selectors have placed their grids on the pages, so they are released while the
// pages still exist. The pages go last and take the controls parented to them along.
EducationSkillCopyWizard::~EducationSkillCopyWizard()
{
    m_form.reset();
    m_items.reset();
    m_staff.reset();
    m_positions.reset();
    qDeleteAll(m_pages);
}

PositionCopySources EducationSkillCopyWizard::sources() const
{
    return m_sources ? m_sources() : programPositionCopySources(m_kind);
}

// False as long as the pages are not built, so mode() and targetSelector() answer for employees
// until then.
bool EducationSkillCopyWizard::toPositions() const
{
    return m_other && m_other->isChecked();
}

// Both selectors can exist at once when the user went back and changed the target, so the radio
// button decides which one counts, not which pointer is set.
TFSelector *EducationSkillCopyWizard::targetSelector() const
{
    return toPositions() ? m_positions.get() : m_staff.get();
}

Engine::MemTable *EducationSkillCopyWizard::reviewRows() const
{
    if (!m_form)
        return nullptr;
    return m_kind == Kind::Education ? &m_form->memEducItemPick() : &m_form->memSkillItemPick();
}

QWidget *EducationSkillCopyWizard::autoEnterPanel() const
{
    return m_kind == Kind::Education ? m_educPanel : m_skillPanel;
}

// Before the pages are built the defaults are returned. The higher-only option counts for skills
// alone and auto enter for employees alone: a box ticked before switching to Other Positions stays
// ticked while hidden, and is masked out here.
PositionCopy::Options EducationSkillCopyWizard::options() const
{
    if (!m_notPresent)
        return {};
    return {m_notPresent->isChecked(), m_kind == Kind::Skills && m_higher->isChecked(),
            !toPositions() && m_autoEnter->isChecked()};
}

// Reads the controls at the moment of the call. The quick run depends on this, as it calls again
// after the box to pick up dates typed there.
PositionCopy::EducationValues EducationSkillCopyWizard::educationValues() const
{
    if (!m_start)
        return {};
    return {PageWidgets::pickedDate(m_start), PageWidgets::pickedDate(m_finish), PageWidgets::pickedDate(m_expiry),
            PageWidgets::pickedDate(m_achieve), m_level->value(), m_attended->isChecked()};
}

PositionCopy::SkillValues EducationSkillCopyWizard::skillValues() const
{
    if (!m_achieved)
        return {};
    return {PageWidgets::pickedDate(m_achieved), m_method->value(), PageWidgets::pickedDate(m_review),
            m_reviewer->value().toLongLong()};
}

// Pages count from 1 here, while m_pages counts from 0. False means there is no text for that
// number.
bool EducationSkillCopyWizard::pageText(int page, PageText &text) const
{
    const bool education = m_kind == Kind::Education;
    switch (page) {
    case 1:
        text = {QStringLiteral("Item Creation and Update Options"),
                QStringLiteral("Options to select on what basis to create or update entries and what default value "
                               "should be used")};
        return true;
    case 2:
        text = {QStringLiteral("Choose components"), education
                                                         ? QStringLiteral("Select the education/training items to be used")
                                                         : QStringLiteral("Select the skill items to be used")};
        return true;
    case 3:
        text = {QStringLiteral("Choose employees"),
                QStringLiteral("Select the employees or positions for which entries will be created or updated for")};
        return true;
    case 4:
        text = {QStringLiteral("View and make changes"),
                QStringLiteral("View the results displaying the entries that will be created or modifed and make any "
                               "further individual changes if necessary")};
        return true;
    case 5:
        text = {QStringLiteral("Update Now"), QStringLiteral("Press the Process button to commit the entry creation or changes")};
        return true;
    default:
        return false;
    }
}

// Builds the controls once; later calls return at once, so pointers to them stay valid until the
// destructor. Initialise and PreparePage both call it, whichever comes first.
void EducationSkillCopyWizard::buildPages()
{
    if (!m_pages.isEmpty())
        return;
    m_pages = PageWidgets::makePages(pageCount(), QStringLiteral("pgWzdEducSkillCopy%1"));
    auto *first = static_cast<QVBoxLayout *>(m_pages.at(0)->layout());
    first->addWidget(new QLabel(QStringLiteral("1. Copy From Position")));
    m_position = new Toolkit::DBLookupCombo;
    m_position->setObjectName(QStringLiteral("cboEducCopyPosition"));
    m_position->setLookupField(QStringLiteral("Code"));
    m_position->setSelectedColumns({QStringLiteral("Description\t25\tPosition"), QStringLiteral("NameWithParents\t50\tLocation")});
    m_position->setShowTitles(true);
    first->addWidget(m_position);
    first->addWidget(new QLabel(QStringLiteral("2. Copy To")));
    auto *copyTo = new QButtonGroup(m_pages.at(0));
    m_employee = new QRadioButton(QStringLiteral("Employee"));
    m_other = new QRadioButton(QStringLiteral("Other Positions"));
    for (QRadioButton *box : {m_employee, m_other}) {
        copyTo->addButton(box);
        first->addWidget(box);
        // clicked is sent for the user's clicks but not for setChecked, so code that sets a button
        // must also call the matching method itself, as prepareOptions does with showCopyTo.
        QObject::connect(box, &QRadioButton::clicked, box, [this] { showCopyTo(); });
    }
    m_employee->setChecked(true);
    first->addWidget(new QLabel(QStringLiteral("3. Other Options")));
    m_notPresent = new QCheckBox(QStringLiteral("Create only if not present?"));
    m_notPresent->setChecked(true);
    m_higher = new QCheckBox(QStringLiteral("Update only if skill required is higher than currently held?"));
    m_higher->setVisible(m_kind == Kind::Skills);
    first->addWidget(m_notPresent);
    first->addWidget(m_higher);
    m_autoEnter = new QCheckBox(QStringLiteral("4. Auto Enter?"));
    m_autoEnter->setObjectName(QStringLiteral("chkEducAutoEnter"));
    QObject::connect(m_autoEnter, &QCheckBox::clicked, m_autoEnter,
                     [this] { autoEnterPanel()->setEnabled(m_autoEnter->isChecked()); });
    first->addWidget(m_autoEnter);
    // The holder needs its own layout: quickConfirmBox puts the panel back through the layout of
    // the panel's former parent.
    m_panelHolder = new QWidget;
    new QVBoxLayout(m_panelHolder);
    first->addWidget(m_panelHolder);
    buildAutoEnter(m_panelHolder);
    first->addStretch();

    // Step 2: the items.
    auto *itemBoxes = new QHBoxLayout;
    auto *itemGroup = new QButtonGroup(m_pages.at(1));
    m_itemsAll = new QRadioButton(QStringLiteral("All"));
    m_itemsNone = new QRadioButton(QStringLiteral("None"));
    m_itemsMandatory = new QRadioButton(QStringLiteral("Mandatory Only"));
    for (QRadioButton *box : {m_itemsAll, m_itemsNone, m_itemsMandatory}) {
        itemGroup->addButton(box);
        itemBoxes->addWidget(box);
        QObject::connect(box, &QRadioButton::clicked, box, [this, box] {
            // There is no selector until step 2 is prepared, and none after Initialise has reset
            // it.
            if (!m_items)
                return;
            if (box == m_itemsMandatory)
                m_items->SelectMandatory();
            else
                m_items->GridSelect(box == m_itemsAll);
        });
    }
    itemBoxes->addStretch();
    static_cast<QVBoxLayout *>(m_pages.at(1)->layout())->addLayout(itemBoxes);

    // Step 3: the employees or positions.
    auto *targetBoxes = new QHBoxLayout;
    auto *targetGroup = new QButtonGroup(m_pages.at(2));
    m_targetsAll = new QRadioButton(QStringLiteral("All"));
    m_targetsNone = new QRadioButton(QStringLiteral("None"));
    m_targetsGrid = new QRadioButton(QStringLiteral("From Grid Highlighted"));
    m_targetsActive = new QRadioButton(QStringLiteral("Active Only"));
    for (QRadioButton *box : {m_targetsAll, m_targetsNone, m_targetsGrid, m_targetsActive}) {
        targetGroup->addButton(box);
        targetBoxes->addWidget(box);
        QObject::connect(box, &QRadioButton::clicked, box, [this, box] { targetChoice(box); });
    }
    targetBoxes->addStretch();
    static_cast<QVBoxLayout *>(m_pages.at(2)->layout())->addLayout(targetBoxes);

    // Step 5: the update; the result replaces the warning.
    const WizardParts::ProcessPage last = WizardParts::addProcessPage(m_pages.at(4), "btnEducSkillProcess");
    m_process = last.button;
    m_resultLabel = last.warning;
    last.result->hide();
}

// Both panels are built whatever the type, so all control pointers are set and either values
// method can be called. Only the panel of the current type goes into the layout.
void EducationSkillCopyWizard::buildAutoEnter(QWidget *holder)
{
    // Each type has its panel in the same place.
    m_educPanel = new QWidget;
    m_educPanel->setObjectName(QStringLiteral("pnlEducAutoEnter"));
    auto *education = new QGridLayout(m_educPanel);
    m_start = PageWidgets::datePicker("dtEducStart");
    m_finish = PageWidgets::datePicker("dtEducFinish");
    m_expiry = PageWidgets::datePicker("dtEducExpiry");
    m_achieve = PageWidgets::datePicker("dtEducAchieve");
    m_level = listLookup("cboEducAchieveLevel", QStringLiteral("Education"), QStringLiteral("AchieveLevel"), 80);
    m_attended = new QCheckBox(QStringLiteral("Attended?"));
    const QList<QPair<const char *, QWidget *>> educationRows{{"Start Date", m_start},     {"Finish Date", m_finish},
                                                              {"Expiry Date", m_expiry},   {"Achieve Date", m_achieve},
                                                              {"Achieve Level", m_level}};
    int row = 0;
    for (const auto &[caption, control] : educationRows) {
        education->addWidget(new QLabel(QLatin1String(caption)), row, 0);
        // The row number moves on after the control is placed, so label and control share a row:
        // the five captions take rows 0 to 4 and the Attended box lands on row 5.
        education->addWidget(control, row++, 1);
    }
    education->addWidget(m_attended, row, 1);

    m_skillPanel = new QWidget;
    m_skillPanel->setObjectName(QStringLiteral("pnlSkillAutoEnter"));
    auto *skills = new QGridLayout(m_skillPanel);
    m_achieved = PageWidgets::datePicker("dtSkillAchieved");
    m_review = PageWidgets::datePicker("dtSkillReview");
    m_method = listLookup("cboSkillHowAchieved", QStringLiteral("Skill"), QStringLiteral("AchieveMethod"), 20);
    m_reviewer = listLookup("cboSkillReviewer", QStringLiteral("Skill"), QStringLiteral("ReviewBy"), 0);
    const QList<QPair<const char *, QWidget *>> skillRows{
        {"Achieved", m_achieved}, {"Review ", m_review}, {"How Achieved", m_method}, {"Reviewer", m_reviewer}};
    row = 0;
    for (const auto &[caption, control] : skillRows) {
        skills->addWidget(new QLabel(QLatin1String(caption)), row, 0);
        skills->addWidget(control, row++, 1);
    }
    QWidget *shown = m_kind == Kind::Education ? m_educPanel : m_skillPanel;
    QWidget *other = m_kind == Kind::Education ? m_skillPanel : m_educPanel;
    holder->layout()->addWidget(shown);
    // The unused panel still gets the holder as parent, so that it is deleted with the page and
    // does not become a window of its own.
    other->setParent(holder);
    other->hide();
    // The panel starts disabled like its unticked box; the click handler and prepareOptions keep
    // the two in step from then on.
    shown->setEnabled(false);
}

// Hides the auto-enter controls for other positions but leaves their values and tick alone, so
// switching back to Employee brings them back. Code that reads the tick must therefore also ask
// for the target.
void EducationSkillCopyWizard::showCopyTo()
{
    const bool employees = m_employee->isChecked();
    m_autoEnter->setVisible(employees);
    autoEnterPanel()->setVisible(employees);
}

// An empty or non-numeric lookup value converts to 0, which step 1 refuses as no position chosen.
qint64 EducationSkillCopyWizard::chosenPosition() const
{
    return m_position ? m_position->value().toLongLong() : 0;
}

// Starts a run from nothing: results, selectors and review rows of an earlier run are dropped,
// while the page controls are kept. The pages must be built first because the position lookup gets
// its list at the end, and the tables are opened before sources() reads the current records from
// them.
void EducationSkillCopyWizard::Initialise(WizardNavigator &wizard)
{
    m_wizard = &wizard;
    buildPages();
    m_form.reset();
    m_items.reset();
    m_staff.reset();
    m_positions.reset();
    m_result.clear();
    m_source = 0;
    m_quick = false;
    AppState::instance().currentRecordKind = PositionsKind;
    if (TCustomTables *custom = TCustomTables::instance())
        custom->OpenTables(QStringLiteral("Screen"), PositionsKind);
    const PositionCopySources data = sources();
    m_position->setLookupDataSet(data.positions);
}

// Prepares a page unless the wizard reports it as visited, so ticks and edits survive going back
// and forth. A changed choice in an earlier step reaches a later page only when that page is
// prepared again.
void EducationSkillCopyWizard::PreparePage(WizardNavigator &wizard, int page)
{
    buildPages();
    m_wizard = &wizard;
    if (wizard.visited(page))
        return;
    switch (page) {
    case 1:
        prepareOptions(wizard);
        break;
    case 2:
        prepareItems(wizard);
        break;
    case 3:
        prepareTargets(wizard);
        break;
    case 4:
        prepareReview(wizard);
        break;
    case 5:
        // A normal run has nothing to prepare here and waits for the Process button; a quick run
        // asks its question now.
        if (m_quick)
            quickRun(wizard);
        break;
    default:
        break;
    }
}

// Sets step 1 from the data code: "P" selects Other Positions, and any other code Employee. The
// current position is preselected only when the wizard was started with data.
void EducationSkillCopyWizard::prepareOptions(WizardNavigator &wizard)
{
    const PositionCopySources data = sources();
    if (!wizard.globals().WizardData.isEmpty() && data.currentPosition > 0)
        m_position->setValue(QString::number(data.currentPosition));
    const QString code = wizard.DataCode();
    m_employee->setChecked(code != QLatin1String("P"));
    m_other->setChecked(code == QLatin1String("P"));
    showCopyTo();
    if (code != QLatin1String("Q")) {
        autoEnterPanel()->setEnabled(m_autoEnter->isChecked());
        return;
    }
    // The quick run: the options as stored, then every step prepared without its rules.
    const QuickKeys keys = quickKeys(m_kind);
    m_notPresent->setChecked(option(keys.notPresent));
    m_autoEnter->setChecked(option(keys.autoEnter));
    m_higher->setChecked(option(keys.higher));
    autoEnterPanel()->setEnabled(m_autoEnter->isChecked());
    // Normally step 1's check stores the source position as the page is left. The quick run skips
    // that check, so it is stored here, before step 2 loads by it.
    m_source = chosenPosition();
    // Must be set before the loop, because steps 2, 3 and 5 act differently when they see it.
    m_quick = true;
    // Goes through pages 2, 3, 4 and 5 in this order: the review needs the ticks of both
    // selectors, and the question on page 5 needs the count of review rows.
    for (int page = 2; page <= pageCount(); ++page)
        wizard.PreparePage(page);
}

// Loads the source position's items and sets the first ticks. A quick run with its mandatory
// option off ticks all of them; a quick run with it on, and every normal run, ticks the mandatory
// ones.
void EducationSkillCopyWizard::prepareItems(WizardNavigator &wizard)
{
    Q_UNUSED(wizard)
    const PositionCopySources data = sources();
    m_items = std::make_unique<TFSelector>(data.database);
    m_items->Execute();
    if (m_kind == Kind::Education)
        m_items->LoadPositionEducation(m_source);
    else
        m_items->LoadPositionSkills(m_source);
    if (m_quick && !option(quickKeys(m_kind).mandatory)) {
        m_items->GridSelect(true);
    } else {
        m_items->SelectMandatory();
        m_itemsMandatory->setChecked(true);
    }
    m_items->list().placeOn(m_pages.at(1));
}

// Loads either the holders or the other positions. The first ticks for holders depend on how the
// wizard was started: the quick run takes the current holding alone, "S" the rows highlighted in
// the position window, "A" the active holders, and any other code none.
void EducationSkillCopyWizard::prepareTargets(WizardNavigator &wizard)
{
    const PositionCopySources data = sources();
    const bool employees = m_employee->isChecked();
    m_targetsGrid->setVisible(employees);
    m_targetsActive->setVisible(employees);
    if (employees) {
        m_staff = std::make_unique<TFSelector>(data.database);
        m_staff->Execute();
        m_staff->LoadPositionStaff(m_source);
        const QString code = wizard.DataCode();
        if (m_quick) {
            // The codes in this list are those of position-staff rows, not of employees;
            // prepareReview turns them into employees through employeesOfHoldings.
            m_staff->SetSelected(data.currentHolding, true);
        } else if (code == QLatin1String("S")) {
            m_staff->SelectFromGrid(data.heldGrid);
            m_targetsGrid->setChecked(true);
        } else if (code == QLatin1String("A")) {
            m_staff->SelectActive();
            m_targetsActive->setChecked(true);
        } else {
            m_targetsNone->setChecked(true);
        }
        m_staff->list().placeOn(m_pages.at(2));
        return;
    }
    m_positions = std::make_unique<TFSelector>(data.database);
    m_positions->Execute();
    m_positions->LoadOtherPositions(m_source);
    m_targetsNone->setChecked(true);
    m_positions->list().placeOn(m_pages.at(2));
}

// All and None apply to whichever selectors exist. The other two choices make sense for holders
// only, and prepareTargets hides their buttons for positions.
void EducationSkillCopyWizard::targetChoice(QRadioButton *box)
{
    if (box == m_targetsAll || box == m_targetsNone) {
        for (TFSelector *selector : {m_staff.get(), m_positions.get()})
            if (selector)
                selector->GridSelect(box == m_targetsAll);
        return;
    }
    if (!m_staff)
        return;
    if (box == m_targetsActive) {
        m_staff->SelectActive();
        return;
    }
    const PositionCopySources data = sources();
    if (m_wizard && !m_wizard->globals().WizardData.isEmpty() && data.heldGrid)
        m_staff->SelectFromGrid(data.heldGrid);
}

// Combines the ticked items with the ticked employees or positions into the rows shown for review;
// nothing is written to the target tables here. If the database or a selector is missing, the form
// stays without rows and step 4 cannot be left.
void EducationSkillCopyWizard::prepareReview(WizardNavigator &wizard)
{
    Q_UNUSED(wizard)
    Toolkit::BusyCursor hourglass;
    const PositionCopySources data = sources();
    m_form = std::make_unique<TFprocEducSkill>(data.lists);
    // The mode follows from the type and the target. The same mode is passed to the row building
    // here and to the commit later, so the rows and the target table match.
    m_form->SetupMode(mode());
    TFSelector *targets = targetSelector();
    if (!data.database || !targets || !m_items)
        return;
    try {
        const QList<PositionCopy::Item> items = PositionCopy::itemsOf(m_items->memSelector(), QStringLiteral("Code"));
        const QList<qint64> ticked = targets->list().tickedCodes();
        const QList<EducationBulk::Employee> found = toPositions()
                                                         ? PositionCopy::positionsOf(*data.database, ticked)
                                                         : PositionCopy::employeesOfHoldings(*data.database, ticked);
        if (m_kind == Kind::Education)
            PositionCopy::BuildEducItems(m_form->memEducItemPick(), *data.database, mode(), items, found, options(),
                                         educationValues());
        else
            PositionCopy::BuildSkillItems(m_form->memSkillItemPick(), *data.database, mode(), items, found, options(),
                                          skillValues());
    } catch (const std::exception &failure) {
        // The error is shown, and the grid is still placed below with whatever rows it has.
        TovrinCommon::CallError(PageWidgets::failureText(failure));
    }
    PageWidgets::placeOn(m_pages.at(3), m_kind == Kind::Education ? m_form->gridEducItemPick() : m_form->gridSkillItemPick());
}

// Asks the one question of the quick run and commits on Yes. The review rows were built before the
// question, so details typed into the box are not in them yet and have to be applied first.
void EducationSkillCopyWizard::quickRun(WizardNavigator &wizard)
{
    const PositionCopySources data = sources();
    Engine::MemTable *rows = reviewRows();
    const int count = rows ? EducationBulk::tickedCount(*rows) : 0;
    const bool autoEnter = option(quickKeys(m_kind).autoEnter);
    const PositionCopy::QuickText text = PositionCopy::quickRunText(m_kind, count, data.currentName, autoEnter);
    QWidget *panel = autoEnterPanel();
    if (autoEnter)
        panel->setEnabled(true);
    // An unset function counts as No. The panel is handed over only with the auto-enter option,
    // which tells the box whether to show it.
    const bool yes = confirmQuickRun && confirmQuickRun(text, autoEnter ? panel : nullptr);
    if (yes && rows) {
        try {
            if (autoEnter) {
                // The details entered in the box go into every row.
                for (rows->first(); !rows->eof(); rows->next()) {
                    rows->edit();
                    if (m_kind == Kind::Education)
                        PositionCopy::ApplyEducAutoEnter(*rows, educationValues());
                    else
                        PositionCopy::ApplySkillAutoEnter(*rows, skillValues());
                    rows->post();
                }
            }
            commit(data);
        } catch (const std::exception &failure) {
            TovrinCommon::CallError(PageWidgets::failureText(failure));
        }
    }
    // Reached after Yes, No and a failure alike, so a quick run never leaves the wizard's pages
    // open behind it.
    wizard.setShowWizard(false);
}

// Checks the step being left, counted from 1, and gives the reason in message when it refuses.
// Steps without a rule are passed.
bool EducationSkillCopyWizard::AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message)
{
    Q_UNUSED(wizard)
    switch (index) {
    case 1: {
        const qint64 chosen = chosenPosition();
        if (chosen <= 0) {
            message = NoPositionText;
            return false;
        }
        // Steps 2 and 3 load by this value and not by the lookup, so it is stored as soon as the
        // choice is accepted.
        m_source = chosen;
        const PositionCopy::EducationValues values = educationValues();
        // isHidden tells whether the box itself was hidden for other positions; isVisible would
        // also be false whenever its page is not on screen. Dates are compared only when both are
        // given, and equal ones pass: a start on the 10th accepts a finish on the 10th but not on
        // the 9th.
        if (m_kind == Kind::Education && !m_autoEnter->isHidden() && m_autoEnter->isChecked() && values.start.isValid()
            && values.finish.isValid() && values.finish < values.start) {
            message = DateOrderText;
            return false;
        }
        return true;
    }
    case 2:
        if (!m_items || m_items->list().tickedCodes().isEmpty()) {
            message = m_kind == Kind::Education ? QStringLiteral("At least one position education must be selected to continue")
                                                : QStringLiteral("At least one position skill must be selected to continue");
            return false;
        }
        return true;
    case 3: {
        TFSelector *targets = targetSelector();
        if (!targets || targets->list().tickedCodes().isEmpty()) {
            message = toPositions() ? NoPositionsText : EducationBulk::NoEmployeeText;
            return false;
        }
        return true;
    }
    case 4: {
        Engine::MemTable *rows = reviewRows();
        // A tick or value still being edited is posted first, so that the count below and the
        // later commit include it.
        if (rows && rows->isEditing())
            rows->post();
        if (!rows || !rows->isActive() || EducationBulk::tickedCount(*rows) == 0) {
            message = NoRecordText;
            return false;
        }
        return true;
    }
    default:
        return true;
    }
}

// Picks one of four work cursors by type and target, and writes the review rows through it.
// Anything missing throws before a row is written; both callers catch this and show it. The other
// three cursors may be missing without harm.
int EducationSkillCopyWizard::commit(const PositionCopySources &data)
{
    Engine::DataSet *target = m_kind == Kind::Education ? (toPositions() ? data.positionEducation : data.education)
                                                        : (toPositions() ? data.positionSkills : data.skills);
    Engine::MemTable *rows = reviewRows();
    if (!data.database || !target || !data.checkKey || !data.counters || !rows)
        throw Engine::EngineError(QStringLiteral("The entries cannot be written: their tables are not open"));
    const int written = PositionCopy::commitItems({*data.database, *target, *data.checkKey, *data.counters}, *rows, mode());
    m_result = PositionCopy::resultText(m_kind, written);
    m_resultLabel->setText(m_result);
    // The label still carries the style of the warning it replaces, so the style is cleared for
    // the result.
    m_resultLabel->setStyleSheet(QString());
    return written;
}

// Index 4 is the fifth page, counted from 0 here, unlike in PreparePage. A failure returns false
// and leaves Previous available, so the user can go back and change the choices; after a
// successful write it is hidden.
bool EducationSkillCopyWizard::ProcessChoice(WizardNavigator &wizard)
{
    if (wizard.activeIndex() != 4 || !m_form)
        return false;
    try {
        commit(sources());
    } catch (const std::exception &failure) {
        TovrinCommon::CallError(PageWidgets::failureText(failure));
        return false;
    }
    wizard.setPreviousVisible(false);
    return true;
}

// Releases the review rows and forgets the navigator, which the wizard does not own. The result
// text and the selectors stay until the next Initialise, so resultText() can still be read after
// closing.
void EducationSkillCopyWizard::Close(WizardNavigator &wizard)
{
    Q_UNUSED(wizard)
    m_form.reset();
    m_wizard = nullptr;
}
