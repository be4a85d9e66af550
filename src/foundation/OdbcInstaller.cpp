/*
 * Creates an ODBC data source for a driver that is already registered in odbcinst.ini. The
 * attribute list is first split into pairs without passwords, and both ways of writing work from
 * those pairs. A driver whose set-up library exports ConfigDSN is configured through the
 * installer; for the others the entries are written to odbc.ini directly. A refusal with an
 * explanation from the installer becomes an exception, which InstallODBCDriver catches and reports
 * unless silent.
 */
#include "OdbcInstaller.h"

#include "ErrorReport.h"

#include "engine/Errors.h"

#include <QList>
#include <QPair>

#include <odbcinst.h>

#include <dlfcn.h>

namespace TovrinCommon {

namespace {

// Blanks around the key and its case do not matter, so " pwd " is recognised as well.
bool isPasswordKey(const QString &key)
{
    const QString name = key.trimmed();
    return name.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

// Reverse of odbcAttributes: the single pair DSN, Pay becomes "DSN=Pay", a zero for the item and
// another for the end of the list.
QByteArray attributeList(const QList<QPair<QString, QString>> &pairs)
{
    QByteArray list;
    for (const auto &pair : pairs) {
        list += (pair.first + QLatin1Char('=') + pair.second).toUtf8();
        list += '\0';
    }
    list += '\0';
    return list;
}

// What the installer says of its last refusal; empty when it says nothing.
QString installerError()
{
    DWORD code = 0;
    char message[SQL_MAX_MESSAGE_LENGTH] = {};
    WORD length = 0;
    QStringList texts;
    // The installer numbers its error records from 1 to 8; the first number without one ends the
    // loop.
    for (WORD i = 1; i <= 8; ++i) {
        if (SQLInstallerError(i, &code, message, sizeof message, &length) != SQL_SUCCESS)
            break;
        texts << QString::fromUtf8(message, length);
    }
    return texts.join(QLatin1Char('\n'));
}

// A driver without a set-up library cannot configure a data source itself; the installer's
// profile calls write it.
bool writeProfile(const QString &driverName, const QList<QPair<QString, QString>> &pairs)
{
    QString dsn;
    for (const auto &pair : pairs) {
        if (pair.first.trimmed().compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0)
            dsn = pair.second.trimmed();
    }
    // The DSN names the section in odbc.ini, so without it nothing is written. If the attribute
    // occurs twice, the last one counts.
    if (dsn.isEmpty())
        return false;
    const QByteArray name = dsn.toUtf8();
    // Has to come before the keys: registering the name replaces an existing section, which would
    // drop keys written earlier.
    if (!SQLWriteDSNToIni(name.constData(), driverName.toUtf8().constData()))
        return false;
    // The DSN is the section's name and not a key inside it.
    for (const auto &pair : pairs) {
        if (pair.first.trimmed().compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0)
            continue;
        if (!SQLWritePrivateProfileString(name.constData(), pair.first.trimmed().toUtf8().constData(),
                                          pair.second.toUtf8().constData(), "odbc.ini"))
            return false;
    }
    return true;
}

// Reads one entry of the driver's section; a missing entry and an empty one both give an empty
// result.
QByteArray driverSetting(const QString &driverName, const char *key)
{
    char value[1024] = {};
    const int length = SQLGetPrivateProfileString(driverName.toUtf8().constData(), key, "", value, sizeof value,
                                                  "odbcinst.ini");
    return length > 0 ? QByteArray(value) : QByteArray();
}

// Whether the driver names a set-up library that can configure a data source. Some drivers
// name themselves as set-up library without having the configuration entry point.
bool hasSetupLibrary(const QString &driverName)
{
    const QByteArray setup = driverSetting(driverName, "Setup");
    if (setup.isEmpty())
        return false;
    // Loaded only to look for the entry point and closed again before returning; RTLD_LOCAL keeps
    // its symbols from serving other libraries.
    void *library = dlopen(setup.constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return false;
    const bool configures = dlsym(library, "ConfigDSN") != nullptr;
    dlclose(library);
    return configures;
}

} // namespace

QList<QPair<QString, QString>> odbcAttributes(const QByteArray &attributes)
{
    QList<QPair<QString, QString>> pairs;
    // The closing zeros produce empty items, which are skipped. "DSN=Pay", "PWD=x" and the end of
    // the list give the single pair DSN, Pay.
    for (const QByteArray &item : attributes.split('\0')) {
        if (item.isEmpty())
            continue;
        const QString text = QString::fromUtf8(item);
        // Only the first equals sign divides, so "Opt=a=b" gives the key "Opt" with the value
        // "a=b". An item without one becomes a key with an empty value.
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? text : text.left(equals);
        if (!isPasswordKey(key))
            pairs.append({key, equals < 0 ? QString() : text.mid(equals + 1)});
    }
    return pairs;
}

int InstallODBCDriver(const QString &driverName, const QByteArray &attributes, bool silent)
{
    int result = 0;
    try {
        const QList<QPair<QString, QString>> pairs = odbcAttributes(attributes);
        // Checked first, so an unknown driver gets a clear message and no data source is written
        // for it.
        if (driverSetting(driverName, "Driver").isEmpty())
            throw Engine::EngineError(QStringLiteral("The ODBC driver \"%1\" is not installed").arg(driverName));
        if (hasSetupLibrary(driverName)) {
            const QByteArray list = attributeList(pairs);
            result = SQLConfigDataSource(nullptr, ODBC_ADD_DSN, driverName.toUtf8().constData(), list.constData());
        } else {
            result = writeProfile(driverName, pairs) ? 1 : 0;
        }
        // The call's result is the answer; only a refusal the installer explains is an error.
        if (!result) {
            // A refusal without any installer text returns 0 with no report, even when silent is
            // false.
            if (const QString error = installerError(); !error.isEmpty())
                throw Engine::EngineError(error);
        }
    } catch (...) {
        result = 0;
        if (!silent)
            CallError(routineErrorText(QStringLiteral("TovrinCommon.InstallODBCDriver"),
                                       exceptionMessage(std::current_exception())));
    }
    return result;
}

} // namespace TovrinCommon
