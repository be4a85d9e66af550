#pragma once

#include <QList>
#include <QPair>
#include <QString>

// ODBC connection texts ("KEY=value;KEY={value}") built and read without letting a value's ";"
// or braces change what the text says.
namespace OdbcConnectionText {

using Attributes = QList<QPair<QString, QString>>;

// The value as it may stand in a connection text: braced (closing braces doubled) when it holds
// ";", "{", "}", "=" or surrounding blanks, else as it is.
QString quoted(const QString &value);
QString compose(const Attributes &attributes);
// Reads a connection text; braced values come back without their braces.
Attributes parse(const QString &text);
// The same for an OLE DB initialisation string, whose values may stand in double or single
// quotes (a quote doubled inside them); other values lose their surrounding blanks.
Attributes parseInitString(const QString &text);

// "DSN=..;UID=..;PWD=.." with the user and password only when given.
QString forDataSource(const QString &dataSource, const QString &userName = {}, const QString &password = {},
                      bool useCredentials = false);

// The database name that makes Qt's ODBC driver connect with exactly this text (it puts "DSN="
// in front of a text that names no driver or server). A text it would read as a file data
// source is refused with an EngineError.
QString qtDatabaseName(const QString &connectionText);

} // namespace OdbcConnectionText
