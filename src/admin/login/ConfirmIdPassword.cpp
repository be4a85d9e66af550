/*
 * Checks a user code and password against the user table and, once accepted, carries the user's
 * rights, settings and session mark into program-wide values and table rows. attempt runs the
 * steps in a fixed order: finding the user leaves the users cursor on that row, and the steps up
 * to the session check read it there without locating again. Two shared flags carry the outcome: a
 * refusal clears LoginAccepted, while a failed row access leaves it set and raises databaseError,
 * which stops start-up instead of offering a retry. LoginMessageShown keeps a refusal from being
 * reported twice.
 */
#include "ConfirmIdPassword.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Types.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/OptionsStore.h"
#include "foundation/Rights.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/MemoFields.h"
#include "shared/PasswordHash.h"
#include "shared/ShareState.h"

namespace Admin {

namespace {

// The leading space belongs to the value: takeGroupRights compares it with the untrimmed
// ParentCode.
const QString NoGroup = QStringLiteral(" none");

// One user row serves several products through columns prefixed with the product code: with code
// "ABC" the role "MachineId" gives "ABCMachineId". Rights, session mark, last access and log-in
// count are kept this way.
QString productColumn(const QString &role)
{
    return ShareState::instance().ProductCode + role;
}

QString text(Engine::DataSet &row, const QString &field)
{
    return row.fieldByName(field)->asString();
}

// The other computer's name in a stored session identifier.
QString computerOf(const QString &machineId)
{
    // Cuts at the first underscore, so "PC7_ABC" gives "PC7". The result is only shown in the
    // question about the other session.
    return machineId.section(QLatin1Char('_'), 0, 0);
}

} // namespace

ConfirmIdPassword::ConfirmIdPassword(const LoginCursors &cursors, const QString &machineName)
    : m_cursors(cursors)
    , m_machineName(machineName)
{
}

QString ConfirmIdPassword::sessionMachineId() const
{
    const QString id = m_machineName + QLatin1Char('_') + ShareState::instance().ProductCode;
    // With a column size of 10, "RECEPTION_ABC" becomes "RECEPTION_". A size of zero or less means
    // no limit, and the identifier stays whole.
    const int size = m_cursors.users.fieldByName(productColumn(QStringLiteral("MachineId")))->size();
    return size > 0 ? id.left(size) : id;
}

bool ConfirmIdPassword::attempt(const QString &loginEntry, const QString &passwordEntry)
{
    AdministrationServices::Values &login = AdministrationServices::values();
    // These values are program-wide and outlive an attempt, so the leftovers of an earlier try are
    // reset first; a stale LoginMessageShown would silence refuse.
    login.LoginAccepted = false;
    login.LoginMessageShown = false;
    m_shown = LoginShown();

    const QString code = loginEntry.toUpper();
    const bool found = findUser(code);
    // Verification also runs when no user was found, with an empty stored password. An unknown
    // code and a wrong password end in the same refusal and the same message.
    if (!PasswordHash::verifyFound(found, found ? text(m_cursors.users, QStringLiteral("Password")) : QString(),
                                   passwordEntry)) {
        refuse();
        return false;
    }

    // Set before the remaining steps on purpose: a failure in them returns true with databaseError
    // raised, so the window closes, whereas false would ask for the password again.
    login.LoginAccepted = true;
    login.UserGroupCode.clear();
    try {
        takeGroupRights();
    } catch (...) {
        failRowAccess(TovrinCommon::exceptionMessage(std::current_exception()));
        return true;
    }
    // Has to follow takeGroupRights, which may just have replaced the columns read here.
    loadUserValues();

    if (!Rights::granted(login.UserRights, Rights::AccessToProduct)) {
        TovrinCommon::CallError(QStringLiteral("(C23) ") + code + QStringLiteral(" has no access to ")
                                + ShareState::instance().ProductName);
        AppState::instance().databaseError = true;
        return true;
    }

    // The session question is not asked when the settings failed to load. Both steps can clear
    // LoginAccepted, and refuse then runs without a second message; a failed write in
    // settleOpenSession leaves it set, so the attempt returns true with databaseError raised.
    if (!loadUserSettings() || !settleOpenSession(code)) {
        if (!login.LoginAccepted)
            refuse();
        return login.LoginAccepted;
    }

    if (!AppState::instance().databaseError)
        recordLogin(code);
    // The stopwatch behind the "This Load" display starts only after the log-in has been recorded
    // without an error.
    if (login.LoginAccepted && !AppState::instance().databaseError) {
        login.AppStartTime = Clock::now().time();
        login.sinceLogin.start();
    }
    return login.LoginAccepted;
}

// Users only, by the exact upper-cased code.
bool ConfirmIdPassword::findUser(const QString &code)
{
    Engine::DataSet &users = m_cursors.users;
    if (code.isEmpty() || !users.locate(QStringLiteral("Code"), code))
        return false;
    // The located row is compared again, so a match that differs from the upper-cased code does
    // not count. The type test keeps out the other rows of the table, such as groups.
    return text(users, QStringLiteral("Code")) == code && text(users, QStringLiteral("Type")) == QLatin1String("U");
}

// A user in a group logs in with the group's rights and view scope as they are now; the user's
// row keeps the copy.
void ConfirmIdPassword::takeGroupRights()
{
    Engine::DataSet &users = m_cursors.users;
    if (!users.fieldByName(QStringLiteral("GroupFlag"))->asBoolean())
        return;
    const QString group = text(users, QStringLiteral("ParentCode"));
    // Without a real group the user keeps the rights in the own row, and UserGroupCode stays empty
    // as attempt left it.
    if (group.trimmed().isEmpty() || group == NoGroup)
        return;
    AdministrationServices::values().UserGroupCode = group;

    // The group is looked up on a second cursor because users must stay on the user's row for the
    // steps that follow. If the group row is missing, the copy from an earlier log-in remains in
    // force, though UserGroupCode already names the group.
    Engine::DataSet &lookup = m_cursors.userLookup;
    if (!lookup.locate(QStringLiteral("Code"), group) || text(lookup, QStringLiteral("Code")) != group)
        return;
    // The view scope columns are shared by the products; only the rights column is the current
    // product's.
    const QStringList copied = {QStringLiteral("ViewWhich"), QStringLiteral("ViewNbr"),
                                QStringLiteral("ViewNbrBelow"), QStringLiteral("LinkedFlag"),
                                productColumn(QStringLiteral("Security"))};
    users.edit();
    try {
        for (const QString &field : copied)
            users.fieldByName(field)->setValue(lookup.fieldByName(field)->value());
        users.post();
    } catch (...) {
        // Takes the row out of edit mode before the exception goes on to attempt, which reports it
        // through failRowAccess.
        users.cancel();
        throw;
    }
}

void ConfirmIdPassword::loadUserValues()
{
    Engine::DataSet &users = m_cursors.users;
    AdministrationServices::Values &login = AdministrationServices::values();
    QString stored = text(users, productColumn(QStringLiteral("Security")));
    // attempt tests login.UserRights for product access right after this, so the stored rights
    // must have reached it by then.
    TSecurityTables::UserRightsCopy(QStringLiteral("ToStore"), stored, login.UserRights);
    ShareState::instance().UserViewWhich = int(users.fieldByName(QStringLiteral("ViewWhich"))->asInteger());
    login.UserLinkedContact = users.fieldByName(QStringLiteral("ContactCode"))->asInteger();
    login.UserViewNbr = int(users.fieldByName(QStringLiteral("ViewNbr"))->asInteger());
    login.UserViewNbrBelow = users.fieldByName(QStringLiteral("ViewNbrBelow"))->asBoolean();
}

// The user's settings live in memory and in the user's row only.
bool ConfirmIdPassword::loadUserSettings()
{
    try {
        // Must come before recordLogin, which reads the last start-up's LoadTime from these
        // settings.
        TovrinCommonShare::MemoFieldToIni(OptionsStore::UserIni(),
                                          *m_cursors.users.fieldByName(QStringLiteral("IniSettings")));
        return true;
    } catch (...) {
        TovrinCommon::CallError(QStringLiteral("(C22) Could not open ini file for chosen user"));
        QVariant unused;
        TovrinCommon::DisplayDialog(6, QString(), QStringLiteral("Could not open ini file for chosen user"),
                                    QStringLiteral("See your administrator for help"), QString(), false, unused);
        // Clearing the flag turns the accepted password into a refusal, and the second flag tells
        // refuse that the user has already seen a message.
        AdministrationServices::values().LoginAccepted = false;
        AdministrationServices::values().LoginMessageShown = true;
        return false;
    }
}

// One open session per user: a stored machine identifier means another session holds the user
// (or crashed); the user may cancel it.
bool ConfirmIdPassword::settleOpenSession(const QString &code)
{
    Engine::DataSet &users = m_cursors.users;
    AdministrationServices::Values &login = AdministrationServices::values();
    try {
        const QString machineColumn = productColumn(QStringLiteral("MachineId"));
        const QString stored = text(users, machineColumn);
        // An empty column means no session of this product holds the user, so there is nothing to
        // ask.
        if (stored.isEmpty())
            return true;
        QVariant unused;
        const int answer = TovrinCommon::DisplayDialog(
            0, QStringLiteral("Warning!"), QStringLiteral("User is already logged in"), QString(),
            QStringLiteral("User: ") + code + QStringLiteral("   PC: ") + computerOf(stored)
                + QStringLiteral("\r\rDo you wish to cancel previous session?"),
            false, unused);
        // Any answer but Yes leaves the stored mark alone and refuses this log-in.
        if (answer != int(DialogResult::Yes)) {
            login.LoginAccepted = false;
            login.LoginMessageShown = true;
            return false;
        }
        login.SessionMachineId = sessionMachineId();
        users.edit();
        try {
            // Only the old mark is removed here; recordLogin writes the new one.
            users.fieldByName(machineColumn)->clear();
            users.post();
        } catch (...) {
            users.cancel();
            throw;
        }
        return true;
    } catch (...) {
        failRowAccess(TovrinCommon::exceptionMessage(std::current_exception()));
        return false;
    }
}

void ConfirmIdPassword::recordLogin(const QString &code)
{
    Engine::DataSet &users = m_cursors.users;
    AdministrationServices::Values &login = AdministrationServices::values();
    try {
        // The row is located afresh before it is written. If it has gone, the exception ends in
        // the catch below and is reported like a failed write.
        if (!users.locate(QStringLiteral("Code"), code))
            throw Engine::NotFound(QStringLiteral("User ") + code + QStringLiteral(" is no longer in the user table"));
        Engine::Field *lastAccess = users.fieldByName(productColumn(QStringLiteral("LastAccess")));
        Engine::Field *logins = users.fieldByName(productColumn(QStringLiteral("NbrLogins")));
        const QDate today = Clock::today();
        login.SessionMachineId = sessionMachineId();
        // The shown date and count are taken before the row changes, so the window tells of the
        // previous log-in. A stored count of 4 shows 4 and becomes 5; a null count shows 0 and
        // becomes 1.
        m_shown.lastLogin = lastAccess->isNull() ? QStringLiteral("First Time")
                                                 : lastAccess->asDate().toString(Engine::dateFormats().shortDate);
        const qint64 count = logins->isNull() ? 0 : logins->asInteger();
        m_shown.nbrLogins = QString::number(count);
        users.edit();
        try {
            // Session mark, date and count go out in one post, so the row gets them together or
            // not at all.
            users.fieldByName(productColumn(QStringLiteral("MachineId")))->setAsString(login.SessionMachineId);
            lastAccess->setAsDate(today);
            logins->setAsInteger(count + 1);
            users.post();
        } catch (...) {
            users.cancel();
            throw;
        }
        // The program learns its current user only after the row has been posted.
        AppState::instance().userCode = code;
        m_shown.loginId = code;
        m_shown.lastLoad = QString::number(OptionsStore::UserIni().readInteger(QStringLiteral("History"),
                                                                               QStringLiteral("LoadTime"), 0))
            + QStringLiteral(" secs");
        writeOptionsBack();
    } catch (...) {
        failRowAccess(TovrinCommon::exceptionMessage(std::current_exception()));
    }
}

// "LastAccessed" merged into the primary registration row, when the product has one.
void ConfirmIdPassword::writeOptionsBack()
{
    MemIniFile &options = OptionsStore::OptionsIni();
    // Both dates are set in memory first so that writeBack below carries them to the row. Without
    // a primary row for the product they stay in memory only.
    OptionsStore::setLastAccessed(options, Clock::today());
    // The start-up's date check compares with what this workstation wrote.
    TSecurityTables::SetLastAccess(options, TSecurityTables::thisComputer(), Clock::today());
    Engine::DataSet &registration = m_cursors.registration;
    if (!OptionsStore::locatePrimaryRow(registration, ShareState::instance().ProductCode))
        return;
    MemoIniStore store(options, registration, QStringLiteral("IniSettings"));
    store.writeBack();
}

void ConfirmIdPassword::refuse()
{
    // No user code may remain from before once a log-in is refused.
    AppState::instance().userCode.clear();
    if (!AdministrationServices::values().LoginMessageShown)
        TovrinCommon::CallError(QStringLiteral("(C24) Invalid UserId or Password.  Try again!"));
}

void ConfirmIdPassword::failRowAccess(const QString &message)
{
    TovrinCommon::CallError(QStringLiteral("(C21) Problem Accessing Registration Details\r\r") + message);
    // LoginAccepted is left alone, which lets attempt return true and the window close while this
    // flag stops start-up.
    AppState::instance().databaseError = true;
}

} // namespace Admin
