#pragma once

#include <QStringList>

// The schema statements of the version scripts, for the layouts of older versions.
namespace Upgrade {

QStringList v3_6_18Schema();
QStringList v4_0_0Schema();
QStringList v4_1_0Schema();
QStringList v4_2_0Schema();
QStringList v4_3_0Schema();
QStringList v4_4_0Schema();
QStringList v4_5_0Schema();
QStringList v4_6_0Schema();
QStringList v4_7_0Schema();

} // namespace Upgrade
