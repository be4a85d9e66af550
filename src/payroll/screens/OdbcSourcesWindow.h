#pragma once

#include <QDialog>

class QListWidget;

// What the machine's ODBC configuration holds: its data sources, its drivers and the files they
// are kept in. Stands in for the ODBC administrator that the desktop does not have.
class OdbcSourcesWindow : public QDialog
{
    Q_OBJECT

public:
    explicit OdbcSourcesWindow(QWidget *parent = nullptr);

    QListWidget *lstDataSources = nullptr;
    QListWidget *lstDrivers = nullptr;
    QListWidget *lstFiles = nullptr;

    void refresh();

    // The configuration files in use: the user's data sources, then the system's data sources
    // and drivers.
    static QStringList ConfigurationFiles();
    // Opens the administrator: the command of the setting "ODBC administrator command" when one
    // is set (started directly, no shell), else this window.
    static void OpenAdministrator(QWidget *parent);
};
