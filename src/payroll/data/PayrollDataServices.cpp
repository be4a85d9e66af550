#include "TemplateDatasets.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/link/PayrollLinkServices.h"

Engine::DataSet *PayrollLinkServices::CreateTemplateDatasets(bool employeeMaster, bool useLinkingKeys,
                                                             const QString &datasetName, const QString &companyCode,
                                                             const QString &payrollKeyFilter, const QString &templateId)
{
    TPaylinkTables *module = TPaylinkTables::instance();
    if (!module)
        return nullptr;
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
    return payroll && payroll->Active;
}

Engine::DataSet *PayrollLinkServices::PayrollEmployeeDataset(const QString &companyCode)
{
    TPaylinkTables *module = TPaylinkTables::instance();
    TPayroll *payroll = module ? module->Payrolls().Find(companyCode) : nullptr;
    return payroll && payroll->EmployeeQuery.isOpen() ? &payroll->EmployeeQuery.Rows() : nullptr;
}
