#pragma once

#include <QMainWindow>

class QLabel;

// The program's main window frame until the real main window takes its place: a title, an
// empty work area and the status bar with its message panel.
class MainShell : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainShell(const QString &databaseLocation, QWidget *parent = nullptr);
    ~MainShell() override;

    // A later start of the program was handed over: restore this window and bring it to the front.
    void AppMultiInstance();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The first showing decides whether this session sends the e-mail alerts.
    void FormShow();

    QLabel *m_messagePanel;
    bool m_shown = false;
};
