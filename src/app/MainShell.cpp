/*
 * Provides a plain main window that reacts to two events: its first showing and a later start of
 * the program. The first runs FormShow once, the second comes through the InstanceManager callback
 * that lives as long as the window.
 */
#include "MainShell.h"

#include "foundation/ErrorReport.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/InstanceManager.h"
#include "shared/OptionValues.h"

#include <QLabel>
#include <QStatusBar>

MainShell::MainShell(const QString &databaseLocation, QWidget *parent)
    : QMainWindow(parent)
    , m_messagePanel(new QLabel(this))
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(tr("Peplar Safrin"));
    resize(1024, 700);
    statusBar()->addWidget(m_messagePanel, 1);
    m_messagePanel->setText(tr("Database: %1").arg(databaseLocation));
    if (InstanceManager *guard = InstanceManager::current())
        guard->setCallback([this](const QStringList &) { AppMultiInstance(); });
}

// The callback captures this window, so it is emptied here; otherwise a later start would call
// into a destroyed object.
MainShell::~MainShell()
{
    if (InstanceManager *guard = InstanceManager::current())
        guard->setCallback({});
}

void MainShell::AppMultiInstance()
{
    // Clears only the minimized bit, so a window that was maximized before it was minimized comes
    // back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainShell::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    // Set before FormShow, so that a show event arriving during that work does not start it again.
    m_shown = true;
    FormShow();
}

void MainShell::FormShow()
{
    // Read once, so that both progress texts are sent or neither is.
    const bool toSplash = AdministrationServices::values().SplashProgress;
    if (toSplash)
        AdministrationServices::Progress(QStringLiteral("Email Processing"));
    if (TSecurityTables *security = TSecurityTables::instance()) {
        TovrinCommon::Guarded(QStringLiteral("MainForm.FormShow"), [security] {
            security->EmailProcessWho(OptionValues::integer(QStringLiteral("emailMode"))
                                      == MainWindowServices::ManualEmailMode);
        });
    }
    if (toSplash)
        AdministrationServices::Progress(QStringLiteral("Final Processing"));
}
