#pragma once

#include <QString>
#include <functional>

// The system's error log: one error entry per message under the caller's ident, through
// syslog(3). Tests install a sink that captures the entries instead.
namespace EventLog {

using Sink = std::function<void(const QString &ident, const QString &message)>;

void writeError(const QString &ident, const QString &message);
// An empty sink writes to syslog again.
void setSink(Sink sink);

} // namespace EventLog
