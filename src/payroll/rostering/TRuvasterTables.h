#pragma once

#include "RuvasterDatabase.h"

#include "foundation/neighbours/RuvasterTables.h"

#include <QString>
#include <optional>

class MemIniFile;
class TPayroll;

// The rostering link's data module (RuvasterData): the rostering program's database DBRuvaster
// on a local connection of its own, its settings, and the transfer of an employee into it.
class TRuvasterTables : public RuvasterTablesModule
{
public:
    // The rostering settings, options section "Ruvaster"; nothing set gives pay method "D",
    // disabled web users without a login prefix or policy, and the web tables on DBRuvaster.
    struct TPayrollControlRec
    {
        int PayMethod = 0; // 1: "C"
    };
    struct TWebControlRec
    {
        bool Enabled = false;
        bool AskPassword = false;
        QString LoginPrefix;
        QString PasswordPolicy;
    };
    struct TAppTypes
    {
        QString EmployeeTypeName;
    };
    struct Settings
    {
        TPayrollControlRec payroll;
        TWebControlRec employeeWeb;
        TAppTypes types;
        // Where UserWeb and userprofile are: an ODBC connection text or folder as "RuvasterDir";
        // empty: DBRuvaster itself.
        QString webDatabase;
    };
    static const QString SettingsSection;
    static Settings ReadSettings(const MemIniFile &options);

    TRuvasterTables();
    ~TRuvasterTables() override;

    // The module the start-up made, nullptr without one.
    static TRuvasterTables *instance();
    // Makes the start-up create this module.
    static void install();

    // Where DBRuvaster is; unset, the location file's "RuvasterDir".
    void setLocation(const QString &location) { m_location = location; }
    QString location() const;
    RuvasterDatabase &DBRuvaster() { return m_database; }
    // Connects DBRuvaster unless it is; false when it is not configured (no message) or cannot
    // be opened (the reason in the message).
    bool ConnectRuvaster(QString &message);

    // Sends the employee with its training items and skills; the new Employee_No, or -1 with the
    // reason in the message (unchanged when the rostering database is not connected or the
    // required entries were missing). Raises "Employee record is not found".
    qint64 TransferEmployee(qint64 staffCode, TPayroll &payroll, QString &message);
    // The employee is no longer linked; the rostering program keeps its rows.
    void ClearLinkingKey(qint64 staffCode);

private:
    RuvasterDatabase m_database;
    RuvasterDatabase m_webDatabase; // only when the settings name one of its own
    std::optional<QString> m_location;
};
