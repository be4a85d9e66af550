/*
 * Reactions to edits of contact fields: a changed value is carried to the linked staff row and on
 * to payroll, and a newly entered company code brings in that company's address set.
 */
#include "ContactFields.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/PayrollServices.h"
#include "shared/OptionValues.h"
#include "shared/custom/CustomDataShare.h"

namespace ContactAssociations {

// A failure ends here, so contactChange still goes on to its payroll call.
void contactChangeDo(Engine::DataSet &contactStaff, const QString &fieldName, const QVariant &value)
{
    try {
        if (contactStaff.isActive() && !contactStaff.isEmpty())
            CustomDataShare::SetCodeField(contactStaff, fieldName, value);
    } catch (...) {
        // Drops a half-made edit, so the staff row is not left in edit state.
        if (contactStaff.isEditing())
            contactStaff.cancel();
    }
}

void contactChange(Engine::Field &changed, Engine::DataSet &contactStaff)
{
    // The field's own name picks the staff column, so both data sets must name it alike.
    contactChangeDo(contactStaff, changed.fieldName(), changed.value());
    PayrollServices::instance().PayrollChangeDo(changed);
}

void companyCodeValidate(Engine::Field &companyCode, Engine::DataSet &companies, Engine::Table &addresses,
                         Engine::Table &phones)
{
    if (OptionValues::integer(QStringLiteral("bioAddress")) != 1)
        return;
    try {
        const QVariant company = companyCode.value();
        // The null test comes first, so an emptied code costs no lookup; an unknown code copies
        // nothing either.
        if (companyCode.isNull() || companies.lookup(QStringLiteral("Code"), {company}, QStringLiteral("Code")).isEmpty())
            return;
        CustomDataShare::CopyCompanyAddress(*companyCode.dataSet(), companies, addresses, phones, company, false);
    } catch (...) {
        TovrinCommon::CallError(TovrinCommon::routineErrorText(QStringLiteral("CustomData.CompanyCodeValidate"),
                                                               TovrinCommon::exceptionMessage(std::current_exception())));
    }
}

bool contactIsNotStaff(const Engine::DataSet &contacts)
{
    // The comparison is case-sensitive: "hrstaff" would count as not staff.
    return contacts.fieldByName(QStringLiteral("Type"))->asString() != QLatin1String("HRStaff");
}

} // namespace ContactAssociations
