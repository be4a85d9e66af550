// The send pass: the open history entries go out over SMTP, one message and one connection each,
// and every attempt is recorded in its entry.

#include "email/TEmailTables.h"

#include "MailMessage.h"
#include "RtfToHtml.h"
#include "SmtpClient.h"

#include "email/HistoryEntries.h"
#include "email/log/RunLog.h"

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/neighbours/EmailServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/OptionValues.h"
#include "shared/RtfReader.h"
#include "platform/ScopedValue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

namespace {

// The emailMode option value for which a pass sends open entries at once, whatever their queue
// date and time. It must equal Manual in the settings dialog, which writes the option.
constexpr int ManualMode = 2;
// Lines of attempt history a pass leaves in an entry; SendHistoryEntry passes 0 instead and keeps
// them all.
constexpr int KeptAttemptLines = 10;
constexpr int NamedBlanks = 4;
// Tested after an entry is handled, so one slow send can stretch a batch beyond this.
constexpr qint64 SyncInterval = 1000; // milliseconds

const QString SendRun = QStringLiteral("Send All Past EMails");
const QString DesignerActive = QStringLiteral("User is currently using ReportBuilder");

// The field is dereferenced unchecked, so the name must be a field of the data set.
Engine::Field &fieldOf(const Engine::DataSet &dataSet, const char *name)
{
    return *dataSet.fieldByName(QLatin1String(name));
}

// After a successful send the problem is empty; trimming then leaves the bare date and time,
// without a trailing blank.
QString attemptLine(const QString &problem)
{
    return (QLocale().toString(Clock::now(), QLocale::ShortFormat) + u' ' + problem).trimmed();
}

// Adds the attempt line, keeping at most `kept` lines (none removed for 0).
void recordAttempt(Engine::DataSet &history, bool sent, const QString &problem, int kept)
{
    // The caller must have put the row in edit mode, and posts it afterwards; nothing is stored
    // here.
    fieldOf(history, "SuccessFlag").setAsBoolean(sent);
    fieldOf(history, "NbrTries").setAsInteger(fieldOf(history, "NbrTries").asInteger() + 1);
    QStringList lines = fieldOf(history, "TriedDateTime").asString().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Makes room for the line added below. With kept = 10 and 10 lines present, one goes, 9 stay,
    // and the new one makes 10 again. The oldest lines are at the front.
    while (kept > 0 && lines.size() > kept - 1)
        lines.removeFirst();
    lines << attemptLine(problem);
    fieldOf(history, "TriedDateTime").setAsString(lines.join(QStringLiteral("\r\n")));
}

// An entry without a valid date is due at once. A date without a time counts from midnight, so one
// queued for tomorrow with no time is due as soon as tomorrow begins.
bool isDue(const Engine::DataSet &history)
{
    const QDate date = fieldOf(history, "QueueDate").value().toDate();
    const QTime time = fieldOf(history, "QueueTime").value().toTime();
    return !date.isValid() || Clock::now() >= QDateTime(date, time.isValid() ? time : QTime(0, 0));
}

} // namespace

// Both parts are trimmed before the test, so a name of blanks counts as none. Name "Ann" with
// address A gives "Ann <A>"; without a name the result is just A.
QString TEmailTables::senderFrom(const SmtpSendSettings &settings)
{
    const QString address = settings.senderAddress.trimmed();
    const QString name = settings.senderName.trimmed();
    return name.isEmpty() ? address : QStringLiteral("%1 <%2>").arg(name, address);
}

// Starts a timed pass over all open entries unless other e-mail work, a merge, an earlier timed
// pass or program shutdown is in the way. A skipped tick loses nothing, as the entries stay open
// for a later one.
void TEmailTables::tmEmailSendTimer()
{
    EmailServices &email = EmailServices::instance();
    if (email.busy || QCoreApplication::closingDown() || m_mergeRunning || m_sendRunning)
        return;
    ScopedValue<bool> running(m_sendRunning, true);
    // Dropped on return: a timed pass has nobody to show it to, and what happened is in the run
    // log and the entries.
    QString problem;
    SendPendingEmails(problem);
}

// Sends the open entries of one e-mail, or of all when emailCode is 0 or less. The open rows are
// listed first, then the server is tried once, then each row goes through sendEntry, and last the
// status of the e-mails concerned is updated. The result counts messages attempted and sent, and
// problem holds a connection error or the blank addresses.
TEmailTables::SendResult TEmailTables::SendPendingEmails(QString &problem, qint64 emailCode)
{
    RunLog &log = RunLog::instance();
    const int runId = log.AddEntry(SendRun);
    SendResult result;
    problem.clear();
    // No entry is touched while the report designer is in use. The run still gets its log line,
    // with the reason as summary, and the caller gets an empty result and an empty problem.
    if (AppState::instance().reportDesignerActive) {
        log.SetSummary(runId, DesignerActive);
        return result;
    }
    EmailServices &services = EmailServices::instance();
    // While this is set tmEmailSendTimer returns at once, so no timed pass starts inside this one.
    ScopedValue<bool> busy(services.busy, true);
    ScopedValue<bool> quiet(m_quietPass, true);
    ScopedValue<int> current(log.currentRun, runId);
    const PassTemplates templates(*this);
    Engine::DataSet &history = dataSet(QStringLiteral("TcomEmailHistory"));
    Engine::DataSet &email = dataSet(QStringLiteral("TcomEmail"));
    bool connectionFailed = false;
    try {
        // Closed before the filter changes, so that the open below reads the rows under the new
        // filter.
        history.close();
        if (emailCode > 0) {
            history.setFilter(QStringLiteral("EmailCode = %1").arg(emailCode));
            history.setFiltered(true);
        } else {
            history.setFiltered(false);
        }
        history.open();
        TovrinCommon::OpenOrRefresh(email);
        // The work list is fixed as bookmarks before anything is sent, because sendEntry posts
        // changes to the same rows that decide whether an entry is finished.
        QList<HistoryEntries::Row> open;
        for (const HistoryEntries::Row &row : HistoryEntries::states(history))
            if (!row.state.finished())
                open << row;
        log.AddDetail(runId, QStringLiteral("Processing %1 records.").arg(open.size()));
        // One trial connection before any entry is edited: if the server cannot be reached, no
        // entry has its try count raised or a failure line added. With nothing open, no connection
        // is made at all.
        if (!open.isEmpty() && !SmtpClient(services.sendSettings).connect(problem)) {
            connectionFailed = true;
            log.SetSummary(runId, problem);
        } else {
            const bool manual = OptionValues::integer(QStringLiteral("emailMode")) == ManualMode;
            // Codes of the e-mails with at least one send attempt in this pass, each held once.
            QList<qint64> triedEmails;
            int blank = 0;
            QString blankNames;
            // Each entry's attempt is committed as it is made, so a program that dies mid-pass
            // keeps every sent mark; the disk is synced about once a second, so only the machine
            // itself going down can lose the marks of that last second (those e-mails go again).
            Engine::Connection *connection = m_emailDatabase->connectionObject();
            // Each round of this loop is one batch with deferred syncs, and the inner loop
            // advances next. If every send took 400 ms, the batch would end after the third entry,
            // at 1200 ms, and a new one would begin with the fourth.
            for (qsizetype next = 0; next < open.size();) {
                QElapsedTimer synced;
                synced.start();
                connection->deferSyncs([&] {
                    while (next < open.size()) {
                        // next moves on for entries that are not yet due as well, so both loops
                        // come to an end.
                        history.gotoBookmark(open.at(next++).bookmark);
                        if (manual || isDue(history))
                            sendEntry(history, email, result, triedEmails, blank, blankNames, problem);
                        if (synced.elapsed() >= SyncInterval)
                            break;
                    }
                });
            }
            for (qint64 code : triedEmails)
                UpdateEmailStatus(code);
        }
    } catch (...) {
        // The counts reached so far still go into the log before the exception is passed on. After
        // a failed connection the summary already holds its error and must not be overwritten.
        if (!connectionFailed)
            log.SetSummary(runId, QStringLiteral("Tried %1. Sent %2.").arg(result.tried).arg(result.sent));
        history.setFiltered(false);
        throw;
    }
    if (!connectionFailed)
        log.SetSummary(runId, QStringLiteral("Tried %1. Sent %2.").arg(result.tried).arg(result.sent));
    history.close();
    // The data set is shared: with the filter left on, SendHistoryEntry could not locate entries
    // of other e-mails.
    history.setFiltered(false);
    email.close();
    return result;
}

// Handles the current history row from edit to post: merge again if asked, find the address, send,
// record. A blank address or empty content is recorded as a failed attempt on the entry but does
// not count in result.tried, which covers only messages handed to the mail client.
void TEmailTables::sendEntry(Engine::DataSet &history, Engine::DataSet &email, SendResult &result,
                             QList<qint64> &triedEmails, int &blank, QString &blankNames, QString &problem)
{
    QString entryProblem;
    // Edit mode comes first because the merge writes into Content and recordAttempt into the
    // attempt fields.
    history.edit();
    remergeEntry(history, email);
    const QString address = entryAddress(history);
    bool sent = false;
    if (address.isEmpty()) {
        entryProblem = QStringLiteral("Email address is blank");
        ++blank;
        // Up to four aliases are named, the latest in front: A, then B, gives "B, A, ". From the
        // fifth on the names stay as they are and only the number grows. problem is rebuilt each
        // time, so it always covers the whole pass so far.
        if (blank <= NamedBlanks) {
            blankNames = fieldOf(history, "EmailAlias").asString() + QStringLiteral(", ") + blankNames;
            problem = QStringLiteral("The following have email address blank ") + blankNames;
        } else {
            problem = QStringLiteral("There are ") + QString::number(blank) + QStringLiteral(" whose email address is blank")
                      + u'\r' + blankNames + QStringLiteral("and there are more");
        }
    } else if (fieldOf(history, "Content").asString().isEmpty()) {
        // Never sendable as it stands: recorded as a failure, not left to be retried unseen.
        entryProblem = QStringLiteral("Email content is empty");
    } else {
        ++result.tried;
        sent = sendEntryMessage(history, address, entryProblem);
        if (sent)
            ++result.sent;
        // Each e-mail's status is counted once after the pass, however many of its entries went.
        const qint64 emailCode = fieldOf(history, "EmailCode").asInteger();
        if (!triedEmails.contains(emailCode))
            triedEmails << emailCode;
    }
    if (!sent)
        result.failures << entryProblem;
    recordAttempt(history, sent, entryProblem, KeptAttemptLines);
    history.post();
}

// Renews the entry's Content from its e-mail just before sending. If the flag is off, or the
// e-mail, its content or its definition is missing, the entry keeps the Content it has.
void TEmailTables::remergeEntry(Engine::DataSet &history, Engine::DataSet &email)
{
    if (!fieldOf(history, "RemergeFlag").asBoolean())
        return;
    if (!email.locate(QStringLiteral("Code"), fieldOf(history, "EmailCode").value()))
        return;
    if (fieldOf(email, "Content").asString().isEmpty() || !locateDefinition(fieldOf(email, "Group").asInteger()))
        return;
    const Engine::DataSet &definition = dataSet(QStringLiteral("TcomEmailDefault"));
    // The key is handed over through the shared merge member, so it must be set before
    // MergeEmailContent is called.
    merge.keyField = fieldOf(definition, "UseField").asString().trimmed();
    merge.keyValue = fieldOf(email, "EmailKey").asInteger();
    MergeEmailContent(fieldOf(definition, "ParentCode").asInteger(), fieldOf(email, "MergeChosen").asString(), true,
                      true, fieldOf(history, "Content"));
}

// The entry's own address wins; the contact is looked up only when that is blank. An empty result
// means neither has one, and both callers treat it as a failure. The lookup moves the current row
// of TcomContact.
QString TEmailTables::entryAddress(const Engine::DataSet &history)
{
    const QString address = fieldOf(history, "EmailAddress").asString().trimmed();
    if (!address.isEmpty())
        return address;
    Engine::DataSet &contacts = dataSet(QStringLiteral("TcomContact"));
    TovrinCommon::OpenOrRefresh(contacts);
    if (!contacts.locate(QStringLiteral("Code"), fieldOf(history, "ContactCode").value()))
        return QString();
    return fieldOf(contacts, "EmailAddress").asString().trimmed();
}

bool TEmailTables::sendEntryMessage(const Engine::DataSet &history, const QString &address, QString &problem)
{
    // Trimmed and in upper case, so "cc " counts as CC. Any type other than CC or BC, a blank one
    // included, makes the address a To recipient.
    const QString type = fieldOf(history, "SendType").asString().trimmed().toUpper();
    if (address.contains(u'\r') || address.contains(u'\n')) {
        // One entry is one recipient: a line break would add others.
        problem = QStringLiteral("Could not send email: The %1 field holds a line break")
                      .arg(type == QLatin1String("CC") ? QStringLiteral("Cc")
                           : type == QLatin1String("BC") ? QStringLiteral("Bcc")
                                                         : QStringLiteral("To"));
        return false;
    }
    // Just one of the three receives the address; the other two go on empty and yield no
    // recipients. Type BC therefore gives a message with a Bcc recipient alone.
    QString to, cc, bcc;
    (type == QLatin1String("CC") ? cc : type == QLatin1String("BC") ? bcc : to) = address;
    return SendEmail(to, cc, problem, senderFrom(EmailServices::instance().sendSettings),
                     fieldOf(history, "Content").asString(), fieldOf(history, "Description").asString(), bcc);
}

// Sends one entry on request, without looking at its queue time, whether it is already finished or
// its remerge flag. A missing entry or blank address returns before the edit, so those cases leave
// no trace in the history.
bool TEmailTables::SendHistoryEntry(QString &problem, qint64 historyCode)
{
    Engine::DataSet &history = dataSet(QStringLiteral("TcomEmailHistory"));
    TovrinCommon::OpenOrRefresh(history);
    problem.clear();
    if (!history.locate(QStringLiteral("Code"), historyCode)) {
        problem = QStringLiteral("Problem accessing email in history");
        return false;
    }
    const QString address = entryAddress(history);
    if (address.isEmpty()) {
        problem = QStringLiteral("Email Address is blank");
        return false;
    }
    history.edit();
    const bool sent = sendEntryMessage(history, address, problem);
    recordAttempt(history, sent, problem, 0);
    history.post();
    return sent;
}

// Builds and sends one message; problem is written only on failure. The address arguments may hold
// several recipients, one per line.
bool TEmailTables::SendEmail(const QString &to, const QString &cc, QString &problem, const QString &from,
                             const QString &content, const QString &subject, const QString &bcc)
{
    // Splits at line feeds and trims, which also removes a carriage return; "a\r\nb\r\n" gives two
    // recipients, and an empty text gives none.
    auto lines = [](const QString &text) {
        QStringList list;
        for (const QString &line : text.split(u'\n'))
            if (!line.trimmed().isEmpty())
                list << line.trimmed();
        return list;
    };
    const SmtpClient client(EmailServices::instance().sendSettings);
    MailMessage message;
    message.to = lines(to);
    message.cc = lines(cc);
    message.bcc = lines(bcc);
    message.subject = subject;
    // Only content that begins with the RTF mark is converted and sent as HTML; anything else goes
    // out unchanged as plain text.
    message.html = content.startsWith(QLatin1String("{\\rtf"));
    message.body = message.html ? RtfToHtml(content) : content;
    message.replyTo = client.settings().senderAddress.trimmed();
    message.from = from;
    message.date = Clock::now();
    QString error;
    if (client.send(message, error))
        return true;
    problem = QStringLiteral("Could not send email: ") + error;
    return false;
}
