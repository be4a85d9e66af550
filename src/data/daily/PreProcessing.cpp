/*
 * Brings the active and termination flags of many tables in line with their dates, once a day or
 * on demand. PreProcessing decides whether a pass is due and builds a PassContext over the data
 * module; runPass then takes the Steps table from top to bottom, and runStep opens each cursor and
 * hands it to the routine for its action. The routines reach module rules only through the
 * context's callbacks, most of which they test before use. Start-up mode stays on for the whole
 * pass, and a step that fails is reported without stopping the later ones.
 */
#include "PreProcessing.h"

#include "data/ActiveFlags.h"
#include "data/modules/CustomTables.h"
#include "data/staff/PrescriptionActive.h"
#include "data/staffpay/Termination.h"
#include "engine/Database.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "platform/ScopedValue.h"
#include "platform/UiServices.h"
#include "shared/ShareDates.h"
#include "shared/custom/RuleSupport.h"

#include <QSet>

namespace Daily {

namespace {

enum class Action { Employment, ActiveFlag, Position, Prescription, Remuneration, Termination };

// One step of the pass: its cursor, the index it walks in, the date range and flag it brings in
// line, what it does per row, and the text a failure reports.
struct Step
{
    const char *component;
    // Null leaves the cursor in the index it already has.
    const char *index;
    const char *start;
    // For the termination step this is TerminateFlag, which is true for an employee who has left,
    // the reverse of an active flag.
    const char *active;
    const char *finish;
    Action action;
    const char *error;
};

// Shared by the area, location and position steps, so a failure in any of the three is reported as
// a position change.
constexpr const char *PositionChanges = "(40) Problem performing pre-process position changes";

// runPass follows this order. An entry's component must be known to the context under exactly this
// name, or the step fails with NotFound.
const Step Steps[] = {
    {"FStaffEmploymentWork", "idxEmployStaffFromDate", "FromDate", "Active", "ToDate", Action::Employment,
     "(40) Problem performing pre-process staff employment changes"},
    {"FAreaWork", nullptr, "Created", "Active", "Ceased", Action::ActiveFlag, PositionChanges},
    {"FLocationWork", nullptr, "Created", "Active", "Ceased", Action::ActiveFlag, PositionChanges},
    {"FPositionLookup", nullptr, "Created", "Active", "Ceased", Action::Position, PositionChanges},
    {"FPositionStaffWork", nullptr, "Start", "Active", "Finish", Action::ActiveFlag,
     "(40) Problem performing pre-process incumbent changes"},
    {"TPrescription", nullptr, "StartDate", "ActiveFlag", "EndDate", Action::Prescription,
     "(40) Problem performing pre-process Biog - Prescription"},
    {"FStaffRemunerationWork", nullptr, "EffectiveDate", "Active", "ExpiryDate", Action::Remuneration,
     "(40) Problem performing pre-process remuneration changes"},
    {"FStaffProcess", nullptr, "HireDate", "TerminateFlag", "TerminateDate", Action::Termination,
     "(40) Problem performing employee termination changes"},
    {"FHazardWork", nullptr, "ReportDate", "Active", "CloseDate", Action::ActiveFlag,
     "(40) Problem performing pre-process hazard changes"},
    {"FIncidentWork", nullptr, "OccurDate", "Active", "CloseDate", Action::ActiveFlag,
     "(40) Problem performing pre-process incident changes"},
    {"FEquipmentWork", nullptr, "PurchaseDate", "Active", "RetireDate", Action::ActiveFlag,
     "(40) Problem performing pre-process equipmnent changes"},
    {"FCommitteePositionWork", nullptr, "StartDate", "Active", "FinishDate", Action::ActiveFlag,
     "(40) Problem performing pre-process committee position changes"},
};

// The quotes are part of the result, so it can be joined straight into a filter expression.
QString todayText()
{
    return u'\'' + Clock::today().toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
}

// The table walked in another index for the length of a scope; the former one back on every path.
class ScopedIndex
{
public:
    ScopedIndex(Engine::DataSet &dataSet, const char *index)
        : m_table(index ? dynamic_cast<Engine::Table *>(&dataSet) : nullptr)
    {
        if (!m_table)
            return;
        m_previous = m_table->indexName();
        m_table->setIndexName(QLatin1String(index));
    }
    ~ScopedIndex()
    {
        if (m_table)
            m_table->setIndexName(m_previous);
    }
    // A copy would put the former index back a second time, at the end of its own scope.
    ScopedIndex(const ScopedIndex &) = delete;
    ScopedIndex &operator=(const ScopedIndex &) = delete;

private:
    Engine::Table *m_table;
    QString m_previous;
};

// The rows a filter selects, gathered before any is written (a written row leaves the filter).
QList<Engine::Bookmark> selectedRows(Engine::DataSet &table, const QString &filter)
{
    // The filter lasts only while the bookmarks are gathered, so callers visit the rows with the
    // cursor's own filter in force again.
    const RuleSupport::ScopedFilter selection(table, filter);
    QList<Engine::Bookmark> rows;
    for (table.first(); !table.eof(); table.next())
        rows.append(table.bookmark());
    return rows;
}

Engine::Field &field(Engine::DataSet &table, const char *name)
{
    return *table.fieldByName(QLatin1String(name));
}

// Employment entries tied to a position; each employee's current positions are rebuilt once,
// after all of his entries have their flags.
void employmentStep(const PassContext &context, Engine::DataSet &entries, const Step &step)
{
    // Holds one bookmark for each run of equal staff codes. Posts for staff 5, 5 and 8 leave two:
    // the second row of 5 and the row of 8. The step's index matters here, because entries not
    // grouped by employee would give the same employee several bookmarks.
    QList<Engine::Bookmark> lastOfEmployee;
    qint64 previous = 0;
    CommonData::ActiveFlagSteps steps;
    steps.condition = QStringLiteral("((PositionStaffCode <> NULL) and (PositionStaffCode > 0))");
    steps.afterPost = [&](Engine::DataSet &row) {
        const qint64 staff = row.fieldByName(QStringLiteral("StaffCode"))->asInteger();
        // The test for an empty list covers a first row whose staff code equals the starting value
        // of previous.
        if (staff != previous || lastOfEmployee.isEmpty())
            lastOfEmployee.append(row.bookmark());
        else
            lastOfEmployee.last() = row.bookmark();
        previous = staff;
    };
    CommonData::checkChangeActiveFlag(entries, QLatin1String(step.start), QLatin1String(step.finish),
                                      QLatin1String(step.active), steps);
    if (!context.employmentChange)
        return;
    // Runs after the whole flag pass, because the callback works from an entry of the employee and
    // should find the others already up to date.
    for (const Engine::Bookmark &row : std::as_const(lastOfEmployee)) {
        entries.gotoBookmark(row);
        context.employmentChange(entries);
    }
}

// Positions: the staff skill gaps follow a position that becomes active ("Edit") or inactive.
void positionStep(const PassContext &context, Engine::DataSet &positions, const Step &step)
{
    CommonData::ActiveFlagSteps steps;
    // Runs with the new flag value before the row is written. The skills are fetched by position
    // code and handed on at once, so both callbacks are needed; with either one absent the flag
    // still changes but the skills are left alone.
    steps.beforeWrite = [&](Engine::DataSet &row, bool value) {
        if (!context.positionGetSkills || !context.positionAssignSkills)
            return;
        QString skills;
        context.positionGetSkills(skills, row.fieldByName(QStringLiteral("Code"))->asInteger());
        context.positionAssignSkills(skills, value ? QStringLiteral("Edit") : QStringLiteral("Other"));
    };
    CommonData::checkChangeActiveFlag(positions, QLatin1String(step.start), QLatin1String(step.finish),
                                      QLatin1String(step.active), steps);
}

// Every prescription, whatever the record window shows of them: a cursor of its own on the table.
void prescriptionStep(Engine::DataSet &shown)
{
    auto *table = dynamic_cast<Engine::Table *>(&shown);
    if (!table)
        throw Engine::StateError(QStringLiteral("%1 is no table").arg(shown.name()));
    // Opened on the same database and table but with its own filter and position, so the cursor
    // passed in is neither moved nor refiltered.
    Engine::Table whole;
    whole.setName(QStringLiteral("PreProcessPrescription"));
    whole.setDatabase(table->database());
    whole.setTableName(table->tableName());
    // Only rows that may be out of date are read: not yet active, or started later, ended or
    // discontinued before today; the exact rule then decides each.
    const QString d = todayText();
    whole.setFilter(QStringLiteral("(ActiveFlag = NULL) or (ActiveFlag = False) or (StartDate > ") + d
                    + QStringLiteral(") or (EndDate < ") + d + QStringLiteral(") or (DiscontinuedDate < ") + d
                    + QStringLiteral(")"));
    whole.setFiltered(true);
    whole.open();
    // The order of this list fixes the slots read below: 0 start, 1 end, 2 discontinued, 3 flag.
    const QList<Engine::Field *> fields = RuleSupport::requireFields(
        whole, {QStringLiteral("StartDate"), QStringLiteral("EndDate"), QStringLiteral("DiscontinuedDate"),
                QStringLiteral("ActiveFlag")});
    const QDateTime now = Clock::now();
    const auto day = [](const QVariant &value) { return value.isNull() ? QDate() : value.toDate(); };
    // Values and bookmarks are all read before the first write, so a row that drops out of the
    // filter once corrected does not disturb the walk.
    for (const Engine::RowValues &row : whole.columnValuesWithBookmarks(fields)) {
        const QVariant &flag = row.values.at(3);
        const bool active = CustomData::prescriptionActiveAt(day(row.values.at(0)), day(row.values.at(1)),
                                                             day(row.values.at(2)), now);
        // A null flag is put through the check even when the prescription works out as inactive,
        // so that it does not stay undecided. Rows whose flag already agrees are not touched.
        if (flag.isNull() || flag.toBool() != active) {
            whole.gotoBookmark(row.bookmark);
            CustomData::PrescriptionActiveCheck(whole);
        }
    }
}

void remunerationStep(const PassContext &context, Engine::DataSet &entries, Engine::DataSet &calc,
                      const Step &step)
{
    // The filter narrows the entries to those whose flag may disagree with their dates; the loop
    // decides again for each from its current values.
    const QString filter = CommonData::activeFlagFilter(QLatin1String(step.start), QLatin1String(step.finish),
                                                        QLatin1String(step.active), Clock::today());
    const QList<Engine::Bookmark> rows = selectedRows(entries, filter);
    // The calculation cursor's own filter comes back with the scope.
    const RuleSupport::ScopedFilter calcOwn(calc, calc.filter());
    const bool calcFiltered = calc.isFiltered();
    struct Refilter
    {
        Engine::DataSet &calc;
        bool filtered;
        ~Refilter() { calc.setFiltered(filtered); }
    } refilter{calc, calcFiltered};
    for (const Engine::Bookmark &row : rows) {
        entries.gotoBookmark(row);
        const std::optional<bool> wanted = CommonData::activeFlagFor(
            CommonData::dayOf(field(entries, step.start)), CommonData::dayOf(field(entries, step.finish)),
            Clock::today());
        // No value means the dates give no answer for this entry, and an equal flag needs no
        // write.
        if (!wanted || field(entries, step.active).asBoolean() == *wanted)
            continue; // another pass set it meanwhile
        // Narrows the calculation cursor to the employee of the current entry. It is refreshed
        // before the entry goes into edit mode, so the rule starts from that employee's stored
        // rows.
        calc.setFilter(QStringLiteral("StaffCode = ")
                       + RuleSupport::codeText(entries.fieldByName(QStringLiteral("StaffCode"))->value()));
        calc.setFiltered(true);
        RuleSupport::openOrRefresh(calc);
        entries.edit();
        // The flag follows the dates whatever the entry's indicator; the rule then works out the
        // indicator and the employee's totals from it.
        field(entries, step.active).setAsBoolean(*wanted);
        try {
            // Without calculation rows or a callback only the flag is stored.
            if (!calc.isEmpty() && context.remunerationChange)
                context.remunerationChange(calc, field(entries, step.start));
            // The callback may have ended the edit already, so the post depends on the state it
            // leaves.
            if (entries.isEditing())
                entries.post();
        } catch (...) {
            // The half-changed entry is dropped before the error goes up to runPass, which reports
            // it. The remaining entries of this step are then not visited, while those already
            // posted stay.
            if (entries.isEditing())
                entries.cancel();
            throw;
        }
    }
}

Engine::Database *databaseOf(Engine::DataSet &dataSet)
{
    // Null for a data set that is no Table.
    auto *table = dynamic_cast<Engine::Table *>(&dataSet);
    return table ? table->database() : nullptr;
}

// Terminations, by the terminate date alone (an employee not yet hired is left as he is); each
// employee's flag and his termination process are one unit.
void terminationStep(const PassContext &context, Engine::DataSet &staff, const Step &step)
{
    const QString d = todayText();
    const QString date = QLatin1String(step.finish);
    const QString flag = QLatin1String(step.active);
    // Selects two kinds of row: a date before today with the flag still False, and a date of today
    // or later, or none, with the flag True. With today the 10th, a date of the 9th and False is
    // picked up to be terminated, and a date of the 10th and True is picked up to be cleared,
    // since the terminate date itself still counts as employed.
    const QString filter = QStringLiteral("(((") + date + QStringLiteral(" < ") + d + QStringLiteral(") and (") + date
                           + QStringLiteral(" <> NULL)) and ") + flag + QStringLiteral(" = False) or (((") + date
                           + QStringLiteral(" >= ") + d + QStringLiteral(") or (") + date
                           + QStringLiteral(" = NULL)) and ") + flag + QStringLiteral(" = True)");
    const QList<Engine::Bookmark> rows = selectedRows(staff, filter);
    const QDate today = Clock::today();
    for (const Engine::Bookmark &row : rows) {
        staff.gotoBookmark(row);
        Engine::Field &terminateDate = field(staff, step.finish);
        const QDate noted = CommonData::dayOf(terminateDate);
        // Must keep to the same strict comparison as the filter above; otherwise rows would be
        // selected and then skipped, or the other way round.
        const bool terminated = noted.isValid() && noted < today;
        if (field(staff, step.active).asBoolean() == terminated)
            continue; // another pass set it meanwhile
        const qint64 code = staff.fieldByName(QStringLiteral("Code"))->asInteger();
        // One transaction for each employee: an error leaves this one uncommitted and ends the
        // step, but employees committed earlier in the loop keep their changes.
        Engine::TransactionScope unit(databaseOf(staff), {&staff});
        staff.edit();
        // With the callback present, setting the flag is left to the date-change rule; without it
        // the flag is written directly.
        if (context.terminateDateChange)
            context.terminateDateChange(terminateDate);
        else
            field(staff, step.active).setAsBoolean(terminated);
        const QString reason = staff.fieldByName(QStringLiteral("TerminateReason"))->asString();
        staff.post();
        // Comes after the post, so the process finds the staff row stored, and before the commit,
        // so a failure in it also takes back the flag.
        if (context.terminateProcess)
            context.terminateProcess(code, noted.isValid() ? StaffPay::TerminatePerform : StaffPay::TerminateUndo,
                                     reason, noted);
        unit.commit();
    }
}

void runStep(const PassContext &context, const Step &step)
{
    Engine::DataSet *table = context.dataSet(QLatin1String(step.component));
    if (!table)
        throw Engine::NotFound(QStringLiteral("No component %1").arg(QLatin1String(step.component)));
    RuleSupport::openOrRefresh(*table);
    // Declared outside the switch so that the index holds for the whole step and is put back even
    // when the step throws.
    const ScopedIndex index(*table, step.index);
    switch (step.action) {
    case Action::Employment:
        employmentStep(context, *table, step);
        break;
    case Action::ActiveFlag:
        CommonData::checkChangeActiveFlag(*table, QLatin1String(step.start), QLatin1String(step.finish),
                                          QLatin1String(step.active));
        break;
    case Action::Position:
        positionStep(context, *table, step);
        break;
    case Action::Prescription:
        prescriptionStep(*table);
        break;
    case Action::Remuneration: {
        // The only step that needs a second cursor; it is looked up here so that a missing one
        // stops the step before any entry is changed.
        Engine::DataSet *calc = context.dataSet(QStringLiteral("FStaffRemunerationCalc"));
        if (!calc)
            throw Engine::NotFound(QStringLiteral("No component FStaffRemunerationCalc"));
        remunerationStep(context, *table, *calc, step);
        break;
    }
    case Action::Termination:
        terminationStep(context, *table, step);
        break;
    }
}

} // namespace

QDate lastRunAtStartup()
{
    return OptionsStore::LastAccessedAtLoad();
}

bool passDue(const QDate &lastRun, const QDate &today, bool force)
{
    // With a last run on the 9th and today the 10th the pass is due; on the same day, or with a
    // last run later than today, it is not. An invalid last run counts as never run.
    return force || !lastRun.isValid() || today > lastRun;
}

// The callbacks hold the module by reference, so the context must not outlive it.
PassContext moduleContext(TCustomTables &module)
{
    PassContext context;
    context.dataSet = [&module](const QString &name) -> Engine::DataSet * {
        // The module's own component wins over one of the same name in the second module. Null
        // means neither has it, and runStep turns that into an error.
        if (Engine::DataSet *own = module.component(name))
            return own;
        return module.secondModule() ? module.secondModule()->component(name) : nullptr;
    };
    context.employmentChange = [&module](Engine::DataSet &entry) {
        module.EmploymentChange(entry, QStringLiteral("PreProcess"));
    };
    context.positionGetSkills = [&module](QString &skills, qint64 position) {
        module.PositionGetSkills(skills, position);
    };
    context.positionAssignSkills = [&module](const QString &skills, const QString &mode) {
        module.PositionAssignSkills(skills, mode);
    };
    context.remunerationChange = [&module](Engine::DataSet &calc, Engine::Field &changed) {
        module.RemunerationChangeProcess(calc, nullptr, changed);
    };
    context.terminateDateChange = [&module](Engine::Field &date) { module.TStaffTerminateDateChange(date); };
    context.terminateProcess = [&module](qint64 staff, int mode, const QString &reason, const QDate &date) {
        // The single date serves for both date arguments.
        StaffPay::HRTerminateProcess(module.workCursors(), staff, mode, reason, date, date);
    };
    return context;
}

void runPass(const PassContext &context)
{
    // The record rules of the cursors stay quiet as at start-up: the pass runs the rules it needs.
    const ScopedValue<bool> quiet(AppState::instance().starting, true);
    for (const Step &step : Steps) {
        // The try sits inside the loop, so a failure ends its own step only. The message joins the
        // step's text and the exception's own.
        try {
            runStep(context, step);
        } catch (...) {
            TovrinCommon::CallError(QLatin1String(step.error) + QStringLiteral("\r\r")
                                    + TovrinCommon::exceptionMessage(std::current_exception()));
        }
    }
}

void PreProcessing(bool force)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.PreProcessing"), [force] {
        // A pass that is not due ends here, before the module is looked up or the status line
        // touched.
        if (!passDue(lastRunAtStartup(), Clock::today(), force))
            return;
        auto *module = dynamic_cast<TCustomTables *>(DataModule::named(QStringLiteral("TCustomTables")));
        // Without the custom tables module there are no cursors to work on, so the call ends
        // without a message.
        if (!module)
            return;
        UiServices &ui = UiServices::instance();
        if (force)
            ui.setStatusText(QStringLiteral("Processing"));
        // Empties the status text on the way out, also when the pass throws, but only if it was
        // set above: an unforced pass leaves the status line alone.
        struct Clear
        {
            UiServices &ui;
            bool on;
            ~Clear()
            {
                if (on)
                    ui.setStatusText(QString());
            }
        } clear{ui, force};
        runPass(moduleContext(*module));
    });
}

void install()
{
    // The main window's record routines reach the pass through this hook. Any mode other than 0
    // forces it; 0 leaves the decision to passDue.
    MainWindowServices::recordRoutines().PreProcessing = [](int mode) { PreProcessing(mode != 0); };
}

} // namespace Daily
