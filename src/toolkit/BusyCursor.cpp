/*
 * Shows the wait cursor and drops mouse and key input while at least one begin has no matching
 * end. The depth counter lets only the outermost pair install and remove the cursor and the event
 * filter.
 */
#include "BusyCursor.h"

#include <QApplication>
#include <QEvent>

namespace Toolkit {

namespace {
int depth = 0;
InputSwallower *swallower = nullptr;
} // namespace

bool InputSwallower::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
        ++swallowed;
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

BusyCursor::BusyCursor()
{
    begin();
}

BusyCursor::~BusyCursor()
{
    end();
}

void BusyCursor::begin()
{
    if (depth++ > 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (qApp) {
        swallower = new InputSwallower(qApp);
        qApp->installEventFilter(swallower);
    }
}

void BusyCursor::end()
{
    // An end without a begin is ignored, so the depth does not go below zero.
    if (depth == 0 || --depth > 0)
        return;
    // Deleting a QObject also takes it off the application's event filters.
    delete swallower;
    swallower = nullptr;
    QApplication::restoreOverrideCursor();
}

bool BusyCursor::isShown()
{
    return depth > 0;
}

} // namespace Toolkit
