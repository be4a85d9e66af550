/*
 * Carries a changed company code on a staff row through to the data that depends on it. The staff
 * row gets the company's registration code and name, then the employee's contact is located and
 * given the same company code, and if the bioAddress option is 1 the company's address and phone
 * are copied to the contact. The contacts cursor stays on the located row, and the staff row is
 * not posted here.
 */
#include "CustomDataShare.h"

#include "RuleSupport.h"

#include "shared/CommonDataShare.h"
#include "shared/OptionValues.h"
#include "shared/ShareError.h"

#include "engine/DataSet.h"
#include "engine/Table.h"

namespace CustomDataShare {

namespace {

// The registered company's code and name on the staff row; both empty for another company.
void assignRegistration(Engine::DataSet &staff, Engine::DataSet &registration, const QVariant &companyCode)
{
    const QList<Engine::Field *> fields =
        RuleSupport::requireFields(staff, {QStringLiteral("CompanyRegCode"), QStringLiteral("CompanyNameBase")});
    const QVariantList registered =
        registration.lookup(QStringLiteral("CompanyCode"), {companyCode}, QStringLiteral("Code;CompanyName"));
    RuleSupport::beginEdit(staff);
    // Values come back in the order asked for, Code then CompanyName, matching the order of
    // fields. An unregistered company writes nulls, so the former company's values do not linger.
    fields[0]->setValue(registered.isEmpty() ? QVariant() : registered.at(0));
    fields[1]->setValue(registered.isEmpty() ? QVariant() : registered.at(1));
}

} // namespace

void CopyCompanyAddress(Engine::DataSet &contacts, Engine::DataSet &companies, Engine::Table &addresses,
                        Engine::Table &phones, const QVariant &companyCode, bool silent)
{
    const QVariantList company =
        companies.lookup(QStringLiteral("Code"), {companyCode}, QStringLiteral("AddressCode;PhoneCode"));
    // With an unknown company the contact keeps the address and phone it has.
    if (company.isEmpty())
        return;
    const qint64 contactAddress = contacts.fieldByName(QStringLiteral("AddressCode"))->asInteger();
    const qint64 contactPhone = contacts.fieldByName(QStringLiteral("PhoneCode"))->asInteger();
    // Reads the contact's current row, so the caller must have placed that cursor first.
    CommonDataShare::DuplicateAddress(addresses, company.at(0).toLongLong(), CommonDataShare::PhysicalAddress,
                                      contactAddress, CommonDataShare::BusinessAddress, false, silent);
    CommonDataShare::DuplicatePhone(phones, company.at(1).toLongLong(), CommonDataShare::SwitchPhone, contactPhone,
                                    CommonDataShare::BusinessPhone, false, silent);
}

void TStaffCompanyCodeChange(Engine::Field &changed, Engine::DataSet &registration, Engine::DataSet &contacts,
                             Engine::DataSet &companies, Engine::Table &addresses, Engine::Table &phones, bool silent)
{
    try {
        Engine::DataSet &staff = *changed.dataSet();
        const QVariant companyCode = changed.value();
        // Done before the contact is looked up, so the staff row is updated even when no contact
        // is found.
        assignRegistration(staff, registration, companyCode);
        // The contact cursor is put on the employee's contact, so no other contact takes the code.
        if (!contacts.locate(QStringLiteral("Code"), staff.fieldByName(QStringLiteral("ContactCode"))->value()))
            return;
        SetCodeField(contacts, QStringLiteral("CompanyCode"), companyCode);
        if (OptionValues::integer(QStringLiteral("bioAddress")) == 1)
            CopyCompanyAddress(contacts, companies, addresses, phones, companyCode, silent);
    } catch (const Engine::Abort &) {
        // Abort passes on unchanged, without the prefix added below. Handlers are tried in order,
        // so this one must stay ahead of the general one.
        throw;
    } catch (const std::exception &error) {
        // Engine errors carry their own message; for other exceptions the cast gives null and
        // what() is read as UTF-8.
        const auto *engineError = dynamic_cast<const Engine::EngineError *>(&error);
        TovrinCommonShare::RaiseShareError(QStringLiteral("(PRG) CustomData.TStaffCompanyCodeChange\r\r")
                                           + (engineError ? engineError->message() : QString::fromUtf8(error.what())));
    }
}

} // namespace CustomDataShare
