#pragma once

#include <QString>

namespace Engine {
class DataSet;
}

namespace Admin {

// The cursors one log-in attempt works on.
struct LoginCursors
{
    Engine::DataSet &users;        // every row of User.DAT, editable
    Engine::DataSet &userLookup;   // a second cursor on User.DAT: the group a user takes rights from
    Engine::DataSet &registration; // Registration.DAT: the primary row gets the options back
};

// What the log-in window shows once an attempt is accepted.
struct LoginShown
{
    QString loginId;
    QString lastLogin; // "First Time" or the last log-in's date
    QString nbrLogins; // the count before this log-in
    QString lastLoad;  // the last start-up's duration, "<n> secs"
};

// TFSplash.ConfirmIdPassword without its window: checks a user code and password against the
// user table, applies the group's rights, refuses users without access to the product, guards
// against a second session of one user, loads the user's rights, view scope and settings into
// the program-wide values and records the log-in in the user's and the registration's rows.
// Questions and errors go through UiServices, "today" comes from Clock.
class ConfirmIdPassword
{
public:
    // machineName: this computer's name (StrUtils::GetComputerNameStr in the program).
    ConfirmIdPassword(const LoginCursors &cursors, const QString &machineName);

    // One attempt. Sets AdministrationServices' LoginAccepted (returned) and LoginMessageShown.
    // An attempt refused for product access or a failed write is accepted with
    // AppState::databaseError set: the window closes and start-up stops.
    bool attempt(const QString &loginEntry, const QString &passwordEntry);

    const LoginShown &shown() const { return m_shown; }

    // The value written to the user's machine column: computer name, "_", product code, cut to
    // the column's size.
    QString sessionMachineId() const;

private:
    bool findUser(const QString &code);
    void takeGroupRights();
    void loadUserValues();
    bool loadUserSettings();
    bool settleOpenSession(const QString &code);
    void recordLogin(const QString &code);
    void writeOptionsBack();
    void refuse();
    void failRowAccess(const QString &message);

    LoginCursors m_cursors;
    QString m_machineName;
    LoginShown m_shown;
};

} // namespace Admin
