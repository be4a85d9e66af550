#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TtvnDBISAMTable;
namespace Engine {
class DataSet;
class Field;
} // namespace Engine

// What the foundation needs of the payroll link: its tracking hooks, its running marks and the
// ready-made templates. The payroll link installs its own; until
// then the least behaviour keeps the pending marks of staff rows.
class PayrollServices
{
public:
    virtual ~PayrollServices() = default;

    // Staff rows only: marks an insert, and an edit in which any field differs from its old value.
    virtual void PayrollTrackBeforePost(TtvnDBISAMTable &table);
    // Reads and clears the marks.
    virtual void PayrollTrackAfterPost(TtvnDBISAMTable &table);

    // TPaylinkTables.RenameCompanyCode: a registered company's code changes from the old to the
    // new value. An exception refuses the registration's post.
    virtual void RenameCompanyCode(const QString &oldCode, const QString &newCode);
    // TPaylinkTables.OpenPayrollConnections: reloads the company connections after a
    // registration was deleted.
    virtual void OpenPayrollConnections();
    // TCustomTables.PayrollChangeDo: a staff field that the payroll link follows has changed. It
    // changes no data and never throws; the least behaviour does nothing.
    virtual void PayrollChangeDo(Engine::Field &changed);

    // The Haldrow payroll module has made its connection; only then do the tables get the tracking
    // hooks. None until the payroll link.
    virtual bool HaldrowModuleLoaded() const { return false; }
    // The payroll connections of the companies: how many are loaded, and how many are active.
    virtual int ConnectionCount() const { return 0; }
    virtual int ActiveConnectionCount() const { return 0; }
    // Custom.ActiveTemplateOfCompany: the payroll program number of the company's active
    // connection (1 Paveno, 3 Attache, 4 ArrowD, 5 ArrowS, 6 Myob, 11 Payroll), 0 without one.
    virtual int ActiveTemplateOfCompany(const QString &companyCode) const
    {
        Q_UNUSED(companyCode)
        return 0;
    }
    // Custom.PayrollSynchronize: hands the queued payroll updates to the active connections.
    virtual void PayrollSynchronize() {}
    // Custom.RecordFormProcess: the record form's sub-process 11 to 19.
    virtual void RecordFormProcess(int number) { Q_UNUSED(number) }
    // The company's payroll connection exports to the rostering program (data source
    // "RuvExport"). None until the payroll link.
    virtual bool RosteringExportConnection(const QString &companyCode) const
    {
        Q_UNUSED(companyCode)
        return false;
    }

    // TCustomTables.SynchronizeIntegration: the biography form's payroll-key controls and the
    // key check for the employee the record window shows. Nothing until the payroll link.
    virtual void SynchronizeIntegration() {}

    // TPayroll.Connect from the Active box of a company's payroll setting, interactively: the
    // link's state afterwards, for the setting to keep. False until the payroll link.
    virtual bool ConnectPayroll(const QString &companyCode, bool active)
    {
        Q_UNUSED(companyCode) Q_UNUSED(active)
        return false;
    }

    // The "Datasource Setup " window for the company and template, shown modally: the data
    // source to keep in the company's payroll setting, empty when none exists. Nothing until the
    // payroll link.
    virtual QString DatasourceSetup(const QString &companyCode, const QString &templateId, QWidget *parent)
    {
        Q_UNUSED(companyCode) Q_UNUSED(templateId) Q_UNUSED(parent)
        return {};
    }

    // The payroll set-up windows the options' Integration page opens, each shown modally.
    // Nothing until the payroll link.
    // TfrmTemplates.Execute: the template's rule list; an empty id asks for a new template first.
    virtual void TemplatesExecute(const QString &templateId, QWidget *parent)
    {
        Q_UNUSED(templateId) Q_UNUSED(parent)
    }
    // TfrmFieldSetup.Execute: the datasets, their payroll fields and the HR fields' categories.
    virtual void FieldSetupExecute(QWidget *parent) { Q_UNUSED(parent) }
    // TfrmNewTemplate: the new template's id, empty when cancelled. A program id presets the
    // program and leaves neither list open to change (the template import).
    virtual QString NewTemplate(const QString &programId, QWidget *parent)
    {
        Q_UNUSED(programId) Q_UNUSED(parent)
        return {};
    }
    // TFAutoDataset over the company's datasets; the company's PLSetting.Auto becomes whether any
    // is ticked, which is also the answer.
    virtual bool AutoDataset(const QString &companyCode, QWidget *parent)
    {
        Q_UNUSED(companyCode) Q_UNUSED(parent)
        return false;
    }

    // The options' Integration page works on the payroll-link module's cursors: the company
    // settings (PLSetting, with the CompanyName and LookupTemplate lookups and the module's
    // events) and the template list. Null until the payroll link.
    virtual Engine::DataSet *PayrollSettings() { return nullptr; }
    virtual Engine::DataSet *PayrollTemplateList() { return nullptr; }
    // TTemplate.Load for the company's connection, after its template or the field set-up
    // changed. Nothing until the payroll link.
    virtual void ReloadCompanyTemplate(const QString &companyCode) { Q_UNUSED(companyCode) }

    // The template as a ".sql" file ("name;program", then its rows as INSERTs); false, with the
    // error shown, when it could not be written.
    virtual bool ExportTemplate(const QString &templateId, const QString &fileName)
    {
        Q_UNUSED(templateId) Q_UNUSED(fileName)
        return false;
    }
    // A ".sql" file read in as a template, its questions asked over the parent: the template's id,
    // empty when nothing changed (refused, failed with the error shown, or given up).
    virtual QString ImportTemplate(const QString &fileName, QWidget *parent)
    {
        Q_UNUSED(fileName) Q_UNUSED(parent)
        return {};
    }

    // The payroll comparison the Processes screen's payroll import shows and imports from.
    // CreateTemplateDatasets: the company's payroll rows compared with the HR records, as a
    // memory table "mem" + dataset name (the employee master when `employeeMaster`), with the
    // hidden AutoInc, Action ("New"/"Upd"), Mismatches, staff_PayrollKey, staff_TerminateDate
    // and the other HR columns as table_field; rows without difference are left out. Null when
    // the company has no payroll connection or the template no such dataset; raises on failure.
    // The table is the payroll link's; it stays valid until the next call for the company.
    virtual Engine::DataSet *CreateTemplateDatasets(bool employeeMaster, bool useLinkingKeys,
                                                    const QString &datasetName,
                                                    const QString &companyCode,
                                                    const QString &payrollKeyFilter,
                                                    const QString &templateId)
    {
        Q_UNUSED(employeeMaster) Q_UNUSED(useLinkingKeys) Q_UNUSED(datasetName)
        Q_UNUSED(companyCode) Q_UNUSED(payrollKeyFilter) Q_UNUSED(templateId)
        return nullptr;
    }
    // ImportTemplateDatasets: the comparison's current row written into the HR tables mapped for
    // the company's template (new rows appended, matched rows edited); raises with the reason
    // (for a dataset other than the master: "No employee with Pay Id of " + key + " can be
    // found. Entry has not been added or updated.").
    virtual void ImportTemplateDatasets(bool employeeMaster, bool useLinkingKeys,
                                        const QString &companyCode)
    {
        Q_UNUSED(employeeMaster) Q_UNUSED(useLinkingKeys) Q_UNUSED(companyCode)
    }
    // TPayrolls.Find by company: whether the company has a payroll connection whose active flag
    // is set, and that connection's employee dataset (null without one).
    virtual bool PayrollConnectionActive(const QString &companyCode) const
    {
        Q_UNUSED(companyCode)
        return false;
    }
    virtual Engine::DataSet *PayrollEmployeeDataset(const QString &companyCode)
    {
        Q_UNUSED(companyCode)
        return nullptr;
    }

    // The staff record's payroll-key rules (the PayrollKey field's validation and change
    // events of the staff tables): a new key checked for duplicates within the company and
    // confirmed, and the chosen employee's payroll data imported. Nothing until the payroll link.
    virtual void PayrollKeyValidate(Engine::Field &payrollKey) { Q_UNUSED(payrollKey) }
    virtual void PayrollKeyChange(Engine::Field &payrollKey) { Q_UNUSED(payrollKey) }
    // Per company id, the staff fields that an active, read-only rule of the company's template
    // maps: the record forms lock their controls for a linked employee. Empty until the payroll
    // link.
    virtual QMap<QString, QStringList> PayrollOwnedStaffFields() const { return {}; }
    // The address and phone types the payroll of the employee on show owns, whole names: none
    // unless the employee has a payroll key and the company's link is asked to be active.
    virtual QStringList PayrollAddressTypes() const { return {}; }
    virtual QStringList PayrollPhoneTypes() const { return {}; }
    // The record forms were set up again: the payroll state of the employee on show is dropped.
    virtual void RecordFormSetUp() {}

    // InsertPayrollTemplates: writes the ready-made templates of the supported payroll
    // programs, one script after another, each through `runScript` (the upgrade's statement
    // runner); without one each runs on the product database in a transaction of its own. A
    // failing script raises; the scripts before it stay. Nothing until the payroll link.
    using ScriptRunner = std::function<void(const QString &script)>;
    virtual void InsertPayrollTemplates(const ScriptRunner &runScript = {}) { Q_UNUSED(runScript) }

    // Set while the template import writes a template's datasets (PayrollImporting) and while a
    // bulk update of employees from the payroll runs (UpdatingFromPayroll). Distinct marks, each
    // set only through a ScopedValue, so that no path out leaves one set.
    bool PayrollImporting = false;
    bool UpdatingFromPayroll = false;

    static PayrollServices &instance();
    static void install(PayrollServices *services); // not owned; nullptr restores the default
};
