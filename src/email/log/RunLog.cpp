/*
 * Keeps the session's runs in memory as the rows of a table model, with one shared instance for
 * those who write and those who show. A caller takes a number from AddEntry and hands it back to
 * fill in the summary and details. Such calls turn the number into a row through rowOf, because
 * rows move up when an entry is deleted. Changes are announced through the model's signals, so an
 * attached view follows without being told.
 */
#include "RunLog.h"

#include "platform/Clock.h"

namespace {

constexpr int TimerTypeLength = 40;
constexpr int SummaryLength = 60;

// In the order of the Column enum, since headerData picks the caption by column number.
const char *const captions[] = {"Id", "Date/Time", "Timer Type", "Summary", "Details"};

} // namespace

RunLog &RunLog::instance()
{
    static RunLog log;
    return log;
}

int RunLog::AddEntry(const QString &timerType)
{
    const int row = int(m_runs.size());
    beginInsertRows({}, row, row);
    // The number is raised before it is used, so the first run is 1 and 0 stays free to mean no
    // run in currentRun.
    m_runs.append(Run{++m_lastId, Clock::now(), timerType.left(TimerTypeLength), {}, {}});
    endInsertRows();
    return m_lastId;
}

void RunLog::SetSummary(int id, const QString &text)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    m_runs[row].summary = text.left(SummaryLength);
    emit dataChanged(index(row, Summary), index(row, Summary));
}

void RunLog::AddDetail(int id, const QString &text)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    m_runs[row].details += u'\r' + text;
    emit dataChanged(index(row, Details), index(row, Details));
}

void RunLog::DeleteEntry(int id)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_runs.removeAt(row);
    endRemoveRows();
}

void RunLog::clear()
{
    beginResetModel();
    // m_lastId is left alone: a pass that still holds a number from before the clearing cannot
    // write into a later run's row.
    m_runs.clear();
    endResetModel();
}

void RunLog::AddLine(const QString &line)
{
    // Looks for the row instead of testing for 0, so a line still gets a row when the log was
    // cleared during the run.
    if (rowOf(currentRun) >= 0) {
        AddDetail(currentRun, line);
        return;
    }
    const int id = AddEntry(QStringLiteral("Alert"));
    SetSummary(id, line);
    AddDetail(id, line);
}

QString RunLog::summary(int id) const
{
    const int row = rowOf(id);
    return row < 0 ? QString() : m_runs.at(row).summary;
}

QString RunLog::details(int id) const
{
    const int row = rowOf(id);
    return row < 0 ? QString() : m_runs.at(row).details;
}

QList<int> RunLog::ids() const
{
    QList<int> list;
    for (const Run &run : m_runs)
        list << run.id;
    return list;
}

int RunLog::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_runs.size());
}

int RunLog::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RunLog::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_runs.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Run &run = m_runs.at(index.row());
    switch (index.column()) {
    case Id:
        return run.id;
    case RunTime:
        return run.runTime;
    case TimerType:
        return run.timerType;
    case Summary:
        return run.summary;
    case Details:
        return run.details;
    }
    return {};
}

QVariant RunLog::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(captions[section]);
}

int RunLog::rowOf(int id) const
{
    for (int row = 0; row < m_runs.size(); ++row)
        if (m_runs.at(row).id == id)
            return row;
    return -1;
}
