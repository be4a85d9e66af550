/*
 * Reads and rewrites many rows of a stored table with direct SQL and record locks in place of one
 * cursor post per row. RowSetWriter decides in its constructor whether that is possible; a caller
 * tests usable(), takes locks, calls write() for the rows it holds and ends with finish(), which
 * brings the cursor up to date. StoredTable beneath it supplies names, row identities and SELECTs.
 * Both use one statement object, so a query must be finished before the next starts. Lock keys
 * from bookmarks and from SELECTs have to be spelled alike, or one row would seem to be two.
 */
#include "RowSetWriter.h"

#include "engine/ColumnValues.h"
#include "engine/CursorStatements.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "shared/TtvnDBISAMTable.h"

#include <algorithm>

namespace Associations {

QString lockKeyOf(const QVariant &rowId)
{
    if (rowId.typeId() != QMetaType::QVariantList)
        return rowId.toString();
    // The separator keeps composite keys apart: parts 1 and 23 must not give the same text as 12
    // and 3. select() builds its row keys in the same form.
    QStringList parts;
    for (const QVariant &part : rowId.toList())
        parts.append(part.toString());
    return parts.join(QChar(0x1f));
}

namespace {

bool handled(const Engine::Field *field)
{
    return field->onChange || field->onValidate;
}

// Nothing that a post through the cursor would run.
bool quiet(const Engine::Table &cursor)
{
    if (cursor.isEditing() || cursor.beforeEdit || cursor.afterEdit || cursor.beforePost || cursor.afterPost)
        return false;
    // A hook counts only while its switch is on; a table with e-mail hooks assigned but Email off
    // is still quiet.
    if (const auto *table = dynamic_cast<const TtvnDBISAMTable *>(&cursor)) {
        if (table->Email && (table->EmailBeforePost || table->EmailAfterPost))
            return false;
        if (table->Audit && (table->AuditBeforePost || table->AuditAfterPost))
            return false;
    }
    return true;
}

// The comparison goes into the statement's text and cannot be bound like a value, so select()
// accepts just these six spellings.
bool knownComparison(const QString &comparison)
{
    static const QStringList comparisons{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                         QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};
    return comparisons.contains(comparison);
}

} // namespace

// ---- StoredTable -----------------------------------------------------------------------------

StoredTable::StoredTable(Engine::Database *database, const QString &tableName)
    : m_database(database)
{
    if (m_database)
        m_name = m_database->storedTableName(tableName); // empty for a work table of the memory database
}

// Defined here, where CursorStatements is a complete type; the header only declares it, and the
// unique_ptr member needs the full type to destroy it.
StoredTable::~StoredTable() = default;

// Reads the column list on first use and keeps it, so the pointers handed out stay valid as long
// as the table object. The map gives positions in that list, whatever the case of the name asked
// for.
const Engine::ColumnDef *StoredTable::column(const QString &name)
{
    if (m_columns.isEmpty()) {
        m_columns = m_database->storedColumns(m_name);
        for (int i = 0; i < m_columns.size(); ++i)
            m_byName.insert(m_columns.at(i).name.toUpper(), i);
    }
    const auto found = m_byName.constFind(name.toUpper());
    return found == m_byName.constEnd() ? nullptr : &m_columns.at(*found);
}

QString StoredTable::columnSql(const QString &name)
{
    const Engine::ColumnDef *stored = column(name);
    return Engine::quoteName(stored ? stored->name : name);
}

QString StoredTable::tableSql() const
{
    return Engine::quoteName(m_database->schemaName(), m_name);
}

// A row's identity as the table cursors read it: SQLite's rowid; on the server the primary
// key's columns, or ctid for a table without one.
const QStringList &StoredTable::identity()
{
    if (!m_identity.isEmpty())
        return m_identity;
    if (m_database->backend() == Engine::Backend::SQLite) {
        m_identity << QStringLiteral("rowid");
        return m_identity;
    }
    const QList<Engine::IndexDef> indexes = m_database->storedIndexes(m_name);
    const auto primary = std::find_if(indexes.cbegin(), indexes.cend(), [](const Engine::IndexDef &index) {
        return index.options.testFlag(Engine::IndexOption::Primary);
    });
    if (primary == indexes.cend())
        m_identity << QStringLiteral("ctid");
    else
        for (const QString &field : primary->fields)
            m_identity << columnSql(field);
    return m_identity;
}

Engine::CursorStatements &StoredTable::statements()
{
    if (!m_statements)
        m_statements = Engine::CursorStatements::create(m_database->connection(), m_database->backend());
    return *m_statements;
}

// Puts the identity columns, if asked for, before the requested ones, then binds one value per
// condition in the order of where. No condition means every row of the table. wanted sees the
// values while the query is still open, so it must not run anything through statements() itself.
QList<StoredTable::Row> StoredTable::select(const QStringList &columns, const QList<Match> &where,
                                            const RowFilter &wanted, bool keys)
{
    if (!isStored())
        throw Engine::EngineError(QStringLiteral("Table %1 is no stored table").arg(m_name));
    QStringList selected = keys ? identity() : QStringList();
    const int identityParts = int(selected.size());
    for (const QString &name : columns)
        selected << columnSql(name);
    QStringList conditions;
    QVariantList parameters;
    for (const Match &match : where) {
        if (!knownComparison(match.comparison))
            throw Engine::EngineError(QStringLiteral("Table %1: no comparison %2").arg(m_name, match.comparison));
        conditions << columnSql(match.column) + QLatin1Char(' ') + match.comparison + QStringLiteral(" ?");
        // The value is brought into the form its column stores on this back end; compared raw, an
        // equal value might not match.
        const Engine::ColumnDef *stored = column(match.column);
        parameters << (stored ? Engine::ColumnValues::toColumn(stored->type, match.value, m_database->backend())
                              : match.value);
    }
    QString statement = QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QStringLiteral(", ")), tableSql());
    if (!conditions.isEmpty())
        statement += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    Engine::CursorStatements &query = statements();
    query.exec(statement, parameters);
    QList<Row> rows;
    QStringList parts;
    while (query.next()) {
        Row row;
        row.values.reserve(columns.size());
        // With two identity columns and three requested, the key comes from columns 0 and 1 and
        // the values from 2, 3 and 4.
        for (int i = 0; i < columns.size(); ++i)
            row.values.append(query.value(identityParts + i));
        if (wanted && !wanted(row.values))
            continue;
        if (identityParts == 1) {
            row.key = query.value(0).toString();
        } else if (identityParts > 1) {
            parts.clear();
            for (int i = 0; i < identityParts; ++i)
                parts.append(query.value(i).toString());
            row.key = parts.join(QChar(0x1f));
        }
        rows.append(std::move(row));
    }
    query.finish();
    return rows;
}

// ---- RowSetWriter ----------------------------------------------------------------------------

RowSetWriter::RowSetWriter(Engine::Table &cursor, const QStringList &keyFields, const QStringList &fields)
    : m_cursor(cursor)
    , m_table(cursor.database() && cursor.isActive() && quiet(cursor) ? cursor.database() : nullptr, cursor.tableName())
{
    // An inactive cursor, one with handlers and one in edit all reach this point as a null
    // database, so this single test covers them.
    if (!m_table.isStored())
        return; // nothing to write past, or a work table of the memory database: its rows are the session's own
    for (const QString &name : keyFields)
        m_keys.append(cursor.fieldByName(name));
    if (fields.size() > 64)
        return; // the statements are kept by a bit per field
    for (const QString &name : fields) {
        Engine::Field *field = cursor.fieldByName(name);
        if (handled(field))
            return;
        m_fields.append(field);
    }
    // Set only once every check has passed; each early return above leaves the writer unusable.
    m_usable = true;
}

// Locks are given back only here, so they last as long as the writer does. An error must not leave
// a destructor, hence the catch.
RowSetWriter::~RowSetWriter()
{
    if (m_lockKeys.isEmpty())
        return;
    try {
        m_table.database()->unlockRecords(m_table.name(), m_lockKeys, &m_cursor);
    } catch (const Engine::EngineError &) {
        // The locks go with the session, as a crashed program's do.
    }
}

void RowSetWriter::lockAll(const QList<Engine::Bookmark> &rows)
{
    if (!m_usable)
        return;
    QStringList keys;
    keys.reserve(rows.size());
    for (const Engine::Bookmark &row : rows)
        if (row.isValid())
            keys.append(lockKeyOf(row.rowId));
    lockKeys(std::move(keys));
}

void RowSetWriter::lockKeys(QStringList keys)
{
    // Keys already held are dropped first, so that a second call for the same rows neither asks
    // for their locks again nor lists them twice for the unlock.
    keys.removeIf([this](const QString &key) { return m_locked.contains(key); });
    // A few rows another holds are set aside and the rest taken at once again; past that, each
    // row on its own.
    constexpr int setAttempts = 4;
    // With ten rows of which two are held elsewhere, the first try names one, the second the
    // other, and the third takes the remaining eight.
    for (int attempt = 0; attempt < setAttempts && !keys.isEmpty(); ++attempt) {
        QString held;
        if (m_table.database()->tryLockRecords(m_table.name(), keys, &m_cursor, &held)) {
            m_lockKeys.append(keys);
            for (const QString &key : std::as_const(keys))
                m_locked.insert(key);
            return;
        }
        // Refused without naming a row: there is nothing to set aside, so the rows are tried one
        // by one below.
        if (held.isEmpty())
            break;
        keys.removeAll(held);
    }
    for (const QString &key : std::as_const(keys))
        lockKey(key);
}

bool RowSetWriter::isLocked(const Engine::Bookmark &row) const
{
    return row.isValid() && m_locked.contains(lockKeyOf(row.rowId));
}

bool RowSetWriter::lock(const Engine::Bookmark &row)
{
    return m_usable && row.isValid() && (m_locked.contains(lockKeyOf(row.rowId)) || lockKey(lockKeyOf(row.rowId)));
}

bool RowSetWriter::lockKey(const QString &key)
{
    if (!m_table.database()->tryLockRecord(m_table.name(), key, &m_cursor))
        return false;
    // The list serves the unlock and the set the membership tests; both must gain a key together.
    m_lockKeys.append(key);
    m_locked.insert(key);
    return true;
}

// The stored types of the written fields, then of the keys: a value goes in its column's form
// on the back end, as a post through the cursor stores it.
const QList<Engine::FieldType> &RowSetWriter::columnTypes()
{
    if (!m_types.isEmpty())
        return m_types;
    // The order fixes the slots used in write(): with three fields and one key, the fields are
    // slots 0 to 2 and the key is slot 3.
    for (const QList<Engine::Field *> *fields : {&m_fields, &m_keys})
        for (const Engine::Field *field : *fields) {
            const Engine::ColumnDef *column = m_table.column(field->fieldName());
            m_types.append(column ? column->type : field->dataType());
        }
    return m_types;
}

// Builds one UPDATE per combination of written fields and keeps it under its bit mask. Mask 5 sets
// fields 0 and 2, in that order; write() must bind its values in the same ascending order,
// followed by the keys.
const QString &RowSetWriter::update(quint64 written)
{
    auto found = m_updates.constFind(written);
    if (found != m_updates.constEnd())
        return *found;
    QStringList assignments, conditions;
    for (int i = 0; i < m_fields.size(); ++i)
        if (written & (quint64(1) << i))
            assignments << m_table.columnSql(m_fields.at(i)->fieldName()) + QStringLiteral(" = ?");
    for (const Engine::Field *field : std::as_const(m_keys))
        conditions << m_table.columnSql(field->fieldName()) + QStringLiteral(" = ?");
    return *m_updates.insert(written, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                          .arg(m_table.tableSql(), assignments.join(QStringLiteral(", ")),
                                               conditions.join(QStringLiteral(" AND "))));
}

QList<QVariantList> RowSetWriter::storedRows(const QStringList &columns, const QString &column, const QVariant &value)
{
    if (!m_usable)
        throw Engine::EngineError(QStringLiteral("Table %1: the rows cannot be read as a set").arg(m_cursor.tableName()));
    QList<QVariantList> rows;
    for (StoredTable::Row &row : m_table.select(columns, {{column, QStringLiteral("="), value}}))
        rows.append(std::move(row.values));
    return rows;
}

// Reads the rows with their keys, locks what it can and reads again where needed. Locks taken for
// rows that the second read no longer returns are kept until the writer is destroyed.
QList<RowSetWriter::StoredRow> RowSetWriter::lockRowsWhere(const QStringList &columns, const QList<Match> &where,
                                                           const RowFilter &wanted)
{
    if (!m_usable)
        throw Engine::EngineError(QStringLiteral("Table %1: the rows cannot be read as a set").arg(m_cursor.tableName()));
    QList<StoredTable::Row> rows = m_table.select(columns, where, wanted, true);
    QStringList keys;
    keys.reserve(rows.size());
    for (const StoredTable::Row &row : std::as_const(rows))
        keys.append(row.key);
    lockKeys(std::move(keys));
    // An immediate SQLite transaction holds the data file's write lock from its start: no other
    // program has written since the read. Elsewhere a row may have changed before its lock was
    // taken, and is read again.
    Engine::Database &database = *m_table.database();
    // A row that first shows up in this second read was not among the keys to lock, so it comes
    // back with locked false unless the writer already held it.
    if (database.backend() != Engine::Backend::SQLite || !database.connectionObject()->holdsWriteLock())
        rows = m_table.select(columns, where, wanted, true);
    QList<StoredRow> found;
    found.reserve(rows.size());
    for (StoredTable::Row &row : rows)
        found.append({std::move(row.values), m_locked.contains(row.key)});
    return found;
}

// Does not look at the locks: the caller checks isLocked() or lock() first. values has one entry
// per field even when only marks a few, since both are read by the field's position.
bool RowSetWriter::write(const QVariantList &keys, const QVariantList &values, const QList<bool> &only)
{
    if (!m_usable)
        throw Engine::EngineError(QStringLiteral("Table %1: the rows cannot be written as a set").arg(m_cursor.tableName()));
    quint64 written = 0;
    for (int i = 0; i < m_fields.size(); ++i)
        if (only.isEmpty() || only.value(i))
            written |= quint64(1) << i;
    // An UPDATE needs something to set, so field 0 is written with values[0]; that entry must
    // therefore hold the row's present value even though it is not marked.
    if (written == 0) // nothing to change: whether the row is there is still the answer
        written = 1;
    m_table.database()->connectionObject()->aboutToWrite();
    const QList<Engine::FieldType> &types = columnTypes();
    const Engine::Backend backend = m_table.database()->backend();
    const auto columnValue = [&](int slot, const Engine::Field *field, const QVariant &value) {
        return Engine::ColumnValues::toColumn(types.at(slot), field->convert(value), backend);
    };
    QVariantList parameters;
    parameters.reserve(m_fields.size() + m_keys.size());
    for (int i = 0; i < m_fields.size(); ++i)
        if (written & (quint64(1) << i))
            parameters.append(columnValue(i, m_fields.at(i), values.value(i)));
    for (int i = 0; i < m_keys.size(); ++i)
        parameters.append(columnValue(int(m_fields.size()) + i, m_keys.at(i), keys.value(i)));
    Engine::CursorStatements &query = m_table.statements();
    query.exec(update(written), parameters);
    const int changed = query.rowsAffected();
    query.finish();
    // Set even when no row matched, so finish() then refreshes all the same; a failed exec leaves
    // it as it was.
    m_written = true;
    return changed != 0;
}

void RowSetWriter::finish()
{
    if (!m_written)
        return;
    m_written = false;
    m_cursor.refresh();
    TtvnDBISAMTable::tellWritten(m_cursor.tableName());
}

std::unique_ptr<Engine::Table> narrowTable(Engine::DataSet &work, const QStringList &columns, const QString &filter)
{
    auto *table = dynamic_cast<Engine::Table *>(&work);
    if (!table || !table->database())
        return {};
    auto narrow = std::make_unique<Engine::Table>();
    narrow->setDatabase(table->database());
    narrow->setTableName(table->tableName());
    // Type and size are copied from the work cursor's own fields, so that values read alike
    // through both.
    for (const QString &name : columns) {
        const Engine::Field *field = work.fieldByName(name);
        narrow->addField(field->fieldName(), field->dataType(), field->size());
    }
    if (!filter.isEmpty()) {
        narrow->setFilter(filter);
        narrow->setFiltered(true);
    }
    narrow->open();
    return narrow;
}

} // namespace Associations
