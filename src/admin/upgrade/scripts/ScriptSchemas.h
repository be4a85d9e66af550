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
QStringList v4_8_0Schema();
QStringList v4_10_0Schema();
QStringList v5_0_0Schema();
QStringList v5_1_0Schema();
QStringList v5_5_0Schema();
QStringList v5_6_0Schema();
// The columns 5.5.0 drops, for the layouts before it.
QStringList v5_5_0Drops();

// Whether 5.5.0 gives the table its creation stamp, by its name.
bool takesCreationStamp(const QString &table);
// 5.5.0's creation stamps: every table of the product folder that takes one and lacks it.
void addCreationStamps();

// Every employee's full name rebuilt from surname, first name and title (4.6.0, again in 5.0.0).
QString staffFullNamesSql();

} // namespace Upgrade
