/*
 * Drives one print run through start, layoutSlice, output and done. A zero timer brings
 * layoutSlice back until the layout is complete, then output hands the pages to a device, directly
 * or on a worker thread. Cancellation and the failures caught on the way end in done, which emits
 * finished and schedules the job's deletion. Connect to the signals before calling start, because
 * finished can be emitted before start returns.
 */
#include "PrintJob.h"

#include "ReportError.h"
#include "ReportLayout.h"

#include "engine/Errors.h"

#include <QThread>
#include <QTimer>

namespace ReportEngine {

// The report is held by reference and must outlive the layout. The target is copied, but a stream
// in it is a plain pointer and must stay valid until finished.
PrintJob::PrintJob(Report &report, const QString &deviceName, const DeviceTarget &target, QObject *parent)
    : QObject(parent)
    , m_report(report)
    , m_deviceName(deviceName)
    , m_target(target)
{
}

PrintJob::~PrintJob()
{
    // The worker reads m_target and m_cancelled through this, so the job has to outlive it; the
    // wait blocks the deleting thread until the worker returns.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void PrintJob::start()
{
    try {
        DeviceRegistry::instance().create(m_deviceName); // fail early on an unknown device
        m_layout = std::make_unique<ReportLayout>(m_report);
        m_layout->begin();
    } catch (const ReportError &error) {
        done(false, error.message(), {});
        return;
    } catch (const Engine::EngineError &error) {
        done(false, error.message(), {});
        return;
    } catch (const std::exception &error) {
        done(false, QString::fromUtf8(error.what()), {});
        return;
    }
    QTimer::singleShot(0, this, &PrintJob::layoutSlice);
}

void PrintJob::cancel()
{
    // Takes effect before the next slice or after the next page; the flag is atomic because the
    // worker reads it too.
    m_cancelled = true;
}

void PrintJob::layoutSlice()
{
    if (m_cancelled) {
        done(false, QStringLiteral("Printing was cancelled"), {});
        return;
    }
    try {
        const bool finishedLayout = m_layout->step(m_sliceSize);
        Q_EMIT layoutProgress(m_layout->recordsDone(), m_layout->recordsExpected());
        if (!finishedLayout) {
            // Returning to the event loop between slices lets repaints and a Cancel click get
            // through.
            QTimer::singleShot(0, this, &PrintJob::layoutSlice);
            return;
        }
    } catch (const ReportError &error) {
        done(false, error.message(), {});
        return;
    } catch (const Engine::EngineError &error) {
        done(false, error.message(), {});
        return;
    } catch (const std::exception &error) {
        // A print handler of the program failed; the job ends instead of the event loop.
        done(false, QString::fromUtf8(error.what()), {});
        return;
    }
    output();
}

void PrintJob::output()
{
    auto pages = std::make_shared<RenderedReport>();
    std::shared_ptr<ReportDevice> device;
    try {
        *pages = m_layout->finish();
        device = DeviceRegistry::instance().create(m_deviceName);
    } catch (const ReportError &error) {
        done(false, error.message(), {});
        return;
    }
    m_layout.reset();

    // The shared pointers keep pages and device alive on the worker after output has returned.
    // Exceptions become text here because none may leave the thread's function.
    auto write = [this, pages, device]() -> std::pair<QString, bool> {
        try {
            const bool ok = device->print(*pages, m_target, [this](int done, int count) {
                QMetaObject::invokeMethod(this, [this, done, count] { Q_EMIT pageProgress(done, count); }, Qt::QueuedConnection);
                return !m_cancelled;
            });
            // A rejected print dialog also makes print return false, so it is reported with the
            // same text.
            return {ok ? QString() : QStringLiteral("Printing was cancelled"), ok};
        } catch (const ReportError &error) {
            return {error.message(), false};
        } catch (const std::exception &error) {
            return {QString::fromUtf8(error.what()), false};
        }
    };

    if (!device->canRunInBackground()) {
        const auto [error, ok] = write();
        done(ok, error, device->messages());
        return;
    }
    m_thread = QThread::create([this, write, device] {
        const auto [error, ok] = write();
        const QStringList messages = device->messages();
        QMetaObject::invokeMethod(this, [this, error, ok, messages] { done(ok, error, messages); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

void PrintJob::done(bool ok, const QString &error, const QStringList &messages)
{
    // The job is still used after the emit, so a slot must not delete it directly.
    Q_EMIT finished(ok, error, messages);
    deleteLater();
}

} // namespace ReportEngine
