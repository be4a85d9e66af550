// Send: the window's recipients become EmailHistory entries, confirmed entry by entry in the
// synopsis; in manual mode this e-mail's entries go at once.

#include "RecordEmailTexts.h"
#include "TFEmail.h"

#include "email/HistoryEntries.h"
#include "email/TEmailTables.h"
#include "data/associations/RowSetWriter.h"
#include "engine/ColumnValues.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/OptionValues.h"
#include "toolkit/DataSource.h"
#include "toolkit/EmailSendDialog.h"

#include <QHash>
#include <QListWidget>

#include <algorithm>

using namespace RecordEmail;

namespace {

constexpr int ManualMode = 2;

} // namespace

// One item of the synopsis: its entry of the recipient list and that entry's current one in
// EmailHistory, if any.
struct TFEmail::SynopsisItem
{
    enum List { NeverSent, Sent, Cancelled } list = NeverSent;
    qint64 code = 0;
    bool ticked = false;
    QString historyKey; // lock key of the current entry; empty when there is none
    QVariant historyId;
    QString name;
    qint64 contact = 0;
    const QList<QVariant> *row = nullptr; // its values in the recipient list; none when it left the list
};

namespace {

using Item = TFEmail::SynopsisItem;

// The list, contact and send type an entry's current one is found by.
struct EntryKey
{
    int list;
    qint64 contact;
    QString sendType;
    bool operator==(const EntryKey &other) const = default;
};

size_t qHash(const EntryKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.list, key.contact, key.sendType);
}

QList<Item> itemsOf(const Toolkit::EmailSendDialog &synopsis)
{
    QList<Item> items;
    const struct
    {
        Item::List list;
        const QListWidget *widget;
        const QStringList &codes;
    } lists[] = {{Item::NeverSent, synopsis.newList(), synopsis.newCodes()},
                 {Item::Sent, synopsis.sentList(), synopsis.sentCodes()},
                 {Item::Cancelled, synopsis.cancelledList(), synopsis.cancelledCodes()}};
    for (const auto &list : lists)
        for (int i = 0; i < list.codes.size(); ++i) {
            Item item;
            item.list = list.list;
            item.code = list.codes.at(i).toLongLong();
            item.ticked = i < list.widget->count() && list.widget->item(i)->checkState() == Qt::Checked;
            items << item;
        }
    return items;
}

// A row's value by position, without a copy; null past its end.
const QVariant &cellOf(const QList<QVariant> &row, qsizetype at)
{
    static const QVariant none;
    return at >= 0 && at < row.size() ? row.at(at) : none;
}

void setField(Engine::DataSet &dataSet, const char *field, const QVariant &value)
{
    dataSet.fieldByName(QLatin1String(field))->setValue(value);
}

} // namespace

void TFEmail::btnSendClick()
{
    int result = QDialog::Accepted;
    if (m_recipients->isEmpty()) {
        if (confirm(QStringLiteral("Question?"),
                    QStringLiteral("There is no-one to send to.  Do you wish to delete the email instead?")))
            DeleteEmail(false);
        result = 0;
    }
    if (m_emailGone || result != QDialog::Accepted)
        return;
    m_emailSource->updateRecord();
    try {
        const qint64 code = emailCode();
        if (storedEmailCount() >= 2) {
            if (m_newEmail) {
                m_email.cancel();
                if (m_email.locate(QStringLiteral("Code"), code))
                    m_email.deleteRecord();
                m_emailGone = true;
            }
            TovrinCommon::CallError(DuplicateEmailMessage);
            return;
        }
        editEmail();
        if (!CopyMemToHistory())
            return;
        m_sendDone = true;
        m_newEmail = false;
        if (OptionValues::integer(QStringLiteral("emailMode")) == ManualMode)
            sendNow();
    } catch (const Engine::EngineError &error) {
        // The window stays as it was; what went wrong is said, not swallowed.
        TovrinCommon::CallError(QStringLiteral("Issue sending email\r\r") + error.message());
        return;
    } catch (const Engine::Abort &) {
        return;
    }
    if (m_sendDone)
        done(QDialog::Accepted);
}

// Manual mode: this e-mail's entries go now; success only when none failed.
void TFEmail::sendNow()
{
    QString problem;
    const TEmailTables::SendResult result = m_module.SendPendingEmails(problem, emailCode());
    QStringList failures = result.failures;
    if (!problem.isEmpty())
        failures.prepend(problem);
    if (!failures.isEmpty()) {
        TovrinCommon::CallError(QStringLiteral("Issue sending email\r\r") + failures.join(QLatin1Char('\r')));
        m_sendDone = false; // the window stays open for another try
        return;
    }
    showBox(DialogKind::Ok, QStringLiteral("Email Confirmation"), QStringLiteral("Email has been sent successfully"));
}

bool TFEmail::CopyMemToHistory()
{
    CopyEmailToHistory(m_email.fieldByName(QStringLiteral("QueueFlag"))->asBoolean());
    Toolkit::EmailSendDialog synopsis(this);
    synopsis.execute(*m_recipients);
    const int answer = runSynopsis ? runSynopsis(synopsis) : synopsis.exec();
    if (answer != Toolkit::EmailSendDialog::ResultSend) {
        if (emailEditing())
            m_email.post();
        return false;
    }
    return writeHistory(synopsis);
}

// The name of the first ticked entry whose contact was deleted meanwhile; empty when none.
QString TFEmail::missingContact(const QList<SynopsisItem> &items)
{
    QHash<qint64, QString> wanted;
    for (const SynopsisItem &item : items)
        if (item.ticked && item.row && item.contact > 0)
            wanted.insert(item.contact, item.name);
    if (wanted.isEmpty())
        return QString();
    // The contacts within the codes' range, read past the cursors in one statement.
    const auto [lowest, highest] = std::minmax_element(wanted.keyBegin(), wanted.keyEnd());
    const auto &contacts = dynamic_cast<const Engine::Table &>(m_contacts);
    Associations::StoredTable stored(contacts.database(), contacts.tableName());
    const auto code = [](const QVariantList &values) { return values.value(0).toLongLong(); };
    for (const Associations::StoredTable::Row &row :
         stored.select({QStringLiteral("Code")}, {{QStringLiteral("Code"), QStringLiteral(">="), *lowest},
                                                 {QStringLiteral("Code"), QStringLiteral("<="), *highest}},
                       [&](const QVariantList &values) { return wanted.contains(code(values)); }))
        wanted.remove(code(row.values));
    if (wanted.isEmpty()) // every contact found: no walk of the emptied table per item
        return QString();
    for (const SynopsisItem &item : items)
        if (std::find(wanted.cbegin(), wanted.cend(), item.name) != wanted.cend())
            return item.name;
    return QString();
}

// The e-mails of the chosen definition for this record as stored, counted past the cursors.
int TFEmail::storedEmailCount() const
{
    const auto &emails = dynamic_cast<const Engine::Table &>(m_email);
    Associations::StoredTable stored(emails.database(), emails.tableName());
    return int(stored
                   .select({QStringLiteral("Code")}, {{QStringLiteral("Group"), QStringLiteral("="), m_chosenAlert},
                                                      {QStringLiteral("EmailKey"), QStringLiteral("="), m_recordKey}})
                   .size());
}

// The e-mail's status text from its entries as stored, counted in one read past the cursors.
QString TFEmail::storedStatus(qint64 code) const
{
    Associations::StoredTable stored(m_history.database(), m_history.tableName());
    int finished = 0, open = 0;
    for (const Associations::StoredTable::Row &row :
         stored.select({QStringLiteral("SuccessFlag"), QStringLiteral("CancelFlag"), QStringLiteral("OverriddenFlag")},
                       {{QStringLiteral("EmailCode"), QStringLiteral("="), code}})) {
        const auto flag = [&](int at) {
            const QVariant &value = row.values.at(at);
            return value.typeId() == QMetaType::QString
                ? Engine::ColumnValues::fromColumn(Engine::FieldType::Boolean, value).toBool()
                : value.toBool();
        };
        const HistoryEntries::State state{flag(0), flag(1), flag(2)};
        ++(state.finished() ? finished : open);
    }
    return TEmailTables::statusText(finished, open);
}

// The e-mail's entries are written past the cursors on screen: the history grid keeps its rows
// and place. The current entries are locked as one set and let go of once; the entries and the
// e-mail row are written in one transaction.
bool TFEmail::writeHistory(Toolkit::EmailSendDialog &synopsis)
{
    QList<Item> items = itemsOf(synopsis);
    Engine::MemTable &list = *m_recipients;
    const qint64 code = emailCode();
    const std::unique_ptr<Engine::Table> entries =
        cursorOver(m_history, QStringLiteral("EmailCode = %1 and OverriddenFlag = False").arg(code));
    QStringList written; // the columns a send may change: all but the key
    for (const QString &name : entries->fieldNames())
        if (name.compare(QLatin1String("Code"), Qt::CaseInsensitive) != 0)
            written << name;
    // The e-mail's current entries, read once: by list, contact and send type, the first found.
    QHash<EntryKey, QPair<QVariant, QString>> current;
    QList<QPair<QVariant, QString>> openEntries;
    {
        const QList<Engine::Field *> fields{entries->fieldByName(QStringLiteral("Code")),
                                            entries->fieldByName(QStringLiteral("SuccessFlag")),
                                            entries->fieldByName(QStringLiteral("CancelFlag")),
                                            entries->fieldByName(QStringLiteral("ContactCode")),
                                            entries->fieldByName(QStringLiteral("SendType"))};
        for (const Engine::RowValues &row : entries->columnValuesWithBookmarks(fields)) {
            const QVariantList &v = row.values;
            const int kind = v.value(1).toBool() ? Item::Sent : v.value(2).toBool() ? Item::Cancelled : Item::NeverSent;
            const EntryKey key{kind, v.value(3).toLongLong(), v.value(4).toString()};
            const QPair<QVariant, QString> entry{v.value(0), Associations::lockKeyOf(row.bookmark.rowId)};
            if (!current.contains(key))
                current.insert(key, entry);
            if (kind == Item::NeverSent)
                openEntries << entry;
        }
    }
    // The recipient list read once, without moving it.
    QList<Engine::Field *> listFields;
    for (int i = 0; i < list.fieldCount(); ++i)
        listFields << list.field(i);
    const QList<QVariantList> listRows = list.columnValues(listFields);
    const auto column = [&list](const char *name) { return list.fieldByName(QLatin1String(name))->index(); };
    const int rowCodeAt = column("Code"), contactAt = column("ContactCode"), addressAt = column("EmailAddress"),
              aliasAt = column("EmailAlias"), sendTypeAt = column("SendType");
    QHash<qint64, const QList<QVariant> *> listRow;
    for (const QVariantList &row : listRows)
        listRow.insert(row.value(rowCodeAt).toLongLong(), &row);
    QStringList keys;
    QSet<QString> kept;
    for (Item &item : items) {
        item.row = listRow.value(item.code);
        if (!item.row)
            continue;
        const QList<QVariant> &row = *item.row;
        item.contact = row.value(contactAt).toLongLong();
        item.name = row.value(addressAt).toString() + QStringLiteral(", ") + row.value(aliasAt).toString();
        const EntryKey key{item.list, item.contact, row.value(sendTypeAt).toString()};
        if (const auto found = current.constFind(key); found != current.cend()) {
            item.historyId = found->first;
            item.historyKey = found->second;
            keys << item.historyKey;
            kept.insert(item.historyKey);
        }
    }
    // An open entry taken out of the list is not sent any more: it is cancelled with the others.
    QList<QVariant> dropped;
    for (const auto &entry : std::as_const(openEntries))
        if (!kept.contains(entry.second)) {
            dropped << entry.first;
            keys << entry.second;
            kept.insert(entry.second);
        }
    if (const QString gone = missingContact(items); !gone.isEmpty()) {
        showBox(DialogKind::Error, QStringLiteral("Error!"), QStringLiteral("The contact of ") + gone
                + QStringLiteral(" no longer exists."), QStringLiteral("Remove it from the list and send again."));
        if (emailEditing())
            m_email.post();
        return false;
    }
    Engine::Database *database = m_history.database();
    const QString stored = database->storedTableName(m_history.tableName());
    QString held;
    if (!keys.isEmpty() && !database->tryLockRecords(stored, keys, entries.get(), &held)) {
        QString name = held;
        for (const Item &item : std::as_const(items))
            if (item.historyKey == held)
                name = item.name;
        showBox(DialogKind::Ok, QStringLiteral("Lock Error!"), lockMessage(name));
        if (emailEditing())
            m_email.post(); // what was changed in the e-mail itself is kept, as after a cancelled synopsis
        return false;
    }
    struct Unlock
    {
        Engine::Database *database;
        const QString &stored;
        const QStringList &keys;
        const void *holder;
        ~Unlock()
        {
            try {
                if (!keys.isEmpty())
                    database->unlockRecords(stored, keys, holder);
            } catch (const Engine::EngineError &) {
                // The locks go with the session.
            }
        }
    } unlock{database, stored, keys, entries.get()};

    Engine::TransactionScope unit(database, {&m_history, &m_email, entries.get()});
    if (emailEditing())
        m_email.post();
    Associations::RowSetWriter writer(*entries, {QStringLiteral("Code")}, written);
    if (!writer.usable())
        throw Engine::EngineError(QStringLiteral("Table %1: the entries cannot be written").arg(m_history.tableName()));
    // Writes the named columns of the entry with that key; the other columns stay as stored.
    // The values of some of the written columns, in their order.
    struct EntryValues
    {
        QVariantList values;
        QList<bool> only;
    };
    QHash<QString, int> writtenColumn;
    QList<int> listColumn; // the recipient list's field of each written column; -1 when it has none
    for (qsizetype i = 0; i < written.size(); ++i) {
        writtenColumn.insert(written.at(i).toUpper(), int(i));
        const Engine::Field *field = list.findField(written.at(i));
        listColumn << (field ? field->index() : -1);
    }
    auto none = [&] { return EntryValues{QVariantList(written.size()), QList<bool>(written.size(), false)}; };
    auto set = [&](EntryValues &entry, const char *name, const QVariant &value) {
        const int at = writtenColumn.value(QString::fromLatin1(name).toUpper(), -1);
        if (at < 0)
            throw Engine::NotFound(QStringLiteral("Table %1 has no column %2").arg(m_history.tableName(), QLatin1String(name)));
        entry.values[at] = value;
        entry.only[at] = true;
    };
    // The recipient list's values of the columns it has, the key left out.
    auto fromList = [&](const QList<QVariant> &row) {
        EntryValues entry = none();
        for (qsizetype i = 0; i < written.size(); ++i)
            if (listColumn.at(i) >= 0) {
                entry.values[i] = cellOf(row, listColumn.at(i));
                entry.only[i] = true;
            }
        return entry;
    };
    // The columns the window changed in each entry it rewrites: those whose values differ from
    // what it read (a row the window added has no reading: all its columns), so that a column
    // another user changed meanwhile keeps that user's value.
    const int emailCodeAt = writtenColumn.value(QStringLiteral("EMAILCODE"), -1);
    const auto listValue = [&](const QList<QVariant> &row, qsizetype i) {
        return i == emailCodeAt ? QVariant(code) : cellOf(row, listColumn.at(i));
    };
    QHash<qint64, QList<bool>> windowChanged; // by the list row's Code
    QList<bool> anyChanged(written.size(), false);
    for (const Item &item : std::as_const(items)) {
        if (!item.row || item.list != Item::NeverSent || !item.ticked || !item.historyId.isValid())
            continue;
        const QList<QVariant> &row = *item.row;
        const auto read = m_readEntries.constFind(row.value(rowCodeAt).toLongLong());
        QList<bool> &changed = windowChanged[item.code];
        changed.fill(false, written.size());
        for (qsizetype i = 0; i < written.size(); ++i)
            if (listColumn.at(i) >= 0
                && (read == m_readEntries.cend() || cellOf(*read, listColumn.at(i)) != cellOf(row, listColumn.at(i))))
                anyChanged[i] = changed[i] = true;
    }
    // Those columns as stored now that the entries are locked, by the entry's Code: a value stored
    // already is not written again, and an entry gone meanwhile is written anew.
    QList<Engine::Field *> readFields{entries->fieldByName(QStringLiteral("Code"))};
    QList<int> readAt(written.size(), -1); // each written column's place in a stored row
    for (qsizetype i = 0; i < written.size(); ++i)
        if (anyChanged.at(i)) {
            readAt[i] = int(readFields.size()) - 1;
            readFields << entries->fieldByName(written.at(i));
        }
    QHash<qint64, QVariantList> storedEntries;
    for (QVariantList &row : entries->columnValues(readFields))
        storedEntries.insert(row.takeFirst().toLongLong(), row);
    auto changedColumns = [&](const Item &item, const QVariantList &stored) {
        const QList<bool> changed = windowChanged.value(item.code);
        EntryValues entry = none();
        for (qsizetype i = 0; i < written.size(); ++i) {
            if (!changed.value(i))
                continue;
            const QVariant value = listValue(*item.row, i);
            if (readFields.at(readAt.at(i) + 1)->convert(value) == cellOf(stored, readAt.at(i)))
                continue;
            entry.values[i] = value;
            entry.only[i] = true;
        }
        return entry;
    };
    auto update = [&](const QVariant &entryCode, const EntryValues &entry) {
        return writer.write({entryCode}, entry.values, entry.only);
    };
    auto cancel = [&](const QVariant &entryCode) {
        EntryValues entry = none();
        set(entry, "CancelFlag", true);
        set(entry, "CancelBy", AppState::instance().userCode);
        set(entry, "CancelDate", Clock::today());
        set(entry, "CancelTime", Clock::now().time());
        update(entryCode, entry);
    };
    auto appendFrom = [&](const QList<QVariant> &row, bool unsent) {
        entries->append();
        const EntryValues copied = fromList(row);
        for (qsizetype i = 0; i < written.size(); ++i)
            if (copied.only.at(i))
                entries->fieldByName(written.at(i))->setValue(copied.values.at(i));
        setField(*entries, "EmailCode", code);
        if (unsent) {
            setField(*entries, "SuccessFlag", false);
            setField(*entries, "NbrTries", 0);
            setField(*entries, "TriedDateTime", QString());
            setField(*entries, "CancelFlag", false);
            for (const char *field : {"CancelBy", "CancelDate", "CancelTime"})
                setField(*entries, field, QVariant());
            setField(*entries, "OverriddenFlag", false);
            for (const char *field : {"QueueDate", "QueueTime", "Content"})
                setField(*entries, field, m_email.fieldByName(QLatin1String(field))->value());
        }
        entries->post();
    };
    for (const Item &item : std::as_const(items)) {
        if (!item.row)
            continue;
        const bool present = item.historyId.isValid();
        if (item.list == Item::NeverSent) {
            const auto stored = present ? storedEntries.constFind(item.historyId.toLongLong()) : storedEntries.cend();
            if (present && item.ticked && stored == storedEntries.cend()) {
                appendFrom(*item.row, false); // gone meanwhile: written anew
            } else if (present && item.ticked) {
                if (const EntryValues entry = changedColumns(item, *stored); entry.only.contains(true))
                    update(item.historyId, entry);
            } else if (present) {
                cancel(item.historyId);
            } else if (item.ticked) {
                appendFrom(*item.row, false);
            }
        } else if (item.ticked) {
            if (present) {
                EntryValues entry = none();
                set(entry, "OverriddenFlag", true);
                update(item.historyId, entry);
            }
            appendFrom(*item.row, true);
        }
    }
    for (const QVariant &entryCode : std::as_const(dropped))
        cancel(entryCode);
    // The e-mail's status as its entries now stand, in the same unit.
    if (m_email.fieldByName(QStringLiteral("Code"))->asInteger() == code
        || m_email.locate(QStringLiteral("Code"), code)) {
        const QString status = storedStatus(code);
        m_email.edit();
        setField(m_email, "Status", status);
        m_email.post();
    }
    unit.commit();
    TtvnDBISAMTable::tellWritten(entries->tableName()); // the caches forget the rows written
    if (m_history.isActive())
        m_history.refresh();
    return true;
}
