/*
 * Supplies the code behind the events of the custom tables: new rows, field changes, posts,
 * deletes and scrolling. Constant tables pair handler names with datasets and fields;
 * registerHandlers attaches code to the names, and bindFieldEvents ties the names to the fields
 * that exist. Posts of detail rows go through AllSubBeforePost, which checks the checklist, notes
 * changes and updates linked entries, while allBeforePost serves the main records and is reused by
 * the position and location rules. Handlers pass state to one another through module.marks() and
 * AppState, for instance from a before-post step to the matching after-post step. The rules in
 * other units find their datasets by name through context.
 */
#include "PostingRules.h"

#include "AreaRules.h"
#include "AreaTimesheets.h"
#include "BodyParts.h"
#include "IncidentActionLinks.h"
#include "LinkedEntries.h"
#include "RuleContext.h"
#include "SafetyRecords.h"
#include "StaffPostRules.h"
#include "StructureRules.h"

#include "data/FilterDefaults.h"
#include "data/RecordWindowServices.h"
#include "data/modules/CustomTables.h"
#include "data/modules/CustomTables1.h"
#include "data/sync/Synchronizer.h"
#include "engine/DataSet.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/DateRoutines.h"
#include "foundation/ErrorReport.h"
#include "foundation/MemoHelpers.h"
#include "engine/Table.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "shared/custom/CustomDataShare.h"
#include "shared/custom/CustomShare.h"
#include "toolkit/DataSource.h"

using TovrinCommon::Guarded;

namespace PostingRules {

namespace {

bool named(const Engine::DataSet &dataSet, const char *name)
{
    return dataSet.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool changed(const Engine::DataSet &row, const char *field)
{
    const Engine::Field *found = row.fieldByName(QLatin1String(field));
    // Compares with the value from before the edit, so it has to be asked before the post, as
    // AllSubBeforePost does.
    return found->value() != found->oldValue();
}

QString where(const char *handler)
{
    // Builds the routine name that goes with a guarded call, for example "CustomData.TimeFill" for
    // "TimeFill".
    return QStringLiteral("CustomData.") + QLatin1String(handler);
}

// ---- Checklist ------------------------------------------------------------------------------

// The checklist of a record that is posted again (never while it is being inserted).
void checklistCheck(TCustomTables &module, Engine::DataSet &table, int tab)
{
    const int kind = AppState::instance().currentRecordKind;
    const Engine::Field *code = table.findField(QStringLiteral("Code"));
    // No record kind or no Code field means there is no record whose checklist could be checked.
    if (kind == 0 || !code || table.state() == Engine::DataSetState::Insert)
        return;
    // A second module that is absent or of another class gives a null pointer from the cast, and
    // the check is then skipped.
    if (auto *checklists = dynamic_cast<TCustomTables1 *>(module.secondModule()))
        checklists->MandatoryQuestionCheck(kind, tab, code->asInteger());
}

// ---- New records ----------------------------------------------------------------------------

struct NewRecordRule
{
    const char *handler;
    bool sharedStep; // then TCustomTables.AllNewRecord
};
// Every handler listed takes its defaults from the filter; the hazard, incident and equipment
// records also run the shared step.
const NewRecordRule NewRecordRules[] = {
    {"THazardNewRecord", true},           {"TIncidentNewRecord", true},
    {"TEquipmentNewRecord", true},        {"THazardActionNewRecord", false},
    {"TIncidentActionNewRecord", false},  {"TIncidentCompensationNewRecord", false},
    {"TCommitteePositionNewRecord", false}, {"TCommitteeMeetingNewRecord", false},
    {"TCommitteeAuditNewRecord", false},  {"TCommitteeIssueNewRecord", false},
};

// ---- Field rules ----------------------------------------------------------------------------

// A field handler bound to fields of the module's datasets.
struct FieldRule
{
    // The name is the link between binding and code: a registerFieldHandler call must use the same
    // spelling. Several rules may share one handler, as the yes/no pairs of two datasets do.
    const char *handler;
    const char *event;
    // Each dataset is combined with each field: "TLocation;TArea" with "Created;Ceased" makes four
    // bindings.
    const char *dataSets;
    const char *fields;
};
const FieldRule FieldRules[] = {
    {"THazardDateChange", "OnChange", "THazard", "ReportDate;CloseDate"},
    {"TIncidentDateChange", "OnChange", "TIncident;TIncidentHazard", "OccurDate;CloseDate"},
    {"TEquipmentPurchaseDateChange", "OnChange", "TEquipment", "PurchaseDate;RetireDate"},
    {"TIncidentEmployeeRTWCoordinatorYesChange", "OnChange", "TIncidentEmployee",
     "RTWCoordinatorYes;RTWCoordinatorNo;FirstAidYes;FirstAidNo;FollowupCareYes;FollowupCareNo"},
    {"TIncidentEmployeeRTWCoordinatorYesChange", "OnChange", "TIncidentRTW", "InsurerNotifiedYes;InsurerNotifiedNo"},
    {"TIncidentActionCompletedFlagChange", "OnChange", "TIncidentAction", "CompletedFlag;CompletedOn"},
    {"TIncidentRTWMedCertForwardedChange", "OnChange", "TIncidentRTW", "MedCertForwarded;MedCertForwardedWhen"},
    {"TIncidentRegisterFlagChange", "OnChange", "TIncident", "RegisterFlag"},
    // The flag follows every one of its three dates, not the start alone.
    {"TPrescriptionStartDateChange", "OnChange", "TPrescription", "StartDate;EndDate;DiscontinuedDate"},
    {"TLocationDateChange", "OnChange", "TLocation;TArea", "Created;Ceased"},
    {"TCommitteePositionDateChange", "OnChange", "TCommitteePosition", "StartDate;FinishDate"},
    {"TAreaContactTypeValidate", "OnValidate", "TArea", "SetContactType1;SetContactType2"},
    {"TAreaContactTypeChange", "OnChange", "TArea", "SetContactType1;SetContactType2"},
    {"TAreaContactContactCodeChange", "OnChange", "TAreaContact;TAreaContact2", "ContactCode"},
    {"TAreaLocationCodeChange", "OnChange", "TArea", "LocationCode"},
    {"TAreaTimesheetDurationChange", "OnChange", "TAreaTimesheet", "Duration"},
    {"FAreaTimesheetWorkDurationChange", "OnChange", "FAreaTimesheetWork", "Duration"},
    {"DateFill", "OnChange", "TStaffEducation;TMedicalHistory;TEquipmentHistory;TCommitteeMeeting;TCommitteeAudit",
     "StartDate"},
    {"DateFill", "OnChange", "TIncidentAction", "Date"},
    {"DateFill", "OnChange", "TStaffLeave", "StartDate;FinishDate"},
    {"TimeFill", "OnChange", "TCommitteeMeeting", "StartTime"},
    {"TimeFill", "OnChange", "TIncidentAction", "Time"},
    {"TLocationLevel1Change", "OnChange", "TLocation", "Level1"},
    {"TPositionStaffActiveChange", "OnChange", "TStaffPosition;TPositionStaff", "Active"},
    {"TPositionLevelDescription102Change", "OnChange", "TPosition", "LevelDescription10"},
};


// The active flag from a record's start and finish dates.
struct ActiveDates
{
    const char *handler;
    const char *start;
    const char *finish;
};
// One handler is made for each row. They differ in the two date fields; the flag they keep is
// Active in every case.
const ActiveDates ActiveDateRules[] = {
    {"THazardDateChange", "ReportDate", "CloseDate"},
    {"TIncidentDateChange", "OccurDate", "CloseDate"},
    {"TEquipmentPurchaseDateChange", "PurchaseDate", "RetireDate"},
    {"TLocationDateChange", "Created", "Ceased"},
    {"TCommitteePositionDateChange", "StartDate", "FinishDate"},
};

// A flag and its date kept together.
struct FlagDate
{
    const char *handler;
    const char *flag;
    const char *date;
};
const FlagDate FlagDateRules[] = {
    {"TIncidentActionCompletedFlagChange", "CompletedFlag", "CompletedOn"},
    {"TIncidentRTWMedCertForwardedChange", "MedCertForwarded", "MedCertForwardedWhen"},
};

// An empty finish time takes the start time of an incident action or a committee meeting.
void timeFill(Engine::Field &start)
{
    Engine::DataSet &row = *start.dataSet();
    const int kind = AppState::instance().currentRecordKind;
    const auto *table = dynamic_cast<const Engine::Table *>(&row);
    const QString file = table ? table->tableName() : QString();
    // The record kind and the physical table name must agree. 14 and 16 are the lengths of the two
    // prefixes, so a table name with something after the prefix matches too. A dataset that is not
    // a Table has an empty name here and matches neither.
    const bool meant = (kind == 7 && file.left(14) == QLatin1String("IncidentAction"))
                       || (kind == 9 && file.left(16) == QLatin1String("CommitteeMeeting"));
    Engine::Field *finish = row.findField(QStringLiteral("FinishTime"));
    // A finish time that is already there is kept.
    if (meant && finish && finish->isNull())
        finish->setValue(start.value());
}

void bindFieldRules(TCustomTables &module)
{
    for (const FieldRule &rule : FieldRules) {
        for (const QString &name : QString::fromLatin1(rule.dataSets).split(u';')) {
            Engine::DataSet *dataSet = module.component(name);
            // A dataset or field the module does not have is skipped without an error, so a rule
            // may name more than one module offers.
            if (!dataSet)
                continue;
            for (const QString &fieldName : QString::fromLatin1(rule.fields).split(u';'))
                if (Engine::Field *field = dataSet->findField(fieldName))
                    module.bindFieldEvent(*field, QLatin1String(rule.event), QLatin1String(rule.handler));
        }
    }
    // Every rich-text memo that has a plain companion keeps it filled.
    for (Engine::DataSet *dataSet : module.components()) {
        for (int i = 0; i < dataSet->fieldCount(); ++i) {
            Engine::Field *field = dataSet->field(i);
            // A memo "Notes" qualifies when the dataset also has "NotesPlain". This loop runs
            // after the rules above and skips a field that already has an OnChange handler, so a
            // binding from the table is not replaced. Calculated memos are left out because their
            // content is derived.
            if (field->dataType() == Engine::FieldType::Memo && !field->isCalculated()
                && dataSet->hasField(field->fieldName() + QStringLiteral("Plain")) && !field->onChange)
                module.bindFieldEvent(*field, QStringLiteral("OnChange"), QStringLiteral("SaveMemoToPlainChange"));
        }
    }
}

void registerFieldRules(TCustomTables &module)
{
    for (const ActiveDates &rule : ActiveDateRules) {
        // Copied into strings that the lambda captures by value, because the handler runs long
        // after this loop variable is gone.
        const QString start = QLatin1String(rule.start);
        const QString finish = QLatin1String(rule.finish);
        module.registerFieldHandler(QLatin1String(rule.handler), [start, finish](Engine::Field &field) {
            TovrinCommon::DateActiveCheck(start, finish, QStringLiteral("Active"), field);
        });
    }
    for (const FlagDate &rule : FlagDateRules) {
        const QString flag = QLatin1String(rule.flag);
        const QString date = QLatin1String(rule.date);
        const QString routine = where(rule.handler);
        module.registerFieldHandler(QLatin1String(rule.handler), [flag, date, routine](Engine::Field &field) {
            Guarded(routine, [&] { CustomDataShare::FlagDateChange(field, flag, date); });
        });
    }
    module.registerFieldHandler(QStringLiteral("TIncidentEmployeeRTWCoordinatorYesChange"), [](Engine::Field &field) {
        Guarded(where("TIncidentEmployeeRTWCoordinatorYesChange"), [&] { CustomDataShare::YesNoPairChange(field); });
    });
    module.registerFieldHandler(QStringLiteral("TIncidentRegisterFlagChange"), [&module](Engine::Field &field) {
        // Null counts as not registered, so clearing the flag raises the pending warning and
        // setting it to true withdraws it.
        module.marks().incidentRegisterWarningPending = field.isNull() || !field.asBoolean();
    });
    module.registerFieldHandler(QStringLiteral("TPrescriptionStartDateChange"), [](Engine::Field &field) {
        Guarded(where("TPrescriptionStartDateChange"), [&] { Posting::SafetyRecords::prescriptionActiveFlag(field); });
    });
    module.registerFieldHandler(QStringLiteral("SaveMemoToPlainChange"), [](Engine::Field &field) {
        Guarded(where("SaveMemoToPlainChange"), [&] { TovrinCommon::StoreRTFStripped(field); });
    });
    module.registerFieldHandler(QStringLiteral("DateFill"), [](Engine::Field &start) {
        // The record kind is read when the date changes, not at registration, so the same handler
        // serves every dataset bound to DateFill.
        CustomShare::DefaultFinishDate(AppState::instance().currentRecordKind, start);
    });
    module.registerFieldHandler(QStringLiteral("TimeFill"), [](Engine::Field &start) { timeFill(start); });
    module.registerFieldHandler(QStringLiteral("TPositionLevelDescription102Change"), [](Engine::Field &) {});
    module.registerFieldHandler(QStringLiteral("TLocationLevel1Change"), [&module](Engine::Field &level1) {
        Guarded(where("TLocationLevel1Change"),
                [&] { Posting::StructureRules::locationLevel1Change(module, level1); });
    });
    module.registerFieldHandler(QStringLiteral("TPositionStaffActiveChange"), [&module](Engine::Field &active) {
        Guarded(where("TPositionStaffActiveChange"),
                [&] { Posting::StructureRules::positionStaffActiveChange(module, active); });
    });
}

// ---- Areas and timesheets -------------------------------------------------------------------

void synchronizeAreaContact(TCustomTables &module, Engine::Field &slotType)
{
    CustomData::SyncState &state = module.marks().edits.sync;
    // The synchronizer may itself change the contact type fields; the mark stops such a change
    // from starting a second synchronization inside the first. Rows of datasets other than TArea
    // are not synchronized.
    if (state.areaContactsSyncing || slotType.dataSet()->name().compare(QLatin1String("TArea"), Qt::CaseInsensitive) != 0)
        return;
    // The mark is tied to this scope, so it also ends when the synchronization is left by an
    // exception.
    ScopedValue syncing(state.areaContactsSyncing, true);
    const Posting::RuleContext rules = context(module);
    // The lookup holds its own copy of the context, and the synchronizer works on the same state
    // object whose mark was just set.
    CustomData::Synchronizer sync([rules](const QString &name) { return rules.find(name); }, {}, state);
    // The slot is the last digit of the field name: SetContactType1 gives 1, and SetContactType2
    // gives 2.
    sync.SynchronizeAreaContact(slotType.fieldName().endsWith(u'1') ? 1 : 2);
}

// Called with the module as its own target, and from bindFieldEvents with the second module as
// target. The handlers are stored in the target but work on `module`, so both share one
// synchronization mark.
void registerAreaRules(TCustomTables &module, DataModule &target)
{
    target.registerFieldHandler(QStringLiteral("TAreaContactTypeValidate"),
                                [](Engine::Field &field) { Posting::AreaRules::contactTypeValidate(field); });
    target.registerFieldHandler(QStringLiteral("TAreaContactTypeChange"),
                                [&module](Engine::Field &field) { synchronizeAreaContact(module, field); });
    target.registerFieldHandler(QStringLiteral("TAreaLocationCodeChange"), [&module](Engine::Field &field) {
        Guarded(where("TAreaLocationCodeChange"), [&] { Posting::AreaRules::TAreaLocationCodeChange(module, field); });
    });
    // ActiveDateRules has the same rule, but registerFieldRules registers that one in the first
    // module alone; this call brings it to the second module as well.
    target.registerFieldHandler(QStringLiteral("TLocationDateChange"), [](Engine::Field &field) {
        TovrinCommon::DateActiveCheck(QStringLiteral("Created"), QStringLiteral("Ceased"), QStringLiteral("Active"), field);
    });
}

void registerAreas(TCustomTables &module)
{
    registerAreaRules(module, module);
    module.registerFieldHandler(QStringLiteral("TAreaContactContactCodeChange"), [&module](Engine::Field &contact) {
        Guarded(where("TAreaContactContactCodeChange"), [&] {
            Engine::DataSet &row = *contact.dataSet();
            // The area and contact type come from the changed row itself, and an emptied contact
            // is passed on as 0.
            module.AreaContactChildren(row.fieldByName(QStringLiteral("AreaCode"))->asInteger(),
                                       row.fieldByName(QStringLiteral("ContactType"))->asInteger(),
                                       contact.isNull() ? 0 : contact.asInteger());
        });
    });
    module.registerHandler(QStringLiteral("TAreaContactAfterPost"), [&module](Engine::DataSet &row) {
        const Engine::Field *type = row.fieldByName(QStringLiteral("ContactType"));
        // A contact row that was posted without a type, or with 0 or less, is deleted again right
        // after its post. While the area contacts are being synchronized this is suspended.
        if (!module.marks().edits.sync.areaContactsSyncing && (type->isNull() || type->asInteger() <= 0))
            row.deleteRecord();
    });
    module.registerFieldHandler(QStringLiteral("TAreaTimesheetDurationChange"), [&module](Engine::Field &duration) {
        Posting::AreaTimesheets::durationChange(context(module), duration);
    });
    module.registerFieldHandler(QStringLiteral("FAreaTimesheetWorkDurationChange"),
                                [](Engine::Field &duration) { CustomShare::DurationChange(duration); });
    module.registerFieldHandler(QStringLiteral("TAreaTimesheetDurationHoursChange"), [](Engine::Field &) {});
    module.registerHandler(QStringLiteral("TAreaGuidelineNewRecord"), [](Engine::DataSet &row) {
        Posting::AreaRules::webVisibilityDefaults(row, "areaGuid");
        CustomData::DefaultsFromFilter(row);
    });
    module.registerHandler(QStringLiteral("TLocationPolicyNewRecord"), [](Engine::DataSet &row) {
        Posting::AreaRules::webVisibilityDefaults(row, "strucPol");
        CustomData::DefaultsFromFilter(row);
    });
    module.registerHandler(QStringLiteral("FAreaLookupBeforeOpen"), [](Engine::DataSet &lookup) {
        Posting::AreaRules::lookupFields(lookup);
        TCustomTables::SplashUpdate(lookup);
    });
}

// ---- Incident people and body parts ---------------------------------------------------------

void joinBodyParts(TCustomTables &module)
{
    // Shared by the body part handlers below: it runs after a list row is posted, when a
    // description is emptied and when a short description changes.
    Posting::BodyParts::join(module.dataSet(QStringLiteral("FIncidentBodyParts")),
                             module.dataSet(QStringLiteral("TIncidentEmployee")),
                             module.dataSet(QStringLiteral("TIncident")));
}

void refreshVictims(TCustomTables &module)
{
    const Posting::RuleContext rules = context(module);
    // These two are resolved through the context because they may belong to another module,
    // whereas the employee and incident rows are taken from the module itself.
    Engine::DataSet &contacts = rules.dataSet(QStringLiteral("FcomContactLookup"));
    Engine::DataSet &companies = rules.dataSet(QStringLiteral("FcomCompanyWork"));
    // Both are opened here because the refresh receives them as plain references to read the names
    // from.
    for (Engine::DataSet *dataSet : {&contacts, &companies})
        if (!dataSet->isActive())
            dataSet->open();
    CustomDataShare::RefreshVictimNames(module.dataSet(QStringLiteral("TIncidentEmployee")),
                                        module.dataSet(QStringLiteral("TIncident")), contacts, companies);
}

void registerIncidentPeople(TCustomTables &module)
{
    module.registerHandler(QStringLiteral("TIncidentEmployeeBeforeScroll"), [&module](Engine::DataSet &) {
        Engine::DataSet &list = module.dataSet(QStringLiteral("FIncidentBodyParts"));
        // The pending body part is posted while its employee is still the current row. That post
        // fires FIncidentBodyPartsAfterPost, which joins the list for this employee; after the
        // scroll the join would work on the next one.
        if (list.isActive() && list.isEditing())
            list.post();
    });
    module.registerHandler(QStringLiteral("TIncidentEmployeeAfterScroll"), [&module](Engine::DataSet &employees) {
        Guarded(where("TIncidentEmployeeAfterScroll"), [&] {
            // Fills the list anew for the employee now current, which is why the before-scroll
            // handler has to finish the old list first.
            Posting::BodyParts::load(employees, module.dataSet(QStringLiteral("FIncidentBodyParts")));
        });
    });
    module.registerHandler(QStringLiteral("FIncidentBodyPartsBeforeOpen"), [&module](Engine::DataSet &list) {
        Guarded(where("FIncidentBodyPartsBeforeOpen"), [&] { Posting::BodyParts::defineList(module, list); });
    });
    module.registerHandler(QStringLiteral("FIncidentBodyPartsAfterPost"), [&module](Engine::DataSet &) {
        joinBodyParts(module);
    });
    module.registerFieldHandler(QStringLiteral("FIncidentBodyPartsDescriptionChange"), [&module](Engine::Field &field) {
        // Reacts when the description is left blank, and stays quiet while a field change run by
        // the program is in progress. Other edits reach the join through the post of the row.
        if (!AppState::instance().fieldChangeRunning && field.asString().trimmed().isEmpty())
            joinBodyParts(module);
    });
    module.registerFieldHandler(QStringLiteral("FIncidentBodyPartsDescriptionShortChange"),
                                [&module](Engine::Field &) { joinBodyParts(module); });
    module.registerFieldHandler(QStringLiteral("FIncidentBodyPartsTextValidate"),
                                [](Engine::Field &field) { Posting::BodyParts::refuseComma(field); });
    module.registerHandler(QStringLiteral("TIncidentEmployeeAfterPost"), [&module](Engine::DataSet &) {
        // Reads the mark and resets it in one step, so one change leads to one refresh.
        // AllSubBeforePost sets the mark, because the old values needed for the comparison are
        // available before the post.
        if (!std::exchange(module.marks().incidentPersonChanged, false))
            return;
        Guarded(where("TIncidentEmployeeAfterPost"), [&] { refreshVictims(module); });
    });
    module.registerHandler(QStringLiteral("TIncidentEmployeeAfterDelete"), [&module](Engine::DataSet &) {
        // A deletion always changes who is listed, so no mark is consulted here.
        Guarded(where("TIncidentEmployeeAfterDelete"), [&] { refreshVictims(module); });
    });
}

// ---- Posting and deleting -------------------------------------------------------------------

// The linked entries of a posted detail row; a failure has been reported and fails the post.
bool linkingOn()
{
    // Linked entries are handled when at least one record window is open and start-up is over;
    // posts and deletes at other times leave the linked rows alone.
    const AppState &state = AppState::instance();
    return state.openRecordWindows > 0 && !state.starting;
}

void linkedEntriesOnPost(TCustomTables &module, Engine::DataSet &table)
{
    if (!linkingOn())
        return;
    const Posting::RuleContext rules = context(module);
    // These tables are served by the field lists of LinkedEntries, while actions and
    // return-to-work rows have handlers of their own. Any other table passes through without
    // effect.
    if (named(table, "TIncidentCompensation") || named(table, "TMedicalHistory") || named(table, "TAreaGuideline")
        || named(table, "TLocationPolicy")) {
        Posting::LinkedEntries::copyOnPost(rules, table);
    } else if (named(table, "TIncidentAction")) {
        Posting::IncidentActionLinks::runActionHandles(rules, table);
    } else if (named(table, "TIncidentRTW")) {
        const Engine::Field *include = table.fieldByName(QStringLiteral("ShowInHistoryFlag"));
        // The flag's value is passed on instead of deciding whether to call, so a cleared flag
        // reaches the handler as well; null is passed as false.
        Posting::IncidentActionLinks::runRTWHistoryHandle(rules, table, !include->isNull() && include->asBoolean());
    }
}

// A location's new parent offers to pass its address and phone on.
void locationParentChange(TCustomTables &module, Toolkit::DataSource &source, Engine::Field *field)
{
    Engine::DataSet *location = source.dataSet();
    // Acts on a change of ParentCode in the location's own data source. A notification without a
    // field names no single changed field and is ignored, as are changes while the controls are
    // disabled or the program is starting.
    if (AppState::instance().starting || !field || !location || location->controlsDisabled()
        || source.objectName().compare(QLatin1String("SLocation"), Qt::CaseInsensitive) != 0
        || field->fieldName().compare(QLatin1String("ParentCode"), Qt::CaseInsensitive) != 0)
        return;
    // Both marks are set before the post, so the handlers which that post fires already see them.
    module.locationMarks() = {true, true};
    if (location->isEditing())
        location->post();
    // The location is stored before the check runs on it, and the refresh comes afterwards so that
    // the row shows what the table holds then.
    module.LocationAddressPhoneUpdateCheck(*location);
    location->refresh();
}

// AllBeforePost: the checklist of tab 1 and the new employee's initial entries.
void allBeforePost(TCustomTables &module, Engine::DataSet &table)
{
    // The staff rule below stands outside the guard, so an exception from it goes on to the caller
    // and stops the post.
    Guarded(where("AllBeforePost"), [&] { checklistCheck(module, table, 1); });
    if (named(table, "TStaff"))
        Posting::StaffPostRules::beforeStaffPost(module, table);
}

// Main records, detail rows and the structure tables each get their own set of handlers. The
// position and location handlers call allBeforePost themselves, so a rule added there also reaches
// them.
void registerPosting(TCustomTables &module)
{
    module.registerHandler(QStringLiteral("AllBeforePost"),
                           [&module](Engine::DataSet &table) { allBeforePost(module, table); });
    module.registerHandler(QStringLiteral("AllAfterPost"), [&module](Engine::DataSet &table) {
        Posting::StaffPostRules::afterStaffPost(module, table);
    });
    module.registerHandler(QStringLiteral("AllSubBeforeDelete"), [&module](Engine::DataSet &table) {
        // Runs before the delete because the walk to the linked rows starts from codes and flags
        // of the row itself. It is not guarded, so an exception fails the delete.
        if (linkingOn())
            Posting::LinkedEntries::unlinkOnDelete(context(module), table);
    });
    module.registerHandler(QStringLiteral("AllAfterCancel"),
                           [](Engine::DataSet &) { AppState::instance().dateValidationPassed = true; });
    // Kept in a variable because two handlers need it; the second captures a copy, since this
    // local ends with the function.
    const auto positionBeforePost = [&module](Engine::DataSet &position) {
        allBeforePost(module, position);
        Posting::StructureRules::positionBeforePost(module, position);
    };
    module.registerHandler(QStringLiteral("TPositionBeforePost"), positionBeforePost);
    // The position screens' cursor: the root's parent, then the position rules as for TPosition.
    module.registerHandler(QStringLiteral("FPositionBeforePost"), [&module, positionBeforePost](Engine::DataSet &position) {
        // The parent is settled first, so the general rules that follow already see it.
        Posting::StructureRules::workPositionBeforePost(module, position);
        positionBeforePost(position);
    });
    module.registerHandler(QStringLiteral("TPositionAfterPost"), [&module](Engine::DataSet &position) {
        Guarded(where("TPositionAfterPost"), [&] { Posting::StructureRules::positionAfterPost(module, position); });
    });
    module.registerHandler(QStringLiteral("TLocationBeforePost"), [&module](Engine::DataSet &location) {
        allBeforePost(module, location);
        Posting::StructureRules::locationBeforePost(module, location);
    });
    module.registerHandler(QStringLiteral("TLocationAfterPost"), [&module](Engine::DataSet &location) {
        // Posted as one unit with the tree's renames below it: a failed pass fails the post.
        const bool done =
            Guarded(where("TLocationAfterPost"), [&] { Posting::StructureRules::locationAfterPost(module, location); });
        // Guarded returns false when the pass did not succeed but does not raise the error again.
        // Throwing here makes the post itself fail, which matters while a transaction is open and
        // can still be undone; without one the row is already stored and the post stands.
        const Engine::Database *database = Posting::databaseOf(location);
        if (!done && database && database->inTransaction())
            throw Engine::Abort();
    });
    module.registerHandler(QStringLiteral("TStaffRemunerationAfterDelete"), [&module](Engine::DataSet &) {
        // The remaining entries are the current employee's.
        Engine::DataSet &staff = module.dataSet(QStringLiteral("TStaff"));
        // Without a current employee there is no one to total for.
        if (!staff.isActive() || staff.isEmpty())
            return;
        module.RemunerationTotalCalc(module.dataSet(QStringLiteral("FStaffRemunerationCalc")), nullptr, true,
                                     staff.fieldByName(QStringLiteral("Code"))->asInteger(), 0);
    });
    module.registerDataChangeHandler(QStringLiteral("AllOnDataChange"),
                                     [&module](Toolkit::DataSource &source, Engine::Field *field) {
                                         // The handler is attached to data changes in general;
                                         // locationParentChange sorts out the one it acts on.
                                         Guarded(where("AllOnDataChange"),
                                                 [&] { locationParentChange(module, source, field); });
                                     });
    // The same function is callable from outside, so a direct call and the event run identical
    // steps.
    module.registerHandler(QStringLiteral("AllSubBeforePost"),
                           [&module](Engine::DataSet &table) { AllSubBeforePost(module, table); });
}

} // namespace

void AllSubBeforePost(TCustomTables &module, Engine::DataSet &table)
{
    // Unlike allBeforePost, which checks tab 1, this uses the page now visible, since a detail row
    // belongs to the page it is edited on.
    Guarded(where("AllSubBeforePost"),
            [&] { checklistCheck(module, table, RecordWindowServices::instance().activeVisiblePage()); });
    if (named(table, "TIncidentEmployee"))
        module.marks().incidentPersonChanged = changed(table, "ContactCode") || changed(table, "BodyParts");
    // Comes last and outside the guard, so an exception from the linked entries reaches the post
    // and fails it.
    linkedEntriesOnPost(module, table);
}

Posting::RuleContext context(TCustomTables &module)
{
    // The module is captured by reference, so a context must not outlive it. Names are resolved at
    // each request, and the first hit wins: the module itself, then its second module, then
    // TCommonTables. A name present in the first two therefore means the module's own dataset.
    return Posting::RuleContext([&module](const QString &name) -> Engine::DataSet * {
        if (Engine::DataSet *own = module.component(name))
            return own;
        if (DataModule *second = module.secondModule())
            if (Engine::DataSet *work = second->component(name))
                return work;
        for (DataModule *other : DataModule::modules())
            if (other->name() == QLatin1String("TCommonTables"))
                return other->component(name);
        return nullptr;
    });
}

void registerHandlers(TCustomTables &module)
{
    for (const NewRecordRule &rule : NewRecordRules) {
        // Copied out so that the lambda holds the value and not a reference to the table row.
        const bool sharedStep = rule.sharedStep;
        module.registerHandler(QLatin1String(rule.handler), [sharedStep](Engine::DataSet &row) {
            // The filter's defaults are in the row before the shared step runs, so that step can
            // build on them.
            CustomData::DefaultsFromFilter(row);
            if (sharedStep)
                TCustomTables::AllNewRecord(row);
        });
    }
    registerFieldRules(module);
    registerIncidentPeople(module);
    registerAreas(module);
    registerPosting(module);
    module.registerDataChangeHandler(QStringLiteral("SPrescriptionDataChange"),
                                     [](Toolkit::DataSource &, Engine::Field *) {});
}

void bindFieldEvents(TCustomTables &module)
{
    bindFieldRules(module);
    // The second module has area fields of its own, so the area handlers are registered there too,
    // while their work still goes through the first module.
    if (DataModule *second = module.secondModule())
        registerAreaRules(module, *second);
}

} // namespace PostingRules
