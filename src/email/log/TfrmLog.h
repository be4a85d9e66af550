#pragma once

#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QTableView;
class RunLog;

// The window of the run log: the runs above, the current run's details below, and buttons to
// clear the log or run a merge or send pass now. Made at start-up and kept hidden until shown.
class TfrmLog : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmLog(RunLog &log, QWidget *parent = nullptr);

    // What the Merge and Send buttons run (the e-mail module's passes).
    std::function<void()> mergeNow;
    std::function<void()> sendNow;

    void btnClearLogClick();
    void Button1Click();
    void Button2Click();
    void btnCloseClick();

private:
    void showCurrentDetails();

    RunLog &m_log;
    QTableView *m_grid;
    QPlainTextEdit *m_details;
};
