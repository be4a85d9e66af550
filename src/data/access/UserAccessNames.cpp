/*
 * Works out the name shown for an access row by looking its key up in the location or area
 * dataset, whichever the key type selects.
 */
#include "UserAccessNames.h"

#include "shared/DataSetShare.h"

#include "engine/DataSet.h"

namespace UserAccess {

void UserAccessCalcFields(Engine::DataSet &access, Engine::DataSet &locations, Engine::DataSet &areas)
{
    Engine::Field *name = access.findField(QStringLiteral("@Name"));
    if (!name)
        return;
    // Cleared before anything else, so an unknown key type or a failed lookup cannot leave an
    // earlier name standing.
    name->setValue(QVariant());
    Engine::DataSet *tree = nullptr;
    switch (access.fieldByName(QStringLiteral("KeyType"))->asInteger()) {
    case LocationKey:
        tree = &locations;
        break;
    case AreaKey:
        tree = &areas;
        break;
    default:
        return;
    }
    TovrinCommonShare::OpenOrRefresh(*tree);
    const QVariantList found = tree->lookup(QStringLiteral("Code"), {access.fieldByName(QStringLiteral("Key"))->asInteger()},
                                            QStringLiteral("NameWithParents"));
    if (!found.isEmpty())
        name->setAsString(found.first().toString());
}

} // namespace UserAccess
