#pragma once

#include <QApplication>

// The program's application object: an exception that reaches the event loop is reported
// through the program's error routine instead of ending the program.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
