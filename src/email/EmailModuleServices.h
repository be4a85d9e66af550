#pragma once

#include "foundation/neighbours/EmailServices.h"

namespace Engine {
class Table;
}

// What the program asks of the e-mail module through the foundation's seam: the table hooks, the
// trigger lists, the contact window's merge, status and history, and the cancellation of a
// deleted contact's pending e-mails. Each call goes to the live module; without one the seam's
// defaults answer.
class EmailModuleServices : public EmailServices
{
public:
    static void install();

    void ProcessEmailBeforePost(TtvnDBISAMTable &table) override;
    void ProcessEmailAfterPost(TtvnDBISAMTable &table) override;
    void ProcessEmailBeforeDelete(TtvnDBISAMTable &table) override;
    void LoadTriggerDefinitions() override;
    void CancelPendingForContact(qint64 contactCode, Engine::Database *deletedOn) override;
    bool MergeEmailContent(qint64 folder, const QString &reportName, const QString &keyColumn, qint64 key, bool quiet,
                           bool keepEmpty, Engine::Field &target) override;
    void UpdateEmailStatus(qint64 emailCode) override;
    QString defaultMergeName() override;
    QString GetStatusText(Engine::DataSet &history, qint64 emailCode) override;
    Engine::DataSet *historyCursor() override;
    bool SendHistoryEntry(qint64 historyCode, QString &error) override;
    bool SmtpConnect(const SmtpSendSettings &settings, QString &error) override;
    void EmailSettingsWindow(const QString &userCode) override;
    bool EmailOptionsWindow(MemIniFile &options) override;
    bool EmailWindowExecute(const QString &caption, const QString &keyPrefix, Engine::DataSet *dataSet, int tab,
                            int kind, qint64 code) override;
};

// The open entries of the contact's e-mails are cancelled: nothing still pending is sent to a
// contact that no longer exists. Finished entries stay as they are.
void CancelOpenEntriesOfContact(Engine::Table &history, qint64 contactCode);
