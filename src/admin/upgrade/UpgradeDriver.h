#pragma once

#include "UpgradeItems.h"

#include <QString>
#include <QtGlobal>

struct LocationSettings;

namespace FirstTimeCustom {

// Brings the database stamped with the stored version up to the program's: true when it was
// refused (nothing changed), false when every due item is done. A failing item is rolled back,
// its error lines kept in table Upgrade, and the exception reaches the caller; the next run
// starts at the first unfinished item.
bool UpgradeDatabase(quint16 major, quint16 minor, quint16 release);
bool UpgradeDatabaseAt(const LocationSettings &settings, const Upgrade::Version &stored,
                       const Upgrade::Version &program);

// The driver's check list: false builds it, true ticks the next line (checking the tables first,
// once).
void UpgradeProgress(bool tick);

// Puts the upgrade behind the security module's version check, with its window.
void installUpgrade();

} // namespace FirstTimeCustom
