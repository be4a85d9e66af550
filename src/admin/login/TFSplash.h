#pragma once

#include "ConfirmIdPassword.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Admin {

// The log-in window, which stays on screen as the start-up progress once the log-in is
// accepted: the log-in strip gives way to the progress strip, and Progress shows each step.
class TFSplash : public QDialog
{
    Q_OBJECT

public:
    TFSplash(const LoginCursors &cursors, const QString &machineName, QWidget *parent = nullptr);
    ~TFSplash() override;

    // One log-in attempt with the two entry fields; on acceptance the progress strip shows.
    void ConfirmIdPassword();
    void btnAcceptClick();
    void btnAbortClick();
    void ConditionsClick();
    // The seconds since the log-in and, when the text is not blank, the current step; the
    // labels repaint at once, so the window follows start-up work that blocks the event loop.
    void Progress(const QString &text);
    bool GetNamePassword() const;
    // The end of the progress display: SplashProgress cleared, the refresh timer stopped and the
    // busy cursor of the start-up taken away.
    void EndProgress();

    void setConditionsText(const QString &text) { m_conditionsText = text; }

    QLineEdit *edtLogin = nullptr;
    QLineEdit *edtPword = nullptr;
    QPushButton *btnAccept = nullptr;
    QPushButton *btnAbort = nullptr;
    QPushButton *btnConditions = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblRegisteredTo = nullptr;
    QWidget *loginStrip = nullptr;
    QWidget *progressStrip = nullptr;
    QLabel *lblLastLogin = nullptr;
    QLabel *lblNbrLogins = nullptr;
    QLabel *lblLastLoad = nullptr;
    QLabel *lblThisLoad = nullptr;
    QLabel *lblLoading = nullptr;
    QLabel *lblLoginId = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void fillRegisteredTo();
    void ContinueFlagSet();
    void SuperTimer1Timer();
    void releaseBusyCursor();

    Admin::ConfirmIdPassword m_login;
    LoginCursors m_cursors;
    QTimer m_refresh;
    QString m_conditionsText;
    bool m_busyCursor = false;
};

} // namespace Admin
