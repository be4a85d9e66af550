/*
 * Runs SQL statements for cursors and hands back their rows, over SQLite's C interface, a
 * PostgreSQL implementation or Qt's query classes, whichever create() can get. A caller runs
 * exec(), steps with next() and reads the columns of the row it stands on; finish() ends the run
 * but keeps the statement for the next one. On SQLite a prepared statement moves between a
 * cursor's own cache and the connection's idle list, and belongs to one of the two at a time.
 * Values are read either in the column's form or fitted to the field by the FieldConversion rules.
 */
#include "CursorStatements.h"

#include "ColumnValues.h"
#include "Errors.h"
#include "FieldConversion.h"
#include "SqlSupport.h"

#include <QHash>
#include <QStringList>

#include <sqlite3.h>

namespace Engine {

namespace Conv = FieldConversion;

// Takes the newest match out of the list, so the caller owns the statement and no other cursor can
// be given it. A text may be kept several times, since keep() does not look for duplicates; null
// means the caller must prepare its own.
sqlite3_stmt *IdleCursorStatements::take(const QString &text)
{
    for (qsizetype i = m_kept.size() - 1; i >= 0; --i) {
        if (m_kept.at(i).text == text)
            return m_kept.takeAt(i).statement;
    }
    return nullptr;
}

void IdleCursorStatements::keep(const QString &text, sqlite3_stmt *statement)
{
    // A statement stopped midway would hold its read of the file open while it lies idle. Its
    // bindings survive the reset; prepare() clears them when it takes the statement up again.
    sqlite3_reset(statement);
    m_kept.append({text, statement});
    // Newcomers go to the end, so the one finalized here has lain idle longest.
    if (m_kept.size() > m_capacity)
        sqlite3_finalize(m_kept.takeFirst().statement);
}

// sqlite3_close() refuses a connection that still has statements, so the kept ones have to be
// finalized before it.
void IdleCursorStatements::clear()
{
    for (const Kept &kept : std::as_const(m_kept))
        sqlite3_finalize(kept.statement);
    m_kept.clear();
}

StoredColumn::StoredColumn(int slot, FieldType columnType, FieldType fieldType, int fieldSize, const QString &fieldName)
    : slot(slot)
    , columnType(columnType)
    , fieldType(fieldType)
    , fieldSize(fieldSize)
    , fieldName(fieldName)
{
    // The value rules say which read values stay as they are; asked once here, not per value.
    const Conv::Target target{fieldType, fieldSize, fieldName};
    // The probe 1 speaks for every integer: readStored() then copies them without asking again.
    integersAsIs = isIntegerType(columnType) && Conv::fitsAsIs(QVariant(qlonglong(1)), target);
    booleansAsIs = columnType == FieldType::Boolean && Conv::fitsAsIs(QVariant(true), target);
    // One character says nothing about longer text, so readStored() asks again for each value.
    textAsIs = isTextType(columnType) && Conv::fitsAsIs(QStringLiteral("x"), target);
}

QVariant CursorStatements::fieldValue(int column, FieldType type) const
{
    return ColumnValues::fromColumn(type, value(column));
}

// The result goes to each column's slot, not to its place in the list: with first = 2,
// columns.at(1) is read from column 3 and written to values[its slot].
void CursorStatements::readStored(int first, const QList<StoredColumn> &columns, QVariant *values) const
{
    for (int i = 0; i < columns.size(); ++i) {
        const StoredColumn &c = columns.at(i);
        const QVariant value = fieldValue(first + i, c.columnType);
        values[c.slot] = value.isValid() ? Conv::storedForm(value, {c.fieldType, c.fieldSize, c.fieldName}) : QVariant();
    }
}

namespace {

// Works through Qt's driver where create() gets no direct implementation. m_query borrows the
// query that m_statements.run() returns and is null before exec() and after finish().
class QtStatements : public CursorStatements
{
public:
    explicit QtStatements(const QSqlDatabase &db) : m_db(db) {}

    void exec(const QString &statement, const QVariantList &parameters) override
    {
        // Should run() throw, m_query stays null and next() gives false instead of going on
        // through the previous statement's rows.
        m_query = nullptr;
        m_query = &m_statements.run(m_db, statement, parameters);
    }
    bool next() override { return m_query && m_query->next(); }
    QVariant value(int column) const override { return m_query->value(column); }
    int rowsAffected() const override { return m_query ? m_query->numRowsAffected() : 0; }
    QVariant lastInsertId() const override { return m_query ? m_query->lastInsertId() : QVariant(); }
    void finish() override
    {
        if (m_query)
            m_query->finish();
        m_query = nullptr;
    }

private:
    QSqlDatabase m_db;
    PreparedStatements m_statements;
    QSqlQuery *m_query = nullptr;
};

// Keeps up to Capacity prepared statements by their text and runs one at a time. Rows and values
// can be read only while m_current is set; rowsAffected() still answers after finish().
class SqliteStatements : public CursorStatements
{
public:
    SqliteStatements(sqlite3 *handle, const std::shared_ptr<IdleCursorStatements> &idle)
        : m_handle(handle)
        , m_idle(idle)
    {
    }

    // Handing the statements on spares the connection's next cursor from compiling the same texts.
    ~SqliteStatements() override
    {
        for (auto it = m_prepared.constBegin(); it != m_prepared.constEnd(); ++it)
            letGo(it.key(), it.value());
    }

    void exec(const QString &statement, const QVariantList &parameters) override
    {
        // SQLite refuses to bind to a statement that is still being stepped, and the same text
        // gives the same statement again, so the previous run is reset first.
        finish();
        sqlite3_stmt *prepared = prepare(statement);
        for (int i = 0; i < parameters.size(); ++i) {
            if (bind(prepared, i + 1, parameters.at(i)) != SQLITE_OK)
                fail(statement);
        }
        m_current = prepared;
        m_currentText = statement;
        // The first step is taken here so that an update does its work, and an error shows, within
        // exec(). m_pending tells next() that this step's outcome has not been handed out yet.
        m_step = sqlite3_step(prepared);
        m_pending = true;
        if (m_step != SQLITE_ROW && m_step != SQLITE_DONE)
            fail(statement);
        m_changes = m_step == SQLITE_DONE ? sqlite3_changes(m_handle) : 0;
        // A statement that has run to its end lets go of the file at once: an update kept
        // open would hold the write lock against every other program.
        if (m_step == SQLITE_DONE)
            finish();
    }

    bool next() override
    {
        if (!m_current)
            return false;
        // With two rows, the first call hands out the row exec() stepped to, the second steps to
        // the other row, and the third steps to the end and returns false.
        if (!m_pending)
            m_step = sqlite3_step(m_current);
        m_pending = false;
        if (m_step == SQLITE_ROW)
            return true;
        if (m_step != SQLITE_DONE)
            fail(m_currentText);
        return false;
    }

    // Each value is read through its column's value object: one call that takes the
    // connection's lock instead of one for its type and one or two for its contents. The
    // object is read at once, on the connection's own thread, before the next step.
    QVariant value(int column) const override { return rawValue(sqlite3_column_value(m_current, column)); }

    QVariant fieldValue(int column, FieldType type) const override
    {
        return valueOf(sqlite3_column_value(m_current, column), type);
    }

    // A row's data straight from the column values: most are null, integers or text that the
    // field keeps as they are, so only the rest go through the value rules.
    void readStored(int first, const QList<StoredColumn> &columns, QVariant *values) const override
    {
        for (int i = 0; i < columns.size(); ++i) {
            const StoredColumn &c = columns.at(i);
            sqlite3_value *value = sqlite3_column_value(m_current, first + i);
            QVariant &slot = values[c.slot];
            // A case that ends in continue has settled its slot; one that ends in break leaves the
            // value to the conversion below the switch.
            switch (sqlite3_value_type(value)) {
            case SQLITE_NULL:
                if (slot.isValid())
                    slot = QVariant();
                continue;
            // setValue writes over a slot of the same type in place, as a reused row's are.
            case SQLITE_INTEGER:
                if (c.integersAsIs) {
                    slot.setValue(qlonglong(sqlite3_value_int64(value)));
                    continue;
                }
                if (c.booleansAsIs) {
                    slot.setValue(sqlite3_value_int64(value) != 0);
                    continue;
                }
                break;
            case SQLITE_TEXT:
                if (c.textAsIs) {
                    QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                                     sqlite3_value_bytes(value));
                    const Conv::Target target{c.fieldType, c.fieldSize, c.fieldName};
                    if (Conv::fitsAsIs(text, target))
                        slot.setValue(std::move(text));
                    else
                        slot = Conv::storedForm(text, target);
                    continue;
                }
                break;
            default:
                break;
            }
            // Floats, blobs, and integers or text without their flag get here. The value takes the
            // column's form first, then the field's.
            const QVariant read = valueOf(value, c.columnType);
            slot = read.isValid() ? Conv::storedForm(read, {c.fieldType, c.fieldSize, c.fieldName}) : QVariant();
        }
    }

    int rowsAffected() const override { return m_changes; }
    // SQLite keeps this per connection, so an insert by another cursor replaces it: read it right
    // after the insert.
    QVariant lastInsertId() const override { return qlonglong(sqlite3_last_insert_rowid(m_handle)); }

    void finish() override
    {
        // The reset ends the statement's hold on the file but leaves it compiled in m_prepared.
        if (m_current)
            sqlite3_reset(m_current);
        m_current = nullptr;
        m_pending = false;
    }

private:
    static constexpr int Capacity = 16;

    // A column value as the back end holds it.
    static QVariant rawValue(sqlite3_value *value)
    {
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_value_int64(value));
        case SQLITE_FLOAT:
            return sqlite3_value_double(value);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        default:
            return {};
        }
    }

    // A column value in the value form of a field of the type.
    static QVariant valueOf(sqlite3_value *value, FieldType type)
    {
        // SQLite stores a type with each value, which need not match the column's. Pairs without a
        // shortcut break out to fromColumn(): an integer 5 in a Float column arrives there as a
        // qlonglong.
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            if (isIntegerType(type))
                return qlonglong(sqlite3_value_int64(value));
            if (type == FieldType::Boolean)
                return sqlite3_value_int64(value) != 0;
            break;
        case SQLITE_FLOAT:
            if (type == FieldType::Float || type == FieldType::Currency || type == FieldType::BCD)
                return sqlite3_value_double(value);
            break;
        case SQLITE_TEXT:
            return ColumnValues::fromColumnText(type, reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                                sqlite3_value_bytes(value));
        case SQLITE_NULL:
            return {};
        default:
            break;
        }
        return ColumnValues::fromColumn(type, rawValue(value));
    }

    sqlite3_stmt *prepare(const QString &statement)
    {
        // A cursor mostly runs its last statement again (the next window, the next filter).
        if (m_last && m_order.constLast() == statement) {
            // A reset keeps old bindings, so a run with fewer parameters would see the last run's
            // values; cleared ones read as NULL.
            sqlite3_clear_bindings(m_last);
            return m_last;
        }
        const auto it = m_prepared.constFind(statement);
        if (it != m_prepared.constEnd()) {
            // Moves the text to the recently used end, which keeps m_last and the end of m_order
            // in step.
            m_order.removeOne(statement);
            m_order.append(statement);
            m_last = it.value();
            sqlite3_clear_bindings(m_last);
            return m_last;
        }
        // The seventeenth text pushes out the least recently used one. That is never m_last, which
        // stands at the other end of m_order.
        if (m_prepared.size() >= Capacity) {
            const QString oldest = m_order.takeFirst();
            letGo(oldest, m_prepared.take(oldest));
        }
        const auto idle = m_idle.lock();
        sqlite3_stmt *prepared = idle ? idle->take(statement) : nullptr;
        if (prepared) {
            sqlite3_clear_bindings(prepared);
        } else {
            const QByteArray text = statement.toUtf8();
            if (sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) != SQLITE_OK) {
                // After a failure prepared is null and finalizing it does nothing, so fail() still
                // finds the error of the preparation.
                sqlite3_finalize(prepared);
                fail(statement);
            }
        }
        m_prepared.insert(statement, prepared);
        m_order.append(statement);
        m_last = prepared;
        return prepared;
    }

    // To the connection's idle statements while the connection stands.
    void letGo(const QString &text, sqlite3_stmt *statement)
    {
        // Otherwise m_current would go on pointing to a statement this cursor no longer owns.
        if (statement == m_current)
            finish();
        if (const auto idle = m_idle.lock())
            idle->keep(text, statement);
        else
            sqlite3_finalize(statement);
    }

    static int bind(sqlite3_stmt *statement, int index, const QVariant &value)
    {
        if (!value.isValid() || value.isNull())
            return sqlite3_bind_null(statement, index);
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return sqlite3_bind_int64(statement, index, value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(statement, index, value.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local buffer is gone before
            // the statement is stepped.
            return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }

    [[noreturn]] void fail(const QString &statement)
    {
        // Code and message are read before finish(), because resetting the statement can change
        // the connection's error state.
        const int code = sqlite3_extended_errcode(m_handle);
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_handle));
        const QString message = QStringLiteral("%1 in statement: %2").arg(reason, statement);
        finish();
        // The low byte is the primary code, so extended forms count too: SQLITE_BUSY_SNAPSHOT is
        // 517, and 517 & 0xff is 5, SQLITE_BUSY.
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
            throw Busy(busyText(reason, statement));
        // Compared in full, since the primary constraint code also covers NOT NULL and foreign key
        // failures, which are no duplicates.
        if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
            throw DuplicateKey(message);
        throw SqlError(message);
    }

    sqlite3 *m_handle;
    // Weak, so a cursor that outlives the idle list finds it gone and finalizes its statements
    // itself.
    std::weak_ptr<IdleCursorStatements> m_idle;
    QHash<QString, sqlite3_stmt *> m_prepared;
    QStringList m_order; // least recently used first
    sqlite3_stmt *m_last = nullptr; // m_order's last
    sqlite3_stmt *m_current = nullptr;
    QString m_currentText;
    int m_step = SQLITE_DONE;
    bool m_pending = false;
    int m_changes = 0;
};

} // namespace

// A null from postgresStatements() or sqliteHandle() falls through to the Qt implementation, so
// the caller always gets an object. Only the SQLite one uses idle.
std::unique_ptr<CursorStatements> CursorStatements::create(const QSqlDatabase &db, Backend backend,
                                                           const std::shared_ptr<IdleCursorStatements> &idle)
{
    if (backend == Backend::PostgreSQL) {
        if (auto statements = postgresStatements(db))
            return statements;
    }
    if (backend == Backend::SQLite) {
        if (sqlite3 *connection = sqliteHandle(db))
            return std::make_unique<SqliteStatements>(connection, idle);
    }
    return std::make_unique<QtStatements>(db);
}

} // namespace Engine
