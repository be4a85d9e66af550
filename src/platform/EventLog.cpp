/*
 * Hands each error to the installed sink or else to syslog, under one mutex.
 */
#include "EventLog.h"

#include <mutex>
#include <syslog.h>

namespace EventLog {

namespace {
std::mutex &sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}
Sink &currentSink()
{
    static Sink sink;
    return sink;
}
} // namespace

void writeError(const QString &ident, const QString &message)
{
    std::lock_guard lock(sinkMutex());
    if (currentSink()) {
        // Runs with the mutex held, so a sink must not call writeError or setSink.
        currentSink()(ident, message);
        return;
    }
    // openlog keeps this pointer, so the bytes must outlive the syslog call.
    const QByteArray name = ident.toUtf8();
    openlog(name.constData(), LOG_PID, LOG_USER);
    syslog(LOG_ERR, "%s", message.toUtf8().constData());
    closelog();
}

void setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

} // namespace EventLog
