/*
 * Supplies the default e-mail services and the place where a replacement is installed. The table
 * hooks pass on to the shared trigger routines, and two timers drive whatever send and merge
 * routines have been set.
 */
#include "EmailServices.h"

#include "shared/EmailDataShare.h"
#include "shared/TtvnDBISAMTable.h"

#include "foundation/ErrorReport.h"
#include "foundation/SmtpConnection.h"

namespace {

EmailServices g_default;
EmailServices *g_installed = nullptr;

} // namespace

EmailServices::EmailServices()
    : triggersSuspended(EmailDataShare::EmailTriggersSuspended)
{
    tmEmailSend.setInterval(5000);
    tmEmailProcess.setInterval(60000);
    // Permission is asked before the busy test, so a refusal stops both timers even during a run.
    // A tick that comes while busy is dropped, not queued; the next interval tries again.
    auto run = [this](const std::function<void()> &work) {
        if (mayRun && !mayRun()) {
            tmEmailSend.stop();
            tmEmailProcess.stop();
            return;
        }
        if (work && !busy)
            work();
    };
    QObject::connect(&tmEmailSend, &QTimer::timeout, [this, run] { run(sendRun); });
    QObject::connect(&tmEmailProcess, &QTimer::timeout, [this, run] { run(mergeRun); });
}

bool EmailServices::SmtpConnect(const SmtpSendSettings &settings, QString &error)
{
    return SmtpConnection::test(settings, error);
}

void EmailServices::SmtpClose() {}

void EmailServices::EmailSettingsWindow(const QString &)
{
    TovrinCommon::CallError(QStringLiteral("Not Available This Release"));
}

bool EmailServices::EmailOptionsWindow(MemIniFile &)
{
    TovrinCommon::CallError(QStringLiteral("Not Available This Release"));
    return false;
}

void EmailServices::ProcessEmailBeforePost(TtvnDBISAMTable &table)
{
    EmailDataShare::DummyEmailDB().EmailTriggerBeforePost(table);
}

void EmailServices::ProcessEmailAfterPost(TtvnDBISAMTable &table)
{
    EmailDataShare::DummyEmailDB().EmailTriggerAfterPost(table);
}

void EmailServices::ProcessEmailBeforeDelete(TtvnDBISAMTable &table)
{
    EmailDataShare::DummyEmailDB().EmailTriggerBeforeDelete(table);
}

EmailServices &EmailServices::instance()
{
    return g_installed ? *g_installed : g_default;
}

void EmailServices::install(EmailServices *services)
{
    // Only the pointer is kept: the object must outlive its use, or be replaced with nullptr
    // before it is destroyed.
    g_installed = services;
}
