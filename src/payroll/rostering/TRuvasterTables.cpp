/*
 * Entry point for moving an employee into the rostering program: it connects the databases, reads
 * the settings and drives a RuvasterTransfer through its steps. TransferEmployee() returns the new
 * employee number, or -1 when the transfer was refused or its write failed. The databases are
 * members and the transfer only borrows them by reference.
 */
#include "TRuvasterTables.h"

#include "RuvasterTransfer.h"

#include "payroll/link/PaylinkTables.h"

#include "engine/Errors.h"
#include "foundation/OptionsStore.h"
#include "foundation/ProgramLocations.h"
#include "platform/UiBusyScope.h"
#include "shared/MemIniFile.h"


const QString TRuvasterTables::SettingsSection = QStringLiteral("Ruvaster");

// Read anew for each transfer, so changed options apply to the next one. Missing entries give pay
// method 0 and both switches off.
TRuvasterTables::Settings TRuvasterTables::ReadSettings(const MemIniFile &options)
{
    const QString &section = SettingsSection;
    Settings settings;
    settings.payroll.PayMethod = int(options.readInteger(section, QStringLiteral("PayMethod"), 0));
    settings.employeeWeb.Enabled = options.readBool(section, QStringLiteral("WebEnabled"), false);
    settings.employeeWeb.AskPassword = options.readBool(section, QStringLiteral("AskPassword"), false);
    settings.employeeWeb.LoginPrefix = options.readString(section, QStringLiteral("LoginPrefix"));
    settings.employeeWeb.PasswordPolicy = options.readString(section, QStringLiteral("PasswordPolicy"));
    settings.types.EmployeeTypeName = options.readString(section, QStringLiteral("EmployeeTypeName"));
    settings.webDatabase = options.readString(section, QStringLiteral("WebDatabase"));
    return settings;
}

TRuvasterTables::TRuvasterTables() = default;
TRuvasterTables::~TRuvasterTables() = default;

// Null when the module in place is of another type or there is none, so callers must check.
TRuvasterTables *TRuvasterTables::instance()
{
    return dynamic_cast<TRuvasterTables *>(RuvasterTablesModule::instance());
}

// Registers how the module is made; the factory creates it when called, not here.
void TRuvasterTables::install()
{
    RuvasterTablesModule::setFactory([] { return std::make_unique<TRuvasterTables>(); });
}

// A location set on this object wins over the one in the program settings.
QString TRuvasterTables::location() const
{
    return m_location ? *m_location : ProgramLocations::settings().RuvasterDir;
}

bool TRuvasterTables::ConnectRuvaster(QString &message)
{
    return m_database.connect(location(), message);
}

qint64 TRuvasterTables::TransferEmployee(qint64 staffCode, TPayroll &payroll, QString &message)
{
    QString reason;
    // Uses a text of its own so that a failed connection without a reason leaves the caller's
    // message as it was.
    if (!ConnectRuvaster(reason)) {
        if (!reason.isEmpty())
            message = reason;
        return -1;
    }
    TPaylinkTables *paylink = TPaylinkTables::instance();
    if (!paylink)
        throw Engine::NotFound(QStringLiteral("The payroll-link module is not there"));
    const Settings settings = ReadSettings(OptionsStore::OptionsIni());
    // An empty setting means web users go into the main rostering database, so no second
    // connection is made.
    if (!settings.webDatabase.isEmpty() && !m_webDatabase.connect(settings.webDatabase, message))
        return -1;
    RuvasterTransfer transfer(settings, m_database, m_webDatabase, payroll, *paylink);
    // The hourglass while the transfer reads and writes; its questions are asked without it.
    {
        const UiBusyScope busy;
        if (!RuvasterEmployee::read(paylink->DBFunctions(), staffCode, transfer.records))
            throw Engine::NotFound(QStringLiteral("Employee record is not found"));
    }
    qint64 number = -1;
    try {
        // After the required-entries box this returns -1 with message unchanged; the user has
        // already been told.
        if (!transfer.RuvasterCreateEmployee(message))
            return -1;
        transfer.askSkills();
        if (!transfer.choosePassword(message))
            return -1;
        // Created after the last question, so it covers the writing alone.
        const UiBusyScope busy;
        number = transfer.write();
    } catch (const Engine::EngineError &error) {
        message = error.message();
        return -1;
    }
    const UiBusyScope busy;
    // Outside the try: the rostering rows are committed by now, so an error here must not be
    // reported as -1, which would say that no employee was made.
    transfer.link();
    message = transfer.report();
    return number;
}

// Takes back the link that a transfer stored on the staff row, leaving the rostering rows alone.
// Without the payroll-link module it does nothing, where TransferEmployee() throws.
void TRuvasterTables::ClearLinkingKey(qint64 staffCode)
{
    TPaylinkTables *paylink = TPaylinkTables::instance();
    if (!paylink)
        return;
    paylink->DBFunctions().SelectValue(QStringLiteral("UPDATE Staff SET LinkingKey = NULL WHERE Code = :Code"), {},
                                       {{QStringLiteral("Code"), staffCode}});
    RuvasterTransfer::refreshShown("TStaff");
}
