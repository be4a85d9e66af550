#pragma once

#include <QString>

// A data-link file (".UDL"): "[oledb]", ";" comments and one initialisation string. Read as
// UTF-16LE after its byte-order mark, else as UTF-8.
namespace DataLinkFile {

// The initialisation string of the file; an unreadable file or one without a string raises an
// EngineError naming it.
QString InitString(const QString &fileName);

// The ODBC connection text the initialisation string stands for: for the ODBC provider
// (MSDASQL) its extended properties, or its data source, user and password; for any other
// provider the string itself.
QString OdbcText(const QString &initString);

} // namespace DataLinkFile
