/*
 * Names, saves, checks and disables the web logins of employees over cursors gathered by
 * cursorsOf. The automatic creation goes from a user or contact code to the employee's row, builds
 * a free name by the option schemes, draws a password by the settings' policy and appends the
 * login, starting again with a fresh name when the unique index refuses it. Name tests and
 * reminder answers run a query of their own, so they do not move the shared logins cursor. The
 * shared cursors are opened or refreshed before a row is sought in them, since other programs
 * write the same tables.
 */
#include "WebLogins.h"

#include "shared/WebPasswords.h"

#include "data/modules/CustomTables.h"
#include "foundation/ErrorReport.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/WebLoginServices.h"
#include "shared/DataSetShare.h"
#include "shared/OptionValues.h"
#include "shared/PasswordHash.h"
#include "shared/ShareError.h"
#include "shared/TtvnDBISAMTable.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"

#include <limits>

namespace WebLogins {

namespace {

constexpr int WebLoginCounter = 19;
// Names another program may take between the test and the append.
constexpr int NameAttempts = 10;

using OptionValues::boolean;
using OptionValues::integer;

QString text(Engine::DataSet &row, const char *field)
{
    return row.fieldByName(QLatin1String(field))->asString();
}

// The name a scheme gives the employee, before it is made unique.
QString baseName(const Cursors &cursors, Engine::DataSet &staffRow)
{
    const QString surname = text(staffRow, "Surname");
    const QString firstName = text(staffRow, "FirstName");
    // A count beyond the name's length gives the whole name. The lower bound of 0 matters because
    // QString::left also returns the whole text for a negative count.
    const auto letters = [](const QString &name, const char *count) {
        return name.left(qMax<qint64>(0, integer(QLatin1String(count))));
    };
    // The first scheme switched on decides, even if it yields an empty text; later ones are not
    // tried then. With 5 surname letters and 1 first-name letter, Smith and Anna give "SmithA".
    if (boolean(QStringLiteral("webSFS")))
        return letters(surname, "webSFSLts") + (boolean(QStringLiteral("webSFF")) ? letters(firstName, "webSFFLts") : QString());
    if (boolean(QStringLiteral("webFSF")))
        return letters(firstName, "webFSFLts") + (boolean(QStringLiteral("webFSS")) ? letters(surname, "webFSSLts") : QString());
    if (boolean(QStringLiteral("webUniqueNbr"))) {
        Engine::DataSet &counters = cursors.keys.tableCode;
        const qint64 number = CommonDataShare::GetUniqueKey(cursors.keys.checkKey, counters, WebLoginCounter, QString(),
                                                            QStringLiteral("DBCommon"), QStringLiteral("sesDBCommon"),
                                                            CommonDataShare::NextKey, 1, false);
        // A number of 0 or less counts as a failed draw and raises, so it never becomes a user
        // name.
        if (number <= 0)
            TovrinCommonShare::RaiseShareError(
                QStringLiteral("No web login number could be drawn (counter %1 gave %2)").arg(WebLoginCounter).arg(number));
        return QString::number(number);
    }
    // The key is trimmed first, so one of blanks only counts as blank. It raises instead of
    // returning an empty text, because an empty text means that no name is wanted and would end
    // the creation silently.
    if (boolean(QStringLiteral("webPayrollKey"))) {
        const QString key = text(staffRow, "PayrollKey").trimmed();
        if (key.isEmpty())
            TovrinCommonShare::RaiseShareError(QStringLiteral("Payroll Key is blank. Web login cannot be created for ")
                                               + text(staffRow, "FullName"));
        return key;
    }
    // No scheme is on. MakeWebLoginName passes the empty text on, and CreateWebLoginForContact
    // then creates nothing.
    return QString();
}

// The new-login settings of the options.
void setNewLoginDefaults(Engine::DataSet &logins)
{
    // Without a positive default profile the field stays as the append left it.
    if (const qint64 profile = integer(QStringLiteral("webDefaultProfileCode")); profile > 0)
        logins.fieldByName(QStringLiteral("ProfileCode"))->setAsInteger(profile);
    logins.fieldByName(QStringLiteral("ReminderQuestion"))->setAsString(OptionValues::text(QStringLiteral("webDefaultSecQuestion")));
    // The answer is checked like a password, so it is kept as its hash.
    logins.fieldByName(QStringLiteral("ReminderAnswer"))
        ->setAsString(PasswordHash::make(OptionValues::text(QStringLiteral("webDefaultSecAnswer"))));
    for (const char *flag : {"DisableOverride", "Locked", "AccessEmpProfileOverride", "AccessOHSProfileOverride"})
        logins.fieldByName(QLatin1String(flag))->setAsBoolean(false);
    logins.fieldByName(QStringLiteral("Attempt"))->setAsInteger(0);
}

// The stored form of a typed password: always its hash, even of a text that looks like one (kept
// as it is, it would let that hash in as the password).
QString storedPassword(const QString &password)
{
    return PasswordHash::make(password);
}

// The column of the login of that name, compared without regard to case, read afresh.
void openLoginNamed(Engine::Query &named, const Cursors &cursors, const QString &name, const char *column)
{
    // The query needs a database, and only a stored table can hand over the one the logins live
    // in.
    auto *logins = dynamic_cast<Engine::Table *>(&cursors.logins);
    if (!logins)
        throw Engine::StateError(QStringLiteral("The web logins are not a stored table"));
    named.setDatabase(logins->database());
    // The column goes into the statement as text, so it must be a fixed name from this code. The
    // typed user name is bound as a parameter and cannot change the statement.
    named.setSql(QStringLiteral("SELECT %1 FROM WebLogin WHERE UPPER(UserName) = UPPER(:Name)").arg(QLatin1String(column)));
    named.setParam(QStringLiteral("Name"), name);
    named.open();
}

// Searches the cursor as it stands, so the caller must have opened or refreshed it first.
bool hasLogin(Engine::DataSet &logins, qint64 staffCode)
{
    return !logins.lookup(QStringLiteral("StaffCode"), {staffCode}, QStringLiteral("StaffCode")).isEmpty();
}

} // namespace

// The cursors refer to data sets of the modules and own nothing, so they must not be kept beyond
// the modules' life. A missing second module raises; a missing security module only leaves users
// null, which CreateWebLoginForUser tests.
Cursors cursorsOf(TCustomTables &module)
{
    DataModule *second = module.secondModule();
    if (!second)
        throw Engine::NotFound(QStringLiteral("The second custom data module is not there"));
    DataModule &common = DataModule::existing(QStringLiteral("TCommonTables"));
    TSecurityTables *security = TSecurityTables::instance();
    // The values are matched to the members of Cursors by position. The first three have the same
    // type, so the compiler would not notice two of them swapped.
    return {second->dataSet(QStringLiteral("TWebLogin")), second->dataSet(QStringLiteral("tblWebSettings")),
            second->dataSet(QStringLiteral("FStaffWork")),
            security ? &security->dataSet(QStringLiteral("QUserList")) : nullptr,
            {common.table(QStringLiteral("TcomCheckKey")), common.dataSet(QStringLiteral("TcomTableCode"))}};
}

QString MakeWebLoginName(const Cursors &cursors, Engine::DataSet &staffRow)
{
    const QString base = baseName(cursors, staffRow);
    if (base.isEmpty())
        return QString();
    // With "Smith" and "Smith1" taken, the third round returns "SMITH2". Upper-casing after the
    // test is sound because WebLoginExists ignores case. Each round runs one query.
    for (qint64 counter = 0; counter < std::numeric_limits<int>::max(); ++counter) {
        const QString candidate = counter == 0 ? base : base + QString::number(counter);
        if (!WebLoginExists(cursors, candidate))
            return candidate.toUpper();
    }
    return QString();
}

bool WebLoginExists(const Cursors &cursors, const QString &name)
{
    Engine::Query named;
    openLoginNamed(named, cursors, name, "UserName");
    return !named.isEmpty();
}

void SaveWebLogin(const Cursors &cursors, const QString &name, const QString &previousName, bool append,
                  qint64 staffCode, const QString &password)
{
    // Tested before the cursor is touched, so there is no edit to cancel.
    if (name.isEmpty())
        TovrinCommonShare::RaiseShareError(QStringLiteral("Login cannot be blank"));
    Engine::DataSet &logins = cursors.logins;
    TovrinCommonShare::OpenOrRefresh(logins);
    try {
        if (append) {
            logins.append();
            setNewLoginDefaults(logins);
        } else if (!logins.locate(QStringLiteral("UserName"), previousName, Engine::LocateOption::CaseInsensitive)) {
            // No edit has begun at this point, so returning leaves nothing pending.
            TovrinCommon::CallError(QStringLiteral("Web login ") + name + QStringLiteral(" is not found"));
            return;
        } else {
            logins.edit();
        }
        logins.fieldByName(QStringLiteral("StaffCode"))->setAsInteger(staffCode);
        logins.fieldByName(QStringLiteral("UserName"))->setAsString(name);
        // A new login always gets a hash, even of an empty password; an update writes one only
        // when a password was given.
        if (append || !password.isEmpty())
            logins.fieldByName(QStringLiteral("Password"))->setAsString(storedPassword(password));
        logins.post();
    } catch (...) {
        // The failure may come before append or edit took hold, hence the test before the cancel.
        // The error is thrown on because CreateWebLoginForContact relies on seeing DuplicateKey.
        if (logins.isEditing())
            logins.cancel();
        throw;
    }
}

bool ReminderAnswerCorrect(const Cursors &cursors, const QString &name, const QString &answer)
{
    Engine::Query named;
    openLoginNamed(named, cursors, name, "ReminderAnswer");
    const bool found = !named.isEmpty();
    // There is no early return for an unknown name: verifyFound runs in both cases and is told
    // whether a login was found.
    return PasswordHash::verifyFound(found, found ? text(named, "ReminderAnswer") : QString(), answer);
}

void CreateWebLoginForContact(const Cursors &cursors, qint64 contactCode)
{
    if (!boolean(QStringLiteral("webAutoCreateLogin")) || contactCode <= 0)
        return;
    Engine::DataSet &staff = cursors.staff;
    TovrinCommonShare::OpenOrRefresh(staff);
    // Leaves the cursor on the employee's row, which MakeWebLoginName reads in every round below;
    // nothing in between may move it.
    if (!staff.locate(QStringLiteral("ContactCode"), contactCode))
        return;
    const qint64 staffCode = staff.fieldByName(QStringLiteral("Code"))->asInteger();
    TovrinCommonShare::OpenOrRefresh(cursors.logins);
    if (hasLogin(cursors.logins, staffCode))
        return;
    // The name is built anew in each round, so one taken meanwhile now tests as existing and the
    // next number is tried.
    for (int attempt = 1;; ++attempt) {
        const QString name = MakeWebLoginName(cursors, staff);
        if (name.isEmpty())
            return;
        // Only a lost race for the name earns another round. The error goes to the caller on the
        // tenth attempt, when the employee has a login by now, or when the name is still free,
        // since the duplicate then lies in something a new name would not cure.
        try {
            SaveWebLogin(cursors, name, QString(), true, staffCode, Custom::NewPassword(GetWebPasswordPolicy(cursors)));
            return;
        } catch (const Engine::DuplicateKey &) {
            // Another program took the name (or gave the employee a login) since it was tested.
            if (attempt >= NameAttempts || hasLogin(cursors.logins, staffCode) || !WebLoginExists(cursors, name))
                throw;
        }
    }
}

void CreateWebLoginForUser(const Cursors &cursors, const QString &userCode)
{
    if (!boolean(QStringLiteral("webAutoCreateLogin")) || !cursors.users || userCode.isEmpty())
        return;
    TovrinCommonShare::OpenOrRefresh(*cursors.users);
    const QVariantList found = cursors.users->lookup(QStringLiteral("Code"), {userCode}, QStringLiteral("ContactCode"));
    // A user without a contact has a null ContactCode, which converts to 0 and makes
    // CreateWebLoginForContact return at once.
    if (!found.isEmpty())
        CreateWebLoginForContact(cursors, found.first().toLongLong());
}

void UpdateWebLoginDisableDate(const Cursors &cursors, qint64 staffCode)
{
    Engine::DataSet &logins = cursors.logins;
    TovrinCommonShare::OpenOrRefresh(logins);
    TovrinCommonShare::OpenOrRefresh(cursors.staff);
    const QVariantList employee = cursors.staff.lookup(QStringLiteral("Code"), {staffCode}, QStringLiteral("TerminateDate"));
    // An unknown employee or one without a login changes nothing. The locate also puts the cursor
    // on the row edited below.
    if (employee.isEmpty() || !logins.locate(QStringLiteral("StaffCode"), staffCode))
        return;
    // A null terminate date gives an invalid QDate, which clears DisableDate, so withdrawing a
    // termination lifts the disabling too. With a grace period of 14 days, 1 March becomes 15
    // March.
    const QDate terminated = employee.first().toDate();
    logins.edit();
    try {
        Engine::Field *disable = logins.fieldByName(QStringLiteral("DisableDate"));
        if (!terminated.isValid())
            disable->setValue(QVariant());
        else
            disable->setAsDate(boolean(QStringLiteral("webGracePeriod"))
                                   ? terminated.addDays(integer(QStringLiteral("webGracePeriodDays")))
                                   : terminated);
        logins.post();
    } catch (...) {
        // Needs no isEditing test, unlike SaveWebLogin, because edit() has succeeded before the
        // try begins.
        logins.cancel();
        throw;
    }
}

QString GetWebPasswordPolicy(const Cursors &cursors)
{
    Engine::DataSet &settings = cursors.settings;
    TovrinCommonShare::OpenOrRefresh(settings);
    const int idColumn = settings.fieldByName(QStringLiteral("SettingID"))->index();
    const int valueColumn = settings.fieldByName(QStringLiteral("ValueNumber"))->index();
    // The rows are fetched once and then searched in memory for each of the three settings.
    const QList<Engine::RowValues> rows = settings.rowsAt(1, std::numeric_limits<int>::max());
    const auto value = [&](const char *id) -> qint64 {
        for (const Engine::RowValues &row : rows)
            if (row.values.value(idColumn).toString().compare(QLatin1String(id), Qt::CaseInsensitive) == 0)
                return row.values.value(valueColumn).toLongLong();
        return 0;
    };
    // Minimum 8, numbers 1 and no special setting give "8c1n0o". Custom::readPasswordPolicy takes
    // this text apart by the same letters in the same order, so the two must change together.
    return QStringLiteral("%1c%2n%3o").arg(value("Password-Minimum")).arg(value("Password-numbers")).arg(value("Password-Special"));
}

QString IntToStrOrEmpty(qint64 number)
{
    return number == 0 ? QString() : QString::number(number);
}

// The handler receives a contact code, not a user code, so it goes straight to
// CreateWebLoginForContact and needs no user list.
void registerHandlers(TCustomTables &)
{
    // The users screen hands over the new user's contact; the module may come and go.
    WebLoginServices::services().CreateWebLoginForUser = [](qint64 contactCode) {
        // Looked up on each call instead of capturing the parameter, as a captured reference could
        // outlive the module.
        TCustomTables *module = TCustomTables::instance();
        if (!module)
            return;
        TovrinCommon::Guarded(QStringLiteral("CustomData.CreateWebLoginForUser"),
                              [&] { CreateWebLoginForContact(cursorsOf(*module), contactCode); });
    };
}

} // namespace WebLogins
