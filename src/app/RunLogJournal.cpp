/*
 * Watches the run log for summaries and moves each summarised run to the program's output,
 * deleting its entry afterwards.
 */
#include "RunLogJournal.h"

#include "email/log/RunLog.h"

#include <QTimer>

RunLogJournal::RunLogJournal(RunLog &log) : m_log(log)
{
    connect(&log, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        // A change may span several columns; only a range that includes Summary counts.
        if (from.column() <= RunLog::Summary && to.column() >= RunLog::Summary)
            for (int row = from.row(); row <= to.row(); ++row)
                summarised(row);
    });
}

void RunLogJournal::summarised(int row)
{
    // The id is kept instead of the row, because deleting entries shifts rows before the timer
    // fires.
    const int id = m_log.data(m_log.index(row, RunLog::Id)).toInt();
    // Written once the pass is back in the event loop, with the details it added after its summary.
    QTimer::singleShot(0, this, [this, id] {
        // Two changes to one summary queue two calls; the second finds the run already deleted.
        if (!m_log.ids().contains(id))
            return;
        const int at = int(m_log.ids().indexOf(id));
        const QString kind = m_log.data(m_log.index(at, RunLog::TimerType)).toString();
        QString details = m_log.details(id);
        details.replace(QLatin1Char('\r'), QLatin1String("\n  "));
        qInfo("Run %d (%s): %s%s", id, qPrintable(kind), qPrintable(m_log.summary(id)), qPrintable(details));
        m_log.DeleteEntry(id);
    });
}
