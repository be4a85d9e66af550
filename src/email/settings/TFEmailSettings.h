#pragma once

#include <QDialog>

class MemIniFile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QWidget;
namespace Engine {
class DataSet;
}

// Who sends the e-mail alerts, how often the e-mail timers run, and the SMTP settings of the
// outside service and of each user; copies one entry's settings to other users and sends a test
// mail. The options are written by SaveOptions only, which the options screen calls after Exit.
class TFEmailSettings : public QDialog
{
    Q_OBJECT
public:
    static inline const QString ServiceEntry = QStringLiteral("*** Service");
    static inline const QString FirstLoggedIn = QStringLiteral("*** First Logged In");

    explicit TFEmailSettings(QWidget *parent = nullptr);

    // users: the user rows (type 'U'), or none; userSettings: the logged-in user's settings held
    // in memory, reloaded when that user's entry is saved.
    void LoadSettings(bool optionsAllowed, const QString &chosenUser, Engine::DataSet *users, MemIniFile *userSettings,
                      MemIniFile &options, const QString &loggedInUser);
    void SaveOptions(MemIniFile &options) const;
    void ShowSmtpSettings();
    void SaveSmtpSettings(const QString &entry);

    void cbServiceUserClick(QCheckBox *clicked);
    void edtChange();
    void dbUserAssignCloseUp();
    void btnOKClick();
    void btnCopyClick();
    void btnCopyCancelClick();
    void btnCopyBeginClick();
    void btnTestClick();

private:
    QString smtpText() const;
    QString readEntry(const QString &entry);
    void showParts(const QString &text);
    void enableByMode();
    void showDuplicatePanel(bool shown);

    QCheckBox *m_service;
    QCheckBox *m_user;
    QCheckBox *m_manual;
    QComboBox *m_designated;
    QSpinBox *m_send;
    QSpinBox *m_process;
    QSpinBox *m_change;
    QSpinBox *m_ignore;
    QComboBox *m_entry;
    QPushButton *m_copy;
    QWidget *m_settings;
    QLineEdit *m_name;
    QLineEdit *m_email;
    QLineEdit *m_server;
    QLineEdit *m_userName;
    QLineEdit *m_password;
    QLineEdit *m_port;
    QCheckBox *m_ssl;
    QWidget *m_duplicate;
    QListWidget *m_targets;

    Engine::DataSet *m_users = nullptr;
    MemIniFile *m_userSettings = nullptr;
    MemIniFile *m_options = nullptr;
    QString m_loggedInUser;
    QString m_shownEntry;
    bool m_changed = false;
    bool m_loading = false;
};
