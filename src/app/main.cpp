#include "LoadingForm.h"
#include "MainShell.h"

#include "foundation/DatabaseStart.h"
#include "foundation/ErrorReport.h"
#include "foundation/QtUiServices.h"
#include "toolkit/ErrorReport.h"
#include "toolkit/GridSettings.h"
#include "shared/LocationFile.h"
#include "platform/InstanceManager.h"

#include "engine/Errors.h"
#include "engine/Schema.h"
#include "engine/Table.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString productCode = QStringLiteral("HR");
const QString productName = QStringLiteral("Dunsvale");

QString defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/data");
}

// On a first start there is no location file yet: one is written in the user's configuration
// folder that keeps every database in the default data folder.
LocationSettings firstStartSettings(const QString &path)
{
    const QString folder = defaultDataFolder();
    if (!QDir().mkpath(folder) || !QDir().mkpath(QFileInfo(path).absolutePath()))
        throw Engine::EngineError(QStringLiteral("The data folder %1 cannot be created.").arg(folder));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw Engine::EngineError(QStringLiteral("The location file %1 cannot be written.").arg(path));
    file.write(DatabaseStart::locationFileText(folder).toUtf8());
    return DatabaseStart::embeddedSettings(folder);
}

// The default data folder is the program's own: when it was deleted, it is made again (and
// becomes a new, empty database). Any other folder the location file names is left alone, since
// it may be a share that is not mounted just now.
void remakeDefaultDataFolder(const LocationSettings &settings)
{
    if (settings.RemoteMode())
        return;
    const QString folder = QDir::cleanPath(defaultDataFolder());
    for (const QString &named : {settings.CommonDir, settings.EmailDir, settings.CustomDir}) {
        if (QDir::cleanPath(named) == folder && !QFileInfo::exists(folder) && !QDir().mkpath(folder))
            throw Engine::EngineError(QStringLiteral("The data folder %1 cannot be created.").arg(folder));
    }
}

LocationSettings startSettings(const QString &dataOption, QString &locationPath)
{
    if (!dataOption.isEmpty()) {
        if (!QDir().mkpath(dataOption))
            throw Engine::EngineError(QStringLiteral("The data folder %1 cannot be created.").arg(dataOption));
        return DatabaseStart::embeddedSettings(QDir(dataOption).absolutePath());
    }
    locationPath = LocationFile::locate(productCode);
    if (QFileInfo(locationPath).isFile()) {
        LocationSettings settings = LocationFile::read(locationPath, productName);
        remakeDefaultDataFolder(settings);
        return settings;
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    locationPath = QDir(config).filePath(LocationFile::fileName(productCode));
    return firstStartSettings(locationPath);
}

// A start error in words a user can act on: what is wrong (the engine's text names the folder
// or server, after the internal database name), and where the data locations are set.
QString startErrorText(const QString &message, const QString &locationPath)
{
    QString detail = message;
    static const QRegularExpression databasePrefix(QStringLiteral("^Database \\w+: "));
    detail.remove(databasePrefix);
    if (!detail.isEmpty())
        detail[0] = detail.at(0).toUpper();
    if (!detail.endsWith(QLatin1Char('.')))
        detail += QLatin1Char('.');
    const QString where = locationPath.isEmpty()
        ? QStringLiteral("Start the program with --data naming a folder you can write to.")
        : QStringLiteral("The location file %1 says where the data is: correct it there, delete it to start "
                         "again with a new database in %2, or start the program with --data <folder>.")
              .arg(QDir::toNativeSeparators(locationPath), QDir::toNativeSeparators(defaultDataFolder()));
    return QStringLiteral("Peplar Safrin cannot open its data.\n\n%1\n\n%2").arg(detail, where);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PeplarSafrin"));
    QApplication::setOrganizationName(QStringLiteral("Tovrin"));
    QtUiServices uiServices;
    // The widget layer reports what it cannot hand to a caller through the program's error routine.
    Toolkit::setErrorHandler([](const QString &tag, const QString &message) {
        TovrinCommon::CallError(tag + QStringLiteral("\r\r") + message);
    });
    Toolkit::setTableNameResolver([](const Engine::DataSet &dataSet) {
        const auto *table = dynamic_cast<const Engine::Table *>(&dataSet);
        return table ? Engine::tableBaseName(table->tableName()) : QString();
    });

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption dataOption(QStringLiteral("data"),
                                  QStringLiteral("Folder of an embedded database, in place of the location file's."),
                                  QStringLiteral("folder"));
    parser.addOption(dataOption);
    parser.process(app);

    // One copy per user and display: a later start brings this one to the front and ends quietly.
    InstanceManager guard;
    if (guard.claim(app.arguments()) != InstanceManager::Outcome::First)
        return 0;

    // Something on screen at once; the log-in window takes over from it.
    auto *loading = new TFLoading;
    loading->showNow();
    QApplication::setApplicationDisplayName(QStringLiteral("Peplar & OHS"));

    DatabaseStart databases;
    LocationSettings settings;
    QString locationPath;
    try {
        settings = startSettings(parser.value(dataOption), locationPath);
        databases.open(settings);
        delete loading;
    } catch (const Engine::EngineError &error) {
        delete loading;
        const QString text = startErrorText(error.message(), locationPath);
        qCritical("%s", qPrintable(text));
        QMessageBox::critical(nullptr, QStringLiteral("Peplar Safrin"), text);
        return 1;
    }

    const QString where = settings.RemoteMode() ? settings.serverSettings().host : settings.CommonDir;
    MainShell shell(where, databases.tableCount());
    uiServices.setCurrentStatusBar(shell.statusBar());
    shell.show();
    return app.exec();
}
