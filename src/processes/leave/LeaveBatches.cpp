/*
 * Commits a list of pay-summary items as a numbered leave batch and reads stored batches back. The
 * commit draws keys for new rows first; then, in one transaction, it takes the next batch number,
 * reads and locks the leave entries, updates first parts, inserts remainders, writes export rows
 * and deletes old batches. A first part must stand before its remainder in the list, because a
 * kept remainder is what the first part left over. The reading functions reuse the caller's query
 * and clear its old filter before setting their own SQL.
 */
#include "LeaveBatches.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/RowLockSet.h"
#include "engine/RowWriter.h"
#include "engine/Session.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "platform/Clock.h"
#include "processes/keys/KeyBlock.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace LeaveBatches {

using LeaveConversion::ConvertDuration;
using LeaveConversion::Hours;
using LeaveToPay::Item;

namespace {

// The staff values a batch writes, in the order read.
enum StaffValue { StaffFullName, StaffPayrollKey };

// What a remainder entry takes over from the entry it was split from.
const char *const CopiedFields[] = {"RequestDate", "ApprovedBy", "ApprovedDate", "ApprovedTime", "ApprovedReason",
                                    "ApprovedYes", "ApprovedNo", "TakenEnteredBy", "TakenEnteredDate",
                                    "TakenEnteredTime", "TakenEnteredReason", "TakenYes", "TakenNo", "Category",
                                    "Reason", "Status", "IsAction", "Notes", "NotesPlain"};

// A leave entry as it was when the commit started.
struct Entry
{
    qint64 staffCode = 0;
    qint64 leaveCode = 0;
    double duration = 0;
    qint64 unitCode = 0;
    QString unit;
    QVariantList copied; // in the order of CopiedFields
};

void set(Engine::DataSet &set, const char *name, const QVariant &value)
{
    set.fieldByName(QLatin1String(name))->setValue(value);
}

// An invalid date becomes a null value, so the column is emptied instead of getting a meaningless
// date.
QVariant orNull(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariant orNull(const QTime &time)
{
    return time.isValid() ? QVariant(time) : QVariant();
}

// Makes commits on a server take their batch numbers one after another; without it two could read
// the same maximum and both use the next number. PostgreSQL releases this lock at the end of the
// transaction, so it must be taken inside one and before the maximum is read.
void lockBatches(Engine::Database &database)
{
    if (database.backend() != Engine::Backend::PostgreSQL)
        return;
    QSqlQuery lock(database.connection());
    if (!lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(BatchLockKey)))
        throw Engine::SqlError(lock.lastError().text());
}

// The items' entries as stored, read once with their lock keys: only those still unpayrolled
// (an empty flag is not false). The unit already holds the data file on a single-file
// database, so that no other program writes between this read and the writes.
struct Entries
{
    QHash<qint64, Entry> byCode;
    QStringList lockKeys;
    QList<qint64> codes;
};

// Fills lockKeys and codes side by side, so that the same index in both means the same entry;
// entryRefusal relies on this to turn a lock key back into a leave code.
Entries unpayrolledEntries(const CommitCursors &cursors, const QList<qint64> &codes)
{
    Entries entries;
    Engine::Table &leave = cursors.leave;
    QList<Engine::Field *> fields;
    for (const char *name : {"Code", "StaffCode", "LeaveCode", "PayrolledFlag", "Duration", "DurationType"})
        fields << leave.fieldByName(QLatin1String(name));
    for (const char *name : CopiedFields)
        fields << leave.fieldByName(QLatin1String(name));
    QStringList keys;
    const QList<QVariantList> rows = leave.rowsOf(QStringLiteral("Code"), codes, fields, &keys);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantList &row = rows.at(i);
        // A null flag is skipped along with a true one, so only an explicit false lets an entry
        // into the batch.
        if (row.at(3).isNull() || row.at(3).toBool())
            continue;
        Entry entry;
        entry.staffCode = row.at(1).toLongLong();
        entry.leaveCode = row.at(2).toLongLong();
        entry.duration = row.at(4).toDouble();
        entry.unitCode = row.at(5).toLongLong();
        entry.unit = cursors.unitNames.value(entry.unitCode);
        // The six fixed fields take positions 0 to 5, and the copied ones follow in the order of
        // CopiedFields. A field added to the first list shifts this number.
        entry.copied = row.mid(6);
        const qint64 code = row.at(0).toLongLong();
        entries.byCode.insert(code, entry);
        entries.lockKeys << keys.at(i);
        entries.codes << code;
    }
    return entries;
}

// The returned function holds a reference to entries, which must therefore outlive every use of
// it.
std::function<QString(const QString &)> entryRefusal(const Entries &entries)
{
    return [&entries](const QString &held) {
        return QStringLiteral("The leave entry %1 is being changed by another user; nothing was written")
            .arg(entries.codes.value(entries.lockKeys.indexOf(held)));
    };
}

// Gives the keys not yet held, in their own order: A, B, C against A, C leaves B.
QStringList keysBeyond(const QStringList &keys, const QStringList &held)
{
    const QSet<QString> known(held.cbegin(), held.cend());
    QStringList beyond;
    for (const QString &key : keys)
        if (!known.contains(key))
            beyond << key;
    return beyond;
}

// A statement over named columns, prepared once and run per row with the values in the
// columns' order.
class ColumnWriter
{
public:
    ColumnWriter(Engine::Database &database, const QString &text) : m_writer(database, text) {}
    static QString parameter(int n) { return QStringLiteral(":V%1").arg(n); }
    static QStringList parameters(int count)
    {
        QStringList names;
        for (int n = 0; n < count; ++n)
            names << parameter(n);
        return names;
    }
    void run(const QVariantList &values)
    {
        // The loop follows the statement's parameters, not the values: a list that is too short
        // binds nulls for the rest, and surplus values are ignored. A wrong count therefore raises
        // no error here.
        for (int n = 0; n < m_writer.parameterCount(); ++n)
            m_writer.bind(n, values.value(n));
        m_writer.run();
    }

private:
    Engine::RowWriter m_writer;
};

QStringList quotedAll(const QList<const char *> &columns)
{
    QStringList names;
    // The quotes are needed because names such as "Contrib%" and "Contrib$" are not plain SQL
    // identifiers.
    for (const char *column : columns)
        names << QLatin1Char('"') + QLatin1String(column) + QLatin1Char('"');
    return names;
}

// UPDATE Leave SET the columns WHERE Code = the last value.
std::unique_ptr<ColumnWriter> updateWriter(Engine::Database &database, const QList<const char *> &columns)
{
    // Parameters are numbered from 0 in column order and the code takes the next one: two columns
    // use :V0 and :V1, and the WHERE uses :V2. Callers therefore put the entry's code last.
    const QStringList names = quotedAll(columns);
    QStringList sets;
    for (int n = 0; n < names.size(); ++n)
        sets << names.at(n) + QStringLiteral(" = ") + ColumnWriter::parameter(n);
    return std::make_unique<ColumnWriter>(database, QStringLiteral("UPDATE Leave SET %1 WHERE \"Code\" = %2")
                                           .arg(sets.join(QStringLiteral(", ")), ColumnWriter::parameter(int(names.size()))));
}

std::unique_ptr<ColumnWriter> insertWriter(Engine::Database &database, const QList<const char *> &columns)
{
    const QStringList names = quotedAll(columns);
    return std::make_unique<ColumnWriter>(database, QStringLiteral("INSERT INTO Leave (%1) VALUES (%2)")
                                           .arg(names.join(QStringLiteral(", ")),
                                                ColumnWriter::parameters(int(names.size())).join(QStringLiteral(", "))));
}

// The columns the commit writes on a leave entry, in the order of the values below.
const QList<const char *> SpanColumns{"StartDate", "StartTime", "FinishDate", "FinishTime", "Duration", "DurationHours"};
// payrolledValues must return its values in exactly this order, as they are bound by position.
const QList<const char *> PayrolledColumns{"PayrolledFlag", "PayrolledBy", "PayrollKey", "PayrolledDate", "PayrolledTime",
                                           "UnPayrolledBy", "UnPayrolledDate", "UnPayrolledTime", "PayrollProcessNbr"};

QVariantList spanValues(const Item &item, double duration, double hours)
{
    return {orNull(item.startDate), orNull(item.startTime), orNull(item.finishDate), orNull(item.finishTime), duration, hours};
}

QVariantList payrolledValues(const CommitCursors &cursors, const Item &item, int number, const QVariantList &staff)
{
    // The date stored on the entry is the end of the pay period, while the time is the current
    // one. The three nulls clear any earlier unpayrolled mark.
    return {true, cursors.userCode, staff.value(StaffPayrollKey), orNull(item.periodEndDate), Clock::now().time(),
            QVariant(), QVariant(), QVariant(), number};
}

// The leave entries' four writes: a first part sent or kept, and a remainder sent or kept.
class LeaveWriters
{
public:
    // The four column sets do not change during a commit, so each statement is built once and run
    // for many items.
    explicit LeaveWriters(Engine::Database &database)
    {
        sentPart = updateWriter(database, SpanColumns + PayrolledColumns);
        // A kept first part gets the new batch number too, although its payrolled flag is not
        // touched.
        keptPart = updateWriter(database, SpanColumns + QList<const char *>{"PayrollProcessNbr"});
        QList<const char *> remainder{"Code", "StaffCode", "LeaveCode"};
        for (const char *name : CopiedFields)
            remainder << name;
        // After the copied fields come the span and these five columns; writeRemainder has to
        // build its values in the same order.
        remainder << SpanColumns << QList<const char *>{"DurationType", "Cost", "Contrib%", "CostLostTime", "Contrib$"};
        sentRemainder = insertWriter(database, remainder + PayrolledColumns);
        keptRemainder = insertWriter(database, remainder + QList<const char *>{"PayrolledFlag", "UnPayrolledBy",
                                                                               "UnPayrolledDate", "UnPayrolledTime",
                                                                               "PayrollProcessNbr"});
    }
    std::unique_ptr<ColumnWriter> sentPart, keptPart, sentRemainder, keptRemainder;
};

// Writes one export row for a sent item. Its duration stays in the unit the item was calculated
// in, unlike the leave entry, which is written in its own unit. PayrolledDate is today here, and
// the period end has a column of its own.
void writeExportRow(const CommitCursors &cursors, const Item &item, int number, const QVariantList &staff)
{
    Engine::Table &rows = cursors.leaveExport;
    rows.append();
    set(rows, "StaffCode", item.staffCode);
    set(rows, "LeaveCode", item.leaveCode);
    set(rows, "FullName", staff.value(StaffFullName));
    set(rows, "LeaveType", item.leaveType);
    set(rows, "StartDate", orNull(item.startDate));
    set(rows, "StartTime", orNull(item.startTime));
    set(rows, "FinishDate", orNull(item.finishDate));
    set(rows, "FinishTime", orNull(item.finishTime));
    set(rows, "LeaveID", item.lveId);
    set(rows, "Duration", item.duration);
    set(rows, "DurationType", item.calculatedIn);
    set(rows, "ProcessNumber", number);
    set(rows, "PayrolledDate", Clock::today());
    set(rows, "PeriodEndDate", orNull(item.periodEndDate));
    rows.post();
}

// A new entry for a split remainder: the rest of its own entry's leave.
void writeRemainder(const CommitCursors &cursors, LeaveWriters &writers, const Item &item, const Entry &entry,
                    qint64 code, double duration, int number, const QVariantList &staff)
{
    // duration arrives in the entry's unit, so the hours are converted from that and not from the
    // item's calculated unit.
    const double hours = ConvertDuration(Hours, entry.unit, duration, item.workHrsInDay, item.workDaysInWeek);
    QVariantList values{code, item.staffCode, item.leaveCode};
    // The four zeros start the new row without cost or contribution amounts; the unit is taken
    // over from the split entry.
    values << entry.copied << spanValues(item, duration, hours) << QVariantList{entry.unitCode, 0, 0, 0, 0};
    if (item.sendFlag) {
        writers.sentRemainder->run(values + payrolledValues(cursors, item, number, staff));
        return;
    }
    // A kept remainder stays unpayrolled and has a null batch number, unlike a kept first part.
    writers.keptRemainder->run(values + QVariantList{false, QVariant(), QVariant(), QVariant(), QVariant()});
}

int highestNumber(Engine::Database &database)
{
    Engine::Query max;
    max.setDatabase(&database);
    return LastProcessNumber(max);
}

} // namespace

// An item needs both its send flag and its selection flag; the order of the list is kept.
QList<Item> BuildPaySummary(const QList<Item> &items)
{
    QList<Item> sent;
    for (const Item &item : items)
        if (item.sendFlag && item.selFlag)
            sent << item;
    return sent;
}

CommitResult CommitPaySummary(const CommitCursors &cursors, const QList<Item> &items)
{
    // Counts the keys needed and lists each leave entry once. A selected entry 7 split into a
    // first part and a remainder gives one key to draw and one code to read.
    int remainders = 0;
    QList<qint64> codes;
    QSet<qint64> listed;
    for (const Item &item : items) {
        if (!item.selFlag)
            continue;
        remainders += item.isRemainder() ? 1 : 0;
        if (!listed.contains(item.lveId)) {
            listed.insert(item.lveId);
            codes << item.lveId;
        }
    }
    const QList<qint64> keys =
        KeyBlock::draw({cursors.database, cursors.checkKey, cursors.counters}, int(LeaveCounter), QStringLiteral("Leave"),
                       remainders);

    // From here a failure that leaves the function before commit is meant to leave no part of the
    // batch behind, so all writes to leave and export rows stay below this line.
    Engine::TransactionScope unit(&cursors.database, {&cursors.leave, &cursors.leaveExport});
    lockBatches(cursors.database);
    CommitResult result;
    // An empty export table counts as 0, so the first batch is number 1.
    result.processNumber = std::max(highestNumber(cursors.database), 0) + 1;
    const int n = result.processNumber;
    if (!cursors.leaveExport.isActive())
        cursors.leaveExport.open();

    // The entries as they were, each read once, and the first parts' durations in the entry's unit.
    // On a server another user may post an entry and let go of it between the read and the locks:
    // the entries are read again once they are held, and any that only that read found locked too.
    const Entries before = unpayrolledEntries(cursors, codes);
    const Engine::RowLockSet locks(cursors.leave, before.lockKeys, entryRefusal(before));
    const bool shared = cursors.database.backend() == Engine::Backend::PostgreSQL;
    // Only PostgreSQL reads again; elsewhere the first read stands. The decisions below use this
    // list, so an entry payrolled before its lock was gained is no longer in it.
    const Entries stored = shared ? unpayrolledEntries(cursors, codes) : before;
    // An entry can turn unpayrolled between the two reads; it is then in stored but not yet
    // locked, and gets its lock here before it is written.
    const QStringList unlocked = keysBeyond(stored.lockKeys, before.lockKeys);
    std::optional<Engine::RowLockSet> laterLocks;
    if (!unlocked.isEmpty())
        laterLocks.emplace(cursors.leave, unlocked, entryRefusal(stored));
    const QHash<qint64, Entry> &entries = stored.byCode;
    // Filled by the first parts and read by kept remainders later in the same loop, in the unit of
    // the stored entry.
    QHash<qint64, double> firstParts;
    const QHash<qint64, QVariantList> staffRows =
        LeaveToPay::staffValues(cursors.staffWork, {QStringLiteral("FullName"), QStringLiteral("PayrollKey")});
    LeaveWriters writers(cursors.database);
    int nextKey = 0;
    for (const Item &item : items) {
        if (!item.selFlag)
            continue;
        const auto found = entries.constFind(item.lveId);
        // Same employee and leave type, still unpayrolled: else deleted or payrolled elsewhere.
        if (found == entries.constEnd() || found->staffCode != item.staffCode || found->leaveCode != item.leaveCode) {
            // A skipped remainder still uses up its key, so every later remainder keeps the key at
            // its own position.
            nextKey += item.isRemainder() ? 1 : 0;
            continue;
        }
        const Entry &entry = *found;
        const QVariantList staff = staffRows.value(item.staffCode);
        // The target unit comes first in ConvertDuration, then the unit the amount is in.
        const double inUnit =
            ConvertDuration(entry.unit, item.calculatedIn, item.duration, item.workHrsInDay, item.workDaysInWeek);
        if (item.isRemainder()) {
            // A kept remainder is the stored duration less the first part, so the two add up to
            // the original: 5 days with 3 in the first part leaves 2. A sent remainder uses its
            // own calculated duration.
            const double duration = item.sendFlag ? inUnit : entry.duration - firstParts.value(item.lveId);
            writeRemainder(cursors, writers, item, entry, keys.at(nextKey++), duration, n, staff);
        } else {
            // Hours come straight from the calculated unit, without a detour through the entry's
            // unit.
            const QVariantList span = spanValues(
                item, inUnit, ConvertDuration(Hours, item.calculatedIn, item.duration, item.workHrsInDay, item.workDaysInWeek));
            // Both updates end with the leave code because the WHERE clause takes the last
            // parameter.
            if (item.sendFlag)
                writers.sentPart->run(span + payrolledValues(cursors, item, n, staff) + QVariantList{item.lveId});
            else
                writers.keptPart->run(span + QVariantList{n, item.lveId});
            firstParts.insert(item.lveId, inUnit);
        }
        if (item.sendFlag)
            writeExportRow(cursors, item, n, staff);
        // Counts items written, not leave entries, so an entry split in two adds 2.
        ++result.entries;
    }

    // Deletes every number up to the bound, which leaves the newest KeptBatches numbers. If 3 were
    // kept, batch 10 would delete 7 and below and leave 8, 9 and 10.
    if (n > KeptBatches) {
        Engine::Query drop;
        drop.setDatabase(&cursors.database);
        drop.setSql(QStringLiteral("DELETE FROM LeaveExport WHERE ProcessNumber <= :Bound"));
        drop.setParam(QStringLiteral("Bound"), n - KeptBatches);
        drop.execSql();
    }
    unit.commit();
    // The leave rows were written by separate statements, so the open cursor is refreshed after
    // the commit to show them.
    cursors.leave.refresh();
    cursors.leaveExport.refresh();
    return result;
}

int LastProcessNumber(Engine::Query &work)
{
    work.close();
    // The query is shared, and a filter left by its last user could hide rows from this one.
    work.setFiltered(false);
    work.setFilter(QString());
    work.setSql(QStringLiteral("SELECT MAX(ProcessNumber) AS ProcessNumber FROM LeaveExport"));
    work.open();
    const int last = work.eof() ? 0 : int(work.field(0)->asInteger());
    work.close();
    return last;
}

// Returns one number per export row in the order of Code, so a batch of four rows gives its number
// four times.
QList<int> storedProcessNumbers(Engine::Query &work)
{
    work.close();
    work.setFiltered(false);
    work.setFilter(QString());
    work.setSql(QStringLiteral("SELECT ProcessNumber FROM LeaveExport ORDER BY Code"));
    work.open();
    QList<int> numbers;
    for (const QVariantList &row : work.columnValues({work.field(0)}))
        numbers << row.at(0).toInt();
    work.close();
    return numbers;
}

void LoadProcessButtons(ProcessButtons &buttons, const QList<int> &rowNumbers, int last)
{
    // At most three buttons are set, and fewer when the list is short. The test against last keeps
    // the captions at 1 or above: with last at 2 they are 2 and 1, and the third is not reached.
    for (int i = 0; i < rowNumbers.size() && i < last && i < 3; ++i) {
        if (rowNumbers.at(i) == last - KeptBatches)
            continue;
        if (i == 0)
            buttons.current = QStringLiteral("Current: ") + QString::number(last);
        else if (i == 1) {
            buttons.firstShown = true;
            buttons.first = QString::number(last - 1);
        } else {
            buttons.secondShown = true;
            buttons.second = QString::number(last - 2);
        }
    }
}

// Leaves the query open on the batch for the caller to read, unlike the two readers above, which
// close it. A number without rows gives an empty result.
void LoadProcessNbr(Engine::Query &work, int number)
{
    work.close();
    work.setFiltered(false);
    work.setFilter(QString());
    work.setSql(QStringLiteral("SELECT * FROM LeaveExport WHERE ProcessNumber = :Number ORDER BY Code"));
    work.setParam(QStringLiteral("Number"), number);
    work.open();
}

} // namespace LeaveBatches
