#pragma once

#include <QObject>

class RunLog;

// The e-mail service has no log window: each run's summary and details go to the program's
// output (the service's journal) once the run has its summary, and the run then leaves the
// log, so that a service running for months keeps no history in memory.
class RunLogJournal : public QObject
{
    Q_OBJECT
public:
    explicit RunLogJournal(RunLog &log);

private:
    void summarised(int row);

    RunLog &m_log;
};
