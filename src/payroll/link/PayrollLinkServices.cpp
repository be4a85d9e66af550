#include "PayrollLinkServices.h"

#include "PaylinkTables.h"
#include "PayrollTexts.h"

#include "foundation/ProgramLocations.h"
#include "payroll/screens/TfrmCreateDS.h"
#include "payroll/seeds/TemplateSeeds.h"

void PayrollLinkServices::RenameCompanyCode(const QString &oldCode, const QString &newCode)
{
    if (TPaylinkTables *module = TPaylinkTables::instance())
        module->RenameCompanyCode(oldCode, newCode);
}

void PayrollLinkServices::OpenPayrollConnections()
{
    if (TPaylinkTables *module = TPaylinkTables::instance())
        module->OpenPayrollConnections();
}

int PayrollLinkServices::ConnectionCount() const
{
    TPaylinkTables *module = TPaylinkTables::instance();
    return module ? module->Payrolls().Count() : 0;
}

int PayrollLinkServices::ActiveConnectionCount() const
{
    TPaylinkTables *module = TPaylinkTables::instance();
    return module ? module->Payrolls().ActiveCount() : 0;
}

bool PayrollLinkServices::ConnectPayroll(const QString &companyCode, bool active)
{
    TPaylinkTables *module = TPaylinkTables::instance();
    return module && module->ConnectPayroll(companyCode, active);
}

QString PayrollLinkServices::DatasourceSetup(const QString &companyCode, const QString &templateId, QWidget *parent)
{
    TPaylinkTables *module = TPaylinkTables::instance();
    if (!module)
        return {};
    TfrmCreateDS window(*module, parent);
    window.Execute(companyCode, templateId);
    return window.SelectedDatasource;
}

int PayrollLinkServices::ActiveTemplateOfCompany(const QString &companyCode) const
{
    TPaylinkTables *module = TPaylinkTables::instance();
    return module ? Custom::ActiveTemplateOfCompany(module->dataSet(QStringLiteral("qryConnInfo")), companyCode) : 0;
}

void PayrollLinkServices::InsertPayrollTemplates(const ScriptRunner &runScript)
{
    TemplateSeeds::InsertPayrollTemplates(runScript);
}

void PayrollLinkServices::install()
{
    static PayrollLinkServices services;
    PayrollServices::install(&services);
    PayrollLinkModule::setFactory([] { return std::make_unique<TPaylinkTables>(ProgramLocations::settings()); });
}
