#pragma once

#include <QString>
#include <functional>

namespace Admin {

// The user dialog's modes.
enum UserDialogMode { UserProgramLogin = 1, UserStoredPassword = 2, UserNewWebLogin = 3, UserEditWebLogin = 4 };

// What the dialog's checks ask of the data modules. An unset service refuses.
struct UserDialogServices
{
    std::function<bool(const QString &code)> userExists;     // any case, users and groups
    std::function<QString()> webPasswordPolicy;              // e.g. "8c1n0o"
    std::function<bool(const QString &name)> webLoginExists; // any case
};

struct UserDialogEntries
{
    QString userName;
    QString oldPassword; // modes 3 and 4: the only password field
    QString newPassword;
    QString confirmPassword;
    bool oldPasswordEnabled = false;
};

// The given values: the name (upper-cased by the dialog) and the password, which in mode 1 is
// the stored hash and in mode 4 the stored web password (the field starts empty; left empty it
// keeps the stored one unchecked).
struct UserDialogGiven
{
    int mode = UserProgramLogin;
    QString name;
    QString password;
};

// The first failing check's message, in the dialog's order; empty when every check passes.
QString checkUserDialog(const UserDialogGiven &given, const UserDialogEntries &entries,
                        const UserDialogServices &services);

// The password the dialog hands back after OK.
QString returnedPassword(const UserDialogGiven &given, const UserDialogEntries &entries);

} // namespace Admin
