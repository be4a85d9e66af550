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

LocationSettings startSettings(const QString &dataOption)
{
    if (!dataOption.isEmpty()) {
        if (!QDir().mkpath(dataOption))
            throw Engine::EngineError(QStringLiteral("The data folder %1 cannot be created.").arg(dataOption));
        return DatabaseStart::embeddedSettings(QDir(dataOption).absolutePath());
    }
    const QString path = LocationFile::locate(productCode);
    if (QFileInfo(path).isFile())
        return LocationFile::read(path, productName);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return firstStartSettings(QDir(config).filePath(LocationFile::fileName(productCode)));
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
    try {
        settings = startSettings(parser.value(dataOption));
        databases.open(settings);
        delete loading;
    } catch (const Engine::EngineError &error) {
        delete loading;
        QMessageBox::critical(nullptr, QStringLiteral("Peplar Safrin"), error.message());
        return 1;
    }

    const QString where = settings.RemoteMode() ? settings.serverSettings().host : settings.CommonDir;
    MainShell shell(where, databases.tableCount());
    uiServices.setCurrentStatusBar(shell.statusBar());
    shell.show();
    return app.exec();
}
