#pragma once

#include <QString>
#include <functional>

namespace Toolkit {

// Where the widget layer sends errors it cannot hand to a caller (a refused edit, a failed
// paint). The handler receives the tag ("(PRG) DataSetModel.SetData") and the message; the
// program installs one that reports "tag\r\rmessage" through its error routine. Without one
// the error is written as a warning.
using ErrorHandler = std::function<void(const QString &tag, const QString &message)>;

void setErrorHandler(ErrorHandler handler);
void reportError(const QString &tag, const QString &message);

// Runs a routine and reports an escaping exception as "(PRG) <tag>" with the message; an
// Engine::Abort passes silently. Returns false when the routine failed.
bool guarded(const QString &tag, const std::function<void()> &routine);

} // namespace Toolkit
