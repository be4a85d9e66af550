#pragma once

#include "shared/LocationFile.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace Engine {
class Database;
class Session;
class Table;
}

// The first-time set-up of a new database: the product's registration row with its options
// store, a first company and a sample supplier with addresses, phones and two contacts, the key
// counters' starting values, the first user ADMIN with every right, the first location and the
// import definitions of outside programs.
//
// Everything is written in one transaction on each data file: a failing stage leaves nothing
// behind, so a database is either ready for its first log-in or still new.
namespace FirstTimeCommon {

struct SetUp
{
    Engine::Database *security = nullptr; // Registration, User
    Engine::Database *common = nullptr;   // Company, Contact, Address, Phone, TableCode, ImportDefinition
    Engine::Database *custom = nullptr;   // Location
    QString adminPassword;                // ADMIN's first password, from the settings or asked
    QString programFolder;                // the import definitions' files are in its "Import" folder
    std::function<void(const QString &)> progress; // the first-time window's status text
    // The rows the installation delivers (list headers, counters, descriptions), written first
    // inside the same transactions; may throw.
    std::function<void()> deliveredRows = nullptr;
    Engine::Database *email = nullptr; // the alert defaults, when the e-mail folder is there
};

// The program's set-up in place of the security module's stand-in: InitDatabases on the data
// the location settings name, with ADMIN's first password from the settings or asked in the
// first-password window. Called once at start-up.
void install();
bool InitDatabasesAt(const LocationSettings &settings, const std::function<void(const QString &)> &progress);
// The delivered rows of a new database: the installation's own (FirstTimeSetup::writeDeliveredRows
// on the session), then those the upgrade scripts seed, into the set-up's databases.
void writeDeliveredRows(Engine::Session &session, const SetUp &setUp);

// Runs PopulateTables; an exception is reported as "(39) " + message. True when the database
// was seeded without errors. An empty ADMIN password fails before anything is written.
bool InitDatabases(const SetUp &setUp);
// The stages in order; errors are the failed stages ("Type1: ", "Type2: ", "Type3:" + file).
bool PopulateTables(const SetUp &setUp, QStringList &errors);
// Closes the table, names it and opens it; false when it cannot be opened.
bool OpenTableFile(Engine::Table &table, const QString &fileName);
// Edits the current row, sets the column and posts; a failure is reported, never thrown.
void AssignCodeWrite(Engine::Table &table, qint64 value, const QString &columnName);
// The program's version, "major.minor.release.build".
QString GetExeVersion();

} // namespace FirstTimeCommon

namespace FirstTimeCustom {

// Stages 8 and 9: location 1 and the import definitions, on the product database.
void FirstTime(Engine::Table &table, QStringList &errors, const FirstTimeCommon::SetUp &setUp);
// Counters 301-316 (310 starts at 1) and 821-836 at 0.
void AssignTableCodes(Engine::Table &codes);

} // namespace FirstTimeCustom
