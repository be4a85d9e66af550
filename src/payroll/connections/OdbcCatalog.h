#pragma once

#include <QStringList>

// The machine's ODBC configuration as the driver manager reports it, read afresh at every call
// so that a data source created a moment ago is seen.
namespace OdbcCatalog {

QStringList DataSources();
QStringList Drivers();

} // namespace OdbcCatalog

namespace PayrollConnection {

// Whether the name is among the data sources / installed drivers (letter case ignored, as the
// driver manager does).
bool DataSourceExists(const QString &name);
bool DriverListed(const QString &name);

} // namespace PayrollConnection
