#include "AssociationRules.h"

#include "data/modules/CustomTables.h"
#include "data/staff/EmergencyEntries.h"
#include "engine/Field.h"

namespace AssociationRules {

namespace {

using FieldRule = void (TCustomTables::*)(Engine::Field &);

struct FieldHandler
{
    const char *name;
    FieldRule rule;
};

// The tree and contact rules; the twins of the second module carry the same names.
const FieldHandler FieldHandlers[] = {
    {"ContactChange", &TCustomTables::ContactChange},
    {"TreeNameChange", &TCustomTables::TreeNameChange},
    {"TreeParentCodeChange", &TCustomTables::TreeParentCodeChange},
    {"TLocationParentCodeValidate", &TCustomTables::TLocationParentCodeValidate},
    {"TPositionParentCodeValidate", &TCustomTables::TPositionParentCodeValidate},
    {"TAreaParentCodeValidate", &TCustomTables::TAreaParentCodeValidate},
    {"TCommitteeParentCodeValidate", &TCustomTables::TCommitteeParentCodeValidate},
};

const char *const WorkFieldHandlers[] = {
    "ContactChange",          "TreeNameChange",          "TreeParentCodeChange",
    "TLocationParentCodeValidate", "TAreaParentCodeValidate", "TCommitteeParentCodeValidate",
};

void registerFieldRules(DataModule &target, TCustomTables &custom, bool workCursors)
{
    for (const FieldHandler &handler : FieldHandlers) {
        const QString name = QLatin1String(handler.name);
        if (workCursors
            && std::none_of(std::begin(WorkFieldHandlers), std::end(WorkFieldHandlers),
                            [&](const char *work) { return name == QLatin1String(work); }))
            continue;
        const FieldRule rule = handler.rule;
        target.registerFieldHandler(name, [&custom, rule](Engine::Field &field) { (custom.*rule)(field); });
    }
    target.registerFieldHandler(QStringLiteral("SetEmergencyTypeValidate"), &EmergencyEntries::setEmergencyTypeValidate);
}

} // namespace

void registerHandlers(TCustomTables &custom)
{
    registerFieldRules(custom, custom, false);
}

void registerWorkHandlers(TCustomTables &custom, DataModule &second)
{
    registerFieldRules(second, custom, true);
}

} // namespace AssociationRules
