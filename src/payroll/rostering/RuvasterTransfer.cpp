/*
 * Carries one employee into the rostering database in steps that hand their results on through
 * members. RuvasterCreateEmployee() fills m_nurse and m_photo, askSkills() fills m_keptSkills and
 * m_newClasses, and choosePassword() sets m_password. write() turns these into rows and leaves
 * m_number and m_trainingCodes, which link() and report() use. The caller must fill records before
 * the first step and keep this order, since the steps don't check that earlier ones have run.
 */
#include "RuvasterTransfer.h"

#include "RuvasterPasswords.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/link/Payrolls.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/TransactionScope.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "shared/DataModule.h"
#include "shared/Scramblers.h"

#include <QScopeGuard>

namespace {

using Values = RuvasterDatabase::Values;

const QString Nurse = QStringLiteral("NURSE");
const QString EmployeeNo = QStringLiteral("Employee_No");

// The default availabilities: sort key and shift.
const std::pair<const char *, const char *> Availabilities[] = {{"A", "AM"}, {"B", "PM"}, {"C", "ND"}};
// Column names of Permavs, one flag for each day.
const char *const Weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// NURSE columns that start as false, so that the insert gives them a value even when no mapping
// does.
const char *const NurseFlags[] = {"StudentLoanFlag", "ZoneFlag",     "NonResident",   "HECS",
                                  "FTA_Claim",       "Not_Paid",     "Not_Invoiced",  "Term_by_Emp",
                                  "Term_by_Agency",  "De_Registered", "EmailFlag"};

// Trims as well, so a value of blanks counts as empty in the required-entry and status checks.
QString text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

DialogResult show(DialogKind kind, const QString &caption, const QStringList &lines)
{
    DialogRequest request;
    request.kind = kind;
    request.caption = caption;
    request.lines = lines;
    request.text = lines.join(u'\n');
    return UiServices::instance().showDialog(request).result;
}

} // namespace

// Does nothing when the module, the named component or an open dataset is lacking, so it can be
// called whether or not the table is on screen.
void RuvasterTransfer::refreshShown(const char *name)
{
    DataModule *custom = DataModule::named(QStringLiteral("TCustomTables"));
    Engine::DataSet *shown = custom ? custom->component(QLatin1String(name)) : nullptr;
    if (shown && shown->isActive() && !shown->isEditing())
        shown->refresh();
}

bool RuvasterTransfer::RuvasterCreateEmployee(QString &message)
{
    try {
        // Defaults go in first and the mappings afterwards, so a mapped field replaces its
        // default. Starting from a fresh list also lets the defaults be appended without a search
        // for duplicates.
        m_nurse = {{QStringLiteral("Hire_Date"), Clock::now()},
                   {QStringLiteral("Pay_Method"),
                    m_settings.payroll.PayMethod == 1 ? QStringLiteral("C") : QStringLiteral("D")}};
        for (const char *flag : NurseFlags)
            m_nurse.append({QLatin1String(flag), false});
        const QVariantList statuses = m_db.columnValues(
            QStringLiteral("MISCELL"), QStringLiteral("Key"),
            {{QStringLiteral("Type"), QStringLiteral("Employee_Status")}, {QStringLiteral("Boolean1"), true}},
            QStringLiteral("Key"));
        // Takes the first key that is not blank, in key order, among the statuses whose Boolean1
        // is true. When there is none, no default Status is added.
        for (const QVariant &status : statuses) {
            if (!text(status).isEmpty()) {
                m_nurse.append({QStringLiteral("Status"), status});
                break;
            }
        }
        RuvasterEmployee::copyMaster(m_payroll.Template, records, m_db, m_nurse, m_photo);
        // Must follow copyMaster(), which may have set the name or left it blank. The first name
        // fills the gap, and the check below still catches an employee whose first name is blank
        // too.
        if (text(RuvasterEmployee::valueOf(m_nurse, QStringLiteral("Preferred_Name"))).isEmpty())
            RuvasterEmployee::setValue(m_nurse, QStringLiteral("Preferred_Name"),
                                       records.staff.value(QStringLiteral("firstname")));
        // Checks the default columns too, so that a column NURSE lacks is refused here, before the
        // user is asked anything and before a transaction is open.
        for (const auto &pair : std::as_const(m_nurse))
            m_db.column(Nurse, pair.first);
    } catch (const Engine::EngineError &error) {
        message = error.message();
        return false;
    }
    QStringList missing;
    if (text(RuvasterEmployee::valueOf(m_nurse, QStringLiteral("Preferred_Name"))).isEmpty())
        missing << QStringLiteral("Preferred Name");
    if (text(RuvasterEmployee::valueOf(m_nurse, QStringLiteral("Surname"))).isEmpty())
        missing << QStringLiteral("Surname");
    if (missing.isEmpty())
        return true;
    show(DialogKind::Ok, QString(),
         {QStringLiteral("Please enter the required entries: ") + missing.join(QStringLiteral(", "))});
    // message stays untouched, because the box has already told the user what is missing.
    return false;
}

// A skill whose classification the rostering program lacks is sent only when the user says so;
// the classification is then added.
void RuvasterTransfer::askSkills()
{
    const QString classes = QStringLiteral("Classes");
    for (const RuvasterEmployee::Skill &skill : std::as_const(records.skills)) {
        const QString upper = skill.entry.shortText.toUpper();
        // The set is asked first, so a second skill of a class already accepted in this run brings
        // no second question. With "First Aid" accepted, "FIRST AID" is known.
        const bool known = m_newClasses.contains(upper)
                           || m_db.count(classes, {{QStringLiteral("Classification"), skill.entry.shortText}}, true) > 0;
        if (!known) {
            const DialogResult answer =
                show(DialogKind::YesNo, QString(),
                     {QStringLiteral(" There is no \"") + skill.entry.shortText + QStringLiteral("\" skill in Ruvaster"),
                      QStringLiteral("Do you want to ignore that skill for transfer?")});
            // The question is whether to ignore the skill, so Yes drops it; No, or any other
            // result, keeps it and marks its class to be added by writeSkills().
            if (answer == DialogResult::Yes)
                continue;
            m_newClasses.insert(upper);
        }
        m_keptSkills << skill;
    }
}

bool RuvasterTransfer::choosePassword(QString &message)
{
    const QString policy = m_settings.employeeWeb.PasswordPolicy.trimmed();
    // A blank policy is refused up front, for typed and drawn passwords alike.
    if (policy.isEmpty()) {
        message = QStringLiteral("The rostering settings have no web password policy; no web user can be made");
        return false;
    }
    if (!m_settings.employeeWeb.AskPassword) {
        try {
            // A character equal to its scramble key becomes a zero character, which a server's
            // text column cannot hold: such a draw is drawn again.
            do
                m_password = Ruvaster::RuvasterGeneratePassword(policy);
            while (TovrinCommonShare::ScrambleText(m_password).contains(QChar(0)));
        } catch (const Engine::EngineError &error) {
            message = error.message();
            return false;
        }
        return true;
    }
    DialogRequest request;
    request.kind = DialogKind::OkCancel;
    request.caption = QStringLiteral("New Web ") + m_settings.types.EmployeeTypeName + QStringLiteral(" User");
    request.withEntry = true;
    request.maskedEntry = true;
    const QString prompt = QStringLiteral("Choose password (") + Ruvaster::ReadablePolicy(policy) + QStringLiteral(")");
    // Holds the reason the last entry was turned down, shown as a second line under the prompt. It
    // is empty on the first round.
    QString refused;
    for (;;) {
        request.lines = refused.isEmpty() ? QStringList{prompt} : QStringList{prompt, refused};
        request.text = request.lines.join(u'\n');
        const DialogAnswer answer = UiServices::instance().showDialog(request);
        // The loop has two ways out: an entry that keeps the policy, or a result other than Ok,
        // which ends the transfer before anything is written.
        if (answer.result != DialogResult::Ok) {
            message = QStringLiteral("No password was chosen for the web user");
            return false;
        }
        refused = Ruvaster::RuvasterCheckPassword(answer.entryText, policy);
        if (refused.isEmpty()) {
            m_password = answer.entryText;
            return true;
        }
    }
}

// Writes the rostering rows and returns the new employee number. An exception from any step passes
// to the caller after the guard has rolled back.
qint64 RuvasterTransfer::write()
{
    RuvasterDatabase &web = webDatabase();
    // Compared by address: with no web database configured, webDatabase() returns m_db itself, and
    // beginning, committing or rolling back twice on one database must be avoided.
    const bool ownWeb = &web != &m_db;
    m_db.begin();
    auto rollback = qScopeGuard([&] {
        m_db.rollback();
        if (ownWeb)
            web.rollback();
    });
    if (ownWeb)
        web.begin();
    // Must come before the other inserts, which take the employee number from m_number to tie
    // their rows to this employee.
    m_number = m_db.nextNumber(Nurse, EmployeeNo);
    // The number goes into a copy, so m_nurse stays as the earlier step built it.
    Values nurse = m_nurse;
    nurse.prepend({EmployeeNo, m_number});
    m_db.insert(Nurse, nurse);
    // Still invalid when copyMaster() found no photo; then no Nurse_Photo row is made.
    if (m_photo.isValid())
        m_db.insert(QStringLiteral("Nurse_Photo"), {{EmployeeNo, m_number}, {QStringLiteral("Photo"), m_photo}});
    RuvasterCompleteEmployee();
    for (const RuvasterEmployee::Row &education : std::as_const(records.education))
        writeTraining(education);
    writeSkills();
    m_db.commit();
    if (ownWeb)
        web.commit();
    // From here the guard no longer acts. An exit before this point, by exception, runs it.
    rollback.dismiss();
    return m_number;
}

void RuvasterTransfer::RuvasterCompleteEmployee()
{
    RuvasterCreateWebUser();
    const QString extra = QStringLiteral("Nurse_Extra");
    // Inserted just when the employee has no such row yet, so one that is already there is left
    // alone.
    if (m_db.count(extra, {{EmployeeNo, m_number}}) == 0)
        m_db.insert(extra, {{EmployeeNo, m_number}});
    writeAvailabilities();
}

// Fills in what is missing of the three default rows, with no day ticked. If only sort key "A"
// exists, the count is 1, "A" is skipped, and "B" with PM and "C" with ND are added.
void RuvasterTransfer::writeAvailabilities()
{
    const QString table = QStringLiteral("Permavs");
    try {
        if (m_db.count(table, {{EmployeeNo, m_number}}) >= 3)
            return;
        for (const auto &[sort, shift] : Availabilities) {
            if (m_db.count(table, {{EmployeeNo, m_number}, {QStringLiteral("Sort_Shifts"), QLatin1String(sort)}}) > 0)
                continue;
            Values row = {{EmployeeNo, m_number},
                          {QStringLiteral("Sort_Shifts"), QLatin1String(sort)},
                          {QStringLiteral("Shift"), QLatin1String(shift)}};
            for (const char *day : Weekdays)
                row.append({QLatin1String(day), false});
            m_db.insert(table, row);
        }
    } catch (...) {
        show(DialogKind::Error, QString(), {QStringLiteral("Error writing to Permanent Availabilities")});
        // Rethrown so that write() is left and its guard rolls back; swallowing the error would
        // let the employee be committed with part of the availabilities.
        throw;
    }
}

// The login is the configured prefix followed by the employee number: prefix "N" and number 1042
// give "N1042". It can't be built before write() has drawn the number.
void RuvasterTransfer::RuvasterCreateWebUser()
{
    RuvasterInsertWebUser(m_settings.employeeWeb.LoginPrefix + QString::number(m_number),
                          m_settings.employeeWeb.Enabled);
}

// The outside program reads the password back, so it keeps its reversible scramble.
void RuvasterTransfer::RuvasterInsertWebUser(const QString &login, bool enabled)
{
    RuvasterDatabase &web = webDatabase();
    // The profile is the one flagged as default for type "E", the same type the user row is given.
    const QVariant profile = web.value(QStringLiteral("userprofile"), web.column(QStringLiteral("userprofile"), QStringLiteral("code")),
                                       {{QStringLiteral("type"), QStringLiteral("E")}, {QStringLiteral("defaultflag"), true}});
    web.insert(QStringLiteral("UserWeb"), {{QStringLiteral("UserType"), QStringLiteral("E")},
                                           {EmployeeNo, m_number},
                                           {QStringLiteral("LoginCode"), login},
                                           {QStringLiteral("LoginPassword"), TovrinCommonShare::ScrambleText(m_password)},
                                           {QStringLiteral("ProfileCode"), profile},
                                           {QStringLiteral("Enabled"), enabled},
                                           {QStringLiteral("UserCustom"), false}});
}

// Makes one Emp_Training row from one HR education row, with a code of its own drawn from the
// rostering database.
void RuvasterTransfer::writeTraining(const RuvasterEmployee::Row &education)
{
    const QString table = QStringLiteral("Emp_Training");
    const qint64 code = m_db.nextNumber(table, QStringLiteral("Code"));
    const QString user = AppState::instance().userCode;
    const QDate today = Clock::now().date();
    Values row = {{QStringLiteral("Code"), code},         {EmployeeNo, m_number},
                  {QStringLiteral("Attended"), false},    {QStringLiteral("CreatedBy"), user},
                  {QStringLiteral("CreatedStamp"), today}, {QStringLiteral("ModifiedBy"), user},
                  {QStringLiteral("ModifiedStamp"), today}};
    // Runs after the fixed values and before the course lookup, so mapped fields can replace the
    // former and the course texts replace mapped ones.
    RuvasterEmployee::copyDetail(m_payroll.Template, RuvasterEmployee::TrainingDataset, QStringLiteral("EDUCATION.DAT"),
                                 education, table, m_db, row);
    RuvasterEmployee::CodeEntry course;
    // Course texts come from the HR code list, not the rostering database. Without a matching
    // entry, Train_Type and Description stay as the mappings left them.
    if (RuvasterEmployee::codeEntry(m_paylink.DBFunctions(), education.value(QStringLiteral("coursecode")), course)) {
        RuvasterEmployee::setValue(row, QStringLiteral("Train_Type"), course.shortText);
        RuvasterEmployee::setValue(row, QStringLiteral("Description"), course.longText);
    }
    m_db.insert(table, row);
    // Remembered only after the insert succeeded; link() needs the pair to write the new code back
    // to the education row.
    m_trainingCodes.append({education.value(QStringLiteral("code")).toLongLong(), code});
}

void RuvasterTransfer::writeSkills()
{
    for (const RuvasterEmployee::Skill &skill : std::as_const(m_keptSkills)) {
        const QString upper = skill.entry.shortText.toUpper();
        // remove() is true just the first time, so two kept skills of one new class add it once.
        // The class is inserted before the Nursecla row that names it.
        if (m_newClasses.remove(upper))
            m_db.insert(QStringLiteral("Classes"), {{QStringLiteral("Classification"), upper},
                                                   {QStringLiteral("Description"), skill.entry.longText.toUpper()}});
        Values row = {{EmployeeNo, m_number}, {QStringLiteral("Classification"), skill.entry.shortText}};
        RuvasterEmployee::copyDetail(m_payroll.Template, RuvasterEmployee::SkillsDataset, QStringLiteral("SKILL.DAT"),
                                     skill.row, QStringLiteral("Nursecla"), m_db, row);
        m_db.insert(QStringLiteral("Nursecla"), row);
    }
}

// The system's side of the link, once the rostering rows are committed.
void RuvasterTransfer::link()
{
    TDBFunctions &hr = m_paylink.DBFunctions();
    // One transaction covers the staff row and the education rows, so the links are committed
    // together.
    Engine::TransactionScope unit(m_paylink.database());
    hr.SelectValue(QStringLiteral("UPDATE Staff SET LinkingKey = :Key WHERE Code = :Code"), {},
                   {{QStringLiteral("Key"), QString::number(m_number)},
                    {QStringLiteral("Code"), records.staff.value(QStringLiteral("code"))}});
    for (const auto &[education, training] : std::as_const(m_trainingCodes))
        hr.SelectValue(QStringLiteral("UPDATE Education SET LinkingKey = :Key WHERE Code = :Code"), {},
                       {{QStringLiteral("Key"), QString::number(training)}, {QStringLiteral("Code"), education}});
    unit.commit();
    // Refreshed after the commit, so that the tables on screen read the finished links.
    refreshShown("TStaff");
    refreshShown("TStaffEducation");
    refreshShown("TStaffSkill");
}

// Counts what was carried over: skills the user chose to ignore are not in m_keptSkills and so are
// not counted.
QString RuvasterTransfer::report() const
{
    return QStringLiteral("Employee #") + QString::number(m_number)
           + QStringLiteral(" has succesfully been created in Ruvaster") + QStringLiteral("\r\r")
           + QString::number(m_trainingCodes.size()) + QStringLiteral(" training items were created")
           + QStringLiteral("\r") + QString::number(m_keptSkills.size()) + QStringLiteral(" skills were transferred");
}
