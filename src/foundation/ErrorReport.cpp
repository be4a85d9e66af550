/*
 * Turns exceptions and error texts into what the user sees. Guarded runs a body, has
 * exceptionMessage and routineErrorText build the text, and passes it to CallError, which reports
 * through reportText. A failure inside that report is itself reported once, and after that only
 * written to the log.
 */
#include "ErrorReport.h"

#include "MessageDialog.h"

#include "engine/Errors.h"
#include "platform/UiServices.h"

#include <QVariant>

namespace TovrinCommon {

QString LastError;

namespace {

// Set while CallError reports its own failure, so that a report that fails again ends there.
bool s_reportingOwnFailure = false;

void reportText(const QString &controlName, const QString &text)
{
    UiServices &ui = UiServices::instance();
    try {
        ui.setStatusText(text);
    } catch (...) {
        // the status bar is only a convenience; the box still shows the error
    }
    const bool focusable = !controlName.isEmpty() && ui.controlCanFocus(controlName);
    // An empty text leaves before LastError is set, so clearing a control does not lose the last
    // error.
    if (text.isEmpty()) {
        if (focusable)
            ui.setControlErrorColour(controlName, false);
        return;
    }
    LastError = text;
    if (focusable) {
        ui.focusControl(controlName);
        ui.setControlErrorColour(controlName, true);
    }
    ui.beep();
    DialogErrorMessage(text);
}

} // namespace

// Rethrows to sort the exception by type; Engine errors are caught first to use their own message.
// Needs a non-null pointer.
QString exceptionMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Engine::EngineError &engineError) {
        return engineError.message();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString routineErrorText(const QString &where, const QString &message)
{
    return QStringLiteral("(PRG) ") + where + QStringLiteral("\r\r") + message;
}

void CallError(const QString &controlName, const QString &text)
{
    try {
        reportText(controlName, text);
    } catch (...) {
        const QString failure = routineErrorText(QStringLiteral("TovrinCommon.CallError"),
                                                 exceptionMessage(std::current_exception()));
        // Reached when the second report below leads back into CallError; the log ends the
        // recursion.
        if (s_reportingOwnFailure) {
            qWarning("%s", qPrintable(failure));
            return;
        }
        s_reportingOwnFailure = true;
        try {
            // Passes no control name, so the retry skips the focus and colour steps.
            reportText(QString(), failure);
        } catch (...) {
            qWarning("%s", qPrintable(failure));
        }
        s_reportingOwnFailure = false;
    }
}

void CallErrorLast()
{
    CallError(QString(), LastError);
}

void DialogErrorMessage(const QString &text)
{
    QVariant value;
    DisplayDialog(6, QString(), QString(), text, QString(), false, value);
}

bool Guarded(const QString &where, const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const Engine::Abort &) {
        // Must stand before the catch-all, which would report the abort as an error.
        return false;
    } catch (...) {
        CallError(QString(), routineErrorText(where, exceptionMessage(std::current_exception())));
        return false;
    }
}

} // namespace TovrinCommon
