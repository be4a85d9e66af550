// The choice of the session that sends e-mail alerts, and the user's SMTP settings.

#include "SecurityData.h"

#include "EmailRole.h"
#include "ErrorReport.h"
#include "MessageDialog.h"
#include "OptionsStore.h"
#include "SmtpConnection.h"
#include "neighbours/EmailServices.h"

#include "engine/Database.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"

namespace {

// A value of option emailUserName that stands in place of a user code: EmailProcessWho compares it
// exactly and then lets sessions compete for the role.
const QString firstLoggedIn = QStringLiteral("*** First Logged In");
constexpr int ServiceMode = 0;
constexpr int DesignatedLogin = 1;
constexpr int ManualSending = 2;
constexpr qint64 MinuteMs = 60000;
// Floor for the age at which a role mark counts as gone, so a short send interval cannot make a
// live holder look dead.
constexpr qint64 MinimumStaleSeconds = 180;

QString productTitle()
{
    return ShareState::instance().ProductName;
}

QString userCode()
{
    return AppState::instance().userCode;
}

int emailMode()
{
    return int(OptionValues::integer(QStringLiteral("emailMode")));
}

// Compared without regard to case, as the user row is looked up in ClearAssignUser.
bool isDesignatedSender()
{
    return OptionValues::text(QStringLiteral("emailUserName")).compare(userCode(), Qt::CaseInsensitive) == 0;
}

// Both intervals are options in minutes and the timers take milliseconds: a send interval of 5
// becomes 300000. They are read at each start, so a changed option takes effect when sending is
// next started.
void startSending()
{
    EmailServices &email = EmailServices::instance();
    email.tmEmailSend.setInterval(int(OptionValues::integer(QStringLiteral("emailSendInterval")) * MinuteMs));
    email.tmEmailProcess.setInterval(int(OptionValues::integer(QStringLiteral("emailProcessInterval")) * MinuteMs));
    email.tmEmailSend.start();
    email.tmEmailProcess.start();
}

// The text depends on the mode: a designated login is told to restart the program, any other only
// to check the settings.
QString settingsFailure(int mode)
{
    if (mode == DesignatedLogin)
        return QStringLiteral("Login ") + userCode()
               + QStringLiteral(" was selected to send emails but email SMTP settings are incorrect.\r\r"
                                "Please check SMTP settings and restart ")
               + productTitle();
    return QStringLiteral("Login ") + userCode()
           + QStringLiteral(" cannot send emails as SMTP settings are incorrect.\r\rPlease check SMTP settings");
}

QString connectionFailure(int mode, const QString &error)
{
    if (mode == DesignatedLogin)
        return QStringLiteral("Login ") + userCode()
               + QStringLiteral(" was selected to send emails but could not connect to Internet.\r\r") + error
               + QStringLiteral("\rPlease check your Internet access and SMTP settings and restart ") + productTitle();
    return QStringLiteral("Login ") + userCode() + QStringLiteral(" cannot connect to Internet.\r\r") + error
           + QStringLiteral("\rPlease check Internet && SMTP settings");
}

} // namespace

// Three send intervals in seconds, but at least 180: an interval of 1 minute gives 180, one of 5
// minutes gives 900.
qint64 TSecurityTables::staleRoleSeconds()
{
    return qMax(MinimumStaleSeconds, 3 * OptionValues::integer(QStringLiteral("emailSendInterval")) * 60);
}

bool TSecurityTables::emailAlertsActive() const
{
    return OptionValues::boolean(QStringLiteral("EmailFlag")) && !FirstRun;
}

// Everything is stopped before the options are looked at, so a repeated call starts from rest and
// a session that may no longer send stays stopped. In mode 0 nothing is started here, because
// StartEmailService does the sending.
void TSecurityTables::EmailProcessWho(bool skipTest)
{
    EmailServices &email = EmailServices::instance();
    email.tmEmailSend.stop();
    email.tmEmailProcess.stop();
    tmEmailTakeover.stop();
    m_roleRefresh.stop();
    email.mayRun = [this] { return refreshRoleNow(); };
    if (!emailAlertsActive())
        return;
    const int mode = emailMode();
    if (mode == DesignatedLogin) {
        // The named user starts both timers whatever ClearAssignUser found; the outcome of its
        // check is left in smtpSettingsUsable and lastSmtpFailure.
        if (isDesignatedSender()) {
            ClearAssignUser(false);
            startSending();
            m_roleRefresh.start();
        } else if (OptionValues::text(QStringLiteral("emailUserName")) == firstLoggedIn) {
            // Started before the first try, since a successful try stops this timer; in the other
            // order it would keep running beside the sender. The direct call saves waiting a whole
            // interval for the first try.
            tmEmailTakeover.start();
            tmEmailTakeoverTimer();
        }
    } else if (mode == ManualSending) {
        // Manual sending starts no timer and takes no role; the call just loads and checks the
        // user's settings.
        ClearAssignUser(skipTest);
    }
}

bool TSecurityTables::StartEmailService(QString &reason)
{
    EmailServices &email = EmailServices::instance();
    email.tmEmailSend.stop();
    email.tmEmailProcess.stop();
    email.mayRun = {}; // the service holds no session's role: it is the sender
    if (!emailAlertsActive()) {
        reason = QStringLiteral("E-mail alerts are not switched on in the options.");
        return false;
    }
    if (emailMode() != ServiceMode) {
        reason = QStringLiteral("E-mail alerts are sent by the program's sessions, not by the e-mail service "
                                "(see the e-mail settings' Mode).");
        return false;
    }
    // parse throws for a port outside its range and for a sealed password that does not open; both
    // become the reason text.
    try {
        email.sendSettings = SmtpConnection::parse(OptionValues::text(QStringLiteral("emailSettings")));
    } catch (const std::exception &) {
        reason = QStringLiteral("The e-mail service's SMTP settings are incorrect: ")
                 + TovrinCommon::exceptionMessage(std::current_exception());
        return false;
    }
    // parse accepts a text without a server, so that case needs its own check before the timers
    // start.
    if (email.sendSettings.server.trimmed().isEmpty()) {
        reason = QStringLiteral("The e-mail service has no SMTP server in its settings.");
        return false;
    }
    // Sets the state that ClearAssignUser sets for a session, but without trying a connection.
    email.smtpSettingsUsable = true;
    email.lastSmtpFailure.clear();
    startSending();
    return true;
}

// One attempt at the role. While the services are busy nothing changes and the timer keeps
// running, so the next tick tries again.
void TSecurityTables::tmEmailTakeoverTimer()
{
    EmailServices &email = EmailServices::instance();
    if (email.busy)
        return;
    if (UserTakeover()) {
        // UserTakeover reports the take without recording it; ClearAssignUser sets m_holdsRole and
        // loads the SMTP settings. It has to run before the timers start, as refreshRoleNow treats
        // a session without m_holdsRole as having no role to refresh.
        ClearAssignUser(false);
        startSending();
        tmEmailTakeover.stop();
        m_roleRefresh.start();
    } else {
        email.tmEmailSend.stop();
        email.tmEmailProcess.stop();
    }
}

// Takes the role when nobody else holds a live one; the take is one serialised change, so of
// two sessions checking at once only one gets it.
bool TSecurityTables::UserTakeover()
{
    if (!database())
        return false;
    // A database error counts as not having got the role; the takeover timer is still running and
    // tries again.
    try {
        return EmailRole::take(*database(), userCode(), Clock::now(), staleRoleSeconds(), false);
    } catch (const std::exception &) {
        return false;
    }
}

// Answers whether the passes may run, and renews the held mark on the way. False means that the
// role was held until now and the refresh found it lost; the session then goes back to waiting for
// it.
bool TSecurityTables::refreshRoleNow()
{
    if (!m_holdsRole || !database())
        return true; // a manual or designated run that is not the role's
    try {
        m_holdsRole = EmailRole::refresh(*database(), userCode(), Clock::now());
    } catch (const std::exception &) {
        return true; // a busy table is no lost role
    }
    if (!m_holdsRole) {
        m_roleRefresh.stop();
        tmEmailTakeover.start(); // wait for the role again
    }
    return m_holdsRole;
}

// The timed refresh. On a lost role refreshRoleNow has already restarted the takeover timer, so
// what is left is to stop the two passes.
void TSecurityTables::refreshRole()
{
    if (!refreshRoleNow()) {
        EmailServices::instance().tmEmailSend.stop();
        EmailServices::instance().tmEmailProcess.stop();
    }
}

// Clears stale marks, loads the user's SMTP settings, takes the role in the designated mode and
// tries the connection. With skipTest the connection is not tried and no dialog appears, but a
// failure is still recorded for the services.
void TSecurityTables::ClearAssignUser(bool skipTest)
{
    EmailServices &email = EmailServices::instance();
    if (!database())
        return;
    const int mode = emailMode();
    bool assignmentFailed = false;
    QString failure;
    try {
        // Marks of sessions that are gone go; a live holder keeps its role.
        EmailRole::releaseStale(*database(), Clock::now(), staleRoleSeconds());
        TtvnDBISAMTable &users = table(QStringLiteral("QUserList"));
        users.refresh();
        // A user without a row has no settings to judge: no failure is reported and no role is
        // taken.
        if (!users.locate(QStringLiteral("Code"), userCode(), Engine::LocateOption::CaseInsensitive)) {
            email.smtpSettingsUsable = true;
            email.SmtpClose();
            return;
        }
        // Caught apart from the outer handler so that unreadable settings get the text for the
        // mode; other errors keep their own message.
        try {
            email.sendSettings = SmtpConnection::parse(
                OptionsStore::UserIni().readString(QStringLiteral("Email"), QStringLiteral("Settings")));
        } catch (const std::exception &) {
            assignmentFailed = true;
            failure = settingsFailure(mode);
        }
        if (!assignmentFailed) {
            // Stale marks were released above, so the mark of a session that is gone does not
            // stand in the way. The last argument is true for the user named in emailUserName; a
            // session that came through UserTakeover passes false both times.
            if (mode == DesignatedLogin)
                m_holdsRole = EmailRole::take(*database(), userCode(), Clock::now(), staleRoleSeconds(),
                                              isDesignatedSender());
            QString error;
            if (!skipTest && !email.SmtpConnect(email.sendSettings, error)) {
                assignmentFailed = true;
                failure = connectionFailure(mode, error);
            }
        }
    } catch (const std::exception &error) {
        assignmentFailed = true;
        Q_UNUSED(error)
        failure = TovrinCommon::exceptionMessage(std::current_exception());
    }
    if (assignmentFailed && !skipTest) {
        QVariant unused;
        TovrinCommon::DisplayDialog(6, QStringLiteral("Error!"), failure, QString(), QString(), false, unused);
    }
    email.lastSmtpFailure = assignmentFailed ? failure : QString();
    email.smtpSettingsUsable = !assignmentFailed;
    // The connection served as a test, so it is closed whether it succeeded or not.
    email.SmtpClose();
}
