#include "LeaveBatches.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "platform/Clock.h"
#include "shared/CommonDataShare.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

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
    double duration = 0;
    qint64 unitCode = 0;
    QString unit;
    QHash<QString, QVariant> copied;
};

void set(Engine::DataSet &set, const char *name, const QVariant &value)
{
    set.fieldByName(QLatin1String(name))->setValue(value);
}

QVariant get(Engine::DataSet &set, const char *name)
{
    return set.fieldByName(QLatin1String(name))->value();
}

QVariant orNull(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariant orNull(const QTime &time)
{
    return time.isValid() ? QVariant(time) : QVariant();
}

// The item's unpayrolled entry, read when found: same employee and leave type, PayrolledFlag
// false (an empty flag is not false).
bool findEntry(const CommitCursors &cursors, const Item &item, Entry &entry)
{
    Engine::Table &leave = cursors.leave;
    if (!leave.locate(QStringLiteral("Code"), item.lveId))
        return false;
    const QVariant payrolled = get(leave, "PayrolledFlag");
    if (get(leave, "StaffCode").toLongLong() != item.staffCode || get(leave, "LeaveCode").toLongLong() != item.leaveCode
        || payrolled.isNull() || payrolled.toBool())
        return false;
    entry.duration = get(leave, "Duration").toDouble();
    entry.unitCode = get(leave, "DurationType").toLongLong();
    entry.unit = cursors.unitNames.value(entry.unitCode);
    for (const char *name : CopiedFields)
        entry.copied.insert(QLatin1String(name), get(leave, name));
    return true;
}

void lockBatches(Engine::Database &database)
{
    if (database.backend() != Engine::Backend::PostgreSQL)
        return;
    QSqlQuery lock(database.connection());
    if (!lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(BatchLockKey)))
        throw Engine::SqlError(lock.lastError().text());
}


void writeSpan(Engine::Table &leave, const Item &item, double duration, double hours)
{
    set(leave, "StartDate", orNull(item.startDate));
    set(leave, "StartTime", orNull(item.startTime));
    set(leave, "FinishDate", orNull(item.finishDate));
    set(leave, "FinishTime", orNull(item.finishTime));
    set(leave, "Duration", duration);
    set(leave, "DurationHours", hours);
}

void writePayrolled(const CommitCursors &cursors, const Item &item, int number, const QVariantList &staff)
{
    Engine::Table &leave = cursors.leave;
    set(leave, "PayrolledFlag", true);
    set(leave, "PayrolledBy", cursors.userCode);
    set(leave, "PayrollKey", staff.value(StaffPayrollKey));
    set(leave, "PayrolledDate", orNull(item.periodEndDate));
    set(leave, "PayrolledTime", Clock::now().time());
    for (const char *name : {"UnPayrolledBy", "UnPayrolledDate", "UnPayrolledTime"})
        set(leave, name, QVariant());
    set(leave, "PayrollProcessNbr", number);
}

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
void writeRemainder(const CommitCursors &cursors, const Item &item, const Entry &entry, qint64 code, double duration,
                    int number, const QVariantList &staff)
{
    Engine::Table &leave = cursors.leave;
    leave.append();
    set(leave, "Code", code);
    set(leave, "StaffCode", item.staffCode);
    set(leave, "LeaveCode", item.leaveCode);
    for (auto it = entry.copied.constBegin(); it != entry.copied.constEnd(); ++it)
        leave.fieldByName(it.key())->setValue(it.value());
    const double hours = ConvertDuration(Hours, entry.unit, duration, item.workHrsInDay, item.workDaysInWeek);
    writeSpan(leave, item, duration, hours);
    set(leave, "DurationType", entry.unitCode);
    set(leave, "PayrolledFlag", false);
    for (const char *name : {"UnPayrolledBy", "UnPayrolledDate", "UnPayrolledTime", "PayrollProcessNbr"})
        set(leave, name, QVariant());
    for (const char *name : {"Cost", "Contrib%", "CostLostTime", "Contrib$"})
        set(leave, name, 0);
    if (item.sendFlag)
        writePayrolled(cursors, item, number, staff);
    leave.post();
}

QList<qint64> drawKeys(const CommitCursors &cursors, int count)
{
    QList<qint64> keys;
    for (int i = 0; i < count; ++i) {
        const qint64 key = CommonDataShare::GetUniqueKey(cursors.checkKey, cursors.counters, LeaveCounter,
                                                         QStringLiteral("Leave"), cursors.database.name(),
                                                         cursors.database.session()->name(), CommonDataShare::NextKey,
                                                         1, false);
        if (key < 1)
            throw Engine::EngineError(
                QStringLiteral("No key could be drawn for a leave entry (counter %1 gave %2)").arg(LeaveCounter).arg(key));
        keys << key;
    }
    return keys;
}

int highestNumber(Engine::Database &database)
{
    Engine::Query max;
    max.setDatabase(&database);
    return LastProcessNumber(max);
}

} // namespace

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
    int remainders = 0;
    for (const Item &item : items)
        remainders += item.isRemainder() && item.selFlag ? 1 : 0;
    const QList<qint64> keys = drawKeys(cursors, remainders);

    Engine::TransactionScope unit(&cursors.database, {&cursors.leave, &cursors.leaveExport});
    lockBatches(cursors.database);
    CommitResult result;
    result.processNumber = std::max(highestNumber(cursors.database), 0) + 1;
    const int n = result.processNumber;
    cursors.leave.refresh();
    if (!cursors.leaveExport.isActive())
        cursors.leaveExport.open();

    // The entries as they were, each read once, and the first parts' durations in the entry's unit.
    QHash<qint64, Entry> entries;
    QSet<qint64> missing;
    QHash<qint64, double> firstParts;
    const QHash<qint64, QVariantList> staffRows =
        LeaveToPay::staffValues(cursors.staffWork, {QStringLiteral("FullName"), QStringLiteral("PayrollKey")});
    int nextKey = 0;
    for (const Item &item : items) {
        if (!item.selFlag)
            continue;
        if (!entries.contains(item.lveId) && !missing.contains(item.lveId)) {
            Entry entry;
            if (findEntry(cursors, item, entry))
                entries.insert(item.lveId, entry);
            else
                missing.insert(item.lveId);
        }
        const auto found = entries.constFind(item.lveId);
        if (found == entries.constEnd()) {
            nextKey += item.isRemainder() ? 1 : 0;
            continue;
        }
        const Entry &entry = *found;
        const QVariantList staff = staffRows.value(item.staffCode);
        const double inUnit =
            ConvertDuration(entry.unit, item.calculatedIn, item.duration, item.workHrsInDay, item.workDaysInWeek);
        if (item.isRemainder()) {
            const double duration = item.sendFlag ? inUnit : entry.duration - firstParts.value(item.lveId);
            writeRemainder(cursors, item, entry, keys.at(nextKey++), duration, n, staff);
        } else {
            // As a rule the cursor is still on the entry just read.
            if (get(cursors.leave, "Code").toLongLong() != item.lveId
                && !cursors.leave.locate(QStringLiteral("Code"), item.lveId))
                throw Engine::EngineError(QStringLiteral("The leave entry %1 is no longer found").arg(item.lveId));
            cursors.leave.edit();
            writeSpan(cursors.leave, item, inUnit,
                      ConvertDuration(Hours, item.calculatedIn, item.duration, item.workHrsInDay, item.workDaysInWeek));
            set(cursors.leave, "PayrollProcessNbr", n);
            if (item.sendFlag)
                writePayrolled(cursors, item, n, staff);
            cursors.leave.post();
            firstParts.insert(item.lveId, inUnit);
        }
        if (item.sendFlag)
            writeExportRow(cursors, item, n, staff);
        ++result.entries;
    }

    if (n > KeptBatches) {
        Engine::Query drop;
        drop.setDatabase(&cursors.database);
        drop.setSql(QStringLiteral("DELETE FROM LeaveExport WHERE ProcessNumber <= :Bound"));
        drop.setParam(QStringLiteral("Bound"), n - KeptBatches);
        drop.execSql();
    }
    unit.commit();
    cursors.leave.refresh();
    cursors.leaveExport.refresh();
    return result;
}

int LastProcessNumber(Engine::Query &work)
{
    work.close();
    work.setFiltered(false);
    work.setFilter(QString());
    work.setSql(QStringLiteral("SELECT MAX(ProcessNumber) AS ProcessNumber FROM LeaveExport"));
    work.open();
    const int last = work.eof() ? 0 : int(work.field(0)->asInteger());
    work.close();
    return last;
}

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
