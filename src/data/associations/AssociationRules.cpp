/*
 * Ties event names to member functions of the custom module, driven by constant tables. The
 * registration functions store callable handlers under those names, on the custom module itself or
 * on a second module, and in both cases the rule runs on the custom module. bindFieldEvents then
 * links the custom module's own fields to the names. It passes over a dataset or field it cannot
 * find without a message, so it has to run when the fields already exist.
 */
#include "AssociationRules.h"

#include "DependencyCheck.h"

#include "data/modules/CustomTables.h"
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
    {"SetEmergencyTypeValidate", &TCustomTables::SetEmergencyTypeValidate},
    {"EmergencyConTypeValidate", &TCustomTables::EmergencyConTypeValidate},
    // The second module binds the consideration types' check under this name.
    {"SetConsiderTypeChange", &TCustomTables::EmergencyConTypeValidate},
};

// Filter for the second module: of FieldHandlers only these names are registered there, which
// leaves out TPositionParentCodeValidate and EmergencyConTypeValidate. A name entered here but
// missing from FieldHandlers registers nothing and gives no error.
const char *const WorkFieldHandlers[] = {
    "ContactChange",           "TreeNameChange",           "TreeParentCodeChange",
    "TLocationParentCodeValidate", "TAreaParentCodeValidate", "TCommitteeParentCodeValidate",
    "SetEmergencyTypeValidate", "SetConsiderTypeChange",
};

// The custom module's own fields and their handlers; lists are ';' separated.
struct FieldBinding
{
    const char *handler;
    const char *event;
    const char *dataSets;
    const char *fields;
};
// Each row binds every listed field of every listed dataset, so the TreeNameChange row asks for
// three bindings and the ContactChange row for four. ParentCode of TPosition stands in two rows,
// once for each event.
const FieldBinding FieldBindings[] = {
    {"TreeNameChange", "OnChange", "TLocation;TArea;TCommittee", "Name"},
    {"TreeParentCodeChange", "OnChange", "TLocation;TPosition;TArea;TCommittee", "ParentCode"},
    {"TLocationParentCodeValidate", "OnValidate", "TLocation", "ParentCode"},
    {"TPositionParentCodeValidate", "OnValidate", "TPosition;FPosition", "ParentCode"},
    {"TAreaParentCodeValidate", "OnValidate", "TArea", "ParentCode"},
    {"TCommitteeParentCodeValidate", "OnValidate", "TCommittee", "ParentCode"},
    {"ContactChange", "OnChange", "TStaff", "Sex;EmailAddress;EmailAddress2;MaritalStatus"},
    {"SetEmergencyTypeValidate", "OnValidate", "TStaff", "SetEmergencyType1;SetEmergencyType2"},
    {"EmergencyConTypeValidate", "OnValidate", "TStaff", "SetConsiderType1;SetConsiderType2;SetConsiderType3"},
};

void registerFieldRules(DataModule &target, TCustomTables &custom, bool workCursors)
{
    for (const FieldHandler &handler : FieldHandlers) {
        const QString name = QLatin1String(handler.name);
        if (workCursors
            && std::none_of(std::begin(WorkFieldHandlers), std::end(WorkFieldHandlers),
                            [&](const char *work) { return name == QLatin1String(work); }))
            continue;
        // The member pointer is copied into the lambda, but the module is held by reference, so
        // custom must outlive the handlers stored in target.
        const FieldRule rule = handler.rule;
        target.registerFieldHandler(name, [&custom, rule](Engine::Field &field) { (custom.*rule)(field); });
    }
}

} // namespace

void registerHandlers(TCustomTables &custom)
{
    // With false the name filter is skipped, so the custom module gets all of FieldHandlers,
    // SetConsiderTypeChange included.
    registerFieldRules(custom, custom, false);
    custom.registerHandler(QStringLiteral("TPositionStaffBeforeDelete"),
                           [&custom](Engine::DataSet &row) { custom.TPositionStaffBeforeDelete(row); });
    custom.registerHandler(QStringLiteral("TStaffEmploymentBeforeDelete"),
                           [&custom](Engine::DataSet &row) { custom.TStaffEmploymentBeforeDelete(row); });
    custom.registerHandler(QStringLiteral("TStaffEmergencyConAfterPost"),
                           [&custom](Engine::DataSet &row) { custom.TStaffEmergencyConAfterPost(row); });
    // The live module answers; without one every row counts as depended on.
    CustomData::installDependencyCheck([](const QString &kind, qint64 code, bool silent, const QString &scope) {
        // Looked up at each call, where the handlers above capture custom, so the installed check
        // holds no reference to a module that may since be gone.
        TCustomTables *module = TCustomTables::instance();
        return !module || module->DependenciesFound(kind, code, silent, scope);
    });
}

void bindFieldEvents(TCustomTables &custom)
{
    for (const FieldBinding &binding : FieldBindings)
        for (const QString &name : QString::fromLatin1(binding.dataSets).split(u';'))
            if (Engine::DataSet *dataSet = custom.component(name))
                for (const QString &fieldName : QString::fromLatin1(binding.fields).split(u';'))
                    if (Engine::Field *field = dataSet->findField(fieldName))
                        custom.bindFieldEvent(*field, QLatin1String(binding.event), QLatin1String(binding.handler));
}

void registerWorkHandlers(TCustomTables &custom, DataModule &second)
{
    registerFieldRules(second, custom, true);
    // Registered on the second module, but the rule that runs is the custom module's, handed the
    // dataset that raised the event.
    second.registerHandler(QStringLiteral("FStaffEmploymentWorkBeforeDelete"),
                           [&custom](Engine::DataSet &row) { custom.FStaffEmploymentWorkBeforeDelete(row); });
}

} // namespace AssociationRules
