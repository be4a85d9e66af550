#include "MainShell.h"

#include "foundation/QtUiServices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PeplarSafrin"));
    QApplication::setOrganizationName(QStringLiteral("Tovrin"));
    QtUiServices uiServices;

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the embedded database."),
                                  QStringLiteral("folder"));
    parser.addOption(dataOption);
    parser.process(app);

    QString dataFolder = parser.value(dataOption);
    if (dataFolder.isEmpty())
        dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/data");
    if (!QDir().mkpath(dataFolder)) {
        QMessageBox::critical(nullptr, QStringLiteral("Peplar Safrin"),
                              QStringLiteral("The data folder %1 cannot be created.").arg(dataFolder));
        return 1;
    }

    MainShell shell(dataFolder);
    uiServices.setCurrentStatusBar(shell.statusBar());
    shell.show();
    return app.exec();
}
