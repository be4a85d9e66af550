#pragma once

#include "platform/UiServices.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>

// The program's UI services on Qt Widgets: the message box, the current status bar with its
// message panel and gauge, the busy cursor, and controls found by their object names in the
// active window.
class QtUiServices : public UiServices
{
public:
    QtUiServices();
    ~QtUiServices() override;

    // The status bar that texts and the gauge go to (the main window's, or the report or graph
    // window's while it is active); null before the main window exists.
    void setCurrentStatusBar(QStatusBar *statusBar);
    QStatusBar *currentStatusBar() const { return m_statusBar; }

    DialogAnswer showDialog(const DialogRequest &request) override;
    DeleteDialogAnswer showDeleteDialog(const DeleteDialogRequest &request) override;
    void setStatusText(const QString &text) override;
    void setProgress(int position, int maximum) override;
    void setProgressPanel(const QString &text, bool enabled) override;
    void setBusy(bool busy) override;
    void beep() override;
    void focusControl(const QString &controlName) override;
    bool controlCanFocus(const QString &controlName) override;
    // The error colour of the list colours (position 5 of "colourValues").
    void setControlErrorColour(const QString &controlName, bool error) override;
    bool setLabelCaption(const QString &labelName, const QString &caption) override;
    bool askRetry(const QString &text) override;
    QString askOpenFileName(const QString &caption, const QString &start) override;

private:
    QWidget *findControl(const QString &name) const;

    QPointer<QStatusBar> m_statusBar;
    QPointer<QLabel> m_messagePanel;
    QPointer<QLabel> m_progressText;
    QPointer<QProgressBar> m_gauge;
    int m_busyDepth = 0;
};
