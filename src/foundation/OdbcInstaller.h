#pragma once

#include <QByteArray>
#include <QString>

// Creates ODBC data sources through unixODBC's installer library.
namespace TovrinCommon {

// Adds a data source for the driver from the attributes (name=value pairs, each ended by a zero
// character, the list by a second one). A password attribute ("PWD", "Password") is left out:
// it is never written to odbc.ini, the payroll link passes it when it connects. Returns non-zero
// when the data source was created; a failure is reported unless silent and gives 0.
int InstallODBCDriver(const QString &driverName, const QByteArray &attributes, bool silent);

// The attributes as pairs, without the password ones (what InstallODBCDriver writes).
QList<QPair<QString, QString>> odbcAttributes(const QByteArray &attributes);

} // namespace TovrinCommon
