/*
 * Copies a record's fields into a hash under their upper-case names, so that later lookups need
 * neither the data set nor the column's exact case.
 */
#include "RecordValues.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"

RecordValues RecordValues::of(const Engine::DataSet &record, const QString &tableName)
{
    RecordValues values;
    values.m_tableName = tableName;
    for (int i = 0; i < record.fieldCount(); ++i) {
        const Engine::Field *field = record.field(i);
        values.m_values.insert(field->fieldName().toUpper(), field->value());
    }
    return values;
}

QVariant RecordValues::value(const QString &column) const
{
    // The name asked for is also trimmed, so " code " finds CODE; stored names are not.
    const auto found = m_values.constFind(column.trimmed().toUpper());
    if (found == m_values.cend())
        throw Engine::NotFound(QStringLiteral("Field '%1' not found in %2").arg(column, m_tableName));
    return *found;
}

qint64 RecordValues::integer(const QString &column) const
{
    // A caller cannot tell a null from a stored 0.
    const QVariant found = value(column);
    if (found.isNull())
        return 0;
    bool ok = false;
    const qint64 number = found.toLongLong(&ok);
    // A double of 12.5 converts to a whole number with ok still true; comparing it back exposes
    // the lost fraction, while 12.0 passes as 12.
    if (!ok || (found.typeId() == QMetaType::Double && double(number) != found.toDouble()))
        throw Engine::ConversionError(QStringLiteral("'%1' is not a valid integer value for field '%2'")
                                          .arg(found.toString(), column));
    return number;
}
