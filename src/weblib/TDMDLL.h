#pragma once

#include "shared/CommonDataShare.h"
#include "shared/DataModule.h"
#include "shared/EmailDataShare.h"
#include "shared/MemIniFile.h"

#include <QString>

class TtvnDBISAMTable;

// The library's one data module: its database (a folder or the server database), every table,
// memory table and query the exports use, the settings read from the registration row and the
// e-mail trigger hooks. It lives on the library's own thread (see LibraryThread).
class TDMDLL : public DataModule
{
public:
    TDMDLL();
    ~TDMDLL() override;

    // Where a connection text points.
    struct Target
    {
        QString directory;
        QString remoteAddress;
        QString remoteHost;
        QString remoteDatabase;
        bool remote = false;
    };
    // "folder" (a first part holding ":\" or starting with "/"), else "database;address-or-host".
    static Target parseConnectionText(const QString &text);
    static bool IsIPAddress(const QString &text);

    // Reads "HR_Loc.ini" in the folder; no file leaves the module disconnected.
    void ConnectFromIni(const QString &libraryDir);
    // Returns the empty text, or why the connection failed.
    QString SetConnectionText(const QString &text);
    void Disconnect();
    bool connected() const { return m_connected; }

    // The server login and port come from the location file beside the library, when there is one.
    void setLibraryDir(const QString &dir) { m_libraryDir = dir; }

    const MemIniFile &settings() const { return m_settings; }
    bool emailFlag() const { return m_emailFlag; }
    int emailMode() const { return m_emailMode; }
    qint64 companyCode() const { return m_companyCode; }

    bool LocateStaff(const QString &fieldName, const QString &value);
    bool IsPayrollField(const QString &name);

    // The web user's rights: the login's, or its profile's unless the login overrides them.
    struct WebRights
    {
        bool found = false;
        qint64 staffCode = 0;
        bool viewOwn = false, viewSub = false, viewLevel = false, levelBelow = false, viewLocation = false,
             allAreas = false;
        qint64 levelNumber = 0, locationCode = 0, areaCodes[3] = {0, 0, 0};
    };
    WebRights OpenWebUserSecurity(const QString &userName);

    void QueueEmailEvent(qint64 group, qint64 key, bool add);
    static void CancelPendingEdit(Engine::DataSet &table);

    // What the shared key draws and new contacts are written into, the code list opened.
    CommonDataShare::KeyCursors keyCursors();
    CommonDataShare::ContactCursors contactCursors();
    // Draws the next key of the counter, skipping codes the table has; a failure throws.
    qint64 nextKey(int counter, const QString &tableFile);

    // The web user last given to GetWebUserEmployees; education requests are made in its name.
    QString currentUserCode;

private:
    QString connect(const Target &target);
    void LoadSettings();
    void OpenWorkTables();
    void ReadEmailOptions();
    void HookEmailTriggers();
    void unhookEmailTriggers();
    void defineMemoryTables();
    // Gives each table that declares its fields those fields, before it first opens.
    void declareFields();

    bool m_connected = false;
    QString m_libraryDir;
    MemIniFile m_settings;
    bool m_emailFlag = false;
    int m_emailMode = 2;
    QString m_companyId;
    qint64 m_companyCode = 0;
    QStringList m_payrollFields;
    EmailDataShare::TDummyEmailDBClass m_triggers;
};
