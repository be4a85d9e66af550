#pragma once

// Display names of fields from the report dictionary (rbField.DAT): the installation's own alias
// when it has one, else the system's.

#include <QString>

namespace Engine {
class DataSet;
}

namespace CommonData {

// True when the dictionary row (table, field), found in any case, has a user alias; alias then
// holds it and is otherwise left as given. A location-level field with an alias passed in keeps
// it (those names come from the options) and gives false.
bool userAliasFieldFound(Engine::DataSet &fieldDef, const QString &tableName, const QString &fieldName,
                         QString &alias);
// The user alias, else the field alias, else empty.
QString userAliasField(Engine::DataSet &fieldDef, const QString &tableName, const QString &fieldName);

} // namespace CommonData
