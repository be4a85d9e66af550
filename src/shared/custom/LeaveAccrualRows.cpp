/*
 * Brings the LeaveAccrual rows of a list of employees up to one per accrual type, inserting what
 * is missing and redating what exists. AddAccrualRows reads the existing rows once; then, batch by
 * batch, it counts the missing rows, reserves that many keys and has a BatchWriter collect and
 * write the rows in a transaction. Keys are reserved before the transaction starts. The writer
 * refers to the key allocator, the type list and the map of existing rows without copying them, so
 * all three must outlive it.
 */
#include "LeaveAccrualRows.h"
#include "RowStatement.h"

#include "shared/ShareError.h"
#include "shared/ShareState.h"

#include "engine/Database.h"
#include "engine/Query.h"
#include "platform/AppState.h"
#include "platform/Clock.h"

#include <QHash>

#include <limits>

namespace CustomDataShare {

namespace {

// Reads the whole result into memory and closes the query, so that the caller can bind new
// parameters and run it again, as reserve() does on each round.
QList<QList<QVariant>> selectRows(Engine::Query &query)
{
    query.open();
    QList<QList<QVariant>> rows;
    for (Engine::RowValues &row : query.rowsAt(1, std::numeric_limits<int>::max()))
        rows << std::move(row.values);
    query.close();
    return rows;
}

// The balances a new row starts from, all 0.
const char *const Balances[] = {
    "InitialAccrued", "InitialAccruedHours", "Accrued", "AccruedHours", "Prorata",
    "ProRataHours",   "Total",               "TotalHours", "Taken",     "TakenHours",
};

// Shared values of the insert: LastUpdateDate, CreatedBy, CreatedByEmployee, CreatedWhen; then
// per row StaffCode, Code, LeaveCode, UnitCode.
constexpr int InsertShared = 4;
constexpr int InsertPerRow = 4;

// Builds one insert for several rows. Parameters 0 to 3 are repeated in every row, and row i takes
// its own from 4 + 4 * i onwards: the first row uses 4 to 7, the second 8 to 11.
QString insertStatement(int rows)
{
    // The order must match the values built below: a row's own four columns, then the four shared
    // ones, then the balances.
    QStringList columns{QStringLiteral("StaffCode"), QStringLiteral("Code"), QStringLiteral("LeaveCode"),
                        QStringLiteral("UnitCode"), QStringLiteral("LastUpdateDate"), QStringLiteral("CreatedBy"),
                        QStringLiteral("CreatedByEmployee"), QStringLiteral("CreatedWhen")};
    QStringList shared;
    for (int n = 0; n < InsertShared; ++n)
        shared << RowStatement::parameter(n);
    // The balances start at the constant 0.
    for (const char *balance : Balances) {
        columns << QLatin1String(balance);
        shared << QStringLiteral("0");
    }
    const QString sharedText = shared.join(QStringLiteral(", "));
    QStringList values;
    for (int i = 0; i < rows; ++i) {
        QStringList row;
        for (int k = 0; k < InsertPerRow; ++k)
            row << RowStatement::parameter(InsertShared + i * InsertPerRow + k);
        values << QStringLiteral("(%1, %2)").arg(row.join(QStringLiteral(", ")), sharedText);
    }
    return QStringLiteral("INSERT INTO LeaveAccrual (%1) VALUES %2")
        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

// Shared: LastUpdateDate; per row: Code.
QString datingStatement(int rows)
{
    QStringList keys;
    for (int i = 0; i < rows; ++i)
        keys << RowStatement::parameter(1 + i);
    return QStringLiteral("UPDATE LeaveAccrual SET LastUpdateDate = %1 WHERE Code IN (%2)")
        .arg(RowStatement::parameter(0), keys.join(QStringLiteral(", ")));
}

// Turns an empty text into a null, so that a missing user code or name is stored as null and not
// as an empty string.
QVariant nullWhenEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The rows each employee of the list has already: type code to row code.
using ExistingRows = QHash<qint64, QHash<qint64, qint64>>;

// Only the rows of the types asked for are read: the other types' rows are no concern here.
ExistingRows existingRows(Engine::Database *database, const QList<qint64> &staffCodes, const QList<AccrualType> &types)
{
    Engine::Query rows;
    rows.setDatabase(database);
    QStringList typeParams;
    for (qsizetype i = 0; i < types.size(); ++i) {
        typeParams << QStringLiteral(":Type%1").arg(i);
        rows.setParam(QStringLiteral("Type%1").arg(i), types.at(i).code);
    }
    QString sql = QStringLiteral("SELECT StaffCode, LeaveCode, Code FROM LeaveAccrual WHERE LeaveCode IN (%1)")
                      .arg(typeParams.join(QStringLiteral(", ")));
    // A single employee narrows the query; for a longer list the rows of all employees with these
    // types are read, and the writer looks up the ones it needs.
    if (staffCodes.size() == 1) {
        sql += QStringLiteral(" AND StaffCode = :Staff");
        rows.setParam(QStringLiteral("Staff"), staffCodes.first());
    }
    rows.setSql(sql);
    ExistingRows existing;
    // Should an employee have two rows of one type, the one read later replaces the earlier in the
    // map, and only that one is redated.
    for (const QList<QVariant> &row : selectRows(rows))
        existing[row.value(0).toLongLong()].insert(row.value(1).toLongLong(), row.value(2).toLongLong());
    return existing;
}

struct NewRow
{
    qint64 staff;
    qint64 code;
    // Points into the caller's type list, which must not change until the rows are flushed.
    const AccrualType *type;
};

// The batches of employees: what is missing is counted and drawn for first, then written in one
// transaction (or in the caller's).
class BatchWriter
{
public:
    BatchWriter(Engine::Database &database, LeaveAccrualKeys &keys, const QList<AccrualType> &types,
                const ExistingRows &existing)
        : m_keys(keys)
        , m_types(types)
        , m_existing(existing)
        , m_inserts(database, insertStatement, InsertPerRow)
        , m_datings(database, datingStatement, 1)
    {
        const AppState &state = AppState::instance();
        // Date, time and user are taken once for the whole run, so all batches carry the same
        // stamp. The order is that of parameters 0 to 3 in insertStatement.
        m_inserts.setShared({Clock::today(), nullWhenEmpty(state.userCode), nullWhenEmpty(state.userFullName),
                             Clock::now()});
        m_datings.setShared({Clock::today()});
    }

    // Counts the keys a batch will need. With three types, an employee without rows counts 3 and
    // one who has a single type counts 2, so the two together need 5.
    int missingIn(const QList<qint64> &staffCodes) const
    {
        int missing = 0;
        for (qint64 staff : staffCodes) {
            const QHash<qint64, qint64> has = m_existing.value(staff);
            for (const AccrualType &type : m_types)
                missing += has.contains(type.code) ? 0 : 1;
        }
        return missing;
    }

    // Collects one employee's rows; written by flush().
    void add(qint64 staff)
    {
        const QHash<qint64, qint64> has = m_existing.value(staff);
        for (const AccrualType &type : m_types) {
            // This test must stay the same as in missingIn(): if more rows were found missing here
            // than were counted there, next() would draw from the counter inside the transaction.
            if (const auto found = has.constFind(type.code); found != has.cend())
                m_dated << found.value();
            else
                m_new << NewRow{staff, m_keys.next(), &type};
        }
    }

    // Redates the existing rows, inserts the new ones and empties both lists for the next batch.
    // When a write throws, the lists are still filled, which is why the caller then uses drop().
    int flush()
    {
        m_datings.write(m_dated.size(), [this](QVariant *values, qsizetype row) { values[0] = m_dated.at(row); });
        m_inserts.write(m_new.size(), [this](QVariant *values, qsizetype row) {
            const NewRow &made = m_new.at(row);
            // The positions follow the per-row order StaffCode, Code, LeaveCode, UnitCode.
            values[0] = made.staff;
            values[1] = made.code;
            values[2] = made.type->code;
            values[3] = made.type->unit == 0 ? QVariant() : QVariant(made.type->unit);
        });
        const int added = int(m_new.size());
        m_new.clear();
        m_dated.clear();
        return added;
    }

    void drop()
    {
        m_new.clear();
        m_dated.clear();
    }

private:
    LeaveAccrualKeys &m_keys;
    const QList<AccrualType> &m_types;
    const ExistingRows &m_existing;
    RowStatement m_inserts;
    RowStatement m_datings;
    QList<NewRow> m_new;
    // Codes of existing LeaveAccrual rows, not of employees.
    QList<qint64> m_dated;
};

} // namespace

LeaveAccrualKeys::LeaveAccrualKeys(const CommonDataShare::KeyCursors &keys, Engine::Query &work)
    : m_keys(keys)
    , m_work(work)
    , m_used(std::make_unique<Engine::Query>())
{
    m_used->setDatabase(work.database());
    // The text is set once; reserve() binds the bounds of each block it draws.
    m_used->setSql(QStringLiteral("SELECT Code FROM LeaveAccrual WHERE Code >= :First AND Code <= :Last"));
}

LeaveAccrualKeys::~LeaveAccrualKeys() = default;

// Draws only what is short and repeats while codes in use leave gaps. With count 5 and 2 keys
// held, 3 are wanted; if the counter gives 120, the block is 118 to 120. If 119 is in use, 4 keys
// are held and a second round draws 1 more.
void LeaveAccrualKeys::reserve(int count)
{
    while (held() < count) {
        const int wanted = count - held();
        const qint64 last = CommonDataShare::GetUniqueKey(m_keys.checkKey, m_keys.tableCode, LeaveAccrualCounter,
                                                          QString(), m_work.databaseName(), m_work.sessionName(),
                                                          CommonDataShare::NextKey, wanted, false);
        // The counter returns the last key of the block, so a value below the wanted number would
        // make the block start below 1.
        if (last < wanted)
            TovrinCommonShare::RaiseShareError(
                QStringLiteral("(PRG) CustomDataShare.LeaveAccrualKeys\r\rNo key could be drawn for a leave accrual "
                               "entry (counter %1 gave %2)")
                    .arg(LeaveAccrualCounter)
                    .arg(last));
        const qint64 first = last - wanted + 1;
        m_used->setParam(QStringLiteral("First"), first);
        m_used->setParam(QStringLiteral("Last"), last);
        QSet<qint64> used;
        for (const QList<QVariant> &row : selectRows(*m_used))
            used.insert(row.value(0).toLongLong());
        // Keys already handed out are removed before the new ones are added; the index must go
        // back to 0 in the same step, or held() would be wrong.
        m_free.erase(m_free.begin(), m_free.begin() + m_nextFree);
        m_nextFree = 0;
        for (qint64 key = first; key <= last; ++key)
            if (!used.contains(key))
                m_free << key;
    }
}

// The range may contain codes that were passed over, so its width is not the number of keys held.
QPair<qint64, qint64> LeaveAccrualKeys::heldRange() const
{
    if (held() == 0)
        return {0, 0};
    return {m_free.at(m_nextFree), m_free.last()};
}

qint64 LeaveAccrualKeys::next()
{
    if (held() == 0)
        reserve(1);
    return m_free.at(m_nextFree++);
}

int AddAccrualRows(Engine::Query &work, LeaveAccrualKeys &keys, const QList<qint64> &staffCodes,
                   const QList<AccrualType> &types, const std::function<void(int done)> &afterEmployee)
{
    // Without types, existingRows() would build an empty IN list, which is not valid SQL.
    if (staffCodes.isEmpty() || types.isEmpty())
        return 0;
    Engine::Database *database = work.database();
    // Read once for all batches and not updated as rows are written, so each employee should be in
    // the list only once.
    const ExistingRows existing = existingRows(database, staffCodes, types);
    BatchWriter writer(*database, keys, types, existing);
    int added = 0;
    int done = 0;
    // 1200 employees are handled as batches of 500, 500 and 200.
    for (qsizetype start = 0; start < staffCodes.size(); start += AccrualRowsBatch) {
        const QList<qint64> batch = staffCodes.mid(start, AccrualRowsBatch);
        keys.reserve(writer.missingIn(batch));
        // Inside a caller's transaction nothing is committed or rolled back here; after an
        // exception that decision is the caller's.
        const bool own = !database->inTransaction();
        if (own)
            database->startTransaction();
        try {
            for (qint64 staff : batch)
                writer.add(staff);
            added += writer.flush();
            if (own)
                database->commit();
        } catch (...) {
            writer.drop();
            if (own)
                database->rollback();
            throw;
        }
        // Reported only after the batch is written and any own transaction committed, so an
        // exception from the callback does not undo the batch.
        if (afterEmployee)
            for (qint64 i = 0; i < batch.size(); ++i)
                afterEmployee(++done);
    }
    return added;
}

// Reads what LoadCodeTable last stored, so that must have run first; an empty table gives an empty
// list, and AddAccrualRows then adds nothing.
QList<AccrualType> accrualTypesLoaded()
{
    QList<AccrualType> types;
    for (const TLeaveTypes &entry : ShareState::instance().LeaveTypes)
        if (entry.Code != 0)
            types << AccrualType{entry.Code, entry.UnitCode};
    return types;
}

} // namespace CustomDataShare
