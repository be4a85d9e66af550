/*
 * Gives the HR record's work cursors their behaviour: keys and defaults for new rows, steps around
 * a post, calculated fields, field events and the checklist queries. The constructor does all the
 * wiring in one fixed run, largely from the name tables at the top, and ties field events last
 * because they attach to fields that must exist by then. From then on control comes in through the
 * datasets' events and a few direct calls. These look up cursors by name, here or in the common
 * and custom modules, and hand them to the staff, checklist, access or payroll rules that do the
 * work. The neighbours are therefore needed for as long as the events can fire, not just during
 * construction.
 */
#include "CustomTables1.h"

#include "CommonTables.h"
#include "PreparedFields.h"

#include "data/access/UserAccessNames.h"
#include "data/calc/CustomCalcBindings.h"
#include "data/checklists/Checklists.h"
#include "data/edits/EditHandlers.h"
#include "data/staff/EducationFacilitator.h"
#include "data/staff/StaffWork.h"
#include "data/staff/WorkRowDefaults.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Schema.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/PayrollServices.h"
#include "platform/AppState.h"
#include "shared/CommonDataShare.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"

using TovrinCommon::Guarded;

namespace {

const QString ModuleName = QStringLiteral("TCustomTables1");
const QString SessionName = QStringLiteral("sesDBCustom");
const QString DatabaseName = QStringLiteral("DBCustom");

// Set as the constructor's last step, so instance() still gives nullptr while the wiring runs and
// after a construction that threw.
TCustomTables1 *g_instance = nullptr;

// Handlers that test this return before touching the row, so posts and calculated fields during
// start-up pass without their rules. The new-record handlers do not test it and run at any time.
bool starting()
{
    return AppState::instance().starting;
}

// New rows whose Code is the next key of a record kind's tab, drawn by the record windows'
// new-sub-record routine without a row being made.
struct TabKey
{
    // Serves twice: as the name the handler is registered under and, behind "CustomData1.", as the
    // label given to Guarded.
    const char *handler;
    int kind;
    int tab;
};
// The last row, for example, makes FPositionSkillWorkNewRecord ask for its key with
// NewSubRecord(12, nullptr, false, 0, 3). A further cursor with this kind of key needs just a row
// here, as registerKeyDefaults loops over the table.
const TabKey TabKeys[] = {
    {"FStaffEducationWorkNewRecord", 3, 1},
    {"FStaffSkillWorkNewRecord", 3, 5},
    {"FPositionEducationWorkNewRecord", 12, 2},
    {"FPositionSkillWorkNewRecord", 12, 3},
};

// Field events of the work cursors, each the handler of the same name as the custom module's
// rule (or the rule the handler passes to). Lists are ';' separated.
struct FieldBinding
{
    const char *handler;
    const char *event;
    // Each name goes straight to dataSet(), so it must be a component of this module. A field
    // name, by contrast, may be absent from a cursor and is then passed over.
    const char *cursors;
    const char *fields;
};
// A row binds each of its fields on each of its cursors: TAreaContactTypeChange, with two cursors
// and two fields, makes up to four bindings. The event column decides when a handler runs, not its
// name, so SetConsiderTypeChange runs on OnValidate. Fields such as ParentCode and PayrollKey have
// one row for validation and another for the change.
const FieldBinding FieldBindings[] = {
    {"TreeNameChange", "OnChange", "FLocationWork;FAreaWork;FAreaWork1;FCommitteeWork", "Name"},
    {"TreeParentCodeChange", "OnChange", "FLocationWork;FAreaWork;FAreaWork1;FCommitteeWork", "ParentCode"},
    {"TLocationParentCodeValidate", "OnValidate", "FLocationWork", "ParentCode"},
    {"TAreaParentCodeValidate", "OnValidate", "FAreaWork;FAreaWork1", "ParentCode"},
    {"TCommitteeParentCodeValidate", "OnValidate", "FCommitteeWork", "ParentCode"},
    {"TStaffTerminateDateChange", "OnChange", "FStaffWork", "TerminateDate"},
    {"TStaffCompanyCodeChange", "OnChange", "FStaffWork", "CompanyCode"},
    {"FStaffWorkNameChange", "OnChange", "FStaffWork", "Surname;FirstName;Title;OtherNames;PreferredName"},
    {"TStaffBirthDateChange", "OnChange", "FStaffWork", "BirthDate"},
    {"TStaffHireDateChange", "OnChange", "FStaffWork", "HireDate"},
    {"TStaffEmploymentTypeChange", "OnChange", "FStaffWork", "EmploymentType"},
    {"TStaffSpouseCodeChange", "OnChange", "FStaffWork", "SpouseCode"},
    {"TStaffPayrollKeyChange", "OnChange", "FStaffWork", "PayrollKey"},
    {"TStaffPayrollKeyValidate", "OnValidate", "FStaffWork", "PayrollKey"},
    {"ContactChange", "OnChange", "FStaffWork", "Sex;EmailAddress;EmailAddress2;MaritalStatus"},
    {"SetEmergencyTypeValidate", "OnValidate", "FStaffWork", "SetEmergencyType1;SetEmergencyType2"},
    {"SetConsiderTypeChange", "OnValidate", "FStaffWork", "SetConsiderType1;SetConsiderType2;SetConsiderType3"},
    {"TPositionStaffContactCodeChange", "OnChange", "FStaffPositionWork", "ContactCode"},
    {"TPositionStaffStartFinishChange", "OnChange", "FStaffPositionWork", "Start;Finish"},
    {"FStaffPositionWorkActiveChange", "OnChange", "FStaffPositionWork", "Active"},
    {"FStaffEducationWorkCostChange", "OnChange", "FStaffEducationWork", "Cost;Contrib%;Contrib$"},
    {"FStaffEducationWorkFacilitatorCodeChange", "OnChange", "FStaffEducationWork", "FacilitatorCode"},
    {"FStaffSkillWorkAchieveCurrentChange", "OnChange", "FStaffSkillWork",
     "StaffCode;SkillCode;AchieveCurrent;AchievePercent"},
    {"FStaffSkillWorkNotesChange", "OnChange", "FStaffSkillWork", "Notes"},
    {"DateCompareValidate", "OnValidate", "FEquipmentWork", "ReplaceDate"},
    {"DateCompareValidate", "OnValidate", "FLocationWork", "Created;Ceased"},
    {"TLocationDateChange", "OnChange", "FLocationWork", "Created;Ceased"},
    {"TAreaLocationCodeChange", "OnChange", "FAreaWork;FAreaWork1", "LocationCode"},
    {"TAreaContactTypeChange", "OnChange", "FAreaWork;FAreaWork1", "SetContactType1;SetContactType2"},
    {"TAreaContactTypeValidate", "OnValidate", "FAreaWork;FAreaWork1", "SetContactType1;SetContactType2"},
};

// The cursors whose rich-text fields keep a plain copy (X and XPlain).
const char *const PlainCopyCursors[] = {"FStaffWork", "FEquipmentWork", "FHazardWork", "FLocationWork",
                                        "FIncidentRTWWork"};

// Rules of later work: the twins of the custom module's staff, employment, position, tree, area
// and emergency rules, and the termination trigger.
const char *const PendingHandlers[] = {
    "FStaffPositionWorkActiveChange",
    "FStaffEducationWorkCostChange",
};

// One integer field per security-filter list.
struct MemoryList
{
    const char *name;
    const char *field;
};
// Each list becomes a one-column dataset; memStaff, for example, holds nothing but an Integer
// StaffCode.
const MemoryList MemoryLists[] = {
    {"memStaff", "StaffCode"},
    {"memPosition", "PositionCode"},
    {"memArea", "AreaCode"},
    {"memLocation", "LocationCode"},
};

} // namespace

// The order of the steps matters. The components must be declared before anything looks them up by
// name, and prepareTables must give the tables their fields before bindFieldEvents, which passes
// over fields it cannot find and would otherwise bind nothing.
TCustomTables1::TCustomTables1(const Neighbours &neighbours)
    : DataModule(ModuleName, SessionName, DatabaseName)
    , m_neighbours(neighbours)
{
    // Checked before any wiring because the later steps and the handlers dereference both pointers
    // without testing them again.
    if (!m_neighbours.common || !m_neighbours.custom)
        throw Engine::NotFound(QStringLiteral("TCustomTables1 needs the common and the custom data modules"));
    declare();
    defineMemoryLists();
    registerHandlers();
    CustomCalc::bindCalcFields(*this);
    registerKeyDefaults();
    registerPending();
    // The custom module must already have its TInoculation events set at this point, since they
    // are copied once.
    takeOverInoculationRules();
    prepareTables();
    bindFieldEvents();
    g_instance = this;
}

// The comparison matters when a newer module has taken the place: destroying the older one must
// not clear the pointer to the newer.
TCustomTables1::~TCustomTables1()
{
    if (g_instance == this)
        g_instance = nullptr;
}

TCustomTables1 *TCustomTables1::instance()
{
    return g_instance;
}

// Pairs a data source's name with the dataset it shows, such as SIncCat2 with QIncCat2. The list
// is built on the first call and lives until the program ends, so callers may keep the reference.
const QList<TCustomTables1::DataSourceName> &TCustomTables1::dataSources()
{
    static const QList<DataSourceName> sources = {
        {"SFPositionWork", "FPositionWork"}, {"sStaffLeaveWork", "FStaffLeaveWork"},
        {"SStaffPositionWork", "FStaffPositionWork"}, {"SUserAccess", "TUserAccess"},
        {"SIncCat", "QIncCat"}, {"SIncCat2", "QIncCat2"}, {"SIncCat3", "QIncCat3"},
        {"SIncCat4", "QIncCat4"}, {"SIncCat5", "QIncCat5"}, {"SIncCat6", "QIncCat6"},
        {"SIncCat7", "QIncCat7"}, {"SIncCat8", "QIncCat8"}, {"SIncCat9", "QIncCat9"},
    };
    return sources;
}

// These datasets get their columns in code, not from a table file. It runs before prepareTables,
// which leaves alone a table that already has fields.
void TCustomTables1::defineMemoryLists()
{
    for (const MemoryList &list : MemoryLists)
        dataSet(QLatin1String(list.name)).addField(QLatin1String(list.field), Engine::FieldType::Integer);
    Engine::DataSet &questions = dataSet(QStringLiteral("memQuestion"));
    questions.addField(QStringLiteral("Question"), Engine::FieldType::String, 50);
    // The answer takes two flags instead of one, so a row can also stand for a question with
    // neither Yes nor No ticked.
    questions.addField(QStringLiteral("Yes"), Engine::FieldType::Boolean);
    questions.addField(QStringLiteral("No"), Engine::FieldType::Boolean);
    questions.addField(QStringLiteral("CheckedByName"), Engine::FieldType::String, 30);
    questions.addField(QStringLiteral("When"), Engine::FieldType::DateTime);
    questions.addField(QStringLiteral("Notes"), Engine::FieldType::String, 30);
    questions.addField(QStringLiteral("CreatedBy"), Engine::FieldType::String, 20);
    // The report's checklist columns name these too ("@CreatedWhen_1").
    questions.addField(QStringLiteral("CreatedByEmployee"), Engine::FieldType::String, 100);
    questions.addField(QStringLiteral("CreatedWhen"), Engine::FieldType::DateTime);
}

void TCustomTables1::registerHandlers()
{
    // The flag is tested first, so a table opened when no start-up progress is wanted makes no
    // call to Progress.
    registerHandler(QStringLiteral("SplashUpdate"), [](Engine::DataSet &) {
        if (AdministrationServices::values().SplashProgress)
            AdministrationServices::Progress(QString());
    });
    // The handler comes from the neighbours and may be empty. In that case action keeps the value
    // the caller gave it, and the caller's default decides what happens to the failed edit.
    // DBISAMEditError below follows the same rule.
    registerErrorHandler(QStringLiteral("MasterEditError"),
                         [this](Engine::DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action) {
                             if (m_neighbours.masterEditError)
                                 m_neighbours.masterEditError(dataSet, error, action);
                         });
    registerErrorHandler(QStringLiteral("DBISAMEditError"),
                         [this](Engine::DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action) {
                             if (m_neighbours.dbisamEditError)
                                 m_neighbours.dbisamEditError(dataSet, error, action);
                         });
    // Kept as places for later rules; they do nothing.
    for (const char *name : {"FStaffWorkAfterOpen", "FStaffWorkBeforeEdit"})
        registerHandler(QLatin1String(name), [](Engine::DataSet &) {});
    // The payroll link checks, confirms and imports a new payroll key.
    registerFieldHandler(QStringLiteral("TStaffPayrollKeyValidate"),
                         [](Engine::Field &key) { PayrollServices::instance().PayrollKeyValidate(key); });
    // FieldBindings ties this one to OnChange of PayrollKey and its Validate partner to
    // OnValidate, so the check and the effects of a new key stay separate calls.
    registerFieldHandler(QStringLiteral("TStaffPayrollKeyChange"),
                         [](Engine::Field &key) { PayrollServices::instance().PayrollKeyChange(key); });
    // One rule under two names. SaveMemoToPlainChange is bound by the memo scan in
    // bindFieldEvents; FStaffSkillWork is not among the scanned cursors, so its Notes field
    // reaches the same rule through FieldBindings under its own handler name.
    const auto plainCopy = [](Engine::Field &field) { TCommonTables::SaveMemoToPlainChange(field); };
    registerFieldHandler(QStringLiteral("SaveMemoToPlainChange"), plainCopy);
    registerFieldHandler(QStringLiteral("FStaffSkillWorkNotesChange"), plainCopy);
    CustomData::registerDateChecks(*this);

    registerHandler(QStringLiteral("FStaffWorkNewRecord"), [this](Engine::DataSet &dataSet) {
        // The cast is unchecked, so this handler may be attached only to a cursor that really is
        // an Engine::Table.
        auto &staffWork = static_cast<Engine::Table &>(dataSet);
        Guarded(QStringLiteral("CustomData1.FStaffWorkNewRecord"), [&] {
            TCommonTables &common = *m_neighbours.common;
            // Gathers what the new-employee rule needs from outside: the contact cursor, the key
            // cursors, a way to create the contact, the accrual defaults and the registered
            // company. It is built anew for each row, so the company code is the one in force at
            // that moment, not the one at start-up.
            const StaffWork::NewEmployeeSteps steps{
                m_neighbours.custom->dataSet(QStringLiteral("FContactStaff")),
                {common.table(QStringLiteral("TcomCheckKey")), common.dataSet(QStringLiteral("TcomTableCode"))},
                [&common](qint64 companyCode) {
                    return common.ContactNewEntry(QStringLiteral("HRStaff"), QString(), companyCode,
                                                  common.table(QStringLiteral("FcomContactWork")));
                },
                m_neighbours.addEmployeeLeaveAccrualDefaults,
                ShareState::instance().RegisteredCompanyCode};
            try {
                StaffWork::NewRecord(staffWork, steps);
            } catch (...) {
                // Drops the half-filled new row before the error travels on to Guarded. Without it
                // the cursor would stay in insert mode, and a later move or post could store an
                // incomplete employee.
                staffWork.cancel();
                throw;
            }
        });
    });
    // Runs before the row is stored so that whatever AddFlatPhones changes on it is saved by the
    // same post. It works with the common module's FcomContact, not the FcomContactWork cursor on
    // which new employees' contacts are made.
    registerHandler(QStringLiteral("FStaffWorkBeforePost"), [this](Engine::DataSet &staff) {
        if (starting())
            return;
        Guarded(QStringLiteral("CustomData1.FStaffWorkBeforePost"), [&] {
            TCommonTables &common = *m_neighbours.common;
            StaffWork::AddFlatPhones(staff, common.dataSet(QStringLiteral("FcomContact")),
                                     common.table(QStringLiteral("FcomPhoneWork")));
        });
    });
    // The lookup uses FcomContactWork, the same cursor on which FStaffWorkNewRecord creates
    // contacts. Keep that sharing in mind when changing either rule, as both may depend on where
    // the cursor stands.
    registerFieldHandler(QStringLiteral("FStaffEducationWorkFacilitatorCodeChange"), [this](Engine::Field &facilitator) {
        Guarded(QStringLiteral("CustomData1.FStaffEducationWorkFacilitatorCodeChange"), [&] {
            StaffWork::FacilitatorCodeChange(facilitator, m_neighbours.common->dataSet(QStringLiteral("FcomContactWork")));
        });
    });
    // Draws on two modules: the accrual types come from the custom module's QAccrualType, the
    // employee from this module's FStaffWork. The cursor's calculated LeaveType and PayrollKey
    // fields are added in prepareTables.
    registerHandler(QStringLiteral("FStaffLeaveAccrualWorkCalcFields"), [this](Engine::DataSet &accrual) {
        if (starting())
            return;
        Guarded(QStringLiteral("CustomData1.FStaffLeaveAccrualWorkCalcFields"), [&] {
            StaffWork::LeaveAccrualCalcFields(accrual, m_neighbours.custom->dataSet(QStringLiteral("QAccrualType")),
                                              dataSet(QStringLiteral("FStaffWork")));
        });
    });
    // Uses this module's own location and area work cursors, so showing access rows does not
    // involve the tables behind the record windows.
    registerHandler(QStringLiteral("TUserAccessCalcFields"), [this](Engine::DataSet &access) {
        if (starting())
            return;
        Guarded(QStringLiteral("CustomData1.TUserAccessCalcFields"), [&] {
            UserAccess::UserAccessCalcFields(access, dataSet(QStringLiteral("FLocationWork")),
                                             dataSet(QStringLiteral("FAreaWork")));
        });
    });
}

// New rows get their keys in one of two ways. The rows of TabKeys ask the main window's services
// for a number, while leave and leave accrual rows pass the common module's key cursors to the
// staff rules.
void TCustomTables1::registerKeyDefaults()
{
    // Looks the cursors up when a row is made, not when the handler is registered. The handlers
    // keep a copy of this function, since the local variable is gone by the time they run.
    const auto keys = [this]() -> CommonDataShare::KeyCursors {
        TCommonTables &common = *m_neighbours.common;
        return {common.table(QStringLiteral("TcomCheckKey")), common.dataSet(QStringLiteral("TcomTableCode"))};
    };
    for (const TabKey &tabKey : TabKeys) {
        const QString name = QLatin1String(tabKey.handler);
        // Both captures are copies: name lives for one turn of the loop, and a reference to it
        // would dangle when the event fires later.
        registerHandler(name, [tabKey, name](Engine::DataSet &row) {
            Guarded(QStringLiteral("CustomData1.") + name, [&] {
                const qint64 code = MainWindowServices::NewSubRecord(tabKey.kind, nullptr, false, 0, tabKey.tab);
                // Only a positive number counts as a key. A result of 57 is written to Code,
                // whereas 0 or a negative number leaves the field as it was.
                if (code > 0)
                    row.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
            });
        });
    }
    registerHandler(QStringLiteral("FStaffLeaveWorkNewRecord"), [keys](Engine::DataSet &leave) {
        Guarded(QStringLiteral("CustomData1.FStaffLeaveWorkNewRecord"),
                [&] { StaffWork::NewLeaveRow(static_cast<Engine::Table &>(leave), keys()); });
    });
    registerHandler(QStringLiteral("FStaffLeaveAccrualWorkNewRecord"), [keys](Engine::DataSet &accrual) {
        Guarded(QStringLiteral("CustomData1.FStaffLeaveAccrualWorkNewRecord"),
                [&] { StaffWork::NewLeaveAccrualRow(static_cast<Engine::Table &>(accrual), keys()); });
    });
    // The stamp goes on before the post so that it is stored with the row; set afterwards, it
    // would need a second post. This handler is not wrapped in Guarded, so an error in stamping
    // passes straight out of it.
    registerHandler(QStringLiteral("FStaffLeaveAccrualWorkBeforePost"), [](Engine::DataSet &accrual) {
        if (!starting())
            StaffWork::StampLeaveAccrualUpdate(accrual);
    });
    // The refresh has to wait for the post, because the table does not hold the row's new values
    // until then.
    registerHandler(QStringLiteral("FStaffLeaveAccrualWorkAfterPost"), [](Engine::DataSet &accrual) {
        if (!starting())
            Guarded(QStringLiteral("CustomData1.FStaffLeaveAccrualWorkAfterPost"), [&] { accrual.refresh(); });
    });
    // Unlike the leave rows, this one is given no key cursors, only the new row and the staff work
    // cursor.
    registerHandler(QStringLiteral("FInoculationWorkNewRecord"), [this](Engine::DataSet &inoculation) {
        Guarded(QStringLiteral("CustomData1.FInoculationWorkNewRecord"),
                [&] { StaffWork::NewInoculationRow(inoculation, dataSet(QStringLiteral("FStaffWork"))); });
    });
}

void TCustomTables1::registerPending()
{
    QStringList names;
    for (const char *name : PendingHandlers)
        names << QLatin1String(name);
    markPending(names);
}

// The same post rules run for the inoculations of the record window and of the work cursor; the
// custom module's events call its registry, so rules it binds later reach this cursor too.
void TCustomTables1::takeOverInoculationRules()
{
    Engine::DataSet &shown = m_neighbours.custom->dataSet(QStringLiteral("TInoculation"));
    Engine::DataSet &work = dataSet(QStringLiteral("FInoculationWork"));
    // Replaces these three events on the work cursor and leaves the others, so
    // FInoculationWorkNewRecord stays in force. The copies are taken once: a different function
    // assigned to TInoculation's beforePost later on would not be picked up here.
    work.beforePost = shown.beforePost;
    work.afterPost = shown.afterPost;
    work.onPostError = shown.onPostError;
}

// Every stored table gets its fields now, so that field events and '@' fields bind before anything
// opens; tables that do not exist yet fail when they are opened.
void TCustomTables1::prepareTables()
{
    CommonDataShare::RefreshDatasets(*this);
    // A second cursor on a table takes the first one's fields: each file is read once.
    PreparedFields prepared;
    for (Engine::DataSet *component : components()) {
        auto *table = dynamic_cast<TtvnDBISAMTable *>(component);
        // Passes over components that are not stored tables, such as queries, tables without a
        // name, tables in the "Memory" database and tables whose fields are already defined. The
        // memory lists, filled by defineMemoryLists, are thus never given a second set of fields.
        if (!table || table->tableName().isEmpty() || table->fieldCount() > 0
            || table->databaseName().compare(QLatin1String("Memory"), Qt::CaseInsensitive) == 0)
            continue;
        prepared.prepare(*table); // a table that does not exist yet fails when it is opened
    }
    // The payroll link reads an accrual row's type name and the employee's payroll key.
    Engine::DataSet &accrual = dataSet(QStringLiteral("FStaffLeaveAccrualWork"));
    // No fields means the table could not be prepared. Adding the two calculated fields anyway
    // would leave the cursor with a field list that lacks every stored column.
    if (accrual.fieldCount() > 0) {
        // The name is tested first because the prepared fields may already include it, and a
        // second field of the same name must not be added.
        if (!accrual.hasField(QStringLiteral("LeaveType")))
            accrual.addField(QStringLiteral("LeaveType"), Engine::FieldType::String, 80, Engine::FieldKind::Calculated);
        if (!accrual.hasField(QStringLiteral("PayrollKey")))
            accrual.addField(QStringLiteral("PayrollKey"), Engine::FieldType::String, 10, Engine::FieldKind::Calculated);
    }
}

void TCustomTables1::bindFieldEvents()
{
    for (const FieldBinding &binding : FieldBindings) {
        for (const QString &cursor : QString::fromLatin1(binding.cursors).split(u';')) {
            Engine::DataSet &work = dataSet(cursor);
            // A list such as "Start;Finish" gives two names, each looked up separately. A field
            // missing from the cursor is skipped without an error, which also covers a table that
            // could not be prepared.
            for (const QString &name : QString::fromLatin1(binding.fields).split(u';'))
                if (Engine::Field *field = work.findField(name))
                    bindFieldEvent(*field, QLatin1String(binding.event), QLatin1String(binding.handler));
        }
    }
    // This scan finds its fields by type and name, so a new memo with a Plain partner on one of
    // these cursors is bound without an entry in FieldBindings.
    for (const char *cursor : PlainCopyCursors) {
        Engine::DataSet &work = dataSet(QLatin1String(cursor));
        for (int i = 0; i < work.fieldCount(); ++i) {
            Engine::Field *field = work.field(i);
            // A memo Notes is bound only if the cursor also has NotesPlain. The copy itself is not
            // bound, as that would take a NotesPlainPlain, so writing it does not start the rule
            // again.
            if (field->dataType() == Engine::FieldType::Memo && !field->isCalculated()
                && work.hasField(field->fieldName() + QStringLiteral("Plain")))
                bindFieldEvent(*field, QStringLiteral("OnChange"), QStringLiteral("SaveMemoToPlainChange"));
        }
    }
}

// The cast is unchecked: the name must belong to a component declared as a query, or the reference
// is invalid.
Engine::Query &TCustomTables1::query(const char *name) const
{
    return static_cast<Engine::Query &>(dataSet(QLatin1String(name)));
}

bool TCustomTables1::QuestionsExist(int formCode, int tabCode)
{
    // Starts as false, so a failure before the count has been read leaves the answer at "no
    // questions".
    bool exist = false;
    Guarded(QStringLiteral("CustomData1.QuestionsExist"), [&] {
        Engine::Query &count = query("qryQuestionCount");
        // Asked for every sheet of every record window opened: its text is translated once.
        if (!m_questionCountPrepared) {
            count.prepare();
            // Set only after prepare() has returned. If preparing throws, the flag stays false and
            // the next call tries again.
            m_questionCountPrepared = true;
        }
        exist = Checklists::QuestionsExist(count, formCode, tabCode);
    });
    return exist;
}

// Needs the record's key besides the form and tab, because it concerns one record's answers, while
// QuestionsExist asks about the sheet alone.
void TCustomTables1::MandatoryQuestionCheck(int formCode, int tabCode, qint64 key)
{
    Guarded(QStringLiteral("CustomData1.MandatoryQuestionCheck"), [&] {
        Checklists::MandatoryQuestionCheck(query("qryMandatoryQuestionCheck"), formCode, tabCode, key);
    });
}

// Every call works on the same qryQuestions, so do not rely on the rows of one record after
// opening the questions of another.
void TCustomTables1::OpenQuestions(int formCode, int tabCode, qint64 key)
{
    Guarded(QStringLiteral("CustomData1.OpenQuestions"),
            [&] { Checklists::OpenQuestions(query("qryQuestions"), formCode, tabCode, key); });
}

// Handles one phone type of one contact, with the same two common-module cursors that
// FStaffWorkBeforePost passes to AddFlatPhones.
void TCustomTables1::AddContactPhone(Engine::DataSet &staff, qint64 contactCode, int phoneType)
{
    Guarded(QStringLiteral("CustomData1.AddContactPhone"), [&] {
        TCommonTables &common = *m_neighbours.common;
        StaffWork::AddContactPhone(staff, contactCode, phoneType, common.dataSet(QStringLiteral("FcomContact")),
                                   common.table(QStringLiteral("FcomPhoneWork")));
    });
}
