#pragma once

#include <QString>
#include <QTimer>
#include <functional>

class MemIniFile;
class TtvnDBISAMTable;
namespace Engine {
class DataSet;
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
// hooks of the tables. The e-mail module installs its own; until then the least behaviour
// keeps the pending marks and the last new entry's key.
class EmailServices
{
public:
    virtual ~EmailServices() = default;

    // Marks a post that must raise new-entry alerts: an insert, or the post of the entry whose
    // key is NewEntryKey.
    virtual void ProcessEmailBeforePost(TtvnDBISAMTable &table);
    // After a post that raised new-entry alerts, keeps the entry's key in NewEntryKey; clears
    // the marks.
    virtual void ProcessEmailAfterPost(TtvnDBISAMTable &table);
    virtual void ProcessEmailBeforeDelete(TtvnDBISAMTable &table);

    // After a contact was deleted: no e-mail still pending for it may be sent (its history rows
    // are marked cancelled). Nothing until the e-mail module.
    virtual void CancelPendingForContact(qint64 contactCode) { Q_UNUSED(contactCode) }

    // While set, the triggers do nothing.
    bool triggersSuspended = false;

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
    // TFEmailSettings in mode 1 for the options screen: shown modally, its options saved into the
    // installation's options (SaveOptions); true when they were. Until the e-mail module shows
    // its window: "Not Available This Release", false.
    virtual bool OptionsEmailSettingsWindow(MemIniFile &options);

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
