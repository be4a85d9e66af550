/*
 * Carries staff edits into the payroll of the employee's company, with the PayrollUpdate queue as
 * the memory between attempts. The before-post hook marks the row, and the after-post hook turns
 * the mark into a queue entry or an immediate transfer. A transfer removes its entry on success
 * and stores the reason on failure; the retry pass sends failed and overdue entries through the
 * same transfer. Both hooks must run around the same post, because the marks on the table are what
 * connects them. A creation stores the linking key that later updates depend on.
 */
#include "HaldrowLink.h"

#include "HaldrowGateway.h"
#include "HaldrowValues.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/link/Payrolls.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/Progress.h"
#include "shared/MemIniFile.h"
#include "shared/TtvnDBISAMTable.h"

#include <QScopeGuard>

namespace {

// In seconds, to match secsTo() in the retry pass.
constexpr int CreationWaitSeconds = 10 * 60;

struct ResultMessage
{
    int mode;
    int result;
    const char *message;
};

// AlreadyExists has no row because create() handles it by itself.
const ResultMessage resultMessages[] = {
    {HaldrowLink::Create, Haldrow::NotAuthorised, "(I3) User is not authorized to create new employee in payroll"},
    {HaldrowLink::Create, Haldrow::MandatoryMissing,
     "(I2) Creation of new employee entry in payroll failed due to missing mandatory values"},
    {HaldrowLink::Create, Haldrow::Failed, "(I1) Creation of new employee entry in payroll failed"},
    {HaldrowLink::Update, Haldrow::NotAuthorised, "(I6) User is not authorized to modify employee details in payroll"},
    {HaldrowLink::Update, Haldrow::MandatoryMissing,
     "(I5) Update of employee entry in payroll failed due to missing mandatory values"},
    {HaldrowLink::Update, Haldrow::Failed, "(I4) Update of employee entry in payroll failed"},
};

// An unlisted pair gives an empty text, and an empty message in an Outcome counts as success. A
// new result code therefore needs at least a row here to be reported as a failure.
QString resultMessage(int mode, int result)
{
    for (const ResultMessage &entry : resultMessages) {
        if (entry.mode == mode && entry.result == result)
            return QLatin1String(entry.message);
    }
    return {};
}

const QString noConnectionMessage = QStringLiteral("(I7) Cannot cannect to payroll data");
const QString noKeyMessage = QStringLiteral("(I8) There is no payroll key assigned for linking");

QString alreadyExistsMessage(const QString &code)
{
    return QStringLiteral("Haldrow \r\rEmployee with background code #") + code + QStringLiteral(" already exists");
}

// Only the digits 0 to 9 pass, so a sign, a blank or an empty key is refused.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString staffText(const Engine::DataSet &staff, const char *name)
{
    return staff.fieldByName(QLatin1String(name))->asString();
}

// Compares each field's current value with its old one, so it belongs before the post. Only fields
// of kind Data count, and a change of Code alone does not mark the row.
bool anyFieldChangedAfterCode(const TtvnDBISAMTable &table)
{
    for (int i = 0; i < table.fieldCount(); ++i) {
        const Engine::Field *field = table.field(i);
        if (field->fieldKind() != Engine::FieldKind::Data
            || field->fieldName().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0)
            continue;
        if (field->value() != field->oldValue())
            return true;
    }
    return false;
}

// A copy of one queue row, so that the pass can work on after its query is gone; failed means that
// an error text was stored.
struct QueueEntry
{
    qint64 id;
    qint64 staffCode;
    int flag;
    bool failed;
    QDateTime created;
};

} // namespace

HaldrowLink::HaldrowLink(TPaylinkTables &paylink)
    : m_paylink(paylink)
{
}

// A name without an extension is taken as a .DAT table: "staff" and "Staff.dat" match, "staff.old"
// does not.
bool HaldrowLink::isStaffTable(const TtvnDBISAMTable &table)
{
    QString name = table.tableName().toUpper();
    if (!name.contains(u'.'))
        name += QStringLiteral(".DAT");
    return name == QLatin1String("STAFF.DAT");
}

QString HaldrowLink::userOf(const QString &companyId)
{
    return OptionsStore::OptionsIni().readString(QStringLiteral("HaldrowUser"), companyId, Haldrow::DefaultUser);
}

// Null for an unknown company as well as for one whose payroll uses another template.
TPayroll *HaldrowLink::haldrowPayroll(const QString &companyId) const
{
    TPayroll *payroll = m_paylink.Payrolls().Find(companyId);
    return payroll && payroll->TemplateId == TPayroll::HaldrowTemplateId ? payroll : nullptr;
}

bool HaldrowLink::anyHaldrowCompany() const
{
    TPayrolls &payrolls = m_paylink.Payrolls();
    // Asks what is switched on, not what is reachable: a company counts even while its gateway is
    // closed.
    for (int i = 0; i < payrolls.Count(); ++i) {
        const TPayroll *payroll = payrolls.Items(i);
        if (payroll->ActiveRequested && payroll->TemplateId == TPayroll::HaldrowTemplateId)
            return true;
    }
    return false;
}

void HaldrowLink::PayrollTrackBeforePost(TtvnDBISAMTable &table)
{
    if (!isStaffTable(table) || !haldrowPayroll(staffText(table, "CompanyRegCode")))
        return;
    if (table.state() == Engine::DataSetState::Insert)
        table.InsertedFlags.AuditPending = true;
    else if (anyFieldChangedAfterCode(table))
        table.ChangedFlags.AuditPending = true;
}

void HaldrowLink::PayrollTrackAfterPost(TtvnDBISAMTable &table)
{
    if (!isStaffTable(table))
        return;
    // Clears the marks on every way out, also when queueing throws; a mark left behind would make
    // the next post look like a tracked change.
    const auto clearMarks = qScopeGuard([&table] {
        table.InsertedFlags.AuditPending = false;
        table.ChangedFlags.AuditPending = false;
    });
    const qint64 code = table.fieldByName(QStringLiteral("Code"))->asInteger();
    // An insert is only queued here. The creation itself runs at the next change of the employee,
    // or in the retry pass once the entry is overdue.
    if (table.InsertedFlags.AuditPending)
        m_paylink.AddPayrollUpdate(code, Create);
    else if (table.ChangedFlags.AuditPending)
        HaldrowEmployeeUpdate(table, m_paylink.PayrollUpdateExists(code, Create) ? Create : Update, false);
}

void HaldrowLink::HaldrowEmployeeUpdate(Engine::DataSet &staff, int mode, bool silent)
{
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, ProgressText, true);
    // Ends the progress display on success, on failure and on the early returns.
    const auto finish = qScopeGuard(
        [] { TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 1, 0, 0, QString(), true); });
    const qint64 code = staff.fieldByName(QStringLiteral("Code"))->asInteger();
    try {
        // The update is queued before it is tried, so that a failure has an entry to carry its
        // message. A creation has its entry already: the insert made it.
        if (mode == Update)
            m_paylink.AddPayrollUpdate(code, Update);
        TPayroll *payroll = m_paylink.Payrolls().Find(staffText(staff, "CompanyRegCode"));
        Outcome outcome;
        // An unknown company, a missing gateway and a closed connection all end in the same
        // message.
        if (!payroll || !payroll->Gateway || !payroll->Gateway->connected())
            outcome.message = noConnectionMessage;
        else
            outcome = mode == Create ? create(staff, *payroll, silent) : update(staff, *payroll);
        if (outcome.message.isEmpty()) {
            m_paylink.DeletePayrollUpdate(code, mode);
            return;
        }
        if (outcome.shown) {
            m_paylink.SetPayrollUpdateError(code, mode, outcome.message.left(250));
            return;
        }
        // Thrown into the handler just below, so refusals by result code and exceptions from the
        // gateway are stored and shown in one place.
        throw Engine::EngineError(outcome.message);
    } catch (...) {
        const QString message = TovrinCommon::exceptionMessage(std::current_exception());
        // A silent retry that cannot even store the reason is an error of the pass itself.
        const auto store = [&] { m_paylink.SetPayrollUpdateError(code, mode, message.left(250)); };
        if (silent)
            store();
        else
            TovrinCommon::Guarded(QStringLiteral("TCustomTables.HaldrowEmployeeUpdate"), store);
        // The user sees the whole message, while the queue entry keeps its first 250 characters.
        if (!silent)
            TovrinCommon::CallError(QStringLiteral("Haldrow Integration Error: \r\r") + message + QStringLiteral("\r\r")
                                    + QStringLiteral("Please report error to support"));
    }
}

HaldrowLink::Outcome HaldrowLink::create(Engine::DataSet &staff, TPayroll &payroll, bool silent)
{
    const QString code = staffText(staff, "Code");
    const HaldrowValues::HomeContact home =
        HaldrowValues::homeContact(m_paylink.DBFunctions(), staff.fieldByName(QStringLiteral("ContactCode"))->value());
    const int result = payroll.Gateway->NewEmployee(
        HaldrowValues::createValues(staff, home, userOf(payroll.CompanyId)));
    // A positive result is the new Haldrow id; zero and below are result codes.
    if (result > 0) {
        storeLinkingKey(staff, result);
        return {};
    }
    if (result != Haldrow::AlreadyExists)
        return {resultMessage(Create, result)};
    // Outside silent mode the user is told even if the search below then finds the employee and
    // the link succeeds.
    if (!silent)
        TovrinCommon::CallError(alreadyExistsMessage(code));
    // Linked to the employee Haldrow has; without one the entry waits with the reason.
    const qint64 id = existingId(payroll, code);
    // The outcome is marked as shown in silent mode too, although nothing was displayed; either
    // way the caller just stores the text and raises nothing.
    if (id <= 0)
        return {alreadyExistsMessage(code), true};
    storeLinkingKey(staff, id);
    return {};
}

HaldrowLink::Outcome HaldrowLink::update(Engine::DataSet &staff, TPayroll &payroll)
{
    const QString key = staffText(staff, "LinkingKey");
    // Without a numeric key there is no employee to address, so this is settled before the gateway
    // is called.
    if (!allDigits(key))
        return {noKeyMessage};
    const HaldrowValues::HomeContact home =
        HaldrowValues::homeContact(m_paylink.DBFunctions(), staff.fieldByName(QStringLiteral("ContactCode"))->value());
    const int result = payroll.Gateway->UpdateEmployee(
        key.toLongLong(), HaldrowValues::updateValues(staff, home, userOf(payroll.CompanyId), &payroll.Template));
    // Messages arise for 0, -1 and -2. Anything lower leaves the text empty, and the caller then
    // deletes the queue entry.
    return {result > 0 || result < Haldrow::NotAuthorised ? QString() : resultMessage(Update, result)};
}

// Fetches the employees one at a time until a code matches, so a miss costs one call per active
// employee. Only Haldrow's side is trimmed; the staff code must match exactly.
qint64 HaldrowLink::existingId(TPayroll &payroll, const QString &code)
{
    const QString user = userOf(payroll.CompanyId);
    for (qint64 id : payroll.Gateway->RetrieveKeys()) {
        const HaldrowGateway::Row row = payroll.Gateway->GetEmployee(id, user);
        if (haldrowColumn(row, QStringLiteral("safrin_Code")).toString().trimmed() == code)
            return id;
    }
    return 0;
}

void HaldrowLink::storeLinkingKey(Engine::DataSet &staff, qint64 id)
{
    // Read before the refresh, which may move the cursor; the code then leads back to the same
    // employee.
    const qint64 code = staff.fieldByName(QStringLiteral("Code"))->asInteger();
    m_paylink.DBFunctions().SelectValue(QStringLiteral("update Staff set LinkingKey = :Key where Code = :Code"), {},
                                        {{QStringLiteral("Key"), QString::number(id)}, {QStringLiteral("Code"), code}});
    staff.refresh();
    staff.locate(QStringLiteral("Code"), code);
}

void HaldrowLink::PayrollQueueRetry(Engine::DataSet &staff, const QDateTime &now)
{
    TovrinCommon::CheckTableOpen(&staff);
    QList<QueueEntry> entries;
    {
        // The queue is read into memory and the query closed first, because the transfers below
        // delete and change rows of this table.
        auto queue = m_paylink.DBFunctions().CreateQuery(
            QStringLiteral("select Id, StaffCode, Flag, Created, ErrorMsg from PayrollUpdate"), false);
        queue->open();
        for (queue->first(); !queue->eof(); queue->next()) {
            const auto field = [&queue](const char *name) { return queue->fieldByName(QLatin1String(name)); };
            entries << QueueEntry{field("Id")->asInteger(), field("StaffCode")->asInteger(),
                                  int(field("Flag")->asInteger()), !field("ErrorMsg")->asString().isEmpty(),
                                  field("Created")->asDateTime()};
        }
    }
    for (const QueueEntry &entry : entries) {
        // A creation queued at 10:00:00 still waits at 10:10:00 (600 seconds) and is taken at
        // 10:10:01. An update without an error is passed over however old it is, and so is a
        // creation without a valid time.
        const bool waitedTooLong = entry.flag == Create && entry.created.isValid()
                                   && entry.created.secsTo(now) > CreationWaitSeconds;
        if (!entry.failed && !waitedTooLong)
            continue;
        // The transfer works on the cursor's current row, so the employee must be located first.
        // The pass leaves the cursor where the last search put it.
        if (staff.locate(QStringLiteral("Code"), entry.staffCode))
            HaldrowEmployeeUpdate(staff, entry.flag, true);
        else
            m_paylink.DBFunctions().SelectValue(QStringLiteral("delete from PayrollUpdate where Id = :Id"), {},
                                                {{QStringLiteral("Id"), entry.id}});
    }
}
