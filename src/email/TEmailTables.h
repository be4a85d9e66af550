#pragma once

#include "EmailRecipients.h"
#include "RecordValues.h"

#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/EmailTables.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <map>
#include <memory>

class TtvnDBISAMTable;
namespace ReportEngine {
class DataViewRunner;
class Report;
}
namespace Engine {
class Query;
class DataSet;
class EngineError;
class Field;
enum class DataAction;
}

// The data module of the e-mail alert engine: the alert definitions, the queued e-mails and their
// per-recipient history, the library's event queue, and what the merge and the recipient
// resolution read (contacts, holdings, positions, staff, the report library). Its creation binds
// the record-change triggers to the definitions and to QueueRecordChange.
class TEmailTables : public EmailTablesModule
{
public:
    TEmailTables();
    ~TEmailTables() override;

    static TEmailTables *instance();
    // Makes this the module the start-up creates and the e-mail services the program calls.
    static void install();

    // The status text of an e-mail from its history entries (every e-mail's for a code of 0 or
    // less): "None To Send", "<finished> of <all> Completed" or "All Completed". The cursor's
    // filter and position are put back.
    static QString GetStatusText(Engine::DataSet &history, qint64 emailCode);
    // The same text from the counts of finished (sent, cancelled or overridden) and open entries.
    static QString statusText(int finished, int open);
    // Stores the status text in the e-mail's Status; nothing when the e-mail is not found.
    void UpdateEmailStatus(qint64 emailCode);
    static bool IsValueAlert(const Engine::DataSet &definition);
    static bool IsAutoDateAlert(const Engine::DataSet &definition);
    void LoadTriggerDefinitions();

    void ProcessEmailBeforePost(TtvnDBISAMTable &table);
    void ProcessEmailAfterPost(TtvnDBISAMTable &table);
    void ProcessEmailBeforeDelete(TtvnDBISAMTable &table);

    // Lock conflicts on the module's tables: one silent retry, then the lock message and abort.
    // One mark serves every table of the module.
    void MasterEditError(Engine::DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action);

    // The queue callback of the triggers: creates or refreshes the definition's e-mail for the
    // record. Inside a transaction on the record's database the e-mail is written once that
    // commits (a deletion's content is merged at once, while the record still exists).
    void QueueRecordChange(qint64 definitionCode, qint64 recordKey, TtvnDBISAMTable &record, bool add);
    // The same, from values taken earlier; `merged` is the content merged beforehand, if any.
    // True when the e-mail was written.
    bool QueueRecordValues(qint64 definitionCode, qint64 recordKey, const RecordValues &record, bool add,
                           const QString *merged = nullptr);
    // Supersedes the e-mail's history before it is queued again: finished entries become
    // overridden (a cancelled one gets the cancel stamp of now), open ones are deleted; the e-mail
    // row is left being edited. Nothing for an e-mail the user set to be ignored.
    void CancelPendingHistory(qint64 emailCode);
    // Appends an e-mail row, not ignored, left being edited.
    void AppendEmailRow();
    // Fills the current e-mail row from the current definition, due `delayMinutes` from now, with
    // the merged content; posts it, makes its history entries and stores its status.
    void QueueValueEmail(qint64 recordKey, int delayMinutes, const RecordValues &record, const QString &content);

    // Merges the named report of the folder, restricted to the record of the merge context, into
    // the target memo field. True when content was produced; an empty result restores the field
    // unless keepEmpty; a missing report shows its message unless quiet.
    bool MergeEmailContent(qint64 folder, const QString &reportName, bool quiet, bool keepEmpty, Engine::Field &target);
    // The merged content itself: false (and no content) when the report is missing, cannot be
    // restricted to the record, or prints nothing for it.
    bool MergeToText(qint64 folder, const QString &reportName, bool quiet, QString &content);
    void SetMergeFolder(qint64 folder);

    // One entry per resolved recipient address of the current e-mail row, for To, CC and BC in
    // that order; an entry of the same e-mail, type, address, due date and subject that is not
    // superseded is refreshed instead. The history's filter is put back.
    void CreateHistoryEntries(Engine::DataSet &history, const Engine::DataSet &definition, const RecordValues &record,
                              const QTime &queueTime, const QDate &queueDate);

    // What a send pass did: entries handed to the server, accepted, and those that failed with
    // their texts (a refused message, a blank address, empty content).
    struct SendResult
    {
        int tried = 0;
        int sent = 0;
        QStringList failures;
    };
    // The send timer's run: a send pass unless a pass runs, a merge report prints or the program ends.
    void tmEmailSendTimer();
    // One pass over the open history entries: each due one (every open one in manual mode) goes
    // as a message of its own; an e-mail code above 0 keeps the pass to that e-mail's entries.
    // `problem` is the connection's error, or the blank-address list.
    SendResult SendPendingEmails(QString &problem, qint64 emailCode = 0);
    // Sends the entry now, without due test or re-merge; every attempt line is kept.
    bool SendHistoryEntry(QString &problem, qint64 historyCode);
    // Address texts one address per line; each message has its own connection.
    bool SendEmail(const QString &to, const QString &cc, QString &problem, const QString &from, const QString &content,
                   const QString &subject, const QString &bcc);
    // The From text of the current send settings: "Name <address>", or the address without a name.
    static QString senderFrom(const SmtpSendSettings &settings);

    // The merge timer's run: the library's events, then the automatic date alerts.
    void tmEmailProcessTimer();
    // ",ToColumn,CcColumn" of the current definition's recipient lines; empty without any.
    QString CollectRecipientFields() const;
    // Due time of the current definition's e-mail for the record: the alert date at the trigger
    // time for an automatic date alert, now otherwise.
    void CalcQueueDateTime(const RecordValues &record, const Engine::DataSet &definition, QTime &queueTime,
                           QDate &queueDate) const;
    // Creates or refreshes the e-mail of a due record of the current date definition; false when
    // it is not due.
    bool ProcessDateRecord(bool recurring, int units, const RecordValues &record, const QString &keyColumn,
                           const QString &dateColumn, const QString &triggerType);

    bool sendRunning() const { return m_sendRunning; }
    bool mergeRunning() const { return m_mergeRunning; }

    // The holdings, positions and staff on the work tables, opened or read afresh.
    EmailRecipients::Tables OpenRecipientTables();
    void CloseRecipientTables();

    // The record whose content is merged and the report-library folder searched.
    struct MergeContext
    {
        QString keyField;
        qint64 keyValue = 0;
        qint64 folderId = 0;
    };
    MergeContext merge;

    // While one lives, the merges read each report of the library and each folder's check once:
    // a pass's e-mails share a few templates. Afterwards they are read afresh.
    class PassTemplates
    {
    public:
        explicit PassTemplates(TEmailTables &module);
        ~PassTemplates();
        PassTemplates(const PassTemplates &) = delete;
        PassTemplates &operator=(const PassTemplates &) = delete;

    private:
        TEmailTables &m_module;
    };

protected:
    void connectEmailDatabase(const LocationSettings &settings) override;
    void openEmailTables() override;

private:
    // No report, or none for the record; a print that reduced to nothing; content.
    enum class MergeOutcome { None, Empty, Content };
    MergeOutcome mergeReport(qint64 folder, const QString &reportName, bool quiet, QString &content);
    ReportEngine::Report *mergeTemplate(const QString &reportName);
    void openViews(ReportEngine::Report &report, ReportEngine::DataViewRunner &views);
    void closeMergeView(ReportEngine::Report &report);
    bool locateDefinition(qint64 definitionCode);
    void writeNewEntries(const Engine::DataSet &definition, const RecordValues &record, const QTime &queueTime,
                         const QDate &queueDate);
    void writeEmail(qint64 definitionCode, qint64 recordKey, const RecordValues &record, bool existing,
                    const QString &content);
    void reportLostAlert(qint64 definitionCode, qint64 recordKey, const QString &why);

    Engine::Database *m_emailDatabase = nullptr;
    // Master views narrowed to a record, kept prepared by database and statement.
    std::map<QString, std::unique_ptr<Engine::Query>> m_mergeViews;
    Engine::Query *m_openMergeView = nullptr;
    // The merge reports read, by folder and name: each is read again when its stored text has
    // changed, and while a PassTemplates lives only once (pass counts the PassTemplates runs).
    struct MergeTemplate
    {
        QByteArray text; // null: no such report
        std::unique_ptr<ReportEngine::Report> report;
        int pass = 0;
    };
    std::map<QString, MergeTemplate> m_mergeTemplates;
    int m_passTemplateScopes = 0;
    int m_pass = 0;
    std::map<qint64, qint64> m_passFolders; // the merge folder of each folder, for the pass
    std::map<QString, QString> m_narrowedSql; // master views' SQL narrowed, by SQL and key column
    void sendEntry(Engine::DataSet &history, Engine::DataSet &email, SendResult &result, QList<qint64> &tried,
                   int &blank, QString &blankNames, QString &problem);
    void remergeEntry(Engine::DataSet &history, Engine::DataSet &email);
    QString entryAddress(const Engine::DataSet &history);
    bool sendEntryMessage(const Engine::DataSet &history, const QString &address, QString &problem);
    int mergeLibraryEvents(int runId, QString &details);
    void mergeDateAlerts(int runId, QString &details, int &created, int &skipped);
    bool mergeDateDefinition(QString &details, int &created, int &skipped);

    bool m_deleting = false;
    bool m_sendRunning = false;
    // Set by the passes: no message box; what a box would say goes to the run log.
    bool m_quietPass = false;
    bool m_mergeRunning = false;
    bool m_lockRetried = false;
};
