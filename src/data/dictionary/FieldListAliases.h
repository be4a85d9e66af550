#pragma once

#include <QString>

class TCommonTables;

namespace Custom {

// The ';' list of fields of the table file ("FullName;BirthDate" of "Staff.dat") with every field
// that has a user alias in the field dictionary replaced by it, in the same order.
void FieldListAliases(TCommonTables &common, const QString &tableName, const QString &fieldList, QString &text);

} // namespace Custom
