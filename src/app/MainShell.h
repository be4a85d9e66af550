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

private:
    QLabel *m_messagePanel;
};
