/*
 * Keeps engine and standard exceptions from leaving a routine: guarded turns them into a false
 * return and passes their message to reportError, which calls the one shared handler or writes a
 * warning.
 */
#include "ErrorReport.h"

#include "engine/Errors.h"

#include <QDebug>

namespace Toolkit {

namespace {
// A local static is built on first use, so a handler can be installed even during static
// initialisation.
ErrorHandler &installedHandler()
{
    static ErrorHandler handler;
    return handler;
}
} // namespace

void setErrorHandler(ErrorHandler handler)
{
    // An empty handler brings the warning output back.
    installedHandler() = std::move(handler);
}

void reportError(const QString &tag, const QString &message)
{
    if (installedHandler())
        installedHandler()(tag, message);
    else
        qWarning().noquote() << tag << message;
}

bool guarded(const QString &tag, const std::function<void()> &routine)
{
    try {
        routine();
        // Abort is caught first, so it stays unreported even if it shares a base class with the
        // exceptions below, but the result is still false.
        return true;
    } catch (const Engine::Abort &) {
    } catch (const Engine::EngineError &error) {
        reportError(QStringLiteral("(PRG) ") + tag, error.message());
    } catch (const std::exception &error) {
        reportError(QStringLiteral("(PRG) ") + tag, QString::fromLocal8Bit(error.what()));
    }
    return false;
}

} // namespace Toolkit
