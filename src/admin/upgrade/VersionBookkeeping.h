#pragma once

#include <QString>

// The numbered bookkeeping of a version script: table Upgrade holds one row per version with
// the last numbered statement that worked, the failures met and whether the version is done.
void BeginUpgradeVersion(const QString &version);
void EndUpgradeVersion(const QString &version);

namespace Upgrade {

// The upgrade driver's record of whole items, in the same rows: an item is finished when its
// version's row is marked Upgraded.
bool itemFinished(const QString &version);
void markItemFinished(const QString &version);
// Appends kept error lines to the version's row, making the row when a rolled-back item took it.
void writeErrorLines(const QString &version, const QStringList &lines);

} // namespace Upgrade
