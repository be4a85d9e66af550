#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>

// The runs of the merge and send passes of this session: one row per run with its number, start,
// kind, summary and detail lines. Numbers go on counting after the log is cleared; a number no
// longer in the log is ignored by every call.
class RunLog : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Id, RunTime, TimerType, Summary, Details, ColumnCount };

    static RunLog &instance();

    int AddEntry(const QString &timerType);
    void SetSummary(int id, const QString &text);
    // Appends a carriage return and the text, so the details always begin with one.
    void AddDetail(int id, const QString &text);
    void DeleteEntry(int id);
    void clear();
    // A line of the alerts' own: a detail of the run in progress, else a row of its own.
    void AddLine(const QString &line);

    // The run in progress, 0 between runs.
    int currentRun = 0;

    QString summary(int id) const;
    QString details(int id) const;
    QList<int> ids() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Run
    {
        int id = 0;
        QDateTime runTime;
        QString timerType;
        QString summary;
        QString details;
    };
    int rowOf(int id) const;

    QList<Run> m_runs;
    int m_lastId = 0;
};
