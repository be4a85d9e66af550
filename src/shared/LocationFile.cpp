/*
 * Finds the location file, reads it and turns it into the settings that tell where the data lives.
 * The usual path is locate for the path, then read, which decodes the text, loads it into a
 * MemIniFile, lets parse pick out the values and fills in what depends on the file's own path.
 * Login values from the environment win over those in the file, and a password may come from a
 * separate file that must pass several checks. A bad port or a location file that cannot be opened
 * throws, while a refused password file only logs a warning and leaves that password empty.
 */
#include "LocationFile.h"

#include "MemIniFile.h"

#include "engine/Errors.h"
#include "engine/Excerpt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The result must be stored as a QString before hasError is asked: decode converts only when
    // its result is turned into a string, so with auto the error would not be known yet. Latin-1
    // accepts every byte, so the fallback cannot fail.
    const QString text = utf8.decode(bytes);
    // Location files written on older installations are in the ANSI code page.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// A password file holds one line; anything larger is not one.
constexpr qint64 maximumSecretFileSize = 64 * 1024;

// A secret kept in a file counts only when the file is a regular file of a password's size that
// no one but its owner can read. It is opened without waiting, so that a FIFO or a device named
// by mistake cannot hold up the start, and checked once open, so that the file checked is the
// file read.
QString readSecretFile(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QString();
    QFile file;
    // From here the QFile owns the descriptor and closes it on each later return; only when open
    // fails does it have to be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QString();
    }
    struct stat status = {};
    const char *refusal = nullptr;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        refusal = "is not a regular file";
    else if (status.st_size > maximumSecretFileSize)
        refusal = "is too large for a password";
    else if ((status.st_mode & (S_IRGRP | S_IROTH)) != 0)
        refusal = "is readable by others";
    if (refusal) {
        qWarning("The server password file %s %s and is ignored", qPrintable(path), refusal);
        return QString();
    }
    // Trimming removes the line end an editor leaves, and also any blanks at either end of the
    // password.
    return QString::fromUtf8(file.read(maximumSecretFileSize)).trimmed();
}

// A port is 1 to 65535; anything else written for it is an error, never a silent default.
int readPort(const MemIniFile &ini, const QString &section, const QString &filePath, int defaultPort)
{
    const QString key = QStringLiteral("Port");
    const QString text = ini.readString(section, key).trimmed();
    if (text.isEmpty())
        return defaultPort;
    // The default of 0 lies outside the range, so text that is not a number, such as "abc", fails
    // the same test as 70000. A "$" prefix means hexadecimal here too: "$1538" is port 5432.
    const qint64 port = ini.readInteger(section, key, 0);
    if (port < 1 || port > 65535) {
        const QString file = filePath.isEmpty() ? QStringLiteral("the location file") : QDir::toNativeSeparators(filePath);
        throw Engine::ConversionError(QStringLiteral("%1: [%2] %3=%4 is not a port number from 1 to 65535")
                                          .arg(file, section, key, Engine::excerpt(text)));
    }
    return int(port);
}

} // namespace

Engine::ServerSettings LocationSettings::serverSettings() const
{
    Engine::ServerSettings server;
    // The address wins when both are given; the host name is used only if there is no address.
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
    // The program's folder can be asked for only once the application object exists; without it
    // just the configuration folder is searched.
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
    // Nothing was found, so the path returned need not exist; read then reports it by name.
    // Without folders it is the bare file name, relative to the working directory.
    return folders.isEmpty() ? name : QDir(folders.first()).filePath(name);
}

LocationSettings parse(const MemIniFile &ini, const QString &productName, const QString &filePath)
{
    const QString location = QStringLiteral("Location");
    const QString server = QStringLiteral("Server");
    LocationSettings settings;
    settings.HelpDir = ini.readString(location, QStringLiteral("HelpFiles"));
    settings.CommonDir = ini.readString(location, QStringLiteral("Common"));
    // Common must be read before these two because it is their default. The default serves only a
    // missing key: a line "Email=" with nothing after it gives an empty folder, not the common
    // one.
    settings.EmailDir = ini.readString(location, QStringLiteral("Email"), settings.CommonDir);
    settings.CustomDir = ini.readString(location, productName, settings.CommonDir);
    settings.RuvasterDir = ini.readString(location, QStringLiteral("RuvasterDir"));
    settings.RemoteHost = ini.readString(server, QStringLiteral("RemoteHost"));
    settings.RemoteAddress = ini.readString(server, QStringLiteral("RemoteAddress"));
    settings.RemoteLAN = ini.readBool(server, QStringLiteral("RemoteLAN"), true);
    settings.secretKeyFile = ini.readString(location, QStringLiteral("KeyFile"));

    settings.serverPort = readPort(ini, server, filePath, settings.serverPort);
    settings.serverDatabase = ini.readString(server, QStringLiteral("Database"), settings.serverDatabase);
    // The environment wins whenever the variable exists, even if it is empty; the file's value is
    // used only when the variable is not set.
    settings.serverUser = qEnvironmentVariable("PESAF_SERVER_USER",
                                               ini.readString(server, QStringLiteral("User"), settings.serverUser));
    settings.serverBackupDir = ini.readString(server, QStringLiteral("BackupDir"));
    // The default is worked out before the environment is asked, so the password file is opened
    // and checked, and a warning may be logged, even when the variable supplies the password.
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
    LocationSettings settings = parse(ini, productName, path);
    settings.filePath = path;
    if (settings.secretKeyFile.isEmpty()) {
        const QFileInfo info(path);
        // For "HR_Loc.ini" this gives "HR_Loc.key" as an absolute path in the same folder. A
        // KeyFile given in the file is kept exactly as written.
        settings.secretKeyFile = info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".key"));
    }
    return settings;
}

} // namespace LocationFile

