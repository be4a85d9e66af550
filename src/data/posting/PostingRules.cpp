#include "PostingRules.h"

#include "BodyParts.h"
#include "IncidentActionLinks.h"
#include "RuleContext.h"
#include "SafetyRecords.h"

#include "data/FilterDefaults.h"
#include "data/RecordWindowServices.h"
#include "data/modules/CustomTables.h"
#include "data/modules/CustomTables1.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/DateRoutines.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "shared/custom/CustomDataShare.h"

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
    return found->value() != found->oldValue();
}

QString where(const char *handler)
{
    return QStringLiteral("CustomData.") + QLatin1String(handler);
}

// ---- Checklist ------------------------------------------------------------------------------

// The checklist of a record that is posted again (never while it is being inserted).
void checklistCheck(TCustomTables &module, Engine::DataSet &table, int tab)
{
    const int kind = AppState::instance().currentRecordKind;
    const Engine::Field *code = table.findField(QStringLiteral("Code"));
    if (kind == 0 || !code || table.state() == Engine::DataSetState::Insert)
        return;
    if (auto *checklists = dynamic_cast<TCustomTables1 *>(module.secondModule()))
        checklists->MandatoryQuestionCheck(kind, tab, code->asInteger());
}

// ---- New records ----------------------------------------------------------------------------

struct NewRecordRule
{
    const char *handler;
    bool sharedStep; // then TCustomTables.AllNewRecord
};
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
    const char *handler;
    const char *event;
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
};

// The active flag from a record's start and finish dates.
struct ActiveDates
{
    const char *handler;
    const char *start;
    const char *finish;
};
const ActiveDates ActiveDateRules[] = {
    {"THazardDateChange", "ReportDate", "CloseDate"},
    {"TIncidentDateChange", "OccurDate", "CloseDate"},
    {"TEquipmentPurchaseDateChange", "PurchaseDate", "RetireDate"},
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

void bindFieldRules(TCustomTables &module)
{
    for (const FieldRule &rule : FieldRules) {
        for (const QString &name : QString::fromLatin1(rule.dataSets).split(u';')) {
            Engine::DataSet *dataSet = module.component(name);
            if (!dataSet)
                continue;
            for (const QString &fieldName : QString::fromLatin1(rule.fields).split(u';'))
                if (Engine::Field *field = dataSet->findField(fieldName))
                    module.bindFieldEvent(*field, QLatin1String(rule.event), QLatin1String(rule.handler));
        }
    }
}

void registerFieldRules(TCustomTables &module)
{
    for (const ActiveDates &rule : ActiveDateRules) {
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
        module.marks().incidentRegisterWarningPending = field.isNull() || !field.asBoolean();
    });
    module.registerFieldHandler(QStringLiteral("TPrescriptionStartDateChange"), [](Engine::Field &field) {
        Guarded(where("TPrescriptionStartDateChange"), [&] { Posting::SafetyRecords::prescriptionActiveFlag(field); });
    });
}

// ---- Incident people and body parts ---------------------------------------------------------

void joinBodyParts(TCustomTables &module)
{
    Posting::BodyParts::join(module.dataSet(QStringLiteral("FIncidentBodyParts")),
                             module.dataSet(QStringLiteral("TIncidentEmployee")),
                             module.dataSet(QStringLiteral("TIncident")));
}

void refreshVictims(TCustomTables &module)
{
    const Posting::RuleContext rules = context(module);
    Engine::DataSet &contacts = rules.dataSet(QStringLiteral("FcomContactLookup"));
    Engine::DataSet &companies = rules.dataSet(QStringLiteral("FcomCompanyWork"));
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
        if (list.isActive() && list.isEditing())
            list.post();
    });
    module.registerHandler(QStringLiteral("TIncidentEmployeeAfterScroll"), [&module](Engine::DataSet &employees) {
        Guarded(where("TIncidentEmployeeAfterScroll"), [&] {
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
        if (!AppState::instance().fieldChangeRunning && field.asString().trimmed().isEmpty())
            joinBodyParts(module);
    });
    module.registerFieldHandler(QStringLiteral("FIncidentBodyPartsDescriptionShortChange"),
                                [&module](Engine::Field &) { joinBodyParts(module); });
    module.registerFieldHandler(QStringLiteral("FIncidentBodyPartsTextValidate"),
                                [](Engine::Field &field) { Posting::BodyParts::refuseComma(field); });
    module.registerHandler(QStringLiteral("TIncidentEmployeeAfterPost"), [&module](Engine::DataSet &) {
        if (!std::exchange(module.marks().incidentPersonChanged, false))
            return;
        Guarded(where("TIncidentEmployeeAfterPost"), [&] { refreshVictims(module); });
    });
    module.registerHandler(QStringLiteral("TIncidentEmployeeAfterDelete"), [&module](Engine::DataSet &) {
        Guarded(where("TIncidentEmployeeAfterDelete"), [&] { refreshVictims(module); });
    });
}

// ---- Posting and deleting -------------------------------------------------------------------

// The linked entries of a posted detail row; a failure has been reported and fails the post.
void linkedEntriesOnPost(TCustomTables &module, Engine::DataSet &table)
{
    const AppState &state = AppState::instance();
    if (state.openRecordWindows <= 0 || state.starting)
        return;
    const Posting::RuleContext rules = context(module);
    if (named(table, "TIncidentAction")) {
        Posting::IncidentActionLinks::runActionHandles(rules, table);
    } else if (named(table, "TIncidentRTW")) {
        const Engine::Field *include = table.fieldByName(QStringLiteral("ShowInHistoryFlag"));
        Posting::IncidentActionLinks::runRTWHistoryHandle(rules, table, !include->isNull() && include->asBoolean());
    }
}

void registerPosting(TCustomTables &module)
{
    module.registerHandler(QStringLiteral("AllSubBeforePost"), [&module](Engine::DataSet &table) {
        Guarded(where("AllSubBeforePost"),
                [&] { checklistCheck(module, table, RecordWindowServices::instance().activeVisiblePage()); });
        if (named(table, "TIncidentEmployee"))
            module.marks().incidentPersonChanged = changed(table, "ContactCode") || changed(table, "BodyParts");
        linkedEntriesOnPost(module, table);
    });
}

} // namespace

Posting::RuleContext context(TCustomTables &module)
{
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
        const bool sharedStep = rule.sharedStep;
        module.registerHandler(QLatin1String(rule.handler), [sharedStep](Engine::DataSet &row) {
            CustomData::DefaultsFromFilter(row);
            if (sharedStep)
                TCustomTables::AllNewRecord(row);
        });
    }
    registerFieldRules(module);
    registerIncidentPeople(module);
    registerPosting(module);
    module.registerDataChangeHandler(QStringLiteral("SPrescriptionDataChange"),
                                     [](Toolkit::DataSource &, Engine::Field *) {});
}

void bindFieldEvents(TCustomTables &module)
{
    bindFieldRules(module);
}

} // namespace PostingRules
