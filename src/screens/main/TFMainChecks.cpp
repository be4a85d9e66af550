/*
 * Watches for the same user logging in from another machine, finds and opens help files, and
 * filters events for the main window. The machine check compares the stored machine with this
 * session's and, on a mismatch, raises the log-off flags and queues the close. The help methods
 * share one current help file held by HelpService: choosing a file sets it, and opening help reads
 * it back. The event filter ties in with them, since a click in "What's This?" mode is turned into
 * a help context and passed to FormHelp.
 */
#include "TFMain.h"

#include "MachineCheck.h"
#include "RecordWindowHost.h"
#include "ScreenState.h"

#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/ProgramLocations.h"
#include "foundation/SecurityData.h"
#include "foundation/ShellOpen.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "platform/HelpService.h"
#include "shared/ShareState.h"
#include "toolkit/StatusBar.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

// The linked data set takes precedence over the security module's. The result is null when neither
// exists, and the machine check then does nothing.
Engine::DataSet *TFMain::userList() const
{
    if (m_links.userList)
        return m_links.userList;
    TSecurityTables *security = TSecurityTables::instance();
    return security ? &security->dataSet(QStringLiteral("QUserList")) : nullptr;
}

void TFMain::tmCheckMachinerTimer()
{
    try {
        Engine::DataSet *users = userList();
        if (!users)
            return;
        // This runs before the comparison, so if the request throws, this tick's check is skipped
        // and the timer keeps running.
        if (m_links.keepSessionsAlive && ProgramLocations::settings().RemoteMode())
            m_links.keepSessionsAlive();
        const MachineCheck::Result result =
            MachineCheck::check(*users, AppState::instance().userCode, ShareState::instance().ProductCode,
                                AdministrationServices::values().SessionMachineId);
        if (!result.mismatch)
            return;
        // Stopped before the dialog opens, so that no further tick can raise a second one while
        // the user is reading it.
        m_tmCheckMachineId.stop();
        QVariant unused;
        TovrinCommon::DisplayDialog(5, QStringLiteral("Machine Id Mismatch!"),
                                    QStringLiteral("PC ") + result.stored + QStringLiteral(" has logged in under your user name"),
                                    QStringLiteral("You will now be logged off"), QString(), false, unused);
        // Both flags are set before the close is queued, so they are already in place when
        // AppEvents1Idle runs.
        ScreenState::instance().LogOffRequested = true;
        if (TSecurityTables *security = TSecurityTables::instance())
            security->LoggedOffElsewhere = true;
        // The close waits for the event loop, outside the timer's event.
        QTimer::singleShot(0, this, [this] { AppEvents1Idle(); });
    } catch (...) {
        // A lost connection does not log the user off.
    }
}

void TFMain::DetermineHelpFile(int context)
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.DetermineHelpFile"), [context] {
        HelpService::setCurrentHelpFile(HelpService::DetermineHelpFile(context, ProgramLocations::settings().HelpDir,
                                                                       HelpService::currentHelpFile()));
    });
}

int TFMain::DetermineControl(const QString &name) const
{
    int found = -1;
    // The equals sign is part of the prefix so that only whole names match: "Form.Edit" does not
    // find "Form.Edit1=20".
    const QString prefix = name + QLatin1Char('=');
    for (int i = 0; i < HelpContextList.size(); ++i)
        if (HelpContextList.at(i).startsWith(prefix, Qt::CaseInsensitive))
            found = i; // the last matching line wins
    return found;
}

int TFMain::DetermineControlHelpContext(int index)
{
    int context = 0;
    TovrinCommon::Guarded(QStringLiteral("MainForm.DetermineControlHelpContext"), [this, index, &context] {
        // DetermineControl's -1 for an unknown name ends here, leaving the context at 0.
        if (index < 0 || index >= HelpContextList.size())
            return;
        // Takes the text after the first equals sign, so "Form.Edit=120" gives 120; text that is
        // not a number gives 0.
        context = HelpContextList.at(index).section(QLatin1Char('='), 1).toInt();
        DetermineHelpFile(context);
    });
    return context;
}

bool TFMain::FormHelp(int context)
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.FormHelp"), [this, context] {
        DetermineHelpFile(context);
        const QString file = HelpService::currentHelpFile();
        if (file.isEmpty() || !QFileInfo::exists(file)) {
            StatusBarWrite(QStringLiteral("Help file not found: ") + file);
            return;
        }
        StatusBarWrite(QStringLiteral("Help context %1 in %2").arg(context).arg(file));
        ShellOpen::openFile(file);
    });
    return true;
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. Changing
// WhatsThisMode anywhere but here would break that pairing.
void TFMain::toggleWhatsThis()
{
    ScreenState &screen = ScreenState::instance();
    screen.WhatsThisMode = !screen.WhatsThisMode;
    if (screen.WhatsThisMode)
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TFMain::showHelpContents()
{
    const QString file = ProgramLocations::settings().HelpDir + QLatin1Char('/') + ShareState::instance().ProductCode
        + QStringLiteral(".hlp");
    // Becomes the current help file before the existence test, so it stays current even when it is
    // missing.
    HelpService::setCurrentHelpFile(file);
    if (!QFileInfo::exists(file)) {
        StatusBarWrite(QStringLiteral("Help file not found: ") + file);
        return;
    }
    ShellOpen::openFile(file);
}

// Left clicks only: swallowed while the busy cursor shows; in "What's This?" mode the click
// ends the mode and shows the help of the control under the pointer.
// Ctrl+F4 closes the open record window as an MDI child closes on this desktop, wherever the focus
// is in the frame, before any menu shortcut on the same key; the window's close query decides.
bool TFMain::closesRecordWindow(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // The keypad flag is masked out before comparing; any other extra modifier, as in
    // Ctrl+Shift+F4, makes the key pass through.
    if (key->key() != Qt::Key_F4 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    QWidget *record = m_host ? m_host->window() : nullptr;
    // The record window may be a top-level window of its own, so both windows count. Keys pressed
    // in other windows, such as dialogs, are left alone.
    if (!widget || !record || (widget->window() != this && widget->window() != record->window()))
        return false;
    // Accepting the ShortcutOverride makes Qt deliver the key as an ordinary KeyPress instead of
    // firing a shortcut. The close therefore waits for the KeyPress, or one stroke would ask
    // twice.
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        QWidget *frame = record->parentWidget();
        (frame && frame->inherits("QMdiSubWindow") ? frame : record)->close();
    }
    return true;
}

bool TFMain::eventFilter(QObject *watched, QEvent *event)
{
    if (closesRecordWindow(watched, event))
        return true;
    if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return QMainWindow::eventFilter(watched, event);
    bool swallow = false;
    TovrinCommon::Guarded(QStringLiteral("MainForm.AppEvents1Message"), [this, event, &swallow] {
        const QCursor *cursor = QApplication::overrideCursor();
        ScreenState &screen = ScreenState::instance();
        // In "What's This?" mode a busy cursor does not block the click, which still goes on to
        // the help lookup.
        if (cursor && cursor->shape() == Qt::WaitCursor && !screen.WhatsThisMode) {
            swallow = true;
            return;
        }
        if (!screen.WhatsThisMode)
            return;
        // The mode ends before the lookup, so the click is used up even when no help is found.
        toggleWhatsThis();
        swallow = true;
        QWidget *control = QApplication::widgetAt(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        int context = 0;
        // Climbs to the nearest parent with a non-zero context: a button with 0 on a page with 40
        // gives 40.
        for (QWidget *at = control; at && context == 0; at = at->parentWidget())
            context = at->property("helpContext").toInt();
        // Only when no widget on the way up has a context is the "window.control" name looked up
        // in HelpContextList.
        if (context == 0 && control)
            context = DetermineControlHelpContext(
                DetermineControl(control->window()->objectName() + QLatin1Char('.') + control->objectName()));
        FormHelp(context);
    });
    return swallow || QMainWindow::eventFilter(watched, event);
}
