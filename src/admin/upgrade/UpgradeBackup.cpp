/*
 * Makes the copies to fall back on before an upgrade touches the data. In local mode each
 * database's SQLite file is copied into its own folder; in remote mode pg_dump writes one dump,
 * provided a backup folder is configured. The moment passed in is shared by the whole run and
 * becomes part of each file name. Any failure throws, so the caller does not go on to change data
 * without the copy it asked for.
 */
#include "UpgradeBackup.h"

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "shared/LocationFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>

namespace Upgrade {

namespace {

QString stamp(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

[[noreturn]] void copyFailed(const QString &folder, const QString &reason)
{
    throw Engine::EngineError(QStringLiteral("The database in %1 could not be copied before the upgrade: %2")
                                  .arg(QDir::toNativeSeparators(folder), reason));
}

QString copyFile(Engine::Database &database, const QDateTime &moment)
{
    const QString folder = database.directory();
    // The name depends on the folder and the moment alone: 5 March 2024 at 14:07:09 ends in
    // "-before-upgrade-20240305-140709.sqlite". Two databases in one folder therefore arrive at
    // the same target.
    const QString target = QDir(folder).filePath(QFileInfo(Engine::Connection::dataFileName()).completeBaseName()
                                                 + QStringLiteral("-before-upgrade-") + stamp(moment)
                                                 + QStringLiteral(".sqlite"));
    if (!QFileInfo(folder).isWritable())
        copyFailed(folder, QStringLiteral("the folder cannot be written"));
    if (QFileInfo::exists(target))
        return target; // this run's copy, made a moment ago through another name of the same folder
    database.open();
    QSqlQuery vacuum(database.connection());
    // The file name is ours, but quoted all the same: VACUUM INTO takes no parameter on every version.
    QString literal = target;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    // SQLite refuses VACUUM inside a transaction, so the copy has to be made before the first item
    // opens one. The result is a consistent database file even if others have the source open.
    if (!vacuum.exec(QStringLiteral("VACUUM main INTO '%1'").arg(literal)))
        copyFailed(folder, vacuum.lastError().text());
    return target;
}

QString dumpServer(const LocationSettings &settings, const QDateTime &moment)
{
    const QString folder = settings.serverBackupDir;
    if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable())
        copyFailed(folder, QStringLiteral("the folder is missing or cannot be written"));
    const Engine::ServerSettings server = settings.serverSettings();
    const QString target = QDir(folder).filePath(server.database + QStringLiteral("-before-upgrade-") + stamp(moment)
                                                 + QStringLiteral(".dump"));
    QProcess dump;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), server.password); // never on the command line
    dump.setProcessEnvironment(environment);
    dump.start(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--file=") + target,
                                           QStringLiteral("--host=") + server.host,
                                           QStringLiteral("--port=") + QString::number(server.port),
                                           QStringLiteral("--username=") + server.user,
                                           QStringLiteral("--dbname=") + server.database});
    // The wait has no time limit, since a large database may take long to dump. A start failure, a
    // crash and a non-zero exit code all count as failed; pg_dump's own error text is reported
    // except when it never started.
    if (!dump.waitForFinished(-1) || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
        copyFailed(folder, dump.error() == QProcess::FailedToStart
                               ? QStringLiteral("pg_dump could not be started")
                               : QString::fromLocal8Bit(dump.readAllStandardError()).trimmed());
    return target;
}

} // namespace

QStringList backUp(const QList<Engine::Database *> &databases, const LocationSettings &settings,
                   const QDateTime &moment)
{
    QStringList copies;
    if (settings.RemoteMode()) {
        // Without a backup folder the list comes back empty and the upgrade goes on with no dump.
        if (!settings.serverBackupDir.isEmpty())
            copies << dumpServer(settings, moment);
        return copies;
    }
    for (Engine::Database *database : databases) {
        const QString copy = copyFile(*database, moment);
        // A copy shared by two databases is listed once.
        if (!copies.contains(copy))
            copies << copy;
    }
    return copies;
}

} // namespace Upgrade
