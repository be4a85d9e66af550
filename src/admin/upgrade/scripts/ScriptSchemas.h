#pragma once

#include <QStringList>

// The schema statements of the version scripts, for the layouts of older versions.
namespace Upgrade {

QStringList v3_6_18Schema();
QStringList v4_0_0Schema();

} // namespace Upgrade
