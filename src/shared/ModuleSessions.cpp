/*
 * Builds engine sessions for the module databases from one LocationSettings. A fixed table turns a
 * database name into a session name and a folder setting; create looks both up, makes the session
 * and passes it to configure, which sets the lock handling and adds the database for local or
 * remote use. Apart from these, one shared "Default" session is made on first request and kept in
 * a static slot.
 */
#include "ModuleSessions.h"

#include "engine/Database.h"
#include "engine/Errors.h"

#include <QDir>

namespace {

// One row per module database. The folder is a pointer to a LocationSettings member, so the table
// holds no path itself and the path is read from whichever settings object the caller passes.
struct ModuleDatabase
{
    const char *database;
    const char *session;
    QString LocationSettings::*folder;
};

const ModuleDatabase moduleDatabases[] = {
    {"DBSecurity", "sesDBSecurity", &LocationSettings::CommonDir},
    {"DBCommon", "sesDBCommon", &LocationSettings::CommonDir},
    {"DBCustom", "sesDBCustom", &LocationSettings::CustomDir},
    {"DBEmail", "sesDBEmail", &LocationSettings::EmailDir},
    {"DBPayLink", "sesDBPaylink", &LocationSettings::CustomDir},
};

// Finds the row without regard to case, so "dbcommon" finds DBCommon; nullptr tells the callers
// that the name is unknown.
const ModuleDatabase *moduleDatabase(const QString &databaseName)
{
    for (const ModuleDatabase &entry : moduleDatabases)
        if (databaseName.compare(QLatin1String(entry.database), Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

} // namespace

namespace ModuleSessions {

QString sessionNameOf(const QString &databaseName)
{
    const ModuleDatabase *entry = moduleDatabase(databaseName);
    return entry ? QLatin1String(entry->session) : QString();
}

QString folderOf(const LocationSettings &settings, const QString &databaseName)
{
    const ModuleDatabase *entry = moduleDatabase(databaseName);
    return entry ? settings.*(entry->folder) : QString();
}

// The literal must match the session name in the table's DBPayLink row; if one is renamed alone,
// that session drops from 15 retries to 5.
int lockRetriesOf(const QString &sessionName)
{
    return sessionName.compare(QLatin1String("sesDBPaylink"), Qt::CaseInsensitive) == 0 ? LongLockRetries
                                                                                         : StandardLockRetries;
}

void configure(Engine::Session &session, const LocationSettings &settings, const QString &databaseName,
               const QString &folder, int lockRetries)
{
    // QDir::tempPath normally ends without a slash, so one is added.
    session.setPrivateDir(QDir::tempPath() + QLatin1Char('/'));
    session.setLockRetryCount(lockRetries);
    session.setLockWaitTime(LockWaitMilliseconds);
    if (settings.RemoteMode()) {
        session.setMode(Engine::Session::Mode::Remote);
        session.setServerSettings(settings.serverSettings());
        // Remote mode adds the database by name alone; the folder argument is used only in local
        // mode.
        session.addDatabase(databaseName);
    } else {
        session.setMode(Engine::Session::Mode::Local);
        session.addDatabase(databaseName, folder);
    }
}

// The caller owns the session. For "DBPayLink" the session is named "sesDBPaylink", uses CustomDir
// in local mode and gets 15 lock retries.
std::unique_ptr<Engine::Session> create(const LocationSettings &settings, const QString &databaseName)
{
    // An unknown name gives an empty session name, so the call throws before a session is made.
    const QString sessionName = sessionNameOf(databaseName);
    if (sessionName.isEmpty())
        throw Engine::NotFound(QStringLiteral("Unknown module database %1").arg(databaseName));
    auto session = std::make_unique<Engine::Session>(sessionName);
    configure(*session, settings, databaseName, folderOf(settings, databaseName), lockRetriesOf(sessionName));
    return session;
}

namespace {
// A single static slot lets defaultSession fill the pointer and defaultSessionConfigured test it
// without creating a session.
std::unique_ptr<Engine::Session> &defaultSessionSlot()
{
    static std::unique_ptr<Engine::Session> session;
    return session;
}
} // namespace

// The settings matter only on the call that creates the session. No database is added here, unlike
// in configure, and the returned reference points to an object the static slot owns.
Engine::Session &defaultSession(const LocationSettings &settings)
{
    std::unique_ptr<Engine::Session> &session = defaultSessionSlot();
    if (!session) {
        session = std::make_unique<Engine::Session>(QStringLiteral("Default"));
        session->setPrivateDir(QDir::tempPath() + QLatin1Char('/'));
        session->setLockRetryCount(StandardLockRetries);
        session->setLockWaitTime(LockWaitMilliseconds);
        if (settings.RemoteMode()) {
            session->setMode(Engine::Session::Mode::Remote);
            session->setServerSettings(settings.serverSettings());
        }
    }
    return *session;
}

bool defaultSessionConfigured()
{
    return defaultSessionSlot() != nullptr;
}

} // namespace ModuleSessions
