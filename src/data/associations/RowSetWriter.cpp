#include "RowSetWriter.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "shared/TtvnDBISAMTable.h"

#include <QSqlError>

namespace Associations {

namespace {

// A row's identity as the cursors key their record locks: the parts of a composite identity
// joined by the unit separator.
QString lockKeyOf(const QVariant &rowId)
{
    if (rowId.typeId() != QMetaType::QVariantList)
        return rowId.toString();
    QStringList parts;
    for (const QVariant &part : rowId.toList())
        parts.append(part.toString());
    return parts.join(QChar(0x1f));
}

bool handled(const Engine::Field *field)
{
    return field->onChange || field->onValidate;
}

} // namespace

RowSetWriter::RowSetWriter(Engine::Table &cursor, const QStringList &keyFields, const QStringList &fields)
    : m_cursor(cursor)
    , m_database(cursor.database())
{
    if (!m_database || !cursor.isActive() || !quiet())
        return;
    m_lockTable = m_database->storedTableName(cursor.tableName());
    if (m_lockTable.isEmpty())
        return; // a work table of the memory database: its rows are the session's own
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
    m_usable = true;
}

RowSetWriter::~RowSetWriter()
{
    if (m_lockKeys.isEmpty())
        return;
    try {
        m_database->unlockRecords(m_lockTable, m_lockKeys, &m_cursor);
    } catch (const Engine::EngineError &) {
        // The locks go with the session, as a crashed program's do.
    }
}

// Nothing that a post through the cursor would run.
bool RowSetWriter::quiet() const
{
    if (m_cursor.isEditing() || m_cursor.beforeEdit || m_cursor.afterEdit || m_cursor.beforePost
        || m_cursor.afterPost)
        return false;
    if (const auto *table = dynamic_cast<const TtvnDBISAMTable *>(&m_cursor)) {
        if (table->Email && (table->EmailBeforePost || table->EmailAfterPost))
            return false;
        if (table->Audit && (table->AuditBeforePost || table->AuditAfterPost))
            return false;
    }
    return true;
}

void RowSetWriter::lockAll(const QList<Engine::Bookmark> &rows)
{
    if (!m_usable)
        return;
    QStringList keys;
    keys.reserve(rows.size());
    for (const Engine::Bookmark &row : rows)
        if (row.isValid() && !m_locked.contains(lockKeyOf(row.rowId)))
            keys.append(lockKeyOf(row.rowId));
    // A few rows another holds are set aside and the rest taken at once again; past that, each
    // row on its own.
    constexpr int setAttempts = 4;
    for (int attempt = 0; attempt < setAttempts && !keys.isEmpty(); ++attempt) {
        QString held;
        if (m_database->tryLockRecords(m_lockTable, keys, &m_cursor, &held)) {
            m_lockKeys.append(keys);
            for (const QString &key : std::as_const(keys))
                m_locked.insert(key);
            return;
        }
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
    if (!m_database->tryLockRecord(m_lockTable, key, &m_cursor))
        return false;
    m_lockKeys.append(key);
    m_locked.insert(key);
    return true;
}

QString RowSetWriter::storedColumn(const QString &name)
{
    if (m_stored.isEmpty())
        for (const Engine::ColumnDef &column : m_database->storedColumns(m_lockTable))
            m_stored.insert(column.name.toUpper(), column.name);
    return Engine::quoteName(m_stored.value(name.toUpper(), name));
}

QSqlQuery &RowSetWriter::update(quint64 written)
{
    auto found = m_updates.find(written);
    if (found != m_updates.end())
        return *found;
    QStringList assignments, conditions;
    for (int i = 0; i < m_fields.size(); ++i)
        if (written & (quint64(1) << i))
            assignments << storedColumn(m_fields.at(i)->fieldName()) + QStringLiteral(" = ?");
    for (const Engine::Field *field : std::as_const(m_keys))
        conditions << storedColumn(field->fieldName()) + QStringLiteral(" = ?");
    const QString statement = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                  .arg(Engine::quoteName(m_database->schemaName(), m_lockTable),
                                       assignments.join(QStringLiteral(", ")), conditions.join(QStringLiteral(" AND ")));
    QSqlQuery query(m_database->connection());
    if (!query.prepare(statement))
        throw Engine::SqlError(QStringLiteral("%1: %2").arg(statement, query.lastError().text()));
    return *m_updates.insert(written, query);
}

QList<QVariantList> RowSetWriter::storedRows(const QStringList &columns, const QString &column, const QVariant &value)
{
    if (!m_usable)
        throw Engine::EngineError(QStringLiteral("Table %1: the rows cannot be read as a set").arg(m_cursor.tableName()));
    QStringList names;
    for (const QString &name : columns)
        names << storedColumn(name);
    QSqlQuery query(m_database->connection());
    query.setForwardOnly(true);
    const QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(names.join(QStringLiteral(", ")),
                                       Engine::quoteName(m_database->schemaName(), m_lockTable), storedColumn(column));
    if (!query.prepare(statement))
        throw Engine::SqlError(QStringLiteral("%1: %2").arg(statement, query.lastError().text()));
    query.addBindValue(value);
    if (!query.exec())
        throw Engine::SqlError(QStringLiteral("Table %1: %2").arg(m_lockTable, query.lastError().text()));
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            row.append(query.value(i));
        rows.append(std::move(row));
    }
    return rows;
}

bool RowSetWriter::write(const QVariantList &keys, const QVariantList &values, const QList<bool> &only)
{
    if (!m_usable)
        throw Engine::EngineError(QStringLiteral("Table %1: the rows cannot be written as a set").arg(m_cursor.tableName()));
    quint64 written = 0;
    for (int i = 0; i < m_fields.size(); ++i)
        if (only.isEmpty() || only.value(i))
            written |= quint64(1) << i;
    if (written == 0) // nothing to change: whether the row is there is still the answer
        written = 1;
    QSqlQuery &query = update(written);
    for (int i = 0; i < m_fields.size(); ++i)
        if (written & (quint64(1) << i))
            query.addBindValue(m_fields.at(i)->convert(values.value(i)));
    for (int i = 0; i < m_keys.size(); ++i)
        query.addBindValue(m_keys.at(i)->convert(keys.value(i)));
    if (!query.exec())
        throw Engine::SqlError(QStringLiteral("Table %1: %2").arg(m_lockTable, query.lastError().text()));
    m_written = true;
    return query.numRowsAffected() != 0;
}

void RowSetWriter::finish()
{
    if (!m_written)
        return;
    m_written = false;
    m_cursor.refresh();
    TtvnDBISAMTable::tellWritten(m_cursor.tableName());
}

} // namespace Associations
