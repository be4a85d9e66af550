/*
 * Sends the ODBC driver manager to a temporary folder through process-wide environment variables
 * and writes its two ini files there; the static helpers also give tests plain file writing and
 * reading.
 */
#include "OdbcSandbox.h"

#include <QFile>

namespace {

const QByteArray sqliteDriverFile = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
const QByteArray postgresDriverFile = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

} // namespace

OdbcSandbox::OdbcSandbox()
{
    qputenv("ODBCSYSINI", m_folder.path().toLocal8Bit());
    qputenv("ODBCINI", odbcIni().toLocal8Bit());
    writeFile(odbcInstIni(), "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" + sqliteDriverFile + "\nSetup="
                                 + sqliteDriverFile + "\n\n[PostgreSQL Unicode]\nDriver=" + postgresDriverFile + "\n");
    setDataSources();
}

void OdbcSandbox::setDataSources(const QByteArray &text) const
{
    writeFile(odbcIni(), text);
}

// WriteOnly truncates, so the earlier content is replaced whole.
void OdbcSandbox::writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// A file that cannot be opened reads as empty.
QByteArray OdbcSandbox::fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
