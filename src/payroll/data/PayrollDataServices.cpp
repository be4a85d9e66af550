/*
 * Answers payroll calls by handing them on: dataset work goes to the link module's template
 * datasets, connection questions to its list of payrolls, and the payroll-key handling of the
 * staff record to the shared StaffPayrollRules object. The link module is looked up on each call
 * that needs it, and without it the result is null, false or empty, or nothing is done.
 */
#include "StaffPayrollRules.h"
#include "TemplateDatasets.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/link/PayrollLinkServices.h"

#include "engine/Field.h"

using PayrollData::StaffPayrollRules;

Engine::DataSet *PayrollLinkServices::CreateTemplateDatasets(bool employeeMaster, bool useLinkingKeys,
                                                             const QString &datasetName, const QString &companyCode,
                                                             const QString &payrollKeyFilter, const QString &templateId)
{
    TPaylinkTables *module = TPaylinkTables::instance();
    if (!module)
        return nullptr;
    // The receiving method takes its texts in another order: template, payroll key, company,
    // dataset. All are QString, so a swap would still compile.
    return module->TemplateDatasets().CreateTemplateDatasets(employeeMaster, useLinkingKeys, templateId,
                                                             payrollKeyFilter, companyCode, datasetName);
}

void PayrollLinkServices::ImportTemplateDatasets(bool employeeMaster, bool useLinkingKeys, const QString &companyCode)
{
    if (TPaylinkTables *module = TPaylinkTables::instance())
        module->TemplateDatasets().ImportTemplateDatasets(employeeMaster, useLinkingKeys, companyCode);
}

bool PayrollLinkServices::PayrollConnectionActive(const QString &companyCode) const
{
    TPaylinkTables *module = TPaylinkTables::instance();
    const TPayroll *payroll = module ? module->Payrolls().Find(companyCode) : nullptr;
    // Active is tested here, not ActiveRequested, so a connection that is merely asked for answers
    // false.
    return payroll && payroll->Active;
}

Engine::DataSet *PayrollLinkServices::PayrollEmployeeDataset(const QString &companyCode)
{
    TPaylinkTables *module = TPaylinkTables::instance();
    TPayroll *payroll = module ? module->Payrolls().Find(companyCode) : nullptr;
    // Points into the payroll's own query, so the caller does not own it; null while the query is
    // closed.
    return payroll && payroll->EmployeeQuery.isOpen() ? &payroll->EmployeeQuery.Rows() : nullptr;
}

void PayrollLinkServices::SynchronizeIntegration()
{
    StaffPayrollRules::instance().SynchronizeIntegration();
}

void PayrollLinkServices::RecordFormSetUp()
{
    // With the current company forgotten, the next SynchronizeIntegration takes its full path
    // instead of the short one for an unchanged company.
    StaffPayrollRules::instance().Reset();
}

void PayrollLinkServices::PayrollKeyValidate(Engine::Field &payrollKey)
{
    StaffPayrollRules::instance().PayrollKeyValidate(payrollKey);
}

void PayrollLinkServices::PayrollKeyChange(Engine::Field &payrollKey)
{
    StaffPayrollRules::instance().PayrollKeyChange(payrollKey);
}

// Only looks the company's payroll program up: what a change sets off is the tracking hooks'.
void PayrollLinkServices::PayrollChangeDo(Engine::Field &changed)
{
    if (PayrollImporting)
        return;
    try {
        const Engine::DataSet *row = changed.dataSet();
        const Engine::Field *key = row ? row->findField(QStringLiteral("PayrollKey")) : nullptr;
        const Engine::Field *company = row ? row->findField(QStringLiteral("CompanyRegCode")) : nullptr;
        if (key && company && !key->asString().trimmed().isEmpty())
            ActiveTemplateOfCompany(company->asString());
    } catch (...) {
        // A look-up that fails changes nothing.
    }
}

QMap<QString, QStringList> PayrollLinkServices::PayrollOwnedStaffFields() const
{
    QMap<QString, QStringList> owned;
    TPaylinkTables *module = TPaylinkTables::instance();
    if (!module)
        return owned;
    for (int i = 0; i < module->Payrolls().Count(); ++i) {
        const TPayroll &payroll = *module->Payrolls().Items(i);
        QStringList fields;
        for (const MapFields::TPayrollField &rule : payroll.Template.PayrollFields) {
            if (!rule.IsActive || !rule.ReadOnly)
                continue;
            for (const MapFields::THRField &hr : rule.HRFields) {
                // The part before the first dot is compared, so "Staff.db" counts as Staff in any
                // letter case. A field named by several rules is listed once.
                if (hr.TableName.section(u'.', 0, 0).compare(QLatin1String("Staff"), Qt::CaseInsensitive) == 0
                    && !hr.Name.isEmpty() && !fields.contains(hr.Name))
                    fields << hr.Name;
            }
        }
        // A company without such fields still gets an entry, with an empty list.
        owned.insert(payroll.CompanyId, fields);
    }
    return owned;
}

QStringList PayrollLinkServices::PayrollAddressTypes() const
{
    return StaffPayrollRules::instance().OwnedTypes(false);
}

QStringList PayrollLinkServices::PayrollPhoneTypes() const
{
    return StaffPayrollRules::instance().OwnedTypes(true);
}
