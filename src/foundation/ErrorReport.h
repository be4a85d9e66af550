#pragma once

#include <QString>
#include <exception>
#include <functional>

// The program's error routines: the status bar, the last-error store, the offending control and
// the message box. None of them ever throws.
namespace TovrinCommon {

// Text of the last error reported; the status bar's last-error button shows it again.
extern QString LastError;

// Reports the text: first status panel, LastError, focus and error colour on the control when
// it can take the focus, a beep and the error box. An empty text clears the status panel and
// the control's error colour.
void CallError(const QString &controlName, const QString &text);
inline void CallError(const QString &text) { CallError(QString(), text); }
void CallErrorLast();
// The text as the second line of an error box without caption or entry field.
void DialogErrorMessage(const QString &text);

// The message of any exception (Engine errors, std::exception, anything else).
QString exceptionMessage(std::exception_ptr error);
// "(PRG) <where>\r\r<message>", the form in which a routine reports what it did not expect.
QString routineErrorText(const QString &where, const QString &message);

// Runs body; an exception is reported as "(PRG) <where>" through CallError and false returned.
// The silent abort ends the body without a report.
bool Guarded(const QString &where, const std::function<void()> &body);

} // namespace TovrinCommon
