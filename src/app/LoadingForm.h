#pragma once

#include <QFrame>

// The small "Initializing " window shown from the first moment of start-up until the log-in
// window takes over; closing it frees it.
class TFLoading : public QFrame
{
    Q_OBJECT
public:
    explicit TFLoading(QWidget *parent = nullptr);

    // Shown in the centre of the screen and painted at once: start-up blocks the event loop.
    void showNow();
};
