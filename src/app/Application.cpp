/*
 * Catches exceptions that escape the handling of an event and reports them through
 * MainWindowServices, so they do not unwind through Qt's event loop.
 */
#include "Application.h"

#include "foundation/ErrorReport.h"
#include "foundation/neighbours/MainWindowServices.h"

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        MainWindowServices::AppEvents1Exception(TovrinCommon::exceptionMessage(std::current_exception()));
        return false;
    }
}
