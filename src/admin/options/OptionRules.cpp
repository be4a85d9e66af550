/*
 * Works out case numbers, makes missing web logins and applies the linked leave boxes, without
 * touching a widget itself. Numbering turns on a counter row holding the last code given out:
 * StartingNumber reads its digits plus one, and StoreCounter writes start minus one back through
 * CounterText after checking the start against LastCaseCode. The leave rules are a table that
 * ApplyLeaveRule carries out through the LeaveBoxes interface, whose setChecked may run further
 * rules before it returns.
 */
#include "OptionRules.h"

#include "shared/WebPasswords.h"
#include "data/weblogins/WebLogins.h"
#include "engine/DataSet.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "shared/NameFormat.h"

namespace Admin::OptionRules {

namespace {

const CaseNumbering numberings[] = {
    {6, 821, "AutoNumberHazard", "AutoEditPrefixHazard", "Hazard"},
    {7, 822, "AutoNumberIncident", "AutoEditPrefixIncident", "Incident"},
};

// Leaves the dataset on the counter's row, which the callers then read or edit as the current
// record.
void locateCounter(Engine::DataSet &codes, const CaseNumbering &numbering)
{
    if (!codes.isActive())
        codes.open();
    if (!codes.locate(QStringLiteral("Code"), numbering.counterRow))
        throw Engine::NotFound(QStringLiteral("The case-number counter %1 is missing").arg(numbering.counterRow));
}

} // namespace

const CaseNumbering &caseNumbering(int recordKind)
{
    // Kinds other than 7 get the hazard numbering.
    return recordKind == 7 ? numberings[1] : numberings[0];
}

qint64 StartingNumber(Engine::DataSet &codes, const CaseNumbering &numbering)
{
    locateCounter(codes, numbering);
    // A counter of "000041" gives 42.
    return TovrinCommonShare::DigitsToInt(codes.fieldByName(QStringLiteral("ParameterString2"))->asString()) + 1;
}

QString NumberingState(qint64 start, bool autoNumber, const QString &prefix)
{
    // The prefix goes in last, so a percent marker inside it is not taken for a placeholder. Start
    // 42, automatic, with prefix HZ gives "42;1;HZ".
    return QStringLiteral("%1;%2;%3").arg(start).arg(autoNumber ? 1 : 0).arg(prefix);
}

QString LastCaseCode(Engine::Database &database, const CaseNumbering &numbering, const QString &prefix)
{
    Engine::Query query;
    query.setDatabase(&database);
    const QString table = QLatin1String(numbering.table);
    if (prefix.isEmpty()) {
        // MAX compares text, which agrees with number order for codes padded to six digits as
        // CounterText writes them: "000120" is above "000099".
        query.setSql(QStringLiteral("SELECT MAX(CaseCode) AS Last FROM %1 WHERE CaseCode <= '999999'").arg(table));
    } else {
        // Text order within the codes that begin with the prefix; the prefix is a parameter.
        query.setSql(QStringLiteral("SELECT MAX(CaseCode) AS Last FROM %1 WHERE SUBSTRING(CaseCode, 1, %2) = :Prefix")
                         .arg(table)
                         .arg(prefix.size()));
        query.setParam(QStringLiteral("Prefix"), prefix);
    }
    query.open();
    return query.isEmpty() ? QString() : query.fieldByName(QStringLiteral("Last"))->asString();
}

qint64 LastCaseNumber(Engine::Database &database, const CaseNumbering &numbering, const QString &prefix)
{
    return TovrinCommonShare::DigitsToInt(LastCaseCode(database, numbering, prefix));
}

QString CounterText(const QString &prefix, qint64 start)
{
    // Start 42 with prefix HZ gives HZ000041; starts 0 and 1 both give HZ000000.
    return prefix + QString::number(qMax<qint64>(start - 1, 0)).rightJustified(6, u'0').right(6);
}

void StoreCounter(Engine::DataSet &codes, Engine::Database &cases, const CaseNumbering &numbering,
                  const QString &prefix, qint64 start)
{
    locateCounter(codes, numbering);
    auto *table = dynamic_cast<Engine::Table *>(&codes);
    Engine::Database *own = table ? table->database() : nullptr;
    // A transaction is started here only when codes is a Table whose database has none running. A
    // transaction that the caller already has open is neither committed nor rolled back here.
    const bool transaction = own && !own->inTransaction();
    if (transaction)
        own->startTransaction();
    try {
        codes.edit(); // holds the row's lock from here to the commit
        // Read after edit() so that the check and the write fall under the same lock. With
        // HZ000120 as the last code, start 120 is refused, while 121 passes and stores HZ000120.
        const QString last = LastCaseCode(cases, numbering, prefix);
        if (!last.isEmpty() && start <= TovrinCommonShare::DigitsToInt(last))
            throw Engine::ValidationError(
                QStringLiteral("The starting number %1 would issue again the case code %2 already given out: "
                               "start above it")
                    .arg(start)
                    .arg(last));
        codes.fieldByName(QStringLiteral("ParameterString2"))->setAsString(CounterText(prefix, start));
        codes.post();
        if (transaction)
            own->commit();
    } catch (...) {
        // The refusal above comes through here too: the edit is cancelled before the rollback, and
        // the exception then goes on to the caller.
        if (codes.isEditing())
            codes.cancel();
        if (transaction && own->inTransaction())
            own->rollback();
        throw;
    }
}

LoginsMade CreateMissingWebLogins(const WebLogins::Cursors &cursors, Engine::Database &staffDatabase)
{
    Engine::Query employees;
    employees.setDatabase(&staffDatabase);
    employees.setSql(QStringLiteral(
        "SELECT Code, Surname, FirstName, PayrollKey, FullName FROM Staff "
        "WHERE (TerminateFlag IS NULL OR TerminateFlag = FALSE) "
        "AND NOT EXISTS (SELECT 1 FROM WebLogin WHERE WebLogin.StaffCode = Staff.Code) ORDER BY Code"));
    employees.open();
    LoginsMade made;
    const QString policy = WebLogins::GetWebPasswordPolicy(cursors);
    for (employees.first(); !employees.eof(); employees.next()) {
        const QString fullName = employees.fieldByName(QStringLiteral("FullName"))->asString();
        // The try sits inside the loop, so one employee's failure is noted under the full name and
        // the next employee is still handled. The count goes up only after SaveWebLogin has
        // returned.
        try {
            const QString name = WebLogins::MakeWebLoginName(cursors, employees);
            WebLogins::SaveWebLogin(cursors, name, QString(), true,
                                    employees.fieldByName(QStringLiteral("Code"))->asInteger(),
                                    Custom::NewPassword(policy));
            ++made.created;
        } catch (...) {
            made.failures << fullName + QStringLiteral(": ") + TovrinCommon::exceptionMessage(std::current_exception());
        }
    }
    return made;
}

QString LoginsCreatedText(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" login was created") : QStringLiteral(" logins were created"));
}

namespace {

enum class When { Ticked, Unticked };

struct LeaveRule
{
    const char *box;
    QStringList enableWhileTicked;   // enabled only while the box is ticked
    QStringList enableWhileUnticked; // enabled only while it is not
    QStringList untickWhenTicked;
    QStringList untickWhenUnticked;
    QStringList followTick; // take the box's state
    QStringList clearWhenUnticked;
};

// No chain of rows leads back to the box it started from. A new row must keep it so, because
// setting a box can run that box's own rule.
const QList<LeaveRule> &leaveRules()
{
    static const QList<LeaveRule> rules = {
        {"chkUseApprove", {}, {"chkHideApprove"}, {"chkHideApprove"}, {}, {}, {}},
        {"chkHideApprove", {}, {"chkAutoApprove"}, {}, {}, {"chkAutoApprove"}, {}},
        {"chkUseConfirm", {}, {"chkHideConfirm"}, {"chkHideConfirm"}, {}, {}, {}},
        {"chkHideConfirm", {}, {"chkAutoConfirm"}, {}, {}, {"chkAutoConfirm"}, {}},
        {"chkAutoApprove", {"chkAutoConfirm"}, {}, {}, {"chkAutoConfirm"}, {}, {}},
        {"chkUsePayroll", {"chkPrint", "chkExport"}, {}, {}, {"chkPrint", "chkExport"}, {}, {}},
        {"chkPrint", {"cboPrintTemplate"}, {}, {}, {}, {}, {"cboPrintTemplate"}},
        {"chkExport",
         {"cboExportTemplate", "edtLeaveDirectory", "btnLeaveDirectory", "edtLeaveFileName", "cboLeaveFileType"},
         {},
         {},
         {},
         {},
         {"cboExportTemplate"}},
    };
    return rules;
}

} // namespace

// Ticking chkUseApprove disables and unticks chkHideApprove. If that box was ticked, its own rule
// enables chkAutoApprove and unticks it, and if that one was ticked too, its rule disables and
// unticks chkAutoConfirm.
void ApplyLeaveRule(LeaveBoxes &boxes, const QString &box)
{
    for (const LeaveRule &rule : leaveRules()) {
        if (box != QLatin1String(rule.box))
            continue;
        const bool ticked = boxes.checked(box);
        for (const QString &control : rule.enableWhileTicked)
            boxes.setEnabled(control, ticked);
        for (const QString &control : rule.enableWhileUnticked)
            boxes.setEnabled(control, !ticked);
        if (ticked)
            for (const QString &other : rule.untickWhenTicked)
                boxes.setChecked(other, false);
        if (!ticked) {
            for (const QString &other : rule.untickWhenUnticked)
                boxes.setChecked(other, false);
            for (const QString &control : rule.clearWhenUnticked)
                boxes.clearText(control);
        }
        for (const QString &other : rule.followTick)
            boxes.setChecked(other, ticked);
    }
}

QStringList LeaveRuleBoxes()
{
    QStringList boxes;
    for (const LeaveRule &rule : leaveRules())
        boxes << QLatin1String(rule.box);
    return boxes;
}

QString LocationList(const std::array<QString, 10> &descriptions)
{
    QStringList items;
    // Blank levels are added as well, so each description keeps its position: Site and Room
    // followed by eight blanks give "Site;Room;;;;;;;;".
    for (const QString &description : descriptions)
        items << description.trimmed();
    return items.join(QLatin1Char(';'));
}

bool EmailFunctionsAllowed(bool emailActive)
{
    return emailActive && Rights::user(Rights::CreateEmails) && !Rights::user(Rights::EmailContactsOnly);
}

} // namespace Admin::OptionRules
