#pragma once

#include <QString>
#include <QTimer>
#include <functional>

class MemIniFile;
class TtvnDBISAMTable;
namespace Engine {
class Database;
class DataSet;
class Field;
}

// The send settings of the e-mail module, as the logged-in user's SMTP settings give them.
struct SmtpSendSettings
{
    QString server;
    int port = 25;
    QString senderName;
    QString senderAddress;
    QString userName;
    QString password; // opened from its sealed form; never logged or shown
    bool ssl = false;
};

// What the foundation needs of the e-mail alerts: the trigger routines that go into the e-mail
// hooks of the tables, and what the contact window and the record windows ask of the e-mail
// module. The e-mail module installs its own; the default hooks run the shared trigger routines,
// which do nothing until definitions are loaded.
class EmailServices
{
public:
    virtual ~EmailServices() = default;

    virtual void ProcessEmailBeforePost(TtvnDBISAMTable &table);
    virtual void ProcessEmailAfterPost(TtvnDBISAMTable &table);
    virtual void ProcessEmailBeforeDelete(TtvnDBISAMTable &table);

    // After a contact was deleted: no e-mail still pending for it may be sent (its open history
    // entries are marked cancelled once the deletion, on that database, commits). Nothing until
    // the e-mail module.
    virtual void CancelPendingForContact(qint64 contactCode, Engine::Database *deletedOn = nullptr)
    {
        Q_UNUSED(contactCode) Q_UNUSED(deletedOn)
    }

    // The contact window's e-mail commands. MergeEmailContent merges the named report of the
    // folder for the record (key column and key) into the target memo field and says whether
    // it produced content; UpdateEmailStatus stores an e-mail's status text; GetStatusText gives
    // it from the history cursor (every e-mail's for a code of 0 or less); historyCursor is the
    // history cursor of the windows; SendHistoryEntry sends one history entry now. Nothing, or
    // false, until the e-mail module.
    virtual bool MergeEmailContent(qint64 folder, const QString &reportName, const QString &keyColumn, qint64 key,
                                   bool quiet, bool keepEmpty, Engine::Field &target)
    {
        Q_UNUSED(folder) Q_UNUSED(reportName) Q_UNUSED(keyColumn) Q_UNUSED(key) Q_UNUSED(quiet)
        Q_UNUSED(keepEmpty) Q_UNUSED(target)
        return false;
    }
    virtual void UpdateEmailStatus(qint64 emailCode) { Q_UNUSED(emailCode) }
    // The merge template named by the alert definition the e-mail module stands on (its
    // DefaultMerge); the report library finds its folder. Empty until the e-mail module.
    virtual QString defaultMergeName() { return QString(); }
    virtual QString GetStatusText(Engine::DataSet &history, qint64 emailCode)
    {
        Q_UNUSED(history) Q_UNUSED(emailCode)
        return QString();
    }
    virtual Engine::DataSet *historyCursor() { return nullptr; }
    virtual bool SendHistoryEntry(qint64 historyCode, QString &error)
    {
        Q_UNUSED(historyCode)
        error = QStringLiteral("Not Available This Release");
        return false;
    }

    // While set, the triggers do nothing: the one flag of the shared trigger routines.
    bool &triggersSuspended;

    // The send and merge timers of the e-mail module (interval and enabled state), and its busy
    // mark, set while it merges or sends. A run of either timer first asks mayRun (installed by
    // the security module: does this session still hold the sending role?) and stops both timers
    // when it answers no.
    QTimer tmEmailSend;
    QTimer tmEmailProcess;
    bool busy = false;
    std::function<bool()> mayRun;
    std::function<void()> sendRun;  // the e-mail module's send and merge; none until it exists
    std::function<void()> mergeRun;

    SmtpSendSettings sendSettings;
    bool smtpSettingsUsable = true;
    QString lastSmtpFailure;

    // TEmailTables.SmtpConnect: a connection test of the mail server (connect, STARTTLS or SMTPS
    // with SSL, AUTH when a user is given). False with the error text when it fails.
    virtual bool SmtpConnect(const SmtpSendSettings &settings, QString &error);
    // Closes the SMTP connection the module keeps (none in the connection test).
    virtual void SmtpClose();

    // TFEmailSettings in mode 0 for a user of the security screen: the send settings of that
    // user, with the user list, the user's and the program's options and the logged-in user.
    // Until the e-mail module shows its window: "Not Available This Release".
    virtual void EmailSettingsWindow(const QString &userCode);
    // TFEmailSettings for the options screen: the mode, the designated user and the intervals
    // too. On Exit they are written into `options` and true is returned; closed otherwise,
    // nothing of them is written. Until the e-mail module: "Not Available This Release".
    virtual bool EmailOptionsWindow(MemIniFile &options);

    // TEmailTables.LoadTriggerDefinitions: reloads the record-change trigger lists from the alert
    // definitions. Nothing until the e-mail module.
    virtual void LoadTriggerDefinitions() {}
    // TFEmail.Execute: prepares the record e-mail window for a record's alerts (caption, key
    // prefix, the record's dataset, the tab or -1 for none, the record kind and code); true when
    // the window is to be shown. False until the e-mail module.
    virtual bool EmailWindowExecute(const QString &caption, const QString &keyPrefix, Engine::DataSet *dataSet,
                                    int tab, int kind, qint64 code)
    {
        Q_UNUSED(caption) Q_UNUSED(keyPrefix) Q_UNUSED(dataSet) Q_UNUSED(tab) Q_UNUSED(kind) Q_UNUSED(code)
        return false;
    }

    EmailServices();

    static EmailServices &instance();
    static void install(EmailServices *services); // not owned; nullptr restores the default
};
