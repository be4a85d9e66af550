/*
 * Reads and changes rows under a temporary filter, with changeRow building on changeRowWhere and
 * keysUnder on rowsUnder.
 */
#include "WorkRows.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "shared/custom/RuleSupport.h"

namespace StaffPay {

QList<QVariantList> rowsUnder(Engine::DataSet &cursor, const QString &filter, const QStringList &fields)
{
    const TovrinCommon::ScopedFilter selection(cursor, filter);
    return RuleSupport::readRows(cursor, fields);
}

QList<qint64> keysUnder(Engine::DataSet &cursor, const QString &filter)
{
    QList<qint64> keys;
    for (const QVariantList &row : rowsUnder(cursor, filter, {QStringLiteral("Code")}))
        keys.append(row.at(0).toLongLong());
    return keys;
}

bool changeRowWhere(Engine::DataSet &cursor, const QString &filter, const std::function<void(Engine::DataSet &)> &change)
{
    const TovrinCommon::ScopedFilter one(cursor, filter);
    cursor.first();
    if (cursor.eof())
        return false;
    // The row is in edit before change is called, so the callback only has to write fields.
    RuleSupport::beginEdit(cursor);
    change(cursor);
    // The callback, or a rule it sets off, may already have ended the edit; a second post is then
    // left out and the result is still true.
    if (cursor.isEditing())
        cursor.post();
    return true;
}

bool changeRow(Engine::DataSet &cursor, qint64 code, const std::function<void(Engine::DataSet &)> &change)
{
    return changeRowWhere(cursor, QStringLiteral("Code = %1").arg(code), change);
}

void setDate(Engine::Field &field, const QDate &date)
{
    if (date.isValid())
        field.setAsDate(date);
    else
        field.clear();
}

QDate dateOf(const Engine::Field &field)
{
    return field.isNull() ? QDate() : field.asDate();
}

// Null and invalid variants both become an invalid date, so empty dates compare equal.
QDate dateOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toDate() : QDate();
}

} // namespace StaffPay
