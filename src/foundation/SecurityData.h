#pragma once

#include "shared/DataModule.h"

#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class MemIniFile;
class MemoIniStore;
class TtvnDBISAMTable;

// The security data module: the registered companies (Registration.DAT) and the users and
// groups (User.DAT) of the security database. Its creation is the first half of start-up; it
// also holds the lock-error handlers of every data module and the choice of the session that
// sends e-mail. One instance, created first and freed last.
class TSecurityTables : public DataModule
{
public:
    // What the creation asks of its surroundings; tests replace these.
    struct Environment
    {
        // Screen size in pixels and logical dots per inch (96 under Qt's scaling).
        std::function<QSize()> screenSize;
        std::function<qreal()> screenDpi;
        QStringList locationFolders;             // where the location file is looked for
        std::function<QString()> programVersion; // "major.minor.release.build"
        QString applicationTitle = QStringLiteral("Peplar_Safrin");
        QString computerName; // the last-access check's key; empty: this machine's name
    };
    static Environment &environment();
    // The program's version text: the environment's, else the build's.
    static QString programVersion();

    TSecurityTables();
    ~TSecurityTables() override; // SecurityTablesDestroy

    // The module that exists, or nullptr.
    static TSecurityTables *instance();

    // SecurityTablesCreate: the start-up steps. False when one failed (reported, and the
    // start-up error flag set).
    bool SecurityTablesCreate();
    bool GetErrorFlag() const;
    void SetErrorFlag(bool error);
    bool FirstRun = false;   // the database was set up for first use during this start
    QDate LastAccessDate;

    // The version check on the options as loaded: true when an upgrade was carried out.
    bool CheckAppVersion(MemIniFile &options);

    // The last access of each workstation, by computer name, in the options store.
    static QDate LastAccessOf(const MemIniFile &options, const QString &computer);
    static void SetLastAccess(MemIniFile &options, const QString &computer, const QDate &date);
    static QString thisComputer();

    // Users.
    void CloseCurrentUser();
    bool UserExists(const QString &code); // any case; moves TcomUser there
    static void UserRightsCopy(const QString &direction, QString &rightsText, QString &store);
    // Copies the view scope, the link flag and the rights of the source row (found by exact
    // code; nothing when it is missing: false) into the target row, which the caller holds in
    // edit or insert and posts. The rights store is the caller's and is only read: the copied
    // rights are the target row's.
    static bool DuplicateSecurity(Engine::DataSet &source, Engine::DataSet &target, const QString &sourceCode,
                                  QString store);
    bool LoggedOffElsewhere = false; // the main window's machine check found another log-in

    // Lock errors of every module: work and lookup cursors, and main tables.
    void DBISAMEditError(Engine::DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action);
    void MasterEditError(Engine::DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action);
    // Writes the state of every common and custom dataset after a conflict on the dataset.
    void DumpTableStats(Engine::DataSet &dataSet);
    static QString DataDump(Engine::DataSet &dataSet);
    static QString dumpFilePath();
    static void setDumpFolder(const QString &folder); // empty: the user's data folder
    bool lockConflictPending() const { return m_lockMark.set; }

    // The e-mail sending role.
    void EmailProcessWho(bool skipTest);
    // The program started as the outside e-mail service (mode 0): both passes run here on their
    // intervals with the service's SMTP settings (option emailSettings). False, with the reason,
    // when alerts are off, another mode sends them or the settings cannot be read.
    bool StartEmailService(QString &reason);
    void ClearAssignUser(bool skipTest);
    bool UserTakeover();
    void tmEmailTakeoverTimer();
    // Mark held by the sender every minute; older than this it counts as gone.
    static qint64 staleRoleSeconds();
    QTimer tmEmailTakeover;

private:
    bool createSteps();
    bool screenCheck();
    bool openRegistration();
    bool firstTimeSetUp();
    bool loadOptions();
    bool lastAccessCheck();
    bool openSecurityFiles();
    bool currentCompany();
    void bindHandlers();
    void registrationBeforePost(Engine::DataSet &dataSet);
    void registrationAfterDelete(Engine::DataSet &dataSet);
    bool failed(const QString &message);
    bool emailAlertsActive() const;
    bool refreshRoleNow();
    void refreshRole();

    struct LockMark
    {
        bool set = false;
        const Engine::DataSet *dataSet = nullptr;
        quint64 operation = 0;
    };
    bool sameOperation(const Engine::DataSet &dataSet) const;
    void markConflict(const Engine::DataSet &dataSet);
    bool answeredWithoutAsking(const Engine::DataSet &dataSet, const Engine::EngineError &error,
                               Engine::DataAction &action);

    LockMark m_lockMark;
    std::unique_ptr<MemoIniStore> m_optionsStore;
    QTimer m_roleRefresh; // keeps the held role's EmailLastChecked fresh
    bool m_holdsRole = false;
};
