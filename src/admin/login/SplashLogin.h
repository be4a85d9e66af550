#pragma once

#include "foundation/neighbours/LoginWindow.h"

#include <memory>

namespace Admin {

class TFSplash;

// TFSplash as the start-up's log-in window, on the security module's user and registration
// cursors: modal for the log-in, then shown again as the progress display.
class SplashLoginWindow : public AdministrationServices::LoginWindow
{
public:
    SplashLoginWindow(); // needs the security data module
    ~SplashLoginWindow() override;

    Result Login() override;
    void ShowProgress() override;
    void Progress(const QString &text) override;
    void Finish() override;

    TFSplash &splash() { return *m_splash; }

private:
    std::unique_ptr<TFSplash> m_splash;
};

// Installs the window as the log-in of every start-up (AdministrationServices::setLoginWindowFactory).
void installSplashLogin();

} // namespace Admin
