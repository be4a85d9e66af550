/*
 * Shows three read-only views of the ODBC set-up side by side, or starts a configured external
 * program in their place. OpenAdministrator is the entry that chooses between the two. The
 * window's constructor creates the lists and then calls refresh, which empties and refills them
 * from OdbcCatalog and the file paths worked out from the environment.
 */
#include "OdbcSourcesWindow.h"

#include "payroll/connections/OdbcCatalog.h"

#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "shared/MemIniFile.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QProcess>

OdbcSourcesWindow::OdbcSourcesWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OdbcSourcesWindow"));
    setWindowTitle(QStringLiteral("ODBC Data Sources"));
    auto *layout = new QGridLayout(this);
    // Each row pairs a caption with the address of a member, so the loop can create the list and
    // store it. The members must be set before refresh uses them.
    const struct
    {
        const char *caption;
        QListWidget **list;
    } lists[] = {{"&Data sources", &lstDataSources}, {"D&rivers", &lstDrivers}, {"&Configuration files", &lstFiles}};
    int column = 0;
    for (const auto &entry : lists) {
        *entry.list = new QListWidget(this);
        auto *label = new QLabel(QLatin1String(entry.caption), this);
        label->setBuddy(*entry.list);
        layout->addWidget(label, 0, column);
        layout->addWidget(*entry.list, 1, column++);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // After the loop column is 3, so the button box spans all the lists.
    layout->addWidget(buttons, 2, 0, 1, column);
    resize(640, 300);
    refresh();
}

void OdbcSourcesWindow::refresh()
{
    lstDataSources->clear();
    lstDataSources->addItems(OdbcCatalog::DataSources());
    lstDrivers->clear();
    lstDrivers->addItems(OdbcCatalog::Drivers());
    lstFiles->clear();
    lstFiles->addItems(ConfigurationFiles());
}

QStringList OdbcSourcesWindow::ConfigurationFiles()
{
    // Without either variable the result is .odbc.ini in the home folder, /etc/odbc.ini and
    // /etc/odbcinst.ini.
    const QString userFile = qEnvironmentVariableIsSet("ODBCINI") ? qEnvironmentVariable("ODBCINI")
                                                                   : QDir::home().filePath(QStringLiteral(".odbc.ini"));
    const QString systemFolder = qEnvironmentVariableIsSet("ODBCSYSINI") ? qEnvironmentVariable("ODBCSYSINI")
                                                                          : QStringLiteral("/etc");
    return {userFile, QDir(systemFolder).filePath(QStringLiteral("odbc.ini")),
            QDir(systemFolder).filePath(QStringLiteral("odbcinst.ini"))};
}

void OdbcSourcesWindow::OpenAdministrator(QWidget *parent)
{
    const QString command = OptionsStore::OptionsIni().readString(QStringLiteral("Payroll"),
                                                                  QStringLiteral("ODBC administrator command"));
    // splitCommand keeps a double-quoted path with spaces as one argument. An unset or blank
    // command gives an empty list, which leads to the built-in window.
    QStringList arguments = QProcess::splitCommand(command);
    if (arguments.isEmpty()) {
        OdbcSourcesWindow window(parent);
        window.exec();
        return;
    }
    const QString program = arguments.takeFirst();
    if (!QProcess::startDetached(program, arguments))
        TovrinCommon::CallError(QStringLiteral("%1 could not be started").arg(program));
}
