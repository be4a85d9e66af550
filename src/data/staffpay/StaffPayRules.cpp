#include "StaffPayRules.h"

#include "Remuneration.h"
#include "SkillAnalysis.h"

#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "shared/OptionValues.h"
#include "shared/custom/CustomShare.h"
#include "shared/custom/RuleSupport.h"

using TovrinCommon::Guarded;

namespace StaffPayRules {

namespace {

// Field events of the custom module's tables; lists are ';' separated.
struct FieldBinding
{
    const char *handler;
    const char *event;
    const char *dataSets;
    const char *fields;
};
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
};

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
            if (found.isEmpty())
                return;
            Engine::DataSet &entry = *field.dataSet();
            RuleSupport::beginEdit(entry);
            entry.fieldByName(QStringLiteral("SuperFlag"))->setAsBoolean(found.at(0).toBool());
        });
    });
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
            module.SkillChange(0, integerOf(row, QStringLiteral("PositionCode")), requirementOf(row),
                               integerOf(row, QStringLiteral("SkillCode")));
        });
    });
    module.registerFieldHandler(QStringLiteral("TPositionSkillSkillCodeChange"), [&module](Engine::Field &field) {
        Guarded(QStringLiteral("CustomData.TPositionSkillCodeChange"), [&] {
            if (!currentPositionActive(module))
                return;
            const Engine::DataSet &row = *field.dataSet();
            const qint64 position = integerOf(row, QStringLiteral("PositionCode"));
            bool readable = false;
            const qint64 oldSkill = field.oldValue().toLongLong(&readable);
            module.SkillChange(0, position, {}, readable ? oldSkill : 0);
            module.SkillChange(0, position, requirementOf(row), field.asInteger());
        });
    });
    module.registerHandler(QStringLiteral("TPositionSkillBeforeDelete"), [&module](Engine::DataSet &row) {
        Guarded(QStringLiteral("CustomData.TPositionSkillBeforeDelete"), [&] {
            if (!currentPositionActive(module))
                return;
            module.SkillChange(0, integerOf(row, QStringLiteral("PositionCode")), {},
                               integerOf(row, QStringLiteral("SkillCode")));
        });
    });
    // The type lists the skill and membership panels show.
    const auto opening = [&module](const char *list) {
        return [&module, list](Engine::DataSet &) {
            Guarded(QStringLiteral("CustomData.OpenList"), [&] {
                Engine::DataSet &types = module.dataSet(QLatin1String(list));
                if (!types.isActive())
                    types.open();
            });
        };
    };
    module.registerHandler(QStringLiteral("TStaffSkillAfterOpen"), opening("QSkillType"));
    module.registerHandler(QStringLiteral("TStaffMembershipAfterOpen"), opening("QMembType"));

    if (DataModule *second = module.secondModule())
        second->registerFieldHandler(QStringLiteral("FStaffSkillWorkAchieveCurrentChange"),
                                     [&module](Engine::Field &field) { module.TStaffSkillAchieveChange(field); });
}

} // namespace

void registerHandlers(TCustomTables &module)
{
    // The options store is loaded by now (the security module's creation).
    StaffPay::PaySettings::instance().load(OptionValues::store());
    registerPayHandlers(module);
    registerSkillHandlers(module);
    bindFieldEvents(module);
}

} // namespace StaffPayRules
