#pragma once

#include "engine/Session.h"

#include <QString>
#include <QStringList>

class MemIniFile;

// Where the data lives, as the location file ("HR_Loc.ini") tells it: the folders of the
// databases, or the database server. Read once at start.
struct LocationSettings
{
    QString HelpDir;
    QString CommonDir;
    QString EmailDir;
    QString CustomDir;
    // The rostering program's database ("RuvasterDir"): its folder, or an ODBC connection text;
    // empty when the rostering link is not connected.
    QString RuvasterDir;
    QString RemoteHost;
    QString RemoteAddress;
    bool RemoteLAN = true;

    // The server login. The password is a secret: it comes from the environment or from a
    // file readable by its owner only, and is never written to a log.
    int serverPort = 5432;
    QString serverDatabase = QStringLiteral("PESAF");
    QString serverUser = QStringLiteral("tovrin");
    QString serverPassword;
    // Where the upgrade leaves its copy of the server database ("BackupDir" of section
    // "Server"); empty: no copy is made.
    QString serverBackupDir;

    // The key that seals stored secrets: "KeyFile" of section "Location", by default beside the
    // location file with the extension ".key".
    QString secretKeyFile;

    QString filePath; // the file these settings were read from

    bool RemoteMode() const { return !RemoteHost.isEmpty() || !RemoteAddress.isEmpty(); }
    Engine::ServerSettings serverSettings() const;
    // In remote mode the databases are named, not found in folders: CommonDir and CustomDir
    // become the server database's name (serverDatabase) once the first session is configured.
    void useRemoteDatabaseName();
};

namespace LocationFile {

// "HR_Loc.ini" for the product code "HR".
QString fileName(const QString &productCode);
// Beside the program first, then the user's configuration folder.
QStringList searchFolders();
// The first folder's file that exists, else the path expected in the first folder.
QString locate(const QString &productCode, const QStringList &folders = searchFolders());

// The settings an INI text gives; productName is the key of the product's database folder.
// Environment values override the server login: PESAF_SERVER_USER, PESAF_SERVER_PASSWORD.
// A Port that is not 1 to 65535 is an Engine::ConversionError naming filePath, the key and the
// value.
LocationSettings parse(const MemIniFile &ini, const QString &productName, const QString &filePath = QString());
// Reads the file; throws Engine::NotFound with "(C16) Sorry! There is no <path> file" when it
// is missing.
LocationSettings read(const QString &path, const QString &productName);

} // namespace LocationFile

