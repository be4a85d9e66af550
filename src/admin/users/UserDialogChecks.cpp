/*
 * Decides whether a filled-in user dialog may close with OK and which password it hands back,
 * without touching a widget; names are looked up through the functions in UserDialogServices.
 * checkUserDialog picks the checks by mode and stops at the first message, an empty text meaning
 * success. returnedPassword is meant for the time after that, and shares keepsStoredWebPassword
 * with the web check so that both treat an empty field alike.
 */
#include "UserDialogChecks.h"

#include "shared/WebPasswords.h"
#include "shared/PasswordHash.h"

namespace Admin {

namespace {

const QString NameInUse = QStringLiteral("This User Name is already in use!");

bool webLoginMode(int mode)
{
    return mode == UserNewWebLogin || mode == UserEditWebLogin;
}

// Mode 4 with an empty field keeps the stored password and skips the policy.
bool keepsStoredWebPassword(const UserDialogGiven &given, const UserDialogEntries &entries)
{
    return given.mode == UserEditWebLogin && entries.oldPassword.isEmpty();
}

QString oldPasswordCheck(const UserDialogGiven &given, const UserDialogEntries &entries)
{
    // A disabled field means the old password is not asked for, as in mode 2 or for a user with
    // security rights.
    if (!entries.oldPasswordEnabled)
        return QString();
    // A program user's password is stored as a hash; a stored outside password is the text.
    const bool correct = given.mode == UserProgramLogin ? PasswordHash::verify(given.password, entries.oldPassword)
                                                        : entries.oldPassword == given.password;
    return correct ? QString() : QStringLiteral("Old Password Incorrect!");
}

QString webLoginCheck(const UserDialogGiven &given, const UserDialogEntries &entries,
                      const UserDialogServices &services)
{
    if (!keepsStoredWebPassword(given, entries)) {
        QString message;
        Custom::PasswordPolicyCheck(entries.oldPassword,
                                    services.webPasswordPolicy ? services.webPasswordPolicy() : QString(), message);
        if (!message.isEmpty())
            return message;
    }
    const QString name = entries.userName.trimmed();
    // An unchanged name in mode 4 is not looked up, since the search would find the very login
    // being edited.
    if (given.mode == UserNewWebLogin || name != given.name) {
        if (!services.webLoginExists || services.webLoginExists(name))
            return NameInUse;
    }
    return QString();
}

} // namespace

QString checkUserDialog(const UserDialogGiven &given, const UserDialogEntries &entries,
                        const UserDialogServices &services)
{
    const QString name = entries.userName.trimmed();
    // An empty given name means that a user is being added.
    if (given.mode == UserProgramLogin && given.name.isEmpty()) {
        if (!services.userExists || services.userExists(name))
            return NameInUse;
    }
    if ((given.mode == UserProgramLogin && !given.name.isEmpty()) || given.mode == UserStoredPassword) {
        const QString message = oldPasswordCheck(given, entries);
        if (!message.isEmpty())
            return message;
    }
    if (webLoginMode(given.mode)) {
        const QString message = webLoginCheck(given, entries, services);
        if (!message.isEmpty())
            return message;
    }
    if (entries.newPassword != entries.confirmPassword)
        return QStringLiteral("New and Confirmed Passwords do not match. Re-enter!");
    // Mode 2 is not held to this: two empty fields match and pass.
    if (given.mode == UserProgramLogin && entries.newPassword.isEmpty())
        return QStringLiteral("Password cannot be blank!");
    if (name.isEmpty())
        return QStringLiteral("User Name cannot be blank!");
    return QString();
}

QString returnedPassword(const UserDialogGiven &given, const UserDialogEntries &entries)
{
    if (webLoginMode(given.mode))
        return keepsStoredWebPassword(given, entries) ? given.password : entries.oldPassword;
    // Modes 1 and 2 return the text as typed; in mode 1 that is not the hashed form in which
    // given.password came.
    return entries.newPassword;
}

} // namespace Admin
