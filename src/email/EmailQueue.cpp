// Turning a fired alert into its e-mail: the row in Email with the merged content and due time,
// and one history entry per recipient address.

#include "TEmailTables.h"

#include "HistoryEntries.h"
#include "record/RecordEmailTexts.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/DataSetHelpers.h"
#include "platform/Clock.h"
#include "shared/EmailDataShare.h"
#include "shared/OptionValues.h"
#include "shared/TtvnDBISAMTable.h"

#include <QHash>

#include <memory>

namespace {

// Ties a recipient column of the alert definition to the SendType value stored in the history
// entries made from it.
struct SendField
{
    const char *field;
    const char *type;
};
// The order here is also the order in which entries are made: the To lines first, then CC, then
// BC.
const SendField sendFields[] = {{"ToFld", "To"}, {"CCFld", "CC"}, {"BCFld", "BC"}};

// The name must be a column of the data set, because the returned pointer is dereferenced as it
// comes.
Engine::Field &fieldOf(const Engine::DataSet &dataSet, const char *name)
{
    return *dataSet.fieldByName(QLatin1String(name));
}

// Splits a multi-line recipient column into its lines. Trimming also removes a carriage return
// left by Windows line ends, so a blank line counts as empty and is dropped.
QStringList recipientLines(const Engine::DataSet &definition, const char *field)
{
    QStringList lines;
    for (QString line : fieldOf(definition, field).asString().split(u'\n')) {
        line = line.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// A history entry of the e-mail that the new entry takes the place of: same type, address, due
// date and subject, and not superseded.
bool locateSameEntry(Engine::DataSet &history, const QString &type, const QString &address, const QDate &date,
                     const QString &description)
{
    // The order of this list fixes the indexes 0 to 4 used in the comparison below; change both
    // together.
    const QList<Engine::Field *> fields{&fieldOf(history, "SendType"), &fieldOf(history, "EmailAddress"),
                                        &fieldOf(history, "QueueDate"), &fieldOf(history, "Description"),
                                        &fieldOf(history, "OverriddenFlag")};
    for (const Engine::RowValues &row : history.columnValuesWithBookmarks(fields)) {
        const QVariantList &v = row.values;
        // The stored address is trimmed here but the argument is not, so the caller must pass a
        // trimmed one. The comparison is case-sensitive, and the queue time plays no part in it:
        // the same entry due at another hour of the day still matches.
        if (v.value(0).toString() == type && v.value(1).toString().trimmed() == address && v.value(2).toDate() == date
            && v.value(3).toString() == description && !v.value(4).toBool()) {
            history.gotoBookmark(row.bookmark);
            return true;
        }
    }
    return false;
}

} // namespace

// First half of queueing, run while the record's table is still on the changed row. It takes what
// it needs from the row and leaves the database work to QueueRecordValues after the commit.
void TEmailTables::QueueRecordChange(qint64 definitionCode, qint64 recordKey, TtvnDBISAMTable &record, bool add)
{
    // The field values are taken now because the table may stand on another row, or the row may be
    // gone, when the deferred part runs.
    const RecordValues values = RecordValues::of(record, record.tableName());
    // The record goes with a deletion: its content is merged now, while it can still be read.
    std::shared_ptr<QString> merged;
    // Outside a deletion, or when the definition is not found, merged stays null, which tells
    // QueueRecordValues to do the merge itself. A merge that fails here leaves an empty string
    // instead, which counts as no content there.
    if (m_deleting && locateDefinition(definitionCode)) {
        const Engine::DataSet &definition = dataSet(QStringLiteral("TcomEmailDefault"));
        merge.keyField = fieldOf(definition, "UseField").asString().trimmed();
        merge.keyValue = recordKey;
        merged = std::make_shared<QString>();
        MergeToText(fieldOf(definition, "ParentCode").asInteger(), fieldOf(definition, "DefaultMerge").asString(), false,
                    *merged);
    }
    // Written once the unit that posted or deleted the record commits (at once outside one): the
    // e-mail's own connection sees the record only then, and nothing is written for a unit that
    // rolls back.
    Engine::TransactionScope::afterCommit(record.database(), [definitionCode, recordKey, values, add, merged] {
        TEmailTables *module = TEmailTables::instance();
        if (!module)
            return;
        // By now the record is committed and the change can't be refused any more, so a failure to
        // queue is reported with its alert and record number instead of being thrown into the
        // commit.
        try {
            module->QueueRecordValues(definitionCode, recordKey, values, add, merged.get());
        } catch (const std::exception &error) {
            EmailDataShare::reportAlertFailure(QStringLiteral("E-mail alert %1, record %2: %3")
                                                   .arg(definitionCode)
                                                   .arg(recordKey)
                                                   .arg(QString::fromUtf8(error.what())));
        }
    });
}

// Second half of queueing: finds the definition and any e-mail already made for this record,
// decides whether to go on, gets the content and hands over to writeEmail. Returns true only when
// the e-mail was written. The definition cursor must stay on the located row throughout, because
// the later steps read the alert's columns from it.
bool TEmailTables::QueueRecordValues(qint64 definitionCode, qint64 recordKey, const RecordValues &record, bool add,
                                     const QString *mergedContent)
{
    if (!locateDefinition(definitionCode))
        return false;
    Engine::DataSet &email = dataSet(QStringLiteral("TcomEmail"));
    TovrinCommon::OpenOrRefresh(email);
    TovrinCommon::OpenOrRefresh(dataSet(QStringLiteral("TcomEmailHistory")));
    // Definition code and record key together identify an e-mail, so one alert keeps one e-mail
    // per record and a further change reuses it.
    const bool existing = email.locate(QStringLiteral("Group;EmailKey"), {definitionCode, recordKey});
    // With add false a change can only renew an e-mail that exists; it never starts one.
    if (!existing && !add)
        return false;
    // An e-mail marked to be ignored is left untouched, before the merge is spent on it.
    if (existing && fieldOf(email, "IgnoreFlag").asBoolean())
        return false;

    // Merged first: a merge that gives nothing leaves the e-mail and its entries as they were.
    const Engine::DataSet &definition = dataSet(QStringLiteral("TcomEmailDefault"));
    // MergeToText gets its key through this shared state, so it is set anew for each alert; an
    // earlier merge may have left another record's key.
    merge.keyField = fieldOf(definition, "UseField").asString().trimmed();
    merge.keyValue = recordKey;
    QString content;
    // Content merged ahead of a deletion is used as it is, since the record can no longer be read.
    // Otherwise the merge runs now, after the commit, and sees the stored record.
    const bool merged = mergedContent ? !mergedContent->isEmpty()
                                      : MergeToText(fieldOf(definition, "ParentCode").asInteger(),
                                                    fieldOf(definition, "DefaultMerge").asString(), false, content);
    if (mergedContent)
        content = *mergedContent;
    if (!merged) {
        reportLostAlert(definitionCode, recordKey,
                        existing ? QStringLiteral("the merge gave no content; the e-mail is left as it was")
                                 : QStringLiteral("the merge gave no content; no e-mail was made"));
        return false;
    }
    writeEmail(definitionCode, recordKey, record, existing, content);
    return true;
}

// Supersedes the old entries, fills the e-mail and makes its new entries as one unit.
void TEmailTables::writeEmail(qint64 definitionCode, qint64 recordKey, const RecordValues &record, bool existing,
                              const QString &content)
{
    Q_UNUSED(definitionCode)
    Engine::DataSet &email = dataSet(QStringLiteral("TcomEmail"));
    Engine::DataSet &history = dataSet(QStringLiteral("TcomEmailHistory"));
    // Covers both tables, so the old entries cannot be removed without the new ones being made. An
    // exception in any step below passes over the commit.
    Engine::TransactionScope unit(m_emailDatabase, {&email, &history});
    // Both branches leave the e-mail row in edit or insert state for QueueValueEmail, which fills
    // and posts it.
    if (existing)
        CancelPendingHistory(fieldOf(email, "Code").asInteger());
    else
        AppendEmailRow();
    QueueValueEmail(recordKey, int(OptionValues::integer(QStringLiteral("emailChangeInterval"))), record, content);
    unit.commit();
}

// Clears the way for a new round of entries: sent and cancelled ones are kept as history but
// flagged as overridden, and unfinished ones are deleted. It expects the e-mail cursor on the row
// that emailCode names, and leaves that row in edit state.
void TEmailTables::CancelPendingHistory(qint64 emailCode)
{
    Engine::DataSet &email = dataSet(QStringLiteral("TcomEmail"));
    if (fieldOf(email, "IgnoreFlag").asBoolean())
        return;
    Engine::DataSet &history = dataSet(QStringLiteral("TcomEmailHistory"));
    {
        TovrinCommon::ScopedFilter scoped(history, QStringLiteral("EmailCode = %1").arg(emailCode));
        // Taken once before any change. Both loops judge rows by this snapshot, so what the first
        // loop writes does not alter what the second one deletes.
        const QList<HistoryEntries::Row> rows = HistoryEntries::states(history);
        const QDateTime now = Clock::now();
        for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
            const HistoryEntries::State &state = row->state;
            // Skips entries that are neither sent nor cancelled, which the second loop looks at,
            // and those overridden in an earlier round, whose stamps stay as they are.
            if (!(state.sent || state.cancelled) || state.overridden)
                continue;
            history.gotoBookmark(row->bookmark);
            history.edit();
            // A sent entry keeps its record of being sent and only gains the flag; one that was
            // cancelled unsent is stamped with the present time as well.
            if (!state.sent)
                HistoryEntries::stampCancelled(history, now);
            fieldOf(history, "OverriddenFlag").setAsBoolean(true);
            history.post();
        }
        for (const HistoryEntries::Row &row : rows) {
            if (row.state.finished())
                continue;
            history.gotoBookmark(row.bookmark);
            history.deleteRecord();
        }
    }
    email.edit();
}

// Starts a new row and leaves it unposted. IgnoreFlag is set at once because QueueValueEmail reads
// it before filling in the rest.
void TEmailTables::AppendEmailRow()
{
    Engine::DataSet &email = dataSet(QStringLiteral("TcomEmail"));
    email.append();
    fieldOf(email, "IgnoreFlag").setAsBoolean(false);
}

// Fills the current e-mail row from the current definition row, works out when it is due, posts it
// and has its history entries made.
void TEmailTables::QueueValueEmail(qint64 recordKey, int delayMinutes, const RecordValues &record,
                                   const QString &content)
{
    Engine::DataSet &email = dataSet(QStringLiteral("TcomEmail"));
    if (fieldOf(email, "IgnoreFlag").asBoolean())
        return;
    const Engine::DataSet &definition = dataSet(QStringLiteral("TcomEmailDefault"));
    // Callers normally arrive with the row already in edit or insert state; calling edit is needed
    // only when it is not.
    if (!email.isEditing())
        email.edit();
    fieldOf(email, "EmailGroup").setValue(fieldOf(definition, "EmailGroup").value());
    // Group and EmailKey are the pair QueueRecordValues looks up on the next change, so they must
    // hold the definition's code and the record's key.
    fieldOf(email, "Group").setAsInteger(fieldOf(definition, "Code").asInteger());
    fieldOf(email, "EmailKey").setAsInteger(recordKey);
    fieldOf(email, "Description").setValue(fieldOf(definition, "Description").value());
    fieldOf(email, "MergeChosen").setValue(fieldOf(definition, "DefaultMerge").value());
    fieldOf(email, "QueueFlag").setAsBoolean(fieldOf(definition, "AutoSendFlag").asBoolean());
    // The delay is added to date and time together, so it carries over midnight: 15 minutes from
    // 23:50 adds 900 seconds and gives 00:05 on the following day.
    QDateTime due = Clock::now().addSecs(qint64(delayMinutes) * 60);
    if (IsAutoDateAlert(definition)) {
        // A date alert queued again by a change keeps its own due time.
        QTime time = due.time();
        QDate date;
        // The time goes in already holding the delayed value, and CalcQueueDateTime may replace
        // it; the date starts out invalid and has to come from that call.
        CalcQueueDateTime(record, definition, time, date);
        due = QDateTime(date, time);
    }
    fieldOf(email, "QueueDate").setAsDate(due.date());
    fieldOf(email, "QueueTime").setValue(due.time());
    fieldOf(email, "Content").setAsString(content);
    // Posted before the entries are made, because CreateHistoryEntries reads the code, description
    // and content back from this row.
    email.post();
    writeNewEntries(definition, record, due.time(), due.date());
}

// The e-mail's entries go through a cursor of their own: the module's history cursor, which
// windows show, is neither moved nor filtered, and reading this e-mail's few entries costs no
// read of the others.
void TEmailTables::writeNewEntries(const Engine::DataSet &definition, const RecordValues &record, const QTime &queueTime,
                                   const QDate &queueDate)
{
    Engine::DataSet &email = dataSet(QStringLiteral("TcomEmail"));
    const qint64 emailCode = fieldOf(email, "Code").asInteger();
    const auto entries =
        RecordEmail::cursorOver(dataSet(QStringLiteral("TcomEmailHistory")), QStringLiteral("EmailCode = %1").arg(emailCode));
    CreateHistoryEntries(*entries, definition, record, queueTime, queueDate);
    // The row was posted before its entries existed, so it is opened a second time to store a
    // status worked out from the new ones.
    email.edit();
    fieldOf(email, "Status").setAsString(GetStatusText(*entries, emailCode));
    email.post();
}

// Makes one entry for each send type and resolved contact, on whichever history cursor the caller
// passes. The e-mail row must be posted and current, and the definition must be on the alert's
// row.
void TEmailTables::CreateHistoryEntries(Engine::DataSet &history, const Engine::DataSet &definition,
                                        const RecordValues &record, const QTime &queueTime, const QDate &queueDate)
{
    const Engine::DataSet &email = dataSet(QStringLiteral("TcomEmail"));
    const qint64 emailCode = fieldOf(email, "Code").asInteger();
    const QString description = fieldOf(email, "Description").asString();
    const QString content = fieldOf(email, "Content").asString();
    const bool valueAlert = fieldOf(definition, "Trigger").asString() == QLatin1String("V");
    // The work tables stay open for the next e-mail; each resolution reads them afresh.
    const EmailRecipients::Tables tables = OpenRecipientTables();
    const HistoryEntries::ScopedEntries scoped(history, QStringLiteral("EmailCode = %1").arg(emailCode));
    // A line given for To and again for CC names the same people: resolved once.
    QHash<QString, EmailRecipients::Recipients> resolved;
    // Returns a reference into the hash. It is used up before the next line is resolved, which
    // matters because a later insert may move the stored values.
    auto resolve = [&](const QString &line) -> const EmailRecipients::Recipients & {
        if (const auto known = resolved.constFind(line); known != resolved.cend())
            return *known;
        try {
            return *resolved.insert(line, EmailRecipients::ResolveEmailRecipients(tables, record, line));
        } catch (const Engine::EngineError &error) {
            // Rethrown with the line and the alert named, since the engine's own message would not
            // say which of the definition's lines failed. The exception leaves writeEmail without
            // its commit.
            throw Engine::ConversionError(QStringLiteral("Recipient line \"%1\" of alert %2 \"%3\": %4")
                                              .arg(line)
                                              .arg(fieldOf(definition, "Code").asInteger())
                                              .arg(fieldOf(definition, "Description").asString(), error.message()));
        }
    };
    for (const SendField &send : sendFields) {
        const QString type = QLatin1String(send.type);
        for (const QString &line : recipientLines(definition, send.field)) {
            const EmailRecipients::Recipients &recipients = resolve(line);
            for (qsizetype i = 0; i < recipients.codes.size(); ++i) {
                const qint64 contact = recipients.codes.at(i).toLongLong();
                // Resolution gives 0 when a staff member has no contact or the record's column is
                // empty; such a recipient gets no entry.
                if (contact < 1)
                    continue;
                const QString address = recipients.addresses.value(i).trimmed();
                // Suppose two To lines both lead to contact 31. The first appends an entry; the
                // second finds it by type, address, date and description and writes over it, so
                // one entry remains. A CC line for the same contact differs in type and gets its
                // own.
                const bool found = locateSameEntry(history, type, address, queueDate, description);
                if (found) {
                    history.edit();
                } else {
                    history.append();
                    fieldOf(history, "Trigger").setAsString(valueAlert ? QStringLiteral("Value") : QStringLiteral("Date"));
                    fieldOf(history, "Description").setAsString(description);
                    fieldOf(history, "SuccessFlag").setAsBoolean(false);
                    fieldOf(history, "NbrTries").setAsInteger(0);
                    fieldOf(history, "CancelFlag").setAsBoolean(false);
                    fieldOf(history, "OverriddenFlag").setAsBoolean(false);
                    // Set for value alerts only; an entry of a date alert starts with it off.
                    fieldOf(history, "RemergeFlag").setAsBoolean(valueAlert);
                }
                // Written for found and new entries alike. A found entry keeps its try count and
                // flags, which are set only when a row is appended.
                fieldOf(history, "EmailCode").setAsInteger(emailCode);
                fieldOf(history, "ContactCode").setAsInteger(contact);
                fieldOf(history, "EmailAlias").setAsString(recipients.names.value(i));
                fieldOf(history, "EmailAddress").setAsString(address);
                fieldOf(history, "SendType").setAsString(type);
                fieldOf(history, "QueueDate").setAsDate(queueDate);
                fieldOf(history, "QueueTime").setValue(queueTime);
                fieldOf(history, "Content").setAsString(content);
                history.post();
            }
        }
    }
}
