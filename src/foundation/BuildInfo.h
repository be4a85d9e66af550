#pragma once

#include <QString>
#include <QtGlobal>

namespace TovrinCommon {

// The program's version as major, minor, release and build (the project version the program was
// built from).
void GetBuildInfo(quint16 &major, quint16 &minor, quint16 &release, quint16 &build);
// The four numbers joined by ".", as the options store keeps the database's version.
QString BuildVersionText();

} // namespace TovrinCommon
