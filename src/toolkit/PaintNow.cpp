/*
 * Lets events through in short turns until the widget's window is exposed, then repaints the
 * widget synchronously.
 */
#include "PaintNow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace Toolkit {

namespace {

// A window without a native handle yet counts as not exposed.
bool exposed(const QWidget *window)
{
    return window->windowHandle() && window->windowHandle()->isExposed();
}

} // namespace

void paintNow(QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return;
    const QWidget *window = widget->window();
    constexpr int LongestWait = 1000; // ms
    QElapsedTimer waited;
    waited.start();
    while (!exposed(window) && window->isVisible() && waited.elapsed() < LongestWait) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!exposed(window))
            QThread::msleep(2);
    }
    // Reached after a timeout too, so a repaint is still attempted.
    widget->repaint();
}

} // namespace Toolkit
