#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT, as a service manager sends them, end the event loop: the pass running
// finishes its unit of work and the program shuts down in order. The handler only writes to a
// pipe; the loop reads it.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    StopSignals();
    ~StopSignals() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};
