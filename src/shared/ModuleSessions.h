#pragma once

#include "LocationFile.h"

#include <memory>

// The sessions and databases of the data modules, configured the same way from the location
// settings.
namespace ModuleSessions {

constexpr int StandardLockRetries = 5;
constexpr int LongLockRetries = 15; // payroll-link, upgrade and shared-library sessions
constexpr int LockWaitMilliseconds = 100;

// The session name of a module database (DBCommon -> sesDBCommon) and its folder in local mode;
// an unknown database name gives empty texts.
QString sessionNameOf(const QString &databaseName);
QString folderOf(const LocationSettings &settings, const QString &databaseName);
int lockRetriesOf(const QString &sessionName);

// Private folder, lock retries and wait, local folder or server: everything a module's session
// needs before its database is connected. The database is added, not opened.
void configure(Engine::Session &session, const LocationSettings &settings, const QString &databaseName,
               const QString &folder, int lockRetries);
std::unique_ptr<Engine::Session> create(const LocationSettings &settings, const QString &databaseName);

// The session of queries and tables that name none ("Default"), given the mode and server of
// the first module that asks, once per run; later calls return it unchanged.
Engine::Session &defaultSession(const LocationSettings &settings);
bool defaultSessionConfigured();

} // namespace ModuleSessions
