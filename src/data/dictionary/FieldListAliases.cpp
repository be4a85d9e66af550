/*
 * Splits the list, swaps names in place and joins it again; a name without a user alias stays as
 * it was.
 */
#include "FieldListAliases.h"

#include "data/modules/CommonTables.h"

#include <QStringList>

namespace Custom {

void FieldListAliases(TCommonTables &common, const QString &tableName, const QString &fieldList, QString &text)
{
    QStringList names = fieldList.split(QLatin1Char(';'));
    for (QString &name : names) {
        // Empty for each name, so no alias carries over to the next field.
        QString alias;
        if (common.UserAliasFieldFound(tableName, name, alias))
            name = alias;
    }
    text = names.join(QLatin1Char(';'));
}

} // namespace Custom
