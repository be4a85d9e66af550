/*
 * Connects the custom module's tables and work cursors to the staff, position, pay and skill
 * rules. Constant tables pair handler names with fields and with member functions; the register
 * functions put callable handlers under those names, and a last step binds the fields to them.
 * Where a second module exists, its work cursors get handlers that run the same rules on the
 * custom module, so both share its state. The termination trigger works differently: it is chained
 * onto the cursors' own post events.
 */
#include "StaffPayRules.h"

#include "EmploymentSummary.h"
#include "Remuneration.h"
#include "SkillAnalysis.h"
#include "Termination.h"

#include "data/FilterDefaults.h"
#include "data/modules/CustomTables.h"
#include "data/posting/PostingRules.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "shared/OptionValues.h"
#include "shared/custom/CustomShare.h"
#include "shared/custom/RuleSupport.h"

#include <memory>

using TovrinCommon::Guarded;

namespace StaffPayRules {

namespace {

// Field events of the custom module's tables; lists are ';' separated.
struct FieldBinding
{
    // Must match a name given to registerFieldHandler, as this text is the only tie between a
    // field and its rule.
    const char *handler;
    const char *event;
    // Split at each semicolon without trimming, so a blank after one would become part of the next
    // name.
    const char *dataSets;
    const char *fields;
};
// A handler may have several rows: CostContribChange takes three fields on six tables, but on
// TPositionEducation only the two Contrib fields. The percent and dollar signs belong to the field
// names.
const FieldBinding FieldBindings[] = {
    {"RemunerationChange", "OnChange", "TStaffRemuneration",
     "EffectiveDate;ExpiryDate;Indicator;Amount;OnCost;AmountTotal;FBT;SuperFlag;SuperAmount"},
    {"TStaffRemunerationComponentCodeChange", "OnChange", "TStaffRemuneration", "ComponentCode"},
    {"MembershipChange", "OnChange", "TStaffMembership", "Cost;Contrib%;Contrib$"},
    {"CostContribChange", "OnChange",
     "TStaffEducation;TStaffLeave;TMedicalHistory;TIncidentAction;TIncidentCompensation;TCommitteeAudit",
     "Cost;Contrib%;Contrib$"},
    {"CostContribChange", "OnChange", "TPositionEducation", "Contrib%;Contrib$"},
    {"TStaffSkillAchieveChange", "OnChange", "TStaffSkill", "AchieveCurrent;AchievePercent;StaffCode;SkillCode"},
    {"TPositionSkillRequiredChange", "OnChange", "TPositionSkill", "RequiredNbr;RequiredPercent"},
    {"TPositionSkillSkillCodeChange", "OnChange", "TPositionSkill", "SkillCode"},
    {"TStaffTerminateDateChange", "OnChange", "TStaff", "TerminateDate"},
    {"TStaffCompanyCodeChange", "OnChange", "TStaff", "CompanyCode"},
    {"TStaffNameChange", "OnChange", "TStaff", "Title;FirstName;OtherNames;PreferredName;Surname"},
    {"TStaffBirthDateChange", "OnChange", "TStaff", "BirthDate"},
    {"TStaffHireDateChange", "OnChange", "TStaff", "HireDate"},
    {"TStaffEmploymentTypeChange", "OnChange", "TStaff", "EmploymentType"},
    {"TStaffSpouseCodeChange", "OnChange", "TStaff", "SpouseCode"},
    {"TPositionStaffContactCodeValidate", "OnValidate", "TPositionStaff", "ContactCode"},
    {"TPositionChange", "OnChange", "TPosition;FPosition", "Description;FamilyDescription;Identifier"},
    {"TPositionDateChange", "OnChange", "TPosition", "Created;Ceased"},
    {"TPositionLocationCodeChange", "OnChange", "TPosition;FPosition", "LocationCode"},
    {"TPositionAscoCodeChange", "OnChange", "TPosition;FPosition", "AscoCode"},
    {"TPositionStaffContactCodeChange", "OnChange", "TPositionStaff;TStaffPosition", "ContactCode"},
    {"TPositionStaffStartFinishChange", "OnChange", "TPositionStaff;TStaffPosition", "Start;Finish"},
};

using FieldRule = void (TCustomTables::*)(Engine::Field &);

// Field rules of the custom module, and the names the second module's work cursors give the
// same rules.
struct FieldRuleName
{
    const char *handler;
    FieldRule rule;
    const char *twin; // nullptr: none
};
// Only the name rule goes by another name in the second module. A new rule needs a row here to be
// callable and one in FieldBindings to fire on the custom module's tables.
const FieldRuleName FieldRules[] = {
    {"TStaffTerminateDateChange", &TCustomTables::TStaffTerminateDateChange, "TStaffTerminateDateChange"},
    {"TStaffCompanyCodeChange", &TCustomTables::TStaffCompanyCodeChange, "TStaffCompanyCodeChange"},
    {"TStaffNameChange", &TCustomTables::TStaffNameChange, "FStaffWorkNameChange"},
    {"TStaffBirthDateChange", &TCustomTables::TStaffBirthDateChange, "TStaffBirthDateChange"},
    {"TStaffHireDateChange", &TCustomTables::TStaffHireDateChange, "TStaffHireDateChange"},
    {"TStaffEmploymentTypeChange", &TCustomTables::TStaffEmploymentTypeChange, "TStaffEmploymentTypeChange"},
    {"TStaffSpouseCodeChange", &TCustomTables::TStaffSpouseCodeChange, "TStaffSpouseCodeChange"},
    {"TPositionStaffContactCodeValidate", &TCustomTables::TPositionStaffContactCodeValidate, nullptr},
    {"TPositionChange", &TCustomTables::TPositionChange, nullptr},
    {"TPositionDateChange", &TCustomTables::TPositionDateChange, nullptr},
    {"TPositionLocationCodeChange", &TCustomTables::TPositionLocationCodeChange, nullptr},
    {"TPositionAscoCodeChange", &TCustomTables::TPositionAscoCodeChange, nullptr},
    {"TPositionStaffContactCodeChange", &TCustomTables::TPositionStaffContactCodeChange,
     "TPositionStaffContactCodeChange"},
    {"TPositionStaffStartFinishChange", &TCustomTables::TPositionStaffStartFinishChange,
     "TPositionStaffStartFinishChange"},
};

// Binds every field with every table of a row: TPosition;FPosition with three fields gives up to
// six bindings. A table or field that is not found is passed over without a message, so a misspelt
// name shows only as a rule that does not fire.
void bindFieldEvents(TCustomTables &module)
{
    for (const FieldBinding &binding : FieldBindings) {
        for (const QString &name : QString::fromLatin1(binding.dataSets).split(u';')) {
            Engine::DataSet *dataSet = module.component(name);
            if (!dataSet)
                continue;
            for (const QString &field : QString::fromLatin1(binding.fields).split(u';'))
                if (Engine::Field *found = dataSet->findField(field))
                    module.bindFieldEvent(*found, QLatin1String(binding.event), QLatin1String(binding.handler));
        }
    }
}

// The position-skill rules act only for the position a record window shows, while it is active.
bool currentPositionActive(TCustomTables &module)
{
    Engine::DataSet *position = module.component(QStringLiteral("TPosition"));
    // The order matters: the field is read only once the cursor is known to be open and to have a
    // row. isActive speaks of the cursor, the Active column of the position itself.
    return position && position->isActive() && !position->isEmpty()
           && position->fieldByName(QStringLiteral("Active"))->asBoolean();
}

qint64 integerOf(const Engine::DataSet &row, const QString &field)
{
    return row.fieldByName(field)->asInteger();
}

StaffPay::Requirement requirementOf(const Engine::DataSet &row)
{
    return {integerOf(row, QStringLiteral("RequiredNbr")), integerOf(row, QStringLiteral("RequiredPercent"))};
}

void registerPayHandlers(TCustomTables &module)
{
    // The handlers hold a reference to the module and run long after this function has returned,
    // so the module has to outlive them.
    module.registerFieldHandler(QStringLiteral("RemunerationChange"), [&module](Engine::Field &field) {
        module.RemunerationChangeProcess(module.dataSet(QStringLiteral("FStaffRemunerationCalc")), nullptr, field);
    });
    module.registerFieldHandler(QStringLiteral("MembershipChange"), &StaffPay::MembershipChange);
    module.registerFieldHandler(QStringLiteral("CostContribChange"), [](Engine::Field &field) {
        Guarded(QStringLiteral("CustomData.CostContribChange"), [&] { CustomShare::CostContribChange(field); });
    });
    module.registerFieldHandler(QStringLiteral("TStaffRemunerationComponentCodeChange"), [&module](Engine::Field &field) {
        Guarded(QStringLiteral("CustomData.TStaffRemunerationComponentCodeChange"), [&] {
            Engine::DataSet &components = module.dataSet(QStringLiteral("QRemComp"));
            RuleSupport::openOrRefresh(components);
            const QVariantList found =
                components.lookup(QStringLiteral("Code"), {field.value()}, QStringLiteral("ParameterLogic1"));
            // An unknown component leaves the entry alone and out of edit.
            if (found.isEmpty())
                return;
            Engine::DataSet &entry = *field.dataSet();
            RuleSupport::beginEdit(entry);
            // SuperFlag is also one of the fields bound to RemunerationChange, so setting it here
            // can bring on the recalculation as well.
            entry.fieldByName(QStringLiteral("SuperFlag"))->setAsBoolean(found.at(0).toBool());
        });
    });
}

// Builds one forwarder per rule and registers it with both modules. A field of the second module's
// cursor therefore still runs the method on the custom module. A missing second module or a null
// twin leaves just the first registration.
void registerFieldRules(TCustomTables &module)
{
    DataModule *second = module.secondModule();
    for (const FieldRuleName &entry : FieldRules) {
        const FieldRule rule = entry.rule;
        const auto forward = [&module, rule](Engine::Field &field) { (module.*rule)(field); };
        module.registerFieldHandler(QLatin1String(entry.handler), forward);
        if (second && entry.twin)
            second->registerFieldHandler(QLatin1String(entry.twin), forward);
    }
}

// The employment entries' rules, the same for the record window's list and the work cursor but
// for the sub-record step of the list's post; each reports under its own tag.
void registerEmploymentHandlers(TCustomTables &module)
{
    DataModule *second = module.secondModule();
    // Registers one rule under two names. The custom module's handler reports under its own name,
    // while the twin needs a separate tag because the two differ: FStaffEmploymentWorkBeforeEdit
    // reports as CustomData1.FStaffEmploymentBeforeEdit. Name, tag and rule are captured by value,
    // since the handlers outlive this call.
    const auto bind = [&module, second](const char *own, const char *twin, const char *twinTag,
                                        const std::function<void(Engine::DataSet &)> &rule) {
        const QString ownName = QLatin1String(own);
        module.registerHandler(ownName, [ownName, rule](Engine::DataSet &entry) {
            // Tested at each event and not at registration, so the handlers are in place during
            // start-up but do nothing until it is over.
            if (!AppState::instance().starting)
                Guarded(QStringLiteral("CustomData.") + ownName, [&] { rule(entry); });
        });
        if (second)
            second->registerHandler(QLatin1String(twin), [tag = QLatin1String(twinTag), rule](Engine::DataSet &entry) {
                if (!AppState::instance().starting)
                    Guarded(QStringLiteral("CustomData1.") + tag, [&] { rule(entry); });
            });
    };
    bind("TStaffEmploymentBeforeEdit", "FStaffEmploymentWorkBeforeEdit", "FStaffEmploymentBeforeEdit",
         [&module](Engine::DataSet &entry) {
             // Filled locally first, so the module's mark changes only when the rule has run
             // through. The list and the work cursor share that one mark; the edit begun last sets
             // it.
             StaffPay::EmploymentMarks marks;
             StaffPay::EmploymentBeforeEdit(entry, marks);
             module.marks().previousEmploymentStaff = marks.previousStaffCode;
         });
    // The twin sets the active flag only; the record window's entries go through the sub-record
    // posting rule first, whose failure aborts the post before the flag is set.
    if (second)
        second->registerHandler(QStringLiteral("FStaffEmploymentWorkBeforePost"), [](Engine::DataSet &entry) {
            if (!AppState::instance().starting)
                Guarded(QStringLiteral("CustomData1.EmploymentBeforePost"),
                        [&] { StaffPay::EmploymentActiveFromDates(entry); });
        });
    module.registerHandler(QStringLiteral("EmploymentBeforePost"), [&module](Engine::DataSet &entry) {
        if (AppState::instance().starting)
            return;
        // Stands outside Guarded so that its exception reaches the cursor that is posting. The
        // flag step below has its own guard and tag.
        PostingRules::AllSubBeforePost(module, entry);
        Guarded(QStringLiteral("CustomData.EmploymentBeforePost"), [&] { StaffPay::EmploymentActiveFromDates(entry); });
    });
    // The event's name goes along as text, as one method serves both posts and deletes.
    bind("EmploymentAfterPost", "FStaffEmploymentWorkAfterPost", "EmploymentAfterPost",
         [&module](Engine::DataSet &entry) { module.EmploymentChange(entry, QStringLiteral("AfterPost")); });
    bind("TStaffEmploymentAfterDelete", "FStaffEmploymentWorkAfterDelete", "FStaffEmploymentAfterDelete",
         [&module](Engine::DataSet &entry) { module.EmploymentChange(entry, QStringLiteral("AfterDelete")); });
}

// A staff row posted with another terminate date runs the termination process: the work
// cursor's by its after-post handler, the record window's from its own post, so that a date is
// processed even while the window stays on the employee.
void registerTerminationTrigger(TCustomTables &module)
{
    // One trigger serves both cursors, and the before and after halves of a post must meet the
    // same object. The handlers share its ownership, so it lives as long as any of them.
    auto trigger = std::make_shared<StaffPay::TerminationTrigger>();
    const StaffPay::TerminationTrigger::Process process = [&module](qint64 staffCode, int mode, const QString &reason,
                                                                     const QDate &previous, const QDate &date) {
        module.HRTerminateProcess(staffCode, mode, reason, previous, date);
    };
    const auto watch = [trigger](Engine::DataSet &staff) {
        // The capture copies the handler already on the cursor before the assignment replaces it,
        // so the trigger is added to it. That handler runs first; if it throws, the trigger is not
        // reached.
        staff.beforePost = [trigger, own = staff.beforePost](Engine::DataSet &row) {
            if (own)
                own(row);
            trigger->beforePost(row);
        };
    };
    if (Engine::DataSet *shown = module.component(QStringLiteral("TStaff"))) {
        watch(*shown);
        // Chained the same way, with the window's own after-post work done before the termination
        // process starts.
        shown->afterPost = [trigger, process, own = shown->afterPost](Engine::DataSet &row) {
            if (own)
                own(row);
            trigger->afterPost(row, process);
        };
    }
    if (DataModule *second = module.secondModule()) {
        if (Engine::DataSet *work = second->component(QStringLiteral("FStaffWork")))
            watch(*work);
        // The work cursor's after-post half is registered by name, while its before-post half is
        // chained on the cursor above; both are needed for a date to be processed.
        second->registerHandler(QStringLiteral("FStaffWorkAfterPost"),
                                [trigger, process](Engine::DataSet &row) { trigger->afterPost(row, process); });
    }
}

void registerSkillHandlers(TCustomTables &module)
{
    module.registerFieldHandler(QStringLiteral("TStaffSkillAchieveChange"),
                                [&module](Engine::Field &field) { module.TStaffSkillAchieveChange(field); });
    module.registerFieldHandler(QStringLiteral("TPositionSkillRequiredChange"), [&module](Engine::Field &field) {
        Guarded(QStringLiteral("CustomData.TPositionSkillRequiredChange"), [&] {
            if (!currentPositionActive(module))
                return;
            const Engine::DataSet &row = *field.dataSet();
            // Both figures are read from the row, so it does not matter which of the two fields
            // fired.
            module.SkillChange(0, integerOf(row, QStringLiteral("PositionCode")), requirementOf(row),
                               integerOf(row, QStringLiteral("SkillCode")));
        });
    });
    module.registerFieldHandler(QStringLiteral("TPositionSkillSkillCodeChange"), [&module](Engine::Field &field) {
        Guarded(QStringLiteral("CustomData.TPositionSkillCodeChange"), [&] {
            if (!currentPositionActive(module))
                return;
            // A changed skill takes two steps: the old skill loses its requirement, then the new
            // one gets the row's. Going from skill 12 to 15 calls SkillChange with an empty
            // requirement for 12, then with the row's figures for 15.
            const Engine::DataSet &row = *field.dataSet();
            const qint64 position = integerOf(row, QStringLiteral("PositionCode"));
            bool readable = false;
            // An old value that cannot be read as a number, such as an invalid QVariant, counts as
            // skill 0.
            const qint64 oldSkill = field.oldValue().toLongLong(&readable);
            module.SkillChange(0, position, {}, readable ? oldSkill : 0);
            module.SkillChange(0, position, requirementOf(row), field.asInteger());
        });
    });
    module.registerHandler(QStringLiteral("TPositionSkillBeforeDelete"), [&module](Engine::DataSet &row) {
        Guarded(QStringLiteral("CustomData.TPositionSkillBeforeDelete"), [&] {
            if (!currentPositionActive(module))
                return;
            // Done before the delete, while the row's position and skill codes can still be read.
            // The empty requirement takes the skill's away, as for the old skill above.
            module.SkillChange(0, integerOf(row, QStringLiteral("PositionCode")), {},
                               integerOf(row, QStringLiteral("SkillCode")));
        });
    });
    // The type lists the skill and membership panels show.
    const auto opening = [&module](const char *list) {
        // The returned handler keeps only the pointer to the list's name, so callers must pass
        // text that lasts, such as the literals below.
        return [&module, list](Engine::DataSet &) {
            Guarded(QStringLiteral("CustomData.OpenList"), [&] {
                Engine::DataSet &types = module.dataSet(QLatin1String(list));
                // A list that is already open is not refreshed; it keeps its rows and its place.
                if (!types.isActive())
                    types.open();
            });
        };
    };
    module.registerHandler(QStringLiteral("TStaffSkillAfterOpen"), opening("QSkillType"));
    module.registerHandler(QStringLiteral("TStaffMembershipAfterOpen"), opening("QMembType"));

    // The work cursor's achievement handler calls the same module method as the record window's.
    if (DataModule *second = module.secondModule())
        second->registerFieldHandler(QStringLiteral("FStaffSkillWorkAchieveCurrentChange"),
                                     [&module](Engine::Field &field) { module.TStaffSkillAchieveChange(field); });
}

} // namespace

// New rows of these lists take the list filter's "Field = Value" pairs, so they stay in the list.
const char *const FilterDefaultsHandlers[] = {
    "TPositionSkillNewRecord",
    "TPositionEducationNewRecord",
    "TStaffRemunerationNewRecord",
    "TStaffLeaveNewRecord",
};

void registerNewRecordHandlers(TCustomTables &module)
{
    // One handler without captures does for all of these lists, as it works on the row it is
    // given. Another list needs only its handler name in the array.
    for (const char *handler : FilterDefaultsHandlers)
        module.registerHandler(QLatin1String(handler), [](Engine::DataSet &row) { CustomData::DefaultsFromFilter(row); });
}

// Meant to run once per module: a second run would chain another termination trigger onto the
// first, and the process could then start twice for one post.
void registerHandlers(TCustomTables &module)
{
    // The options store is loaded by now (the security module's creation).
    StaffPay::PaySettings::instance().load(OptionValues::store());
    registerPayHandlers(module);
    registerSkillHandlers(module);
    registerFieldRules(module);
    registerEmploymentHandlers(module);
    registerNewRecordHandlers(module);
    // Wraps the post events as they stand at this moment. A handler assigned to the cursors later
    // without chaining would drop the trigger.
    registerTerminationTrigger(module);
    // Comes last, when each handler name in FieldBindings has been registered.
    bindFieldEvents(module);
}

} // namespace StaffPayRules
