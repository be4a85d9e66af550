/*
 * Guides the user through five pages, from conversion options through employees, leave types and
 * item corrections to a view of the committed batches. PreparePage fills a page when it is
 * entered, and AllowTabChangeCustom checks it and does its work when it is left: page 3 gathers
 * the items and page 4 commits them. Page numbers start at 1, while m_pages starts at 0. The pick
 * list and the processed items live in m_form, which is made anew for page 3 and again for page 5.
 * Gathering and the batch view share the wizard's one work query, and the globals hold the number
 * of the batch on view.
 */
#include "LeaveToPayWizard.h"

#include "LeaveBatchOutput.h"
#include "LeaveToPay.h"

#include "processes/pages/PageWidgets.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/WizardNavigator.h"

#include "data/leave/LeaveMarks.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "platform/AppState.h"
#include "platform/UiServices.h"
#include "screens/record/GridDrawEvents.h"
#include "shared/OptionValues.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace LeaveToPay;
using PageWidgets::failureText;
using PageWidgets::layoutOf;
using PageWidgets::placeOn;

namespace {

// Upper limit on the unit names unitNames takes from the list.
constexpr int CachedUnits = 100;
// Only this many names are searched when the chosen unit is saved as the preference; a unit
// further down is saved as position 0, meaning none.
constexpr int PreferredUnitSearch = 20;
// Sunday comes first, so index 0 is Sunday and Monday to Friday are 1 to 5. The day boxes and the
// working-day flags use the same indexes.
const char *const DayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The picker has no parent yet; the page's layout gives it one when it is added.
QTimeEdit *timePicker(const char *name, QTime time)
{
    auto *picker = new QTimeEdit(time);
    picker->setObjectName(QLatin1String(name));
    picker->setDisplayFormat(QStringLiteral("hh:mm AP"));
    return picker;
}

QCheckBox *checkBox(const char *name, const QString &caption, bool on)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    box->setChecked(on);
    return box;
}

// The report library lives in the common database of the custom database's session.
Engine::Database *reportLibrary(Engine::Database *custom)
{
    // Without a database or session there is nowhere to look, so the argument itself is returned,
    // which may be null. The same database also serves when the session does not know the common
    // one.
    if (!custom || !custom->session())
        return custom;
    try {
        return custom->session()->databaseByName(QStringLiteral("DBCommon"));
    } catch (const Engine::NotFound &) {
        return custom;
    }
}

// Replaces a stored 0 with a usable default, for example 8 hours per day, so the options page does
// not open with an empty work week.
double workWeekOption(const char *key, double whenZero)
{
    const double value = OptionValues::real(QLatin1String(key));
    return value == 0 ? whenZero : value;
}

} // namespace

LeaveToPayWizard::LeaveToPayWizard(SourcesProvider sources) : LeaveWizard(std::move(sources)) {}

// One title and explanation per page, in page order, so the list must keep five entries in step
// with the cases of PreparePage.
QList<WizardType::PageText> LeaveToPayWizard::pageTexts() const
{
    return {
        {QStringLiteral("Select options"), QStringLiteral("Select options according to your requirements")},
        {QStringLiteral("Choose employees"),
         QStringLiteral("Select the employees for whom leave entries are to be attained for")},
        {QStringLiteral("Select Leave Types"),
         QStringLiteral("Select the Leave Types to be included for payroll processing")},
        {QStringLiteral("Confirm and make changes"),
         QStringLiteral("Confirm correct entries and splits, make changes, and choose which items to process ready for "
                        "payroll.  The next step will process the selected and changed items")},
        {QStringLiteral("View of items marked ready for payroll"),
         QStringLiteral("A summary of entries processed ready for payroll are displayed.  You can now print and/or "
                        "create the export file in this final step.  You may also review the last two previous "
                        "payroll processes")},
    };
}

// ---- Building the pages ----

void LeaveToPayWizard::buildPages()
{
    // PreparePage calls this on every visit. When makePages returns false, nothing below runs, so
    // no control is created.
    if (!makePages(QStringLiteral("tsWzdBiogLveToPay_")))
        return;
    buildOptionsPage(m_pages.at(0));

    m_employees.build(m_pages.at(1));

    layoutOf(m_pages.at(2))->addWidget(new QLabel(PickHeader));
    auto *typeBoxes = new QHBoxLayout;
    auto *typeGroup = new QButtonGroup(m_pages.at(2));
    m_typesAll = new QRadioButton(QStringLiteral("All"));
    m_typesNone = new QRadioButton(QStringLiteral("None"));
    // All is the starting choice, so the first filling of the pick list ticks every type.
    m_typesAll->setChecked(true);
    for (QRadioButton *box : {m_typesAll, m_typesNone}) {
        typeGroup->addButton(box);
        typeBoxes->addWidget(box);
        // clicked reports only user action, not setChecked. Since the two buttons exclude each
        // other, the state of All alone tells which was chosen. The form does not exist before
        // page 3 has been prepared, hence the test.
        QObject::connect(box, &QRadioButton::clicked, box, [this] {
            if (m_form)
                CheckAllLeaveTypes(m_form->memLveTypeToPayPick(), m_typesAll->isChecked());
        });
    }
    typeBoxes->addStretch();
    layoutOf(m_pages.at(2))->addLayout(typeBoxes);

    // Only the header is added here; the grid of items belongs to m_form and is placed when page 4
    // is prepared.
    layoutOf(m_pages.at(3))->addWidget(new QLabel(ProcessedHeader));
    buildBatchPage(m_pages.at(4));
}

void LeaveToPayWizard::buildOptionsPage(QWidget *page)
{
    auto *grid = new QGridLayout;
    m_periodEnd = PageWidgets::datePicker("dtLvePeriodEndDate");
    m_unit = new QComboBox;
    m_unit->setObjectName(QStringLiteral("cbLveCalcUnit"));
    m_hoursPerDay = new QDoubleSpinBox;
    m_hoursPerDay->setObjectName(QStringLiteral("seLveHrsPerDay"));
    m_hoursPerDay->setRange(0, 24);
    m_daysPerWeek = new QDoubleSpinBox;
    m_daysPerWeek->setObjectName(QStringLiteral("seLveDaysPerWeek"));
    // Zero is allowed so that having no working day can be expressed; the page rule then refuses
    // to go on.
    m_daysPerWeek->setRange(0, 7);
    m_daysPerWeek->setDecimals(0);
    m_splitYes = checkBox("chkLveAutoSplitYes", QStringLiteral("Yes"), true);
    m_splitNo = checkBox("chkLveAutoSplitNo", QStringLiteral("No"), false);
    m_all = checkBox("chkLveWorkdayAll", QStringLiteral("All"), false);
    m_monToFri = checkBox("chkLveMontoFri", QStringLiteral("Mon To Fri Only"), true);
    // Ticks Monday to Friday, in agreement with the ticked "Mon To Fri Only" box and the unticked
    // "All" box.
    for (int day = 0; day < 7; ++day)
        m_days[day] = checkBox(DayNames[day], QLatin1String(DayNames[day]), day >= 1 && day <= 5);
    m_useHours = checkBox("chkUseWorkingHrs", QStringLiteral("Use?"), false);
    m_useLunch = checkBox("chkUseLunchHr", QStringLiteral("Use?"), false);
    m_workStart = timePicker("dateTimePicker1", QTime(9, 0));
    m_workEnd = timePicker("dateTimePicker2", QTime(17, 0));
    m_lunchStart = timePicker("dateTimePicker3", QTime(13, 0));
    m_lunchEnd = timePicker("dateTimePicker4", QTime(14, 0));

    // row moves on with the last widget of each line only, so widgets that share a line must be
    // added before the increment.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("1. Select a period end date")), row, 0);
    grid->addWidget(m_periodEnd, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("2. Select conversion options")), row++, 0);
    grid->addWidget(new QLabel(QStringLiteral("Calculated In")), row, 0);
    grid->addWidget(m_unit, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Hrs/Day")), row, 0);
    grid->addWidget(m_hoursPerDay, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Days/Week")), row, 2);
    grid->addWidget(m_daysPerWeek, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("3. Automatically split?")), row, 0);
    grid->addWidget(m_splitYes, row, 1);
    grid->addWidget(m_splitNo, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("4. Working days include?")), row, 0);
    grid->addWidget(m_all, row, 1);
    grid->addWidget(m_monToFri, row++, 2, 1, 2);
    auto *days = new QHBoxLayout;
    // Shows the week from Monday to Sunday, although Sunday has index 0.
    for (int day : {1, 2, 3, 4, 5, 6, 0})
        days->addWidget(m_days[day]);
    grid->addLayout(days, row++, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("5. Working Hours")), row, 0);
    grid->addWidget(m_useHours, row, 1);
    grid->addWidget(m_workStart, row, 2);
    grid->addWidget(new QLabel(QStringLiteral("To")), row, 3);
    grid->addWidget(m_workEnd, row++, 4);
    grid->addWidget(new QLabel(QStringLiteral("Lunch Hour")), row, 0);
    grid->addWidget(m_useLunch, row, 1);
    grid->addWidget(m_lunchStart, row, 2);
    grid->addWidget(new QLabel(QStringLiteral("To")), row, 3);
    grid->addWidget(m_lunchEnd, row++, 4);
    layoutOf(page)->addLayout(grid);
    layoutOf(page)->addStretch();

    // "Yes" and "No" exclude each other; both unticked works as "No".
    QObject::connect(m_splitYes, &QCheckBox::clicked, m_splitYes, [this](bool on) {
        if (on)
            m_splitNo->setChecked(false);
    });
    QObject::connect(m_splitNo, &QCheckBox::clicked, m_splitNo, [this](bool on) {
        if (on)
            m_splitYes->setChecked(false);
    });
    // The two summary boxes listen to clicked, so dayBoxChanged can set them without starting
    // their handlers.
    QObject::connect(m_all, &QCheckBox::clicked, m_all, [this] { workdayAllClicked(); });
    QObject::connect(m_monToFri, &QCheckBox::clicked, m_monToFri, [this] { monToFriClicked(); });
    // The day boxes use toggled, which also fires when code changes them; m_dayGuard holds that
    // back while a summary box sets several at once. The connections come after the starting
    // ticks, so building the page does not trigger the handler.
    for (QCheckBox *box : m_days)
        QObject::connect(box, &QCheckBox::toggled, box, [this] { dayBoxChanged(); });
}

// Creates the batch buttons and the output buttons. The summary grid is added later by
// prepareBatches, as it needs the wizard's work query.
void LeaveToPayWizard::buildBatchPage(QWidget *page)
{
    layoutOf(page)->addWidget(new QLabel(BatchHeader));
    auto *buttons = new QHBoxLayout;
    m_current = new QPushButton(QStringLiteral("Current "));
    m_previous1 = new QPushButton(QStringLiteral("Nbr"));
    m_previous2 = new QPushButton(QStringLiteral("Nbr"));
    m_current->setObjectName(QStringLiteral("btnLvePayCurrent"));
    m_previous1->setObjectName(QStringLiteral("btnLvePay1"));
    m_previous2->setObjectName(QStringLiteral("btnLvePay2"));
    // The group lets only one checkable button be down at a time, so the pressed one marks the
    // batch selected.
    auto *group = new QButtonGroup(page);
    for (QPushButton *button : {m_current, m_previous1, m_previous2}) {
        button->setCheckable(true);
        group->addButton(button);
        buttons->addWidget(button);
    }
    m_current->setChecked(true);
    // Stay hidden until LoadProcessNumbers finds that there are earlier batches to offer.
    m_previous1->hide();
    m_previous2->hide();
    // The number is worked out at the time of the click, so a later change of m_lastProcess is
    // followed. With a last process of 12, the three buttons show 12, 11 and 10.
    QObject::connect(m_current, &QPushButton::clicked, m_current, [this] { showProcess(m_lastProcess); });
    QObject::connect(m_previous1, &QPushButton::clicked, m_previous1, [this] { showProcess(m_lastProcess - 1); });
    QObject::connect(m_previous2, &QPushButton::clicked, m_previous2, [this] { showProcess(m_lastProcess - 2); });
    buttons->addStretch();
    m_print = new QPushButton(QStringLiteral("Print"));
    m_export = new QPushButton(QStringLiteral("Export"));
    m_print->setObjectName(QStringLiteral("btnPrint"));
    m_export->setObjectName(QStringLiteral("btnExport"));
    m_print->setToolTip(PrintHint);
    m_export->setToolTip(ExportHint);
    buttons->addWidget(m_print);
    buttons->addWidget(m_export);
    QObject::connect(m_print, &QPushButton::clicked, m_print, [this] { btnPrintClick(); });
    QObject::connect(m_export, &QPushButton::clicked, m_export, [this] { btnExportClick(); });
    layoutOf(page)->addLayout(buttons);
}

// ---- The working days ----

void LeaveToPayWizard::workdayAllClicked()
{
    // Without the guard each setChecked would call dayBoxChanged, which would recalculate the
    // summary boxes and the day count from a half-changed week.
    m_dayGuard = true;
    for (QCheckBox *box : m_days)
        box->setChecked(m_all->isChecked());
    m_monToFri->setChecked(false);
    m_dayGuard = false;
    if (m_all->isChecked())
        m_daysPerWeek->setValue(7);
}

void LeaveToPayWizard::monToFriClicked()
{
    m_dayGuard = true;
    // Weekend boxes are cleared in either case; the weekdays follow the summary box, so unticking
    // it clears the whole week.
    for (int day = 0; day < 7; ++day)
        m_days[day]->setChecked(day >= 1 && day <= 5 && m_monToFri->isChecked());
    m_all->setChecked(false);
    m_dayGuard = false;
    if (m_monToFri->isChecked())
        m_daysPerWeek->setValue(5);
}

// Derives the two summary boxes and the days per week from the seven day boxes after a single box
// has changed. This overwrites a day count typed by hand.
void LeaveToPayWizard::dayBoxChanged()
{
    if (m_dayGuard)
        return;
    std::array<bool, 7> flags{};
    for (int day = 0; day < 7; ++day)
        flags[day] = m_days[day]->isChecked();
    const LeaveConversion::DayBoxes boxes = LeaveConversion::DayBoxesChanged(flags);
    m_all->setChecked(boxes.all);
    m_monToFri->setChecked(boxes.monToFri);
    m_daysPerWeek->setValue(boxes.daysPerWeek);
}

// Collects the options as they stand on the controls, except for the day flags. Before the pages
// are built it returns a default conversion.
LeaveConversion::Conversion LeaveToPayWizard::conversion() const
{
    LeaveConversion::Conversion made;
    if (!m_periodEnd)
        return made;
    made.periodEnd = PageWidgets::pickedDate(m_periodEnd);
    // Falls back to hours when no unit is selected, so the unit name is not left empty.
    made.unit = m_unit->currentText().isEmpty() ? LeaveConversion::Hours : m_unit->currentText();
    made.hoursPerDay = m_hoursPerDay->value();
    made.daysPerWeek = m_daysPerWeek->value();
    made.split = m_splitYes->isChecked();
    made.days.all = m_all->isChecked();
    made.days.monToFri = m_monToFri->isChecked();
    // Copied from the boxes when page 2 is prepared, not read live. Anything that depends on the
    // individual days must therefore run after that point, as gather does on leaving page 3.
    made.days.flags = m_workingDayFlags;
    made.useWorkHours = m_useHours->isChecked();
    made.workStart = m_workStart->time();
    made.workEnd = m_workEnd->time();
    made.useLunch = m_useLunch->isChecked();
    made.lunchStart = m_lunchStart->time();
    made.lunchEnd = m_lunchEnd->time();
    return made;
}

// Returns the unit names in list order, or none when the list is missing or closed. The saved
// preference is a position in this order.
QStringList LeaveToPayWizard::unitNames() const
{
    QStringList names;
    Engine::DataSet *units = sources().units;
    if (!units || !units->isActive())
        return names;
    for (const QVariantList &row : units->columnValues({units->fieldByName(QStringLiteral("DescriptionLong"))})) {
        if (names.size() == CachedUnits)
            break;
        names << row.at(0).toString();
    }
    return names;
}

// ---- Preparing the pages ----

void LeaveToPayWizard::Initialise(WizardNavigator &wizard)
{
    LeaveWizard::Initialise(wizard);
    m_keepShownProcess = false;
    m_lastProcess = 0;
    m_buttons = {};
}

void LeaveToPayWizard::PreparePage(WizardNavigator &wizard, int page)
{
    // Comes first because each case below uses controls that this creates.
    buildPages();
    // Kept for the button handlers, which are not passed the wizard.
    m_wizard = &wizard;
    switch (page) {
    case 1:
        prepareOptions();
        break;
    case 2: {
        // The index is 0 when no preferred unit was stored as page 1 was prepared. Only then is
        // the chosen unit saved, so an existing preference is not overwritten.
        if (wizard.globals().WizardLeaveUnitIndex == 0) {
            const QStringList names = unitNames();
            int position = 0;
            for (int i = 0; i < std::min<int>(PreferredUnitSearch, int(names.size())); ++i)
                if (names.at(i) == m_unit->currentText())
                    position = i + 1;
            OptionValues::setInteger(OptionValues::store(), QStringLiteral("bioLeavePrefUnit"), position);
        }
        // Fixes the working days as chosen on page 1; conversion() reads this copy.
        for (int day = 0; day < 7; ++day)
            m_workingDayFlags[day] = m_days[day]->isChecked();
        // With all days ticked the count must be 7, whatever was typed into the box since.
        if (m_all->isChecked())
            m_daysPerWeek->setValue(7);
        m_employees.prepare(wizard);
        break;
    }
    case 3:
        prepareLeaveTypes();
        break;
    case 4:
        // The items were gathered when page 3 was left, so the grid of the same form already has
        // its rows. Making a new form here would lose them.
        if (m_form)
            placeOn(m_pages.at(3), m_form->gridLveTypeToPayProcessed());
        break;
    case 5:
        prepareBatches(wizard);
        break;
    default:
        break;
    }
}

// Reloads the unit and the work week from the stored options on every visit to page 1. Hours and
// days typed earlier survive because saveWorkWeek stores them when the page is left.
void LeaveToPayWizard::prepareOptions()
{
    const QStringList names = unitNames();
    m_unit->clear();
    m_unit->addItems(names);
    const int position = int(OptionValues::integer(QStringLiteral("bioLeavePrefUnit")));
    // Remembered so that page 2 can tell whether a preference existed.
    if (m_wizard)
        m_wizard->globals().WizardLeaveUnitIndex = position;
    // A position outside the list counts as no preference: with three units, a stored 5 gives an
    // empty name and so hours.
    const QString preferred = position >= 1 && position <= names.size() ? names.at(position - 1) : QString();
    const QString unit = preferred.isEmpty() ? LeaveConversion::Hours : preferred;
    // The combo box can select only a text it contains, so the unit is added if the list lacks it.
    if (m_unit->findText(unit) < 0)
        m_unit->addItem(unit);
    m_unit->setCurrentText(unit);
    m_hoursPerDay->setValue(workWeekOption("Hours Per Day", 8));
    m_daysPerWeek->setValue(workWeekOption("Days Per Week", 5));
}

// Stores both numbers as text with a decimal point whatever the locale, for example 7.5. A stored
// 0 is read back as the default by workWeekOption.
void LeaveToPayWizard::saveWorkWeek() const
{
    MemIniFile &store = OptionValues::store();
    OptionValues::setText(store, QStringLiteral("Hours Per Day"), QString::number(m_hoursPerDay->value()));
    OptionValues::setText(store, QStringLiteral("Days Per Week"), QString::number(m_daysPerWeek->value()));
}

// Makes a new form on each visit, so ticks set one by one and items gathered earlier are dropped,
// and the types start again from the All or None choice.
void LeaveToPayWizard::prepareLeaveTypes()
{
    m_form = std::make_unique<TFLeaveExporter>();
    Engine::MemTable &pick = m_form->memLveTypeToPayPick();
    // Without an open list of leave types the table is opened empty, and leaving the page then
    // reports that no type is selected.
    if (!pick.isActive()) {
        if (Engine::DataSet *types = sources().leaveTypes; types && types->isActive())
            FillLeaveTypes(pick, *types, m_typesAll->isChecked());
        else
            pick.open();
    }
    placeOn(m_pages.at(2), m_form->gridLveTypeToPayPick());
}

// Fills the processed items from the current choices on pages 1 to 3 and tells whether there are
// any. Without a form or a work query it returns false and leaves m_nothingToProcess as it was.
bool LeaveToPayWizard::gather(WizardNavigator &wizard)
{
    if (!m_form || !wizard.work())
        return false;
    const LeaveSources data = sources();
    // A list that is not there leaves its lookup empty. Without leave type names no entry can
    // match; without unit names each entry's unit counts as unknown.
    Lookups lookups;
    lookups.staffWork = data.staffWork;
    if (data.leaveTypes)
        lookups.leaveTypeNames = namesOf(*data.leaveTypes);
    if (data.units)
        lookups.unitNames = namesOf(*data.units);
    // The decisions an entry must carry come from the program options at this moment, not from a
    // page of the wizard.
    const LeaveMarks::Options options = LeaveMarks::Options::current();
    const int items = ProcessLveToPay(*wizard.work(), m_form->memLveTypeToPayPick(), m_form->memLveToPayProcessed(),
                                      EmployeeStep::tickedStaff(wizard), lookups, conversion(), {options.useApprove, options.useConfirm});
    m_nothingToProcess = items == 0;
    return items > 0;
}

// ---- The page rules ----

bool LeaveToPayWizard::AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message)
{
    try {
        switch (index) {
        case 1: {
            // Saved before the checks, so the typed work week is kept even when the page is
            // refused.
            saveWorkWeek();
            wizard.employeeSelector();
            // The weekday check comes first, so its message is the one shown when the period end
            // is missing too.
            if (m_daysPerWeek->value() == 0)
                message = NoWeekdayText;
            else if (!conversion().periodEnd.isValid())
                message = NoPeriodEndText;
            return message.isEmpty();
        }
        case 2: {
            if (EmployeeStep::tickedStaff(wizard).isEmpty())
                message = NoEmployeeText;
            // Runs after the employee check and replaces its message, since choosing employees
            // would not help when there is nothing left to payroll.
            if (wizard.work() && !AnyUnpayrolledLeave(*wizard.work()))
                message = NoEntriesText;
            wizard.setNextVisible(false);
            return message.isEmpty();
        }
        case 3: {
            // The missing-type message takes priority over the missing-entries one. Gathering runs
            // in both cases, and with no type ticked it leaves the processed table empty.
            const bool anyType = m_form && !tickedLeaveTypes(m_form->memLveTypeToPayPick()).isEmpty();
            const bool anyItem = gather(wizard);
            if (!anyType)
                message = NoLeaveTypeText;
            else if (!anyItem) {
                message = NoEntriesText;
                wizard.setNextVisible(false);
            }
            return message.isEmpty();
        }
        case 4:
            return commit(wizard, message);
        // Page 5 has no rule of its own and may be left; higher numbers are refused.
        default:
            return index <= 5;
        }
    } catch (const std::exception &failure) {
        message = failureText(failure);
        return false;
    }
}

// Commits the items as corrected in the grid, once confirmed() agrees. If a needed source is
// missing it returns false without setting a message.
bool LeaveToPayWizard::commit(WizardNavigator &wizard, QString &message)
{
    Q_UNUSED(message)
    if (!confirmed())
        return false;
    const LeaveSources data = sources();
    if (!m_form || !data.database || !data.leave || !data.leaveExport || !data.checkKey || !data.counters)
        return false;
    // itemsOf hands over the items in the order they were gathered, whatever the grid's sorting.
    // The staff cursor is passed as a pointer, as it is the one source not required above.
    const LeaveBatches::CommitResult result = LeaveBatches::CommitPaySummary(
        {*data.database, *data.leave, *data.leaveExport, data.staffWork, *data.checkKey, *data.counters,
         data.units ? namesOf(*data.units) : QHash<qint64, QString>(), AppState::instance().userCode},
        itemsOf(m_form->memLveToPayProcessed()));
    m_lastProcess = result.processNumber;
    // Makes the new batch the current one, so Print and Export refer to it.
    wizard.globals().WizardProcessNumber = result.processNumber;
    showCommitted(wizard, data);
    return true;
}

// ---- The batches ----

void LeaveToPayWizard::prepareBatches(WizardNavigator &wizard)
{
    wizard.setPreviousVisible(false);
    const QString action = wizard.globals().WizardAction;
    // A button appears if its option is on and the wizard was not started for the other action.
    // With both options on, the action Print shows Print alone, and an action that is neither
    // Print nor Export shows both.
    const bool print = OptionValues::boolean(QStringLiteral("lvePrintLeave")) && action != QLatin1String("Export");
    const bool exportShown = OptionValues::boolean(QStringLiteral("lveExportLeave")) && action != QLatin1String("Print");
    m_print->setVisible(print);
    m_export->setVisible(exportShown);
    // Hidden, Export leaves its place at the end of the row to Print.
    m_form = std::make_unique<TFLeaveExporter>();
    // The grid is created once and kept over repeated visits; Close removes it.
    if (!m_summary && wizard.work()) {
        auto *source = new Toolkit::DataSource(wizard.work());
        m_summary = new Toolkit::DataGrid;
        m_summary->setObjectName(QStringLiteral("gridLveToPaySummary"));
        // Makes the grid own its data source, so deleting the grid frees both.
        source->setParent(m_summary);
        m_summary->setDataSource(source);
        Custom::HookGridDrawEvents(m_summary);
        using Toolkit::ColumnKind;
        QList<Toolkit::GridColumn> columns;
        // These names must be fields of the query that LoadProcessNbr opens on the work query, and
        // the bands below refer to the same names.
        for (const auto &[field, caption, kind] :
             {std::tuple{"FullName", "Name", ColumnKind::Mask}, std::tuple{"LeaveType", "Type", ColumnKind::Mask},
              std::tuple{"StartDate", "Date", ColumnKind::Date}, std::tuple{"StartTime", "Time", ColumnKind::Mask},
              std::tuple{"FinishDate", "Date", ColumnKind::Date}, std::tuple{"FinishTime", "Time", ColumnKind::Mask}}) {
            Toolkit::GridColumn column{QLatin1String(field), QLatin1String(caption), kind};
            column.readOnly = true;
            columns << column;
        }
        m_summary->setColumns(columns);
        m_summary->setLoadAllRecords(true);
        m_summary->setEditable(false);
        m_summary->setBands({{QString(), {QStringLiteral("FullName"), QStringLiteral("LeaveType")}},
                             {QStringLiteral("Start"), {QStringLiteral("StartDate"), QStringLiteral("StartTime")}},
                             {QStringLiteral("Finish"), {QStringLiteral("FinishDate"), QStringLiteral("FinishTime")}}});
        placeOn(m_pages.at(4), m_summary);
    }
    LoadProcessNumbers(wizard);
}

// Finds the latest process number, updates the button captions and then shows a batch. On a
// failure it reports the error and leaves the captions and the batch on view unchanged.
void LeaveToPayWizard::LoadProcessNumbers(WizardNavigator &wizard)
{
    Engine::Query *work = wizard.work();
    if (!work)
        return;
    m_wizard = &wizard;
    try {
        // Comes first because both the button captions and the choice of batch depend on it.
        m_lastProcess = LeaveBatches::LastProcessNumber(*work);
        LeaveBatches::LoadProcessButtons(m_buttons, LeaveBatches::storedProcessNumbers(*work), m_lastProcess);
    } catch (const std::exception &failure) {
        TovrinCommon::CallError(failureText(failure));
        return;
    }
    if (m_current) {
        m_current->setText(m_buttons.current);
        m_previous1->setText(m_buttons.first);
        m_previous2->setText(m_buttons.second);
        if (m_buttons.firstShown)
            m_previous1->show();
        if (m_buttons.secondShown)
            m_previous2->show();
    }
    // Normally opens the latest batch; after printing or exporting, the one that was on view is
    // loaded again.
    showProcess(m_keepShownProcess ? wizard.globals().WizardProcessNumber : m_lastProcess);
}

int LeaveToPayWizard::shownProcess() const
{
    return m_wizard ? m_wizard->globals().WizardProcessNumber : 0;
}

// Loads the batch on the shared work query, to which the summary grid is bound, and records its
// number. shownProcess reads that number for Print and Export, so output follows the button
// pressed last.
void LeaveToPayWizard::showProcess(int number)
{
    if (!m_wizard || !m_wizard->work())
        return;
    try {
        LeaveBatches::LoadProcessNbr(*m_wizard->work(), number);
    } catch (const std::exception &failure) {
        TovrinCommon::CallError(failureText(failure));
    }
    m_wizard->globals().WizardProcessNumber = number;
}

void LeaveToPayWizard::btnPrintClick()
{
    output(LeaveBatchOutput::Print);
}

void LeaveToPayWizard::btnExportClick()
{
    output(LeaveBatchOutput::Export);
}

// Prints or exports the batch on view and then reloads the numbers. The flag is set only around
// that reload: with 12 as the latest and 11 on view, 11 stays, whereas without it the view would
// jump to 12.
void LeaveToPayWizard::output(LeaveBatchOutput::Kind kind)
{
    LeaveBatchOutput::run(kind, reportLibrary(sources().database), shownProcess());
    // The batch shown stays shown.
    m_keepShownProcess = true;
    if (m_wizard)
        LoadProcessNumbers(*m_wizard);
    // Reset so that the next ordinary visit to the page opens the latest batch again.
    m_keepShownProcess = false;
}

// Deleting the grid also removes its data source and with it the tie to this wizard's work query.
// The pointer must be cleared, as prepareBatches builds a new grid only when it is null.
void LeaveToPayWizard::Close(WizardNavigator &wizard)
{
    LeaveWizard::Close(wizard);
    delete m_summary;
    m_summary = nullptr;
}
