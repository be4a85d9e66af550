/*
 * Both lookups place the given dictionary cursor on the row for a table and field and read its
 * aliases there, so a lookup can move the caller's cursor.
 */
#include "FieldDictionary.h"

#include "engine/DataSet.h"

namespace CommonData {

namespace {

bool locateField(Engine::DataSet &fieldDef, const QString &tableName, const QString &fieldName)
{
    return fieldDef.locate(QStringLiteral("TableName;FieldName"), {tableName, fieldName},
                           Engine::LocateOption::CaseInsensitive);
}

} // namespace

bool userAliasFieldFound(Engine::DataSet &fieldDef, const QString &tableName, const QString &fieldName,
                         QString &alias)
{
    // Tested before the lookup, so LocLevelDescription2 with "Site" passed in leaves the cursor
    // alone. This match is case-sensitive, unlike the row lookup.
    if (fieldName.contains(QLatin1String("LocLevelDescription")) && !alias.isEmpty())
        return false;
    if (!locateField(fieldDef, tableName, fieldName))
        return false;
    const QString userAlias = fieldDef.fieldByName(QStringLiteral("UserAlias"))->asString();
    // An empty alias counts as none, so the caller's text is not blanked.
    if (userAlias.isEmpty())
        return false;
    alias = userAlias;
    return true;
}

QString userAliasField(Engine::DataSet &fieldDef, const QString &tableName, const QString &fieldName)
{
    if (!locateField(fieldDef, tableName, fieldName))
        return QString();
    const QString userAlias = fieldDef.fieldByName(QStringLiteral("UserAlias"))->asString();
    return userAlias.isEmpty() ? fieldDef.fieldByName(QStringLiteral("FieldAlias"))->asString() : userAlias;
}

} // namespace CommonData
