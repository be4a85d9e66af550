#pragma once

#include "Payrolls.h"

#include "foundation/neighbours/PayrollLinkModule.h"
#include "shared/DBFunctions.h"
#include "shared/DataModule.h"
#include "shared/LocationFile.h"

#include <QVariantMap>

class MemIniFile;
class QTreeView;
namespace PayrollData {
class TemplateDatasets;
}
namespace Toolkit {
class DataGrid;
}

// The payroll link's data module (PaylinkTables): the payroll-link tables of the product folder,
// the companies' payroll connections, and the small services other parts call on it: a statement
// runner, the template-id generator, a company code's rename and the payroll update queue.
class TPaylinkTables : public DataModule, public PayrollLinkModule
{
public:
    // Configures and opens DBPayLink and the connection query. A failure is reported as "(28)
    // PaylinkData.PaylinkTablesCreate" with the start-up error flag set; the module is still made.
    explicit TPaylinkTables(const LocationSettings &settings);
    ~TPaylinkTables() override;

    static TPaylinkTables *instance();

    bool openFailed() const { return m_openFailed; }
    TPayrolls &Payrolls() { return m_payrolls; }
    TDBFunctions &DBFunctions() { return m_dbFunctions; }
    // The payroll rows read for the comparison and import, kept until the next read.
    PayrollData::TemplateDatasets &TemplateDatasets();

    // The program's options store: setting it replaces the store and reloads the grid colours.
    MemIniFile &AppIni() const;
    void setAppIni(const MemIniFile &options);

    // Opens the settings, reopens the connection query and makes one connection per registered
    // company: its missing data source created first when it is to be made automatically, its
    // template loaded, its link opened silently. A company that fails is reported by name and
    // keeps an inactive connection; the others go on.
    void OpenPayrollConnections() override;

    // The Active box of the company's payroll setting: its link opened (interactively: failures
    // are shown) or closed with the setting's values as the connection query holds them. The
    // link's resulting state, for the setting to keep.
    bool ConnectPayroll(const QString &companyId, bool active);

    // Creates the company's ODBC data source from its payroll program's texts, and the MYOB
    // schema entry, the program's text file and its registry settings as the program asks.
    // Strict (not lenient) refuses a driver that is not installed before anything is written,
    // and a data source the installer refuses. Any failure is reported alone and gives false.
    bool CreatePayrollDSN(const QString &programId, const QString &companyId, const QString &companyName,
                          const QString &dataLocation, const QString &programFolder, const QString &userName,
                          const QString &password, const QString &driver, bool lenient);

    // With a field name, that column of the first row as text; without one the statement is
    // executed. Values go in as parameters only.
    QString RunSql(const QString &statement, const QString &fieldName = {}, const QVariantMap &parameters = {});

    // A new template id for the program: its counter advanced under the program row's lock, ids
    // already taken passed over, the program id cut so that the id fits PLTemplate.Id (10).
    // An unknown program id is an error naming it.
    QString GenerateTemplateId(const QString &programId);

    // Moves the company's payroll-link rows to the new code in one transaction, the payroll
    // password sealed anew; any failure rolls back and is raised again.
    void RenameCompanyCode(const QString &oldCode, const QString &newCode);

    // The payroll update queue: one row per (StaffCode, Flag).
    void AddPayrollUpdate(qint64 staffCode, int flag);
    bool PayrollUpdateExists(qint64 staffCode, int flag);
    void DeletePayrollUpdate(qint64 staffCode, int flag);
    void SetPayrollUpdateError(qint64 staffCode, int flag, const QString &message);

    // The payroll screens' lists: the program's look with this module's field dictionary. Their
    // designed columns stay; the user's stored layout is never loaded for them.
    struct GridSwitches
    {
        bool mouseUp = false, loadAll = true, autoWidth = false, header = true, footer = false,
             groupPanel = false, filter = false;
    };
    void AssignGridSettings(Toolkit::DataGrid &grid, Engine::DataSet &dataSet, bool editable,
                            const GridSwitches &switches);
    static void AssignTreeListSettings(QTreeView &tree, bool editable, bool autoSearch);

    // The stored password of a company's setting in the clear: the sealed form, or the scramble
    // older versions keyed by the company code's first three characters.
    static QString PayrollPassword(const QString &stored, const QString &companyId);

private:
    void open(const LocationSettings &settings);
    void openPayrollConnection(const QVariantMap &row);
    void prepareSettingsFields();
    void bindHandlers();
    // tblSettings' events.
    void TemplateIdChange(Engine::Field &templateId);
    void ActiveChange(Engine::Field &active);
    void SettingsBeforePost(Engine::DataSet &settings);
    void SettingsAfterPost(Engine::DataSet &settings);
    // Upper-cased program id of the template, "_" and the company; empty without a program.
    QString dataSourceName(const QString &templateId, const QString &companyId);
    void rebuildAutoDatasets(const QString &companyId, const QString &templateId);
    bool locateUpdate(qint64 staffCode, int flag);

    TPayrolls m_payrolls;
    TDBFunctions m_dbFunctions;
    std::unique_ptr<PayrollData::TemplateDatasets> m_templateDatasets;
    bool m_openFailed = false;
};
