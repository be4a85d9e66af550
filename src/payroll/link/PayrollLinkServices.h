#pragma once

#include "foundation/neighbours/PayrollServices.h"

// The payroll link behind the foundation's payroll seam: the company rename and the connection
// reload of the live payroll-link module, the active program of a company, and the ready-made
// templates.
class PayrollLinkServices : public PayrollServices
{
public:
    void RenameCompanyCode(const QString &oldCode, const QString &newCode) override;
    void OpenPayrollConnections() override;
    int ConnectionCount() const override;
    int ActiveConnectionCount() const override;
    bool ConnectPayroll(const QString &companyCode, bool active) override;
    QString DatasourceSetup(const QString &companyCode, const QString &templateId, QWidget *parent) override;
    int ActiveTemplateOfCompany(const QString &companyCode) const override;
    void InsertPayrollTemplates(const ScriptRunner &runScript = {}) override;
    void TemplatesExecute(const QString &templateId, QWidget *parent) override;
    void FieldSetupExecute(QWidget *parent) override;
    QString NewTemplate(const QString &programId, QWidget *parent) override;
    bool AutoDataset(const QString &companyCode, QWidget *parent) override;
    Engine::DataSet *PayrollSettings() override;
    Engine::DataSet *PayrollTemplateList() override;
    void ReloadCompanyTemplate(const QString &companyCode) override;
    bool ExportTemplate(const QString &templateId, const QString &fileName) override;
    QString ImportTemplate(const QString &fileName, QWidget *parent) override;

    // The payroll comparison and import (payroll/data).
    Engine::DataSet *CreateTemplateDatasets(bool employeeMaster, bool useLinkingKeys, const QString &datasetName,
                                            const QString &companyCode, const QString &payrollKeyFilter,
                                            const QString &templateId) override;
    void ImportTemplateDatasets(bool employeeMaster, bool useLinkingKeys, const QString &companyCode) override;
    bool PayrollConnectionActive(const QString &companyCode) const override;
    Engine::DataSet *PayrollEmployeeDataset(const QString &companyCode) override;

    // The staff record's payroll rules (payroll/data).
    void SynchronizeIntegration() override;
    void PayrollChangeDo(Engine::Field &changed) override;
    void PayrollKeyValidate(Engine::Field &payrollKey) override;
    void PayrollKeyChange(Engine::Field &payrollKey) override;
    QMap<QString, QStringList> PayrollOwnedStaffFields() const override;
    void RecordFormSetUp() override;
    QStringList PayrollAddressTypes() const override;
    QStringList PayrollPhoneTypes() const override;

    // The Haldrow link (payroll/haldrow/HaldrowServices.cpp).
    void PayrollTrackBeforePost(TtvnDBISAMTable &table) override;
    void PayrollTrackAfterPost(TtvnDBISAMTable &table) override;
    bool HaldrowModuleLoaded() const override;
    void PayrollSynchronize() override;

    // Installs these services and the payroll-link module's factory for the start-up.
    static void install();
};
