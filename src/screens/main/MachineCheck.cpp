/*
 * Decides whether the session's machine is still the one stored for its user, reading the list
 * afresh on each call.
 */
#include "MachineCheck.h"

#include "engine/DataSet.h"
#include "engine/Field.h"

namespace MachineCheck {

Result check(Engine::DataSet &userList, const QString &userCode, const QString &productCode,
             const QString &sessionMachineId)
{
    if (userList.isActive())
        userList.refresh();
    else
        userList.open();
    Result result;
    if (!userList.locate(QStringLiteral("Code"), userCode)) {
        result.mismatch = true;
        return result;
    }
    // The column name is built from the product code: "AB" reads "ABMachineId".
    const Engine::Field *field = userList.fieldByName(productCode + QStringLiteral("MachineId"));
    if (field->isNull()) {
        result.mismatch = true;
        return result;
    }
    result.stored = field->asString();
    result.mismatch = result.stored != sessionMachineId;
    return result;
}

} // namespace MachineCheck
