// The program's first-time set-up, installed over the security module's stand-in.

#include "FirstPasswordDialog.h"
#include "FirstTime.h"

#include "engine/Session.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/FirstTimeSetup.h"
#include "shared/ModuleSessions.h"

#include <QApplication>

namespace FirstTimeCommon {

namespace {

const char *const setUpDatabases[] = {"DBSecurity", "DBCommon", "DBCustom"};

} // namespace

bool InitDatabasesAt(const LocationSettings &settings, const std::function<void(const QString &)> &progress)
{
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
        setUp.programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
        setUp.progress = progress;
        setUp.deliveredRows = [&session] { FirstTimeSetup::writeDeliveredRows(session); };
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
