/*
 * Answers the program's payroll calls by passing them on to the live payroll-link module, its data
 * sets and its windows. The methods that need the module fetch it anew through
 * TPaylinkTables::instance() and, when there is none, do nothing or return an empty text, 0, false
 * or null. Callers therefore need not check first, but cannot tell a missing module from an empty
 * result. install() registers the one service object and the factory that builds the module, so it
 * has to run before these calls can be served.
 */
#include "PayrollLinkServices.h"

#include "PaylinkTables.h"
#include "PayrollTexts.h"

#include "foundation/ProgramLocations.h"
#include "payroll/rostering/TRuvasterTables.h"
#include "payroll/screens/ScreenTexts.h"
#include "payroll/screens/TFAutoDataset.h"
#include "payroll/screens/TfrmCreateDS.h"
#include "payroll/screens/TfrmFieldSetup.h"
#include "payroll/screens/TfrmNewTemplate.h"
#include "payroll/screens/TfrmTemplates.h"
#include "payroll/seeds/TemplateSeeds.h"
#include "payroll/templates/TemplateFiles.h"

#include "engine/Errors.h"
#include "foundation/ErrorReport.h"
#include "shared/DataSetShare.h"
#include "toolkit/BusyCursor.h"

#include <QFile>
#include <QSaveFile>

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
    // The module is asked only if it exists, so false means either no module or a connection that
    // was not made.
    return module && module->ConnectPayroll(companyCode, active);
}

// Returns the data source left in the window after it closes. The connection query is refreshed
// before returning, so that later reads such as ActiveTemplateOfCompany see the changed row.
QString PayrollLinkServices::DatasourceSetup(const QString &companyCode, const QString &templateId, QWidget *parent)
{
    TPaylinkTables *module = TPaylinkTables::instance();
    if (!module)
        return {};
    TfrmCreateDS window(*module, parent);
    window.Execute(companyCode, templateId);
    // The window may have made or changed the company's data-source row.
    TovrinCommonShare::OpenOrRefresh(module->dataSet(QStringLiteral("qryConnInfo")));
    return window.SelectedDatasource;
}

int PayrollLinkServices::ActiveTemplateOfCompany(const QString &companyCode) const
{
    TPaylinkTables *module = TPaylinkTables::instance();
    // The lookup moves the module's own "qryConnInfo" to the row it finds, although this method is
    // const.
    return module ? Custom::ActiveTemplateOfCompany(module->dataSet(QStringLiteral("qryConnInfo")), companyCode) : 0;
}

void PayrollLinkServices::InsertPayrollTemplates(const ScriptRunner &runScript)
{
    TemplateSeeds::InsertPayrollTemplates(runScript);
}

void PayrollLinkServices::TemplatesExecute(const QString &templateId, QWidget *parent)
{
    if (TPaylinkTables *module = TPaylinkTables::instance()) {
        TfrmTemplates window(*module, parent);
        window.Execute(templateId);
    }
}

void PayrollLinkServices::FieldSetupExecute(QWidget *parent)
{
    if (TPaylinkTables *module = TPaylinkTables::instance()) {
        TfrmFieldSetup window(*module, parent);
        window.Execute();
    }
}

QString PayrollLinkServices::NewTemplate(const QString &programId, QWidget *parent)
{
    TPaylinkTables *module = TPaylinkTables::instance();
    if (!module)
        return {};
    TfrmNewTemplate dialog(*module, parent);
    // An empty program id leaves the dialog without a preset program.
    if (!programId.isEmpty())
        dialog.PresetProgram(programId);
    // The new id is returned only when the dialog was accepted; a cancelled dialog gives an empty
    // text, the same as a missing module.
    return dialog.exec() == QDialog::Accepted ? dialog.TemplateId : QString();
}

bool PayrollLinkServices::AutoDataset(const QString &companyCode, QWidget *parent)
{
    TPaylinkTables *module = TPaylinkTables::instance();
    return module && TFAutoDataset::ExecuteForCompany(*module, companyCode, parent);
}

Engine::DataSet *PayrollLinkServices::PayrollSettings()
{
    TPaylinkTables *module = TPaylinkTables::instance();
    // The data set belongs to the module. The caller gets a plain pointer that must not be deleted
    // and must not outlive the module.
    return module ? &module->dataSet(QStringLiteral("tblSettings")) : nullptr;
}

Engine::DataSet *PayrollLinkServices::PayrollTemplateList()
{
    TPaylinkTables *module = TPaylinkTables::instance();
    return module ? &module->dataSet(QStringLiteral("qryTemplates")) : nullptr;
}

// Loads the template of a company's payroll again under the id it already has. A company without a
// payroll entry, or one whose template has no id, is left alone.
void PayrollLinkServices::ReloadCompanyTemplate(const QString &companyCode)
{
    TPaylinkTables *module = TPaylinkTables::instance();
    if (!module)
        return;
    TPayroll *payroll = module->Payrolls().Find(companyCode);
    if (!payroll || payroll->Template.Id.isEmpty())
        return;
    // The template needs the module's query functions before it loads; TPayroll::LoadEmployeeSql
    // also reads through this pointer and gets no statement while it is null.
    payroll->Template.DBFunctions = &module->DBFunctions();
    payroll->Template.Load(payroll->Template.Id);
}

bool PayrollLinkServices::ExportTemplate(const QString &templateId, const QString &fileName)
{
    TPaylinkTables *module = TPaylinkTables::instance();
    if (!module)
        return false;
    try {
        // The text is complete before the file is opened, so a failing export query does not touch
        // the disk.
        const QByteArray text = TemplateFiles::exportText(*module->database(), templateId).toUtf8();
        QSaveFile file(fileName);
        // A short write counts as a failure. Leaving without commit() discards the temporary file,
        // and a file already under that name keeps its content.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            throw Engine::EngineError(QStringLiteral("The template could not be written to %1: %2").arg(fileName, file.errorString()));
        return true;
    } catch (...) {
        TovrinCommon::DialogErrorMessage(TovrinCommon::exceptionMessage(std::current_exception()));
        return false;
    }
}

// Returns the id of the imported template, or an empty text if the import threw. The importer
// makes no decisions about the user's wishes itself: the choices ask whether to override a
// template, open the new-template dialog or generate an id.
QString PayrollLinkServices::ImportTemplate(const QString &fileName, QWidget *parent)
{
    TPaylinkTables *module = TPaylinkTables::instance();
    if (!module)
        return {};
    QString id;
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw Engine::EngineError(QStringLiteral("The template file %1 could not be read: %2").arg(fileName, file.errorString()));
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        TemplateFiles::Choices choices;
        choices.overrideExisting = [](const QString &name) {
            return PayrollScreens::yes(QStringLiteral("A template called ") + name
                                       + QStringLiteral(" already exists. Do you wish to override this?"));
        };
        // Goes through NewTemplate, so cancelling the dialog hands the importer an empty id.
        choices.newTemplate = [this, parent](const QString &programId) { return NewTemplate(programId, parent); };
        choices.generateId = [module](const QString &programId) { return module->GenerateTemplateId(programId); };
        // Lives to the end of the try block, so it is gone before the handler shows its message.
        const Toolkit::BusyCursor busy;
        id = TemplateFiles::import(*module->database(), text, choices);
    } catch (...) {
        TovrinCommon::DialogErrorMessage(TovrinCommon::exceptionMessage(std::current_exception()));
    }
    // The list is closed and opened again after a failed import too, so it shows what the tables
    // hold now.
    Engine::DataSet &templates = module->dataSet(QStringLiteral("qryTemplates"));
    TovrinCommon::Guarded(QStringLiteral("PayrollLink.ImportTemplate"), [&templates] {
        templates.close();
        templates.open();
    });
    return id;
}

void PayrollLinkServices::install()
{
    // A static object, because PayrollServices is given its address and uses it after this
    // function has returned.
    static PayrollLinkServices services;
    PayrollServices::install(&services);
    // The settings are read when the factory is called to build the module, not at installation.
    PayrollLinkModule::setFactory([] { return std::make_unique<TPaylinkTables>(ProgramLocations::settings()); });
    TRuvasterTables::install();
}
