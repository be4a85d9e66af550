/*
 * Carries a change of one staff field on to the values that depend on it. Each change rule takes
 * the field that fired, reaches its row through the field's data set and writes into that row, the
 * contact cursor or both, without posting the staff row. Name, birth, hire and employment-type
 * changes finish with the payroll link. The validation of a position's contact writes nothing: it
 * returns to accept the contact or throws Abort to refuse it.
 */
#include "StaffChanges.h"

#include "data/contacts/ContactAssociations.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/DateRoutines.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/PayrollServices.h"
#include "shared/OptionValues.h"
#include "shared/custom/CustomDataShare.h"
#include "shared/custom/RuleSupport.h"

namespace StaffPay {

namespace {

constexpr int YesNoDialog = 0;
constexpr int Yes = 6;

void payrollChange(Engine::Field &changed)
{
    PayrollServices::instance().PayrollChangeDo(changed);
}

// The changed staff field into the employee's own contact row.
void contactChange(Engine::Field &changed, Engine::DataSet &contacts)
{
    const qint64 contact = changed.dataSet()->fieldByName(QStringLiteral("ContactCode"))->asInteger();
    // The locate moves the caller's contacts cursor, and the write goes to the row it lands on, so
    // it must succeed first. The staff field's own name picks the contact column.
    if (contact > 0 && contacts.locate(QStringLiteral("Code"), contact))
        CustomDataShare::SetCodeField(contacts, changed.fieldName(), changed.value());
}

} // namespace

void TStaffCompanyCodeChange(Engine::Field &companyCode, const CompanyCursors &cursors, const ScreenEffects &screen)
{
    Engine::DataSet &staff = *companyCode.dataSet();
    // The payroll key belongs to the company the row had before this change.
    const QString previousRegistration = staff.fieldByName(QStringLiteral("CompanyRegCode"))->asString();
    // This call replaces the registration code, so the old one has to be read before it.
    CustomDataShare::TStaffCompanyCodeChange(companyCode, cursors.registration, cursors.contacts, cursors.companies,
                                             cursors.addresses, cursors.phones, false);
    if (OptionValues::integer(QStringLiteral("bioAddress")) == 1 && screen.synchronizeAddressPhone)
        screen.synchronizeAddressPhone();
    Engine::Field *payrollKey = staff.fieldByName(QStringLiteral("PayrollKey"));
    // The old company decides, not the new one. An empty key ends the test early, so the service
    // is not asked and the row is not put into edit.
    if (!payrollKey->asString().isEmpty()
        && PayrollServices::instance().ActiveTemplateOfCompany(previousRegistration) > 0) {
        RuleSupport::beginEdit(staff);
        payrollKey->clear();
    }
    if (screen.synchronizeIntegration)
        screen.synchronizeIntegration();
}

void TStaffNameChange(Engine::Field &changed, Engine::DataSet &contacts, Engine::DataSet &positionStaff,
                      Engine::DataSet &positions)
{
    CustomDataShare::BuildFullName(changed, contacts, positionStaff, positions);
    payrollChange(changed);
}

void TStaffBirthDateChange(Engine::Field &birthDate, Engine::DataSet &contacts)
{
    TovrinCommon::WriteYrMthDay(birthDate, QStringLiteral("Birth"));
    contactChange(birthDate, contacts);
    payrollChange(birthDate);
}

void TStaffHireDateChange(Engine::Field &hireDate)
{
    TovrinCommon::WriteYrMthDay(hireDate, QStringLiteral("Hire"));
    payrollChange(hireDate);
}

void TStaffEmploymentTypeChange(Engine::Field &employmentType)
{
    payrollChange(employmentType);
}

void TStaffSpouseCodeChange(Engine::Field &spouseCode, Engine::DataSet &contacts)
{
    Engine::DataSet &staff = *spouseCode.dataSet();
    // A null code is looked up as -1, so a removed spouse takes the same path as a code that finds
    // no contact.
    const qint64 code = spouseCode.isNull() ? -1 : spouseCode.asInteger();
    RuleSupport::openOrRefresh(contacts);
    const QVariantList found = contacts.lookup(QStringLiteral("Code"), {code}, QStringLiteral("FullName"));
    RuleSupport::beginEdit(staff);
    Engine::Field *name = staff.fieldByName(QStringLiteral("SpouseName"));
    if (found.isEmpty() || found.at(0).toString().isEmpty())
        name->clear();
    else
        name->setAsString(found.at(0).toString());
}

void TPositionStaffContactCodeValidate(Engine::Field &contactCode, Engine::DataSet &staff)
{
    // The answer is only noted inside the try and thrown after it, because the catch-all below
    // would otherwise take the Abort for an error and report it.
    bool refused = false;
    try {
        RuleSupport::openOrRefresh(staff);
        const qint64 staffCode = ContactAssociations::findStaffFromContact(staff, contactCode.asInteger());
        // A contact who is no employee needs no warning.
        if (staffCode <= 0)
            return;
        // The values come back in the order asked for: 0 is the date, 1 the name. The date is only
        // tested for being there, so one in the future brings up the question too.
        const QVariantList found = staff.lookup(QStringLiteral("Code"), {staffCode}, QStringLiteral("TerminateDate;FullName"));
        if (found.isEmpty() || !found.at(0).isValid() || found.at(0).isNull())
            return;
        QVariant unused;
        refused = TovrinCommon::DisplayDialog(YesNoDialog, QStringLiteral("Warning!"),
                                              found.at(1).toString() + QStringLiteral(" is terminated"),
                                              QStringLiteral("Add to Position anyway?"), QString(), false, unused)
                  != Yes;
    } catch (...) {
        TovrinCommon::CallError(TovrinCommon::routineErrorText(
            QStringLiteral("CustomData.TPositionStaffContactCodeValidate"),
            TovrinCommon::exceptionMessage(std::current_exception())));
        return;
    }
    if (refused)
        throw Engine::Abort();
}

} // namespace StaffPay
