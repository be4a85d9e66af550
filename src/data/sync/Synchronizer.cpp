/*
 * Brings detail tables, counters, labels and control colours into step with the main record after
 * a scroll. AllBeforeScroll ends the work on the record being left and stops the scroll when its
 * edits could not be posted; AllAfterScroll starts the next transaction, runs the steps of the
 * current record kind and ends with the active page's detail row. Which tables to filter, colour
 * or show is declared in the constant tables, and AppState's currentRecordKind picks the entries.
 * SyncState carries the last employee and terminate date from one scroll to the next, which is how
 * a changed date is noticed.
 */
#include "Synchronizer.h"

#include "data/RecordWindowServices.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "platform/UiServices.h"

#include <QStringList>

namespace CustomData {

namespace {

using Colour = RecordWindowServices::Colour;

RecordWindowServices &window()
{
    return RecordWindowServices::instance();
}

struct MainTable
{
    // Compared with AppState's currentRecordKind, as are the kind numbers of the other tables
    // here.
    int kind;
    const char *table;
};

// Kinds 2 to 5 all stand on TStaff, so their steps filter by the same employee code. For a kind
// that is not listed mainTableOf gives an empty name, and need then throws NotFound.
const MainTable MainTables[] = {
    {2, "TStaff"},      {3, "TStaff"},     {4, "TStaff"},     {5, "TStaff"},    {6, "THazard"},    {7, "TIncident"},
    {8, "TEquipment"}, {9, "TCommittee"}, {10, "TArea"},     {11, "TLocation"}, {12, "TPosition"},
};

// The steps of each record kind, in order.
struct KindSteps
{
    int kind;
    // Run from first to last, with nullptr for an unused place. A kind that needs a third step
    // needs a longer array.
    void (Synchronizer::*steps[2])();
};

// Kind 3 is the one with two steps: the employee's contact is looked up before the knowledge pages
// are filtered.
const KindSteps KindStepTable[] = {
    {2, {&Synchronizer::SynchronizeBiog, nullptr}},
    {3, {&Synchronizer::SynchronizeContact, &Synchronizer::SynchronizeKnowledge}},
    {4, {&Synchronizer::SynchronizeIssue, nullptr}},
    {5, {&Synchronizer::SynchronizeMonetary, nullptr}},
    {6, {&Synchronizer::SynchronizeHazard, nullptr}},
    {7, {&Synchronizer::SynchronizeIncident, nullptr}},
    {8, {&Synchronizer::SynchronizeEquipment, nullptr}},
    {9, {&Synchronizer::SynchronizeCommittee, nullptr}},
    {10, {&Synchronizer::SynchronizeArea, nullptr}},
    {11, {&Synchronizer::SynchronizeLocation, nullptr}},
    {12, {&Synchronizer::SynchronizePosition, nullptr}},
};

// What a step filters: the forms' tab filter handlers, then "Table=Field" detail tables filtered
// on the main record's code.
struct StepDeclaration
{
    // Must match the name given to runDeclared to the letter. A name that is not found filters
    // nothing and raises no error.
    const char *step;
    const char *tabFilters;
    // The field after "=" belongs to the detail table and is compared with the main record's Code.
    const char *detailFilters;
};

const StepDeclaration StepDeclarations[] = {
    {"SynchronizeKnowledge",
     "TFKnowledge.tbcEducationTabFilterChange;TFKnowledge.tbcEmploymentTabFilterChange;"
     "TFKnowledge.tbcPerformanceTabFilterChange;TFKnowledge.tbcMembershipsTabFilterChange;"
     "TFKnowledge.tbcSkillsTabFilterChange",
     ""},
    {"SynchronizeIssue", "TFIssue.tbcGeneralTabFilterChange", ""},
    {"SynchronizeMonetary", "TFMonetary.tbcRemunerationTabFilterChange", "FStaffRemunerationCalc=StaffCode"},
    {"SynchronizeHazard", "TFHazard.tbcActionTabFilterChange", "TIncidentHazard=HazardCode"},
    {"SynchronizeIncident",
     "TFIncident.tbcActionTabFilterChange;TFIncident.tbcRTWTabFilterChange;TFIncident.tbcCompensationTabFilterChange",
     "TIncidentEmployee=IncidentCode"},
    {"SynchronizeEquipment", "TFEquipment.tbcHistoryTabFilterChange", ""},
    {"SynchronizeCommittee",
     "TFCommittee.tbcDetailsTabFilterChange;TFCommittee.tbcMeetingsTabFilterChange;"
     "TFCommittee.tbcAuditsTabFilterChange;TFCommittee.tbcIssuesTabFilterChange",
     ""},
    {"SynchronizeArea", "TFArea.tbcGuidelinesTabFilterChange", "TAreaTimesheet=AreaCode"},
    {"SynchronizeLocation", "TFStructure.tbcPolicyTabFilterChange", "FPosition=LocationCode"},
    {"SynchronizePosition", "",
     "TPositionStaff=PositionCode;TPositionEducation=PositionCode;TPositionSkill=PositionCode;"
     "TPositionSuccessor=PositionCode;FSuccessorRequired=PositionCode"},
    {"SynchronizeMedical", "TFBiog.tbcMedHistoryTabFilterChange", ""},
    {"SynchronizeLeaveAccrual", "", "TStaffLeaveAccrual=StaffCode"},
    {"SynchronizeLeave", "TFBiog.tbcLeaveTabFilterChange", ""},
};

// The detail table of each page; tab 0 stands for every page of the kind.
struct PageTable
{
    int kind;
    int tab;
    const char *table;
};

// A page that is not listed has no detail table to follow: kind 2 with tab 1 gives an empty name,
// and SubScrollDataSets then leaves the sub scroll out.
const PageTable PageTables[] = {
    {2, 5, "TPrescription"},         {2, 6, "TMedicalHistory"},     {2, 7, "TStaffLeaveAccrual"},
    {2, 8, "TStaffLeave"},           {3, 1, "TStaffEducation"},     {3, 2, "TStaffEmployment"},
    {3, 3, "TStaffPerformance"},     {3, 4, "TStaffMembership"},    {3, 5, "TStaffSkill"},
    {4, 0, "TStaffIssue"},           {5, 0, "TStaffRemuneration"},  {6, 2, "THazardAction"},
    {6, 3, "TIncidentHazard"},       {7, 3, "TIncidentEmployee"},   {7, 4, "TIncidentAction"},
    {7, 5, "TIncidentRTW"},          {7, 6, "TIncidentCompensation"}, {8, 0, "TEquipmentHistory"},
    {9, 1, "TCommitteePosition"},    {9, 2, "TCommitteeMeeting"},   {9, 3, "TCommitteeAudit"},
    {9, 4, "TCommitteeIssue"},       {11, 1, "FPosition"},          {11, 2, "TLocationPolicy"},
    {12, 1, "TPositionStaff"},       {12, 2, "TPositionEducation"}, {12, 3, "TPositionSkill"},
    {12, 4, "TPositionSuccessor"},
};

// Linked entries: the controls of these fields take the shared colour while one of the flags is
// set, else the window colour.
struct LinkedColours
{
    int kind;
    const char *table;
    // One set flag out of the list is enough.
    const char *flags;
    // Fields of the table, turned into controls through the window; a field without a control is
    // skipped.
    const char *fields;
    // Controls coloured by their own name, for those that are not reached through a field.
    const char *controls;
};

// A table may have several rows, and each matching one is applied. A medical entry with only IsRTW
// set shows StartDate in the shared colour but Cost in the window colour, because the second row
// looks at IsAction alone.
const LinkedColours LinkedColourTable[] = {
    {2, "TMedicalHistory", "IsAction;IsRTW", "ActionCode;PerformedBy;DurationType;StartDate;FinishDate;Duration", ""},
    {2, "TMedicalHistory", "IsAction", "Category;Cost;Contrib$;Contrib%", ""},
    {2, "TStaffLeave", "IsAction",
     "LeaveCode;DurationType;StartDate;FinishDate;StartTime;FinishTime;Duration;Reason;Cost;Contrib%;Contrib$", ""},
    {7, "TIncidentCompensation", "IsAction", "ActionCode;Date;ContactCode;Cost;Contrib$;Contrib%", ""},
    {11, "TLocationPolicy", "IsGuideline", "Category;Type;Target;ReviseDate;ExpiryDate;Version;WebAddress",
     "locFilenameEdit1"},
};

// A file edit that shows a field of the current entry.
struct FileEdit
{
    int kind;
    const char *table;
    const char *control;
    const char *field;
};

// Their text is set by AllSubAfterScroll each time it runs for the table's current entry.
const FileEdit FileEdits[] = {
    {9, "TCommitteeMeeting", "comFilenameEdit1", "MinuteFileLocation"},
    {10, "TAreaGuideline", "areFilenameEdit1", "FileLocation"},
    {11, "TLocationPolicy", "locFilenameEdit1", "FileLocation"},
};

// The biography's panel counters.
struct PanelCounter
{
    const char *label;
    const char *table;
};

const PanelCounter BiographyCounters[] = {
    {"lblChildren", "TStaffChildren"}, {"lblVisa", "TStaffVisa"},         {"lblPassport", "TStaffPassport"},
    {"lblCitizenship", "TStaffCitizenship"}, {"lblAllergy", "TMedical"}, {"lblAilment", "TMedical2"},
    {"lblInoculation", "TInoculation"}, {"lblDisability", "TMedical3"},
};

// The two contact slots of an area.
struct AreaContactSlot
{
    int slot;
    // The field of TArea that holds the contact type chosen for the slot; 0 or less means none is
    // chosen.
    const char *typeField;
    // Each slot has a cursor of its own, so the two can stand on different contact rows of one
    // area at the same time.
    const char *table;
    const char *dataSource;
    const char *combo;
    const char *notes;
};

const AreaContactSlot AreaContactSlots[] = {
    {1, "SetContactType1", "TAreaContact", "SAreaContact", "areComboBox3", "areRich1"},
    {2, "SetContactType2", "TAreaContact2", "SAreaContact2", "areComboBox4", "areRich2"},
};

// Empty parts are dropped, so a declaration without entries gives an empty list and the loop over
// it does nothing.
QStringList listOf(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// A field the dataset does not have counts as not set, so it raises no error.
bool flag(const Engine::DataSet &dataSet, const QString &field)
{
    const Engine::Field *found = dataSet.findField(field);
    return found && found->asBoolean();
}

void filterOn(Engine::DataSet &dataSet, const QString &field, qint64 code)
{
    dataSet.setFilter(QStringLiteral("%1 = %2").arg(field).arg(code));
    dataSet.setFiltered(true);
}

QDate dateOrEmpty(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toDate() : QDate();
}

// While this is true the scroll handlers return at once. SynchronizeLocation also uses it, by
// raising AppState's starting for a moment.
bool handlersQuiet()
{
    const AppState &state = AppState::instance();
    return state.starting || state.openRecordWindows <= 0;
}

} // namespace

// A routine may be left empty; each is tested before it is called.
Synchronizer::Synchronizer(DataRules::DataSetFinder find, SyncRoutines routines, SyncState &state)
    : m_find(std::move(find))
    , m_routines(std::move(routines))
    , m_state(state)
{
}

QString Synchronizer::mainTableOf(int kind)
{
    for (const MainTable &main : MainTables) {
        if (main.kind == kind)
            return QLatin1String(main.table);
    }
    return QString();
}

// The first fitting row wins. Kind 4 with tab 3 matches the row with tab 0 and gives TStaffIssue,
// while kind 6 with tab 1 matches nothing.
QString Synchronizer::detailTableOf(int kind, int tab)
{
    for (const PageTable &page : PageTables) {
        if (page.kind == kind && (page.tab == tab || page.tab == 0))
            return QLatin1String(page.table);
    }
    return QString();
}

// For datasets a step can do without: an empty or unknown name gives null, which the caller must
// test.
Engine::DataSet *Synchronizer::find(const QString &name) const
{
    return name.isEmpty() ? nullptr : m_find(name);
}

// For datasets a step cannot do without; the exception ends the step at that point.
Engine::DataSet &Synchronizer::need(const QString &name) const
{
    Engine::DataSet *found = find(name);
    if (!found)
        throw Engine::NotFound(QStringLiteral("The custom data module has no dataset %1").arg(name));
    return *found;
}

// Steps may be nested, each under its own guard and name: SynchronizeTables runs SynchronizeBiog,
// which in turn runs SynchronizeMedical.
void Synchronizer::step(const char *name, const std::function<void()> &body)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.") + QLatin1String(name), body);
}

// The Code of the row the main table stands on now, so it has to be read after the scroll, not
// before it.
qint64 Synchronizer::mainCode() const
{
    const Engine::DataSet &main = need(mainTableOf(AppState::instance().currentRecordKind));
    return main.fieldByName(QStringLiteral("Code"))->asInteger();
}

// Runs the tab filter handlers first and the detail filters after them. The main record's code is
// read only when there is a detail filter, so a step with handlers alone does not need the main
// table.
void Synchronizer::runDeclared(const char *stepName)
{
    for (const StepDeclaration &declared : StepDeclarations) {
        if (qstrcmp(declared.step, stepName) != 0)
            continue;
        for (const QString &handler : listOf(declared.tabFilters))
            window().TabFilterChange(handler);
        const QStringList filters = listOf(declared.detailFilters);
        if (filters.isEmpty())
            return;
        const qint64 code = mainCode();
        for (const QString &filter : filters) {
            // "TStaffLeaveAccrual=StaffCode" with main code 57 puts the filter "StaffCode = 57" on
            // TStaffLeaveAccrual.
            const QStringList parts = filter.split(QLatin1Char('='));
            filterOn(need(parts.at(0)), parts.at(1), code);
        }
        return;
    }
}

void Synchronizer::AllBeforeScroll(Engine::DataSet &dataSet)
{
    // Moves made while the dataset's controls are disabled come from code and not from the user,
    // and leave the record's transaction alone.
    if (handlersQuiet() || dataSet.controlsDisabled())
        return;
    const int kind = AppState::instance().currentRecordKind;
    // Set inside the guarded block but tested after it, so that Abort is thrown outside the guard
    // and reaches the scroll it has to stop. It starts as true, so without a TransactionProcess
    // routine the scroll goes on.
    bool posted = true;
    TovrinCommon::Guarded(QStringLiteral("CustomData.AllBeforeScroll"), [&] {
        if (kind == 7 && m_routines.ShowIncidentRegisterWarning)
            m_routines.ShowIncidentRegisterWarning();
        if (kind == 11) {
            Engine::DataSet &location = need(QStringLiteral("TLocation"));
            // Posted before the address and phone check, so the check meets the location's values
            // as stored.
            if (location.isEditing())
                location.post();
            if (m_routines.LocationAddressPhoneUpdateCheck)
                m_routines.LocationAddressPhoneUpdateCheck();
        }
        if (m_routines.TransactionProcess)
            posted = m_routines.TransactionProcess(QStringLiteral("End")).posted;
    });
    // Edits that could not be posted keep the record: the failure has been shown.
    if (!posted)
        throw Engine::Abort();
}

// The order matters: the transaction starts before the steps, since some of them write rows, and
// the sub scroll comes last, when the detail tables already carry the new record's filters.
void Synchronizer::AllAfterScroll(Engine::DataSet *dataSet)
{
    if (!dataSet || handlersQuiet() || dataSet->controlsDisabled())
        return;
    TovrinCommon::Guarded(QStringLiteral("CustomData.AllAfterScroll"), [&] {
        AppState::instance().recordWindowMayClose = true;
        if (m_routines.TransactionProcess)
            m_routines.TransactionProcess(QStringLiteral("Start"));
        SynchronizeTables();
        window().DisplayAttachNbr();
        window().UpdateCounter(window().listGridFiltered() ? 1 : 0);
        window().RecordKindRoutine(QStringLiteral("Custom.TabPageSetup"), {});
        SubScrollDataSets();
    });
}

// Walks the whole step table and runs the entries of the current kind; a kind without an entry
// does nothing.
void Synchronizer::SynchronizeTables()
{
    step("SynchronizeTables", [&] {
        const int kind = AppState::instance().currentRecordKind;
        for (const KindSteps &entry : KindStepTable) {
            if (entry.kind != kind)
                continue;
            for (auto member : entry.steps) {
                if (member)
                    (this->*member)();
            }
        }
    });
}

// The locate is there for its effect as well as its result: it leaves FContactStaff on the
// employee's contact. A contact code of 0 is refused without a search, and a missing contact is
// reported with the employee's name.
void Synchronizer::SynchronizeContact()
{
    step("SynchronizeContact", [&] {
        Engine::DataSet &staff = need(QStringLiteral("TStaff"));
        const qint64 contact = staff.fieldByName(QStringLiteral("ContactCode"))->asInteger();
        if (contact > 0 && need(QStringLiteral("FContactStaff")).locate(QStringLiteral("Code"), contact))
            return;
        TovrinCommon::CallError(QStringLiteral("(32) Cannot find contact info for staff member \r")
                                + staff.fieldByName(QStringLiteral("FullName"))->asString());
    });
}

// First settles the employee that was left, then fills the window for the one now current. The
// remembered code and date are replaced only after they have been compared.
void Synchronizer::SynchronizeBiog()
{
    step("SynchronizeBiog", [&] {
        // The employee that was left: a changed termination date starts the termination process.
        if (m_state.lastStaff > 0) {
            // Asked of the work cursor because TStaff already stands on the new employee. The
            // result is empty when the employee that was left has been deleted, and then no
            // process runs.
            const QVariantList left = need(QStringLiteral("FStaffWork"))
                                          .lookup(QStringLiteral("Code"), {m_state.lastStaff},
                                                  QStringLiteral("TerminateDate;TerminateReason"));
            if (!left.isEmpty()) {
                const QDate now = dateOrEmpty(left.at(0));
                if (now != m_state.lastTerminateDate && m_routines.HRTerminateProcess) {
                    // The numbers are those of TerminateMode: no date before gives 2 (perform), a
                    // date that was removed gives 1 (undo), and one date replaced by another gives
                    // 0 (move).
                    const int mode = !m_state.lastTerminateDate.isValid() ? 2 : !now.isValid() ? 1 : 0;
                    m_routines.HRTerminateProcess(m_state.lastStaff, left.at(1).toString(), m_state.lastTerminateDate,
                                                  now, mode);
                }
            }
        }
        if (m_routines.ClearNewEmployeeValues)
            m_routines.ClearNewEmployeeValues();
        Engine::DataSet &staff = need(QStringLiteral("TStaff"));
        const qint64 code = staff.fieldByName(QStringLiteral("Code"))->asInteger();
        // Without an employee, as in an empty table, there is nothing to show and the remaining
        // steps are left out.
        if (code <= 0)
            return;
        window().RecordKindRoutine(QStringLiteral("Custom.SubProcessMenus"), {});
        SynchronizeContact();
        if (m_routines.SynchronizeEmergency) {
            // Each of the two emergency slots has its own cursor, and the staff row holds the type
            // chosen for each.
            m_routines.SynchronizeEmergency(need(QStringLiteral("TStaffEmergency")), code,
                                            staff.fieldByName(QStringLiteral("SetEmergencyType1"))->asInteger());
            m_routines.SynchronizeEmergency(need(QStringLiteral("TStaffEmergency2")), code,
                                            staff.fieldByName(QStringLiteral("SetEmergencyType2"))->asInteger());
        }
        if (m_routines.SynchronizeIntegration)
            m_routines.SynchronizeIntegration();
        // From here the current employee is the one to compare at the next run. The date is taken
        // as it stands on arrival, so a change made while the record is shown is noticed when it
        // is left.
        m_state.lastStaff = code;
        m_state.lastTerminateDate = dateOrEmpty(staff.fieldValue(QStringLiteral("TerminateDate")));
        if (m_routines.SynchronizeAddressPhone)
            m_routines.SynchronizeAddressPhone(0);
        if (m_routines.ConsiderChangeRec) {
            const char *const considerations[][2] = {{"TStaffEmergencyCon", "SetConsiderType1"},
                                                     {"TStaffEmergencyCon2", "SetConsiderType2"},
                                                     {"TStaffEmergencyCon3", "SetConsiderType3"}};
            // Pairs each consideration cursor with the staff field that holds its chosen type, and
            // passes the employee's code along with both.
            for (const auto &[table, typeField] : considerations)
                m_routines.ConsiderChangeRec(need(QLatin1String(table)), code,
                                             staff.fieldByName(QLatin1String(typeField))->asInteger());
        }
        window().RecordKindRoutine(QStringLiteral("Custom.DisplayConsideration"), {1});
        // These four have no entry in KindStepTable, so the biography has to call them itself.
        SynchronizeStaffPosition();
        SynchronizeMedical();
        SynchronizeLeaveAccrual();
        SynchronizeLeave();
        for (const PanelCounter &counter : BiographyCounters) {
            // A panel whose table the module does not have keeps its caption; one with three rows
            // shows "(3)".
            if (Engine::DataSet *panel = find(QLatin1String(counter.table)))
                UiServices::instance().setLabelCaption(QLatin1String(counter.label),
                                                       QStringLiteral("(%1)").arg(panel->recordCount()));
        }
        if (m_routines.registration) {
            // Looked up by the employee's CompanyCode to show the name instead of the code. With
            // no match the control keeps its text.
            const QVariantList company =
                m_routines.registration->lookup(QStringLiteral("CompanyCode"),
                                                {staff.fieldValue(QStringLiteral("CompanyCode"))},
                                                QStringLiteral("CompanyName"));
            if (!company.isEmpty())
                window().setControlText(QStringLiteral("cboCompany"), company.first().toString());
        }
    });
}

void Synchronizer::SynchronizeKnowledge()
{
    step("SynchronizeKnowledge", [&] { runDeclared("SynchronizeKnowledge"); });
}

void Synchronizer::SynchronizeIssue()
{
    step("SynchronizeIssue", [&] {
        const AppState &state = AppState::instance();
        // Checked again although the step table already picks by kind, so a direct call has no
        // effect unless an issue window is the current one.
        if (state.openRecordWindows > 0 && state.currentRecordKind == 4)
            runDeclared("SynchronizeIssue");
    });
}

void Synchronizer::SynchronizeMonetary()
{
    step("SynchronizeMonetary", [&] {
        runDeclared("SynchronizeMonetary");
        // Puts FStaff on the same employee as the main table before the integration routine runs.
        // An employee that is not found there is not treated as an error.
        need(QStringLiteral("FStaff")).locate(QStringLiteral("Code"), mainCode());
        if (m_routines.SynchronizeIntegration)
            m_routines.SynchronizeIntegration();
    });
}

void Synchronizer::SynchronizeHazard()
{
    step("SynchronizeHazard", [&] { runDeclared("SynchronizeHazard"); });
}

void Synchronizer::SynchronizeIncident()
{
    step("SynchronizeIncident", [&] {
        runDeclared("SynchronizeIncident");
        const Engine::DataSet *compensation = find(QStringLiteral("TIncidentCompensation"));
        // Emptied first so that the text of the incident shown before does not stay. It is then
        // set from the compensation row that is current after the filters were applied;
        // AllSubAfterScroll keeps it up to date as the user moves between entries.
        window().setControlText(QStringLiteral("lblIsWhat"), QString());
        if (compensation && flag(*compensation, QStringLiteral("IsAction")))
            window().setControlText(QStringLiteral("lblIsWhat"), QStringLiteral("From Actions"));
    });
}

void Synchronizer::SynchronizeEquipment()
{
    step("SynchronizeEquipment", [&] { runDeclared("SynchronizeEquipment"); });
}

void Synchronizer::SynchronizeCommittee()
{
    step("SynchronizeCommittee", [&] { runDeclared("SynchronizeCommittee"); });
}

void Synchronizer::SynchronizeArea()
{
    step("SynchronizeArea", [&] {
        runDeclared("SynchronizeArea");
        // Level 1 is the top of the tree and hides these three controls; an area of level 2 shows
        // them.
        const bool child = need(QStringLiteral("TArea")).fieldByName(QStringLiteral("Level"))->asInteger() != 1;
        for (const char *control : {"RxLabel4", "DBCheckBox1", "DBCheckBox2"})
            window().setControlVisible(QLatin1String(control), child);
        SynchronizeAreaContact(0);
    });
}

// Sets the controls by the location's level, then addresses and phones, and the detail filters
// last.
void Synchronizer::SynchronizeLocation()
{
    step("SynchronizeLocation", [&] {
        {
            // Changing controls can set off scroll handlers, and raising the flag makes
            // handlersQuiet hold them back. The inner block ends before the filters are set, so
            // the earlier value is back by then.
            ScopedValue<bool> quiet(AppState::instance().starting, true);
            // The top location has its two edit controls disabled and greyed and its check boxes
            // hidden; a location below it gets them all back.
            const bool root = need(QStringLiteral("TLocation")).fieldByName(QStringLiteral("Level"))->asInteger() == 1;
            for (const char *control : {"wwDBEdit1", "wwDBLookupCombo1"}) {
                window().setControlEnabled(QLatin1String(control), !root);
                window().setControlColour(QLatin1String(control), root ? Colour::Disabled : Colour::Window);
            }
            for (const char *control : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "RxLabel6"})
                window().setControlVisible(QLatin1String(control), !root);
        }
        if (m_routines.SynchronizeAddressPhone)
            m_routines.SynchronizeAddressPhone(0);
        runDeclared("SynchronizeLocation");
        // The step may also run with no record window open, and then there is no counter to
        // update.
        if (AppState::instance().openRecordWindows > 0)
            window().UpdateSubCounter(1);
    });
}

void Synchronizer::SynchronizePosition()
{
    step("SynchronizePosition", [&] { runDeclared("SynchronizePosition"); });
}

// Filtered on the employee's ContactCode, not on Code, which is why it cannot be one of the
// declared steps.
void Synchronizer::SynchronizeStaffPosition()
{
    step("SynchronizeStaffPosition", [&] {
        const qint64 contact = need(QStringLiteral("TStaff")).fieldByName(QStringLiteral("ContactCode"))->asInteger();
        filterOn(need(QStringLiteral("TStaffPosition")), QStringLiteral("ContactCode"), contact);
    });
}

void Synchronizer::SynchronizeMedical()
{
    step("SynchronizeMedical", [&] { runDeclared("SynchronizeMedical"); });
}

void Synchronizer::SynchronizeLeaveAccrual()
{
    step("SynchronizeLeaveAccrual", [&] { runDeclared("SynchronizeLeaveAccrual"); });
}

void Synchronizer::SynchronizeLeave()
{
    step("SynchronizeLeave", [&] { runDeclared("SynchronizeLeave"); });
}

// 0 does both slots, 1 or 2 just that one. For each slot it finds the area's contact row of the
// chosen type, adds one if there is none, and binds the slot's controls to it.
void Synchronizer::SynchronizeAreaContact(int which)
{
    step("SynchronizeAreaContact", [&] {
        Engine::DataSet &area = need(QStringLiteral("TArea"));
        const qint64 areaCode = area.fieldByName(QStringLiteral("Code"))->asInteger();
        for (const AreaContactSlot &slot : AreaContactSlots) {
            if (which != 0 && which != slot.slot)
                continue;
            const qint64 type = area.fieldByName(QLatin1String(slot.typeField))->asInteger();
            Engine::DataSet &contacts = need(QLatin1String(slot.table));
            bool parentFlag = false;
            if (type <= 0) {
                // With no type chosen the combo and the notes are taken off their data source, so
                // they do not show whatever row the cursor happens to stand on.
                window().bindControl(QLatin1String(slot.combo), QString());
                window().bindControl(QLatin1String(slot.notes), QString());
            } else {
                // On success the cursor stays on the row, which the flag and the bound controls
                // below rely on. After an append it stands on the new row in the same way.
                if (!contacts.locate(QStringLiteral("AreaCode;ContactType"), {areaCode, type})) {
                    // Raised only around the append and its post, and put back on leaving the
                    // block, also when the post throws.
                    ScopedValue<bool> syncing(m_state.areaContactsSyncing, true);
                    contacts.append();
                    try {
                        contacts.fieldByName(QStringLiteral("AreaCode"))->setValue(areaCode);
                        contacts.fieldByName(QStringLiteral("ContactType"))->setValue(type);
                        contacts.fieldByName(QStringLiteral("ParentFlag"))->setValue(false);
                        contacts.post();
                    } catch (...) {
                        // Takes back the half-filled row so the cursor is not left in insert
                        // state; the error still ends the step.
                        contacts.cancel();
                        throw;
                    }
                }
                // Read only now, when the cursor surely stands on the slot's row, found or new.
                parentFlag = flag(contacts, QStringLiteral("ParentFlag"));
                window().bindControl(QLatin1String(slot.combo), QLatin1String(slot.dataSource));
                window().bindControl(QLatin1String(slot.notes), QLatin1String(slot.dataSource));
            }
            // Called in both cases, so the slot's controls are also set when no type is chosen;
            // slot 1 then gets 1, false, false.
            window().RecordKindRoutine(QStringLiteral("Custom.AreaContactControlSet"),
                                       {slot.slot, type > 0, parentFlag});
        }
    });
}

// Calls the detail handler itself, so the page follows the new main record without waiting for a
// scroll in the detail table. On a page without a detail table only the attachment number is
// updated.
void Synchronizer::SubScrollDataSets()
{
    TovrinCommon::Guarded(QStringLiteral("SubScrollDatasets"), [&] {
        const int tab = window().activePageTag();
        window().DisplayAttachSubNbr(tab);
        if (Engine::DataSet *detail = find(detailTableOf(AppState::instance().currentRecordKind, tab)))
            AllSubAfterScroll(*detail);
    });
}

// Every control of a matching rule is coloured on each call, linked or not, so the colour of the
// entry shown before does not stay. A locked page keeps its colours as they are.
void Synchronizer::colourLinkedEntries(int kind, Engine::DataSet &entry)
{
    if (window().pageLocked())
        return;
    for (const LinkedColours &rule : LinkedColourTable) {
        if (rule.kind != kind || entry.name().compare(QLatin1String(rule.table), Qt::CaseInsensitive) != 0)
            continue;
        bool linked = false;
        for (const QString &flagField : listOf(rule.flags))
            linked = linked || flag(entry, flagField);
        const Colour colour = linked ? Colour::Shared : Colour::Window;
        for (const QString &field : listOf(rule.fields)) {
            const QString control = window().controlOfField(entry.name(), field);
            if (!control.isEmpty())
                window().setControlColour(control, colour);
        }
        for (const QString &control : listOf(rule.controls))
            window().setControlColour(control, colour);
    }
}

// Unlike the handlers of the main record it does not look at controlsDisabled, only at
// handlersQuiet. The parts common to all tables come first, then the one branch that fits the kind
// and table.
void Synchronizer::AllSubAfterScroll(Engine::DataSet &dataSet)
{
    if (handlersQuiet())
        return;
    TovrinCommon::Guarded(QStringLiteral("CustomData.AllSubAfterScroll"), [&] {
        const int kind = AppState::instance().currentRecordKind;
        const QString name = dataSet.name();
        // Dataset names are compared without regard to case, as in colourLinkedEntries.
        const auto is = [&name](const char *table) { return name.compare(QLatin1String(table), Qt::CaseInsensitive) == 0; };
        colourLinkedEntries(kind, dataSet);
        for (const FileEdit &file : FileEdits) {
            if (file.kind == kind && is(file.table))
                window().setControlText(QLatin1String(file.control),
                                        dataSet.fieldByName(QLatin1String(file.field))->asString());
        }
        if (kind == 2 && is("TStaffLeave")) {
            QVariantList states;
            // The routine gets the flags by position, so their order here must not change; a field
            // that is missing is passed as false.
            for (const char *field : {"ApprovedYes", "ApprovedNo", "TakenYes", "PayrolledFlag", "TakenNo"})
                states << flag(dataSet, QLatin1String(field));
            window().RecordKindRoutine(QStringLiteral("Custom.LeaveCheckBoxesEnable"), states);
            window().RecordKindRoutine(QStringLiteral("Custom.LeaveStatusLabels"), {});
        } else if (kind == 3 && is("TStaffEmployment")) {
            window().RecordKindRoutine(QStringLiteral("Custom.AllowControl"), {QStringLiteral("Employment")});
        } else if (kind == 7 && is("TIncidentAction")) {
            window().RecordKindRoutine(QStringLiteral("Custom.VictimStaffCheck"), {});
        } else if (kind == 7 && is("TIncidentRTW")) {
            window().RecordKindRoutine(QStringLiteral("Custom.RTWVictimStaffCheck"), {});
        } else if (kind == 7 && is("TIncidentCompensation")) {
            // Written for both outcomes, so moving from a linked entry to one of its own clears
            // the label.
            window().setControlText(QStringLiteral("lblIsWhat"),
                                    flag(dataSet, QStringLiteral("IsAction")) ? QStringLiteral("From Actions") : QString());
        } else if (kind == 12 && is("TPositionSuccessor")) {
            // Read again so the required list follows the successor that is now current; without
            // the dataset nothing is done.
            if (Engine::DataSet *required = find(QStringLiteral("FSuccessorRequired")))
                required->refresh();
        }
        window().UpdateSubCounter(window().activePageTag());
        // An employment entry with a PositionStaffCode of 1 or more belongs to an assignment, and
        // its delete button is disabled; with 0 it is enabled. Set after the other window calls,
        // so this state is the one that stays.
        if (kind == 3 && is("TStaffEmployment"))
            window().setControlEnabled(QStringLiteral("SubDelete2"),
                                       dataSet.fieldByName(QStringLiteral("PositionStaffCode"))->asInteger() < 1);
    });
}

} // namespace CustomData
