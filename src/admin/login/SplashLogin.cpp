/*
 * Gives start-up its log-in window by wrapping the TFSplash dialog in the LoginWindow interface.
 * Login runs the dialog modally, and ShowProgress brings the same object back, so the labels
 * filled at log-in are still there while Progress updates it. Finish ends the refreshing and hides
 * the dialog, which lives as long as the wrapper.
 */
#include "SplashLogin.h"

#include "TFSplash.h"

#include "foundation/SecurityData.h"
#include "toolkit/PaintNow.h"

#include <QGuiApplication>
#include <QScreen>

namespace Admin {

namespace {

LoginCursors securityCursors(TSecurityTables &security)
{
    // The order must match the members of LoginCursors, which holds references into the security
    // module.
    return {security.dataSet(QStringLiteral("TcomUser")), security.dataSet(QStringLiteral("FcomUserLookup")),
            security.dataSet(QStringLiteral("FcomRegistration"))};
}

void centre(QWidget &window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

} // namespace

SplashLoginWindow::SplashLoginWindow()
    : m_splash(std::make_unique<TFSplash>(securityCursors(*TSecurityTables::instance()), TSecurityTables::thisComputer()))
{
    centre(*m_splash);
}

SplashLoginWindow::~SplashLoginWindow() = default;

AdministrationServices::LoginWindow::Result SplashLoginWindow::Login()
{
    return m_splash->exec() == QDialog::Accepted ? Result::Accepted : Result::Cancelled;
}

void SplashLoginWindow::ShowProgress()
{
    m_splash->show();
    m_splash->raise();
    Toolkit::paintNow(m_splash.get());
}

void SplashLoginWindow::Progress(const QString &text)
{
    m_splash->Progress(text);
}

void SplashLoginWindow::Finish()
{
    m_splash->EndProgress();
    m_splash->hide();
}

void installSplashLogin()
{
    AdministrationServices::setLoginWindowFactory([]() -> std::unique_ptr<AdministrationServices::LoginWindow> {
        // The window's constructor dereferences this instance, so without it no window is made.
        if (!TSecurityTables::instance())
            return nullptr;
        return std::make_unique<SplashLoginWindow>();
    });
}

} // namespace Admin
