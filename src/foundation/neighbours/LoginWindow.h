#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

namespace AdministrationServices {

// The log-in window as the start-up sees it: shown modally for the log-in, then again, not
// modally, as the progress display of the remaining start-up steps, then finished. The
// administration subsystem installs the real window; until then the default below logs nobody in.
class LoginWindow
{
public:
    enum class Result { Accepted, Cancelled };

    virtual ~LoginWindow();

    // Modal log-in; Cancelled ends the program.
    virtual Result Login() = 0;
    // The same window shown again, not modally, as the start-up progress.
    virtual void ShowProgress() = 0;
    // The seconds since the log-in and, when the text is not blank, the current step.
    virtual void Progress(const QString &text) = 0;
    // Started when the log-in was accepted; invalid when none took place.
    virtual QElapsedTimer LoginMoment() const;
    // Ends the progress display: the timer stops and the window goes. It is freed afterwards.
    virtual void Finish() = 0;
};

using LoginWindowFactory = std::function<std::unique_ptr<LoginWindow>()>;

// The administration subsystem installs its window here; an empty factory restores the default.
void setLoginWindowFactory(LoginWindowFactory factory);
// A new log-in window for one start-up.
std::unique_ptr<LoginWindow> createLoginWindow();

// The window of the running start-up, while there is one (not owned); nullptr otherwise.
LoginWindow *currentLoginWindow();
void setCurrentLoginWindow(LoginWindow *window);

// A load time as the log-in window shows it and the user's settings keep it: whole
// hundred-thousandths of a day (0.864 s each), though the window calls them "secs".
qint64 loadTimeUnits(qint64 milliseconds);

// At the end of start-up: the load time from the log-in to now into the user's settings
// ("History", "LoadTime"). Nothing is written when no log-in took place.
void StoreLoadTime(const QElapsedTimer &loginMoment);

// Until a window is installed: no log-in is accepted, and progress goes to the status bar.
class DefaultLoginWindow : public LoginWindow
{
public:
    Result Login() override { return Result::Cancelled; }
    void ShowProgress() override {}
    void Progress(const QString &text) override;
    void Finish() override {}
};

} // namespace AdministrationServices
