#pragma once

#include "ReportDevice.h"

#include <QObject>
#include <atomic>
#include <memory>

class QThread;

namespace ReportEngine {

class Report;
class ReportLayout;

// Prints a report without blocking the window: the layout runs in slices on the window's thread
// (datasets belong to it), then file devices write on a worker thread while the window stays
// live; screen and printer devices finish on the window's thread. Progress is signalled
// throughout; the job deletes itself after finished().
class PrintJob : public QObject
{
    Q_OBJECT
public:
    PrintJob(Report &report, const QString &deviceName, const DeviceTarget &target, QObject *parent = nullptr);
    ~PrintJob() override;

    // Records laid out per slice.
    void setSliceSize(int records) { m_sliceSize = records; }
    void start();
    void cancel();

Q_SIGNALS:
    // Laying out: records done of about `expected` (0 when unknown).
    void layoutProgress(int records, int expected);
    // Writing: pages done of the page count.
    void pageProgress(int pages, int pageCount);
    void finished(bool ok, const QString &error, const QStringList &messages);

private:
    void layoutSlice();
    void output();
    void done(bool ok, const QString &error, const QStringList &messages);

    Report &m_report;
    QString m_deviceName;
    DeviceTarget m_target;
    std::unique_ptr<ReportLayout> m_layout;
    int m_sliceSize = 200;
    std::atomic<bool> m_cancelled{false};
    QThread *m_thread = nullptr;
};

} // namespace ReportEngine
