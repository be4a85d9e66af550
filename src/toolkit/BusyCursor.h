#pragma once

#include <QObject>

namespace Toolkit {

// The busy cursor of long operations. While one is shown, mouse clicks and keys aimed at the
// program's windows are swallowed, so a user cannot start a second operation from a half-drawn
// screen. Guards nest; the cursor goes when the last one ends.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    // The same as a guard, for callers that cannot keep one on the stack (UI services).
    static void begin();
    static void end();
    static bool isShown();
};

// The event filter that does the swallowing; installed on the application while shown.
class InputSwallower : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    int swallowed = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace Toolkit
