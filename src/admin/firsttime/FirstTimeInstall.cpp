// The program's first-time set-up, installed over the security module's stand-in.

#include "FirstPasswordDialog.h"
#include "FirstTime.h"

#include "admin/upgrade/UpgradeBaseline.h"

#include "engine/Session.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/FirstTimeSetup.h"
#include "shared/ModuleSessions.h"

#include <QApplication>
#include <QFileInfo>

namespace FirstTimeCommon {

namespace {

// These three must be configured before the set-up can start. DBEmail is missing here because it
// is optional and InitDatabasesAt adds it separately.
const char *const setUpDatabases[] = {"DBSecurity", "DBCommon", "DBCustom"};

} // namespace

void writeDeliveredRows(Engine::Session &session, const SetUp &setUp)
{
    FirstTimeSetup::writeDeliveredRows(session);
    // The rows the upgrade scripts seed come after the installation's own, where their keys are
    // free.
    UpgradeBaseline::writeDeliveredRows([&](const QString &home) -> Engine::Database * {
        if (home == QLatin1String("DBSecurity"))
            return setUp.security;
        if (home == QLatin1String("DBCommon"))
            return setUp.common;
        // Null when InitDatabasesAt configured no e-mail database, so the caller of this lookup
        // gets a null pointer for that home.
        if (home == QLatin1String("DBEmail"))
            return setUp.email;
        return setUp.custom; // the product folder holds the payroll link's tables too
    });
}

bool InitDatabasesAt(const LocationSettings &settings, const std::function<void(const QString &)> &progress)
{
    // Everything from opening the session to seeding sits in this block, so an exception in any of
    // these steps ends as one "(39) " report and a false result instead of reaching start-up.
    try {
        Engine::Session session(QStringLiteral("sesInit"));
        for (const char *name : setUpDatabases) {
            const QString database = QLatin1String(name);
            ModuleSessions::configure(session, settings, database, ModuleSessions::folderOf(settings, database),
                                      ModuleSessions::StandardLockRetries);
        }
        SetUp setUp;
        setUp.security = session.databaseByName(QStringLiteral("DBSecurity"));
        setUp.common = session.databaseByName(QStringLiteral("DBCommon"));
        setUp.custom = session.databaseByName(QStringLiteral("DBCustom"));
        setUp.adminPassword = FirstTimeSetup::firstPassword(settings);
        // applicationDirPath needs a running application object; without one the folder stays
        // empty.
        setUp.programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
        setUp.progress = progress;
        const QString emailFolder = ModuleSessions::folderOf(settings, QStringLiteral("DBEmail"));
        // In remote mode the folder is not looked for on this computer. Otherwise it has to be
        // named and exist as a directory: an empty name leaves setUp.email null and the set-up
        // goes on without the alert defaults.
        if (settings.RemoteMode() || (!emailFolder.isEmpty() && QFileInfo(emailFolder).isDir())) {
            ModuleSessions::configure(session, settings, QStringLiteral("DBEmail"), emailFolder,
                                      ModuleSessions::StandardLockRetries);
            setUp.email = session.databaseByName(QStringLiteral("DBEmail"));
        }
        // Session and set-up are captured by reference, so both must outlive the InitDatabases
        // call that runs this. The capture also means the function sees setUp.email as it was
        // settled above.
        setUp.deliveredRows = [&session, &setUp] { writeDeliveredRows(session, setUp); };
        const bool seeded = InitDatabases(setUp);
        setUp.adminPassword.fill(QLatin1Char(' '));
        return seeded;
    } catch (...) {
        TovrinCommon::CallError(QStringLiteral("(39) ") + TovrinCommon::exceptionMessage(std::current_exception()));
        return false;
    }
}

void install()
{
    FirstTimeSetup::installedInitDatabases() = InitDatabasesAt;
    // Without widgets (a test, a server start) nobody can be asked: the setting must give it.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        FirstTimeSetup::askPassword() = [] { return FirstPasswordDialog::ask(); };
}

} // namespace FirstTimeCommon
