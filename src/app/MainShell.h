#pragma once

#include <QMainWindow>

class QLabel;

// The program's main window frame until the real main window takes its place: a title, an
// empty work area and the status bar with its message panel.
class MainShell : public QMainWindow
{
    Q_OBJECT
public:
    MainShell(const QString &databaseLocation, int tableCount, QWidget *parent = nullptr);
    ~MainShell() override;

    // A later start of the program was handed over: restore this window and bring it to the front.
    void AppMultiInstance();

private:
    QLabel *m_messagePanel;
};
