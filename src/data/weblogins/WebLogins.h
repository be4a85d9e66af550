#pragma once

// The web logins of the employees (WebLogin.DAT): the user name a new login gets, how a login is
// saved, whether a name is taken, the disable date that follows the employee's termination, the
// password policy text of the web settings, and the automatic login of a program user's employee.

#include "shared/CommonDataShare.h"

#include <QString>

class TCustomTables;

namespace Engine {
class DataSet;
}

namespace WebLogins {

// What the rules work on: the second module's TWebLogin and tblWebSettings, the staff work cursor,
// the security module's user list (nullptr where there is none) and the key cursors.
struct Cursors
{
    Engine::DataSet &logins;
    Engine::DataSet &settings;
    Engine::DataSet &staff;
    Engine::DataSet *users;
    CommonDataShare::KeyCursors keys;
};
Cursors cursorsOf(TCustomTables &module);

// The proposed user name for the employee of the staff row, by the first name scheme switched on
// (surname first, first name first, number of counter 19, payroll key), made unique with 1, 2 ...
// and upper-cased; empty when no scheme is on. Raises for a blank payroll key or a failed draw.
QString MakeWebLoginName(const Cursors &cursors, Engine::DataSet &staffRow);
// A login of that name exists, compared without regard to case.
bool WebLoginExists(const Cursors &cursors, const QString &name);
// Appends a login with the new-login settings, or updates the one found by the previous name in
// any case (reported through CallError, nothing saved, when there is none). The password is
// stored as a hash, also a typed text that looks like one; an empty one leaves an updated login's
// password as it was. Raises "Login cannot be blank" for an empty name; no edit is left pending
// on any path.
void SaveWebLogin(const Cursors &cursors, const QString &name, const QString &previousName, bool append,
                  qint64 staffCode, const QString &password);
// The typed answer is the login's reminder answer (kept as a hash, compared without regard to
// case); false for an unknown name or a login without an answer, after the same work.
bool ReminderAnswerCorrect(const Cursors &cursors, const QString &name, const QString &answer);
// The automatic login of the employee with the contact code, when automatic logins are on, the
// employee has none yet and a name comes out: a random password of the policy, hashed. A name
// another program takes meanwhile is refused by the unique index; the next one is tried. Raises
// what the steps raise.
void CreateWebLoginForContact(const Cursors &cursors, qint64 contactCode);
// The same for a program user, found by code in the user list.
void CreateWebLoginForUser(const Cursors &cursors, const QString &userCode);
// The employee's login is disabled from the terminate date (plus the grace days when the grace
// period is on), or not at all when the employee is not terminated.
void UpdateWebLoginDisableDate(const Cursors &cursors, qint64 staffCode);
// "<minimum>c<numbers>n<special>o" of the web settings, a missing setting 0.
QString GetWebPasswordPolicy(const Cursors &cursors);
// The number as text, 0 as an empty text.
QString IntToStrOrEmpty(qint64 number);

// Installs the module's automatic login behind the administration screens' seam.
void registerHandlers(TCustomTables &module);

} // namespace WebLogins
