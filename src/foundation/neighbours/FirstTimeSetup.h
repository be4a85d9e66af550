#pragma once

#include "shared/LocationFile.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace Engine {
class Session;
}

// What the security module's start-up needs of the administration subsystem's first-time set-up
// and database upgrade, with the least behaviour until that subsystem installs its own.
namespace FirstTimeSetup {

// The delivered table files: the catalogue's tables that the module databases lack are made; an
// existing table is the upgrade's to change.
void ensureSchema(const LocationSettings &settings);

// FirstTimeCommon.InitDatabases: seeds an empty database with the product's primary registration
// row (its options at the program's version), the list headers and Table.DAT rows of the
// catalogue, the key counters at their starting values and the user ADMIN. ADMIN's first
// password comes from "FirstTime"/"AdminPassword" of the location file or PESAF_ADMIN_PASSWORD,
// else from askPassword; it is stored only as a password hash. Failures are reported through
// CallError; true on success.
bool InitDatabases(const LocationSettings &settings, const std::function<void(const QString &)> &progress);

// ADMIN's first password: "FirstTime"/"AdminPassword" of the location file, else
// PESAF_ADMIN_PASSWORD, else what askPassword gives; empty when none was given. Never logged.
QString firstPassword(const LocationSettings &settings);

// The rows the installation delivers in the common database: the list headers and Table.DAT
// rows of the catalogue's code lists, the entries the rules know by code and every key counter
// at its starting value. Replaces rows of the same keys; then the items the subsystems deliver
// (deliveredItems). Throws on a failure. The session must hold DBCommon.
void writeDeliveredRows(Engine::Session &session);

// What other subsystems deliver with the installation (the e-mail merge templates of the report
// library), written by writeDeliveredRows in the order added; each is given the set-up's session.
using DeliveredItems = std::function<void(Engine::Session &session)>;
void addDeliveredItems(const QString &name, DeliveredItems write); // a second add of a name replaces it

// Asks the administrator for ADMIN's first password (twice, not blank); empty when cancelled.
// The program installs its window; the default asks nothing.
std::function<QString()> &askPassword();

// The administration subsystem's own set-up and upgrade, installed at start-up; while none is
// installed the stand-ins here run.
using InitDatabasesRoutine = std::function<bool(const LocationSettings &, const std::function<void(const QString &)> &)>;
using UpgradeRoutine = std::function<bool(quint16, quint16, quint16, quint16, quint16, quint16, quint16, quint16)>;
InitDatabasesRoutine &installedInitDatabases();
UpgradeRoutine &installedUpgradeDatabase();

// UpgradeDatabase: runs the due upgrade steps; true on failure. There are none yet.
bool UpgradeDatabase(quint16 major, quint16 minor, quint16 release, quint16 build, quint16 storedMajor,
                     quint16 storedMinor, quint16 storedRelease, quint16 storedBuild);

// The key counters' starting values.
qint64 counterStart(int counterCode);

} // namespace FirstTimeSetup
