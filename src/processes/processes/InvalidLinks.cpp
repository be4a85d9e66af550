/*
 * Goes through the staff rows that have a payroll key and lists those whose key is not found in
 * their company's payroll employees.
 */
#include "InvalidLinks.h"

#include "engine/DataSet.h"
#include "engine/Query.h"
#include "foundation/neighbours/PayrollServices.h"

namespace InvalidLinks {

QStringList lines(Engine::Database &payLink)
{
    Engine::Query staff;
    staff.setDatabase(&payLink);
    staff.setSql(QStringLiteral("select PayrollKey, CompanyNameBase, CompanyRegCode, FullName from Staff "
                                "where PayrollKey is not null"));
    staff.open();
    PayrollServices &payroll = PayrollServices::instance();
    QStringList found;
    for (staff.first(); !staff.eof(); staff.next()) {
        const QString key = staff.fieldValue(QStringLiteral("PayrollKey")).toString();
        const QString company = staff.fieldValue(QStringLiteral("CompanyRegCode")).toString();
        Engine::DataSet *employees = payroll.PayrollEmployeeDataset(company);
        // A company that cannot be checked is skipped, so its employees are not reported as
        // invalid.
        if (!employees || !employees->isActive() || !employees->hasField(QStringLiteral("PayrollKey")))
            continue;
        // The key is compared as text. An employee who is found needs no line; one who is missing
        // gives "registration/company/key/name".
        if (employees->locate(QStringLiteral("PayrollKey"), key))
            continue;
        found << QStringLiteral("%1/%2/%3/%4").arg(company, staff.fieldValue(QStringLiteral("CompanyNameBase")).toString(),
                                                   key, staff.fieldValue(QStringLiteral("FullName")).toString());
    }
    found.sort();
    return found;
}

} // namespace InvalidLinks
