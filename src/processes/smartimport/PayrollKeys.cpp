/*
 * Counts a company's employees per payroll key by reading two staff columns as a block; trimming
 * makes " A7" and "A7" one key, and blank keys are left out.
 */
#include "PayrollKeys.h"

#include "engine/DataSet.h"

namespace PayrollKeys {

QHash<QString, int> holders(const Engine::DataSet &staff, qint64 companyCode)
{
    QHash<QString, int> held;
    const QList<QVariantList> rows = staff.columnValues(
        {staff.fieldByName(QStringLiteral("PayrollKey")), staff.fieldByName(QStringLiteral("CompanyCode"))});
    for (const QVariantList &row : rows) {
        const QString key = row.value(0).toString().trimmed();
        if (!key.isEmpty() && row.value(1).toLongLong() == companyCode)
            ++held[key];
    }
    return held;
}

} // namespace PayrollKeys
