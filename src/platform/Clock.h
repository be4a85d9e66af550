#pragma once

#include <QDateTime>

// The one source of "now", so that tests can fix today.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Fixes the time for tests; an invalid value returns to the system clock.
    static void setFixed(const QDateTime &now);
};
