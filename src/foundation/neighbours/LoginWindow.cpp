/*
 * Supplies the log-in window for start-up and records how long loading took. createLoginWindow
 * uses the installed factory or falls back to a default window, while the current window is
 * tracked by a plain pointer that its destructor clears. Load time is measured from the moment of
 * log-in.
 */
#include "LoginWindow.h"

#include "AdministrationServices.h"

#include "foundation/OptionsStore.h"
#include "shared/MemIniFile.h"

namespace AdministrationServices {

namespace {

LoginWindowFactory &installedFactory()
{
    static LoginWindowFactory factory;
    return factory;
}

LoginWindow *g_current = nullptr;

} // namespace

LoginWindow::~LoginWindow()
{
    // A window that is no longer current leaves its successor's registration alone.
    if (g_current == this)
        g_current = nullptr;
}

LoginWindow *currentLoginWindow()
{
    return g_current;
}

void setCurrentLoginWindow(LoginWindow *window)
{
    g_current = window;
}

QElapsedTimer LoginWindow::LoginMoment() const
{
    return values().sinceLogin;
}

void setLoginWindowFactory(LoginWindowFactory factory)
{
    installedFactory() = std::move(factory);
}

std::unique_ptr<LoginWindow> createLoginWindow()
{
    const LoginWindowFactory &factory = installedFactory();
    if (factory) {
        // A factory may return null; the default window then steps in.
        if (std::unique_ptr<LoginWindow> window = factory())
            return window;
    }
    return std::make_unique<DefaultLoginWindow>();
}

qint64 loadTimeUnits(qint64 milliseconds)
{
    // A day's 86,400,000 ms divided by 100,000 gives 864. Fractions are dropped: 10,000 ms becomes
    // 11.
    return milliseconds / 864;
}

void StoreLoadTime(const QElapsedTimer &loginMoment)
{
    if (!loginMoment.isValid())
        return;
    // A monotonic count: a clock change or midnight during start-up cannot make it wrong.
    OptionsStore::UserIni().writeInteger(QStringLiteral("History"), QStringLiteral("LoadTime"),
                                         loadTimeUnits(loginMoment.elapsed()));
}

void DefaultLoginWindow::Progress(const QString &text)
{
    StatusProgress(text);
}

} // namespace AdministrationServices
