#include "LocationFile.h"

#include "MemIniFile.h"

#include "engine/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Location files written on older installations are in the ANSI code page.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// A secret kept in a file counts only when no one but its owner can read the file.
QString readSecretFile(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QFile file(path);
    const QFileDevice::Permissions open = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if ((file.permissions() & open) != 0) {
        qWarning("The server password file %s is readable by others and is ignored", qPrintable(path));
        return QString();
    }
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

Engine::ServerSettings LocationSettings::serverSettings() const
{
    Engine::ServerSettings server;
    server.host = RemoteAddress.isEmpty() ? RemoteHost : RemoteAddress;
    server.port = serverPort;
    server.database = serverDatabase;
    server.user = serverUser;
    server.password = serverPassword;
    return server;
}

void LocationSettings::useRemoteDatabaseName()
{
    if (!RemoteMode())
        return;
    // One name for the server database: the one the login connects to.
    CommonDir = serverDatabase;
    CustomDir = serverDatabase;
}

namespace LocationFile {

QString fileName(const QString &productCode)
{
    return productCode + QStringLiteral("_Loc.ini");
}

QStringList searchFolders()
{
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!config.isEmpty())
        folders << config;
    return folders;
}

QString locate(const QString &productCode, const QStringList &folders)
{
    const QString name = fileName(productCode);
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return folders.isEmpty() ? name : QDir(folders.first()).filePath(name);
}

LocationSettings parse(const MemIniFile &ini, const QString &productName)
{
    const QString location = QStringLiteral("Location");
    const QString server = QStringLiteral("Server");
    LocationSettings settings;
    settings.HelpDir = ini.readString(location, QStringLiteral("HelpFiles"));
    settings.CommonDir = ini.readString(location, QStringLiteral("Common"));
    settings.EmailDir = ini.readString(location, QStringLiteral("Email"), settings.CommonDir);
    settings.CustomDir = ini.readString(location, productName, settings.CommonDir);
    settings.RemoteHost = ini.readString(server, QStringLiteral("RemoteHost"));
    settings.RemoteAddress = ini.readString(server, QStringLiteral("RemoteAddress"));
    settings.RemoteLAN = ini.readBool(server, QStringLiteral("RemoteLAN"), true);
    settings.secretKeyFile = ini.readString(location, QStringLiteral("KeyFile"));

    settings.serverPort = int(ini.readInteger(server, QStringLiteral("Port"), settings.serverPort));
    settings.serverDatabase = ini.readString(server, QStringLiteral("Database"), settings.serverDatabase);
    settings.serverUser = qEnvironmentVariable("PESAF_SERVER_USER",
                                               ini.readString(server, QStringLiteral("User"), settings.serverUser));
    settings.serverPassword = qEnvironmentVariable(
        "PESAF_SERVER_PASSWORD", readSecretFile(ini.readString(server, QStringLiteral("PasswordFile"))));
    return settings;
}

LocationSettings read(const QString &path, const QString &productName)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Engine::NotFound(QStringLiteral("(C16) Sorry! There is no %1 file").arg(QDir::toNativeSeparators(path)));
    MemIniFile ini;
    ini.setText(decodeText(file.readAll()));
    LocationSettings settings = parse(ini, productName);
    settings.filePath = path;
    if (settings.secretKeyFile.isEmpty()) {
        const QFileInfo info(path);
        settings.secretKeyFile = info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".key"));
    }
    return settings;
}

} // namespace LocationFile

