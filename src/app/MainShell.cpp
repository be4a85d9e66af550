#include "MainShell.h"

#include "platform/InstanceManager.h"

#include <QLabel>
#include <QStatusBar>

MainShell::MainShell(const QString &databaseLocation, int tableCount, QWidget *parent)
    : QMainWindow(parent)
    , m_messagePanel(new QLabel(this))
{
    setWindowTitle(tr("Peplar Safrin"));
    resize(1024, 700);
    statusBar()->addWidget(m_messagePanel, 1);
    m_messagePanel->setText(tr("Database: %1 (%2 tables)").arg(databaseLocation).arg(tableCount));
    if (InstanceManager *guard = InstanceManager::current())
        guard->setCallback([this](const QStringList &) { AppMultiInstance(); });
}

MainShell::~MainShell()
{
    if (InstanceManager *guard = InstanceManager::current())
        guard->setCallback({});
}

void MainShell::AppMultiInstance()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}
