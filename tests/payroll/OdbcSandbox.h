#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// The driver manager pointed at files of the test's own (never the machine's): the SQLite and
// PostgreSQL drivers, and an odbc.ini that starts empty. Make it before the first ODBC call.
class OdbcSandbox
{
public:
    OdbcSandbox();

    QString odbcIni() const { return m_folder.filePath(QStringLiteral("odbc.ini")); }
    QString odbcInstIni() const { return m_folder.filePath(QStringLiteral("odbcinst.ini")); }
    // Replaces the data sources.
    void setDataSources(const QByteArray &text = {}) const;

    static void writeFile(const QString &path, const QByteArray &text);
    static QByteArray fileText(const QString &path);

private:
    QTemporaryDir m_folder;
};
