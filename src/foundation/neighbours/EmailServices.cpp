#include "EmailServices.h"

#include "shared/TtvnDBISAMTable.h"

#include "foundation/ErrorReport.h"
#include "foundation/SmtpConnection.h"

namespace {

EmailServices g_default;
EmailServices *g_installed = nullptr;

qint64 entryKey(const TtvnDBISAMTable &table)
{
    const Engine::Field *code = table.findField(QStringLiteral("Code"));
    return code && !code->isNull() ? code->asInteger() : -1;
}

} // namespace

EmailServices::EmailServices()
{
    tmEmailSend.setInterval(5000);
    tmEmailProcess.setInterval(60000);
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

bool EmailServices::OptionsEmailSettingsWindow(MemIniFile &)
{
    TovrinCommon::CallError(QStringLiteral("Not Available This Release"));
    return false;
}

void EmailServices::ProcessEmailBeforePost(TtvnDBISAMTable &table)
{
    if (triggersSuspended)
        return;
    const bool inserting = table.state() == Engine::DataSetState::Insert;
    if (inserting || (table.NewEntryKey >= 0 && entryKey(table) == table.NewEntryKey))
        table.InsertedFlags.EmailPending = true;
}

void EmailServices::ProcessEmailAfterPost(TtvnDBISAMTable &table)
{
    if (triggersSuspended)
        return;
    if (table.InsertedFlags.EmailPending)
        table.NewEntryKey = qint32(entryKey(table));
    table.InsertedFlags.EmailPending = false;
    table.ChangedFlags.EmailPending = false;
}

void EmailServices::ProcessEmailBeforeDelete(TtvnDBISAMTable &table)
{
    Q_UNUSED(table)
}

EmailServices &EmailServices::instance()
{
    return g_installed ? *g_installed : g_default;
}

void EmailServices::install(EmailServices *services)
{
    g_installed = services;
}
