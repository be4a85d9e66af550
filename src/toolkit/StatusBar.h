#pragma once

#include <QStatusBar>

class QLabel;
class QProgressBar;
class QToolButton;

namespace Toolkit {

// The main window's status bar: the help line (hints, status and error texts), the gauge, the
// Caps Lock and Num Lock panels, the e-mail panel, and left of them the button that shows the
// last error message again. The help line is the bar's first label and the gauge is named
// "statusGauge", where the UI services look for them.
class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    QLabel *messagePanel() const { return m_message; }
    QProgressBar *gauge() const { return m_gauge; }
    QToolButton *lastErrorButton() const { return m_lastError; }
    QLabel *emailPanel() const { return m_email; }

    void setMessage(const QString &text);
    QString message() const;
    // Position of maximum; a maximum of 0 hides the gauge.
    void setProgress(int position, int maximum);
    // The e-mail panel is enabled exactly when this computer may send e-mail.
    void setEmailAllowed(bool allowed);
    void setKeyStates(bool capsLock, bool numLock);

signals:
    // The last-error button was pressed: show the last error again.
    void lastErrorRequested();
    // The e-mail panel was double-clicked: show the e-mail run log.
    void emailPanelDoubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_message;
    QProgressBar *m_gauge;
    QLabel *m_caps;
    QLabel *m_num;
    QLabel *m_email;
    QToolButton *m_lastError;
};

} // namespace Toolkit
