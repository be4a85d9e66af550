#include "Application.h"
#include "ApplicationContext.h"
#include "ServiceUiServices.h"
#include "StopSignals.h"
#include "SubsystemWindows.h"

#include "foundation/DatabaseStart.h"
#include "foundation/ErrorReport.h"
#include "foundation/QtUiServices.h"
#include "foundation/SecurityData.h"
#include "toolkit/ErrorReport.h"
#include "toolkit/GridSettings.h"
#include "shared/LocationFile.h"
#include "shared/SealedSecret.h"
#include "platform/InstanceManager.h"

#include "engine/Errors.h"
#include "engine/Schema.h"
#include "engine/Table.h"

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

void makeFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw Engine::EngineError(QStringLiteral("The data folder %1 cannot be created.").arg(folder));
}

// A new installation: a location file that keeps every database in the folder, and the key that
// seals the stored secrets beside it (the administrator copies both to other workstations).
void writeLocationFile(const QString &path, const QString &dataFolder)
{
    makeFolder(dataFolder);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw Engine::EngineError(QStringLiteral("The folder of %1 cannot be created.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw Engine::EngineError(QStringLiteral("The location file %1 cannot be written.").arg(path));
    file.write(DatabaseStart::locationFileText(dataFolder).toUtf8());
    file.close();
    SealedSecret::ensureKeyFile(LocationFile::read(path, productName).secretKeyFile);
}

// The default data folder is the program's own: when it was deleted, it is made again (and
// becomes a new, empty database). Any other folder the location file names is left alone, since
// it may be a share that is not mounted just now.
void remakeDefaultDataFolder(const QString &locationPath)
{
    const LocationSettings settings = LocationFile::read(locationPath, productName);
    if (settings.RemoteMode())
        return;
    const QString folder = QDir::cleanPath(defaultDataFolder());
    for (const QString &named : {settings.CommonDir, settings.EmailDir, settings.CustomDir}) {
        if (QDir::cleanPath(named) == folder && !QFileInfo::exists(folder))
            makeFolder(folder);
    }
}

// Where the security module finds the location file. "--data <folder>" keeps a location file
// of its own in that folder; otherwise the usual places, and on a first start one is written in
// the user's configuration folder for the default data folder.
QStringList locationFolders(const QString &dataOption)
{
    if (!dataOption.isEmpty()) {
        const QString folder = QDir(dataOption).absolutePath();
        const QString path = QDir(folder).filePath(LocationFile::fileName(productCode));
        if (!QFileInfo(path).isFile())
            writeLocationFile(path, folder);
        return {folder};
    }
    const QStringList folders = LocationFile::searchFolders();
    const QString found = LocationFile::locate(productCode, folders);
    if (QFileInfo(found).isFile()) {
        remakeDefaultDataFolder(found);
        return folders;
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    writeLocationFile(QDir(config).filePath(LocationFile::fileName(productCode)), defaultDataFolder());
    return folders;
}

// The outside e-mail service's switch, seen before the application exists: it runs without a
// display, on the offscreen platform unless another is asked for.
bool runsAsEmailService(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--email-service") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool emailService = runsAsEmailService(argc, argv);
    if (emailService && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PeplarSafrin"));
    QApplication::setOrganizationName(QStringLiteral("Tovrin"));
    QtUiServices uiServices;
    ServiceUiServices serviceUi; // the e-mail service shows nothing: messages go to its journal
    if (emailService)
        UiServices::install(&serviceUi);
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
    QCommandLineOption serviceOption(QStringLiteral("email-service"),
                                     QStringLiteral("Run without a window as the e-mail service: merge and send the "
                                                    "e-mail alerts on their intervals (e-mail mode Service)."));
    parser.addOption(serviceOption);
    parser.process(app);

    // One copy per user and display: a later start brings this one to the front and ends quietly.
    // The service is not a user's copy and runs beside them.
    InstanceManager guard;
    if (!emailService && guard.claim(app.arguments()) != InstanceManager::Outcome::First)
        return 0;

    try {
        TSecurityTables::environment().locationFolders = locationFolders(parser.value(dataOption));
    } catch (const std::exception &) {
        const QString text = QStringLiteral("Peplar Safrin cannot prepare its data.\n\n")
            + TovrinCommon::exceptionMessage(std::current_exception());
        qCritical("%s", qPrintable(text));
        if (!emailService)
            QMessageBox::critical(nullptr, QStringLiteral("Peplar Safrin"), text);
        return 1;
    }

    installSubsystemWindows();

    if (emailService) {
        ApplicationContext context;
        StopSignals stop; // a stop asked by the service manager ends the loop, not a pass midway
        if (!context.StartService())
            return 1;
        return app.exec();
    }

    ApplicationContext context;
    if (!context.Start())
        return context.cancelled() ? 0 : 1;
    return app.exec();
}
