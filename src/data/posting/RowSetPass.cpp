#include "RowSetPass.h"

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "shared/TtvnDBISAMTable.h"

#include <QSqlError>

#include <limits>

namespace Posting {

namespace {

// Hooks that only the work cursor's own posts run.
bool runsHooks(const Engine::DataSet &work)
{
    const auto *table = dynamic_cast<const TtvnDBISAMTable *>(&work);
    return table
           && ((table->Email && (table->EmailBeforePost || table->EmailAfterPost))
               || (table->Audit && (table->AuditBeforePost || table->AuditAfterPost)));
}

std::unique_ptr<Engine::Table> narrowCursor(Engine::DataSet &work, const QStringList &fields)
{
    auto *table = dynamic_cast<Engine::Table *>(&work);
    if (!table || !table->database() || runsHooks(work))
        return {};
    if (!work.isActive())
        work.open();
    return Associations::narrowTable(work, fields);
}

// Keys bound into one statement: well below every back end's limit on parameters.
constexpr int KeysAStatement = 500;

// The values of a change as text, to find the changes that write the same.
QString valuesKey(const QVariantList &values)
{
    QString key;
    for (const QVariant &value : values) {
        key += value.isNull() ? QChar(0x1) : QChar(0x2);
        key += value.toString();
        key += QChar(0x1f);
    }
    return key;
}

} // namespace

RowSetPass::RowSetPass(Engine::DataSet &work, const QStringList &read, const QStringList &written)
    : m_work(work)
    , m_written(written)
    , m_cursor(narrowCursor(work, read))
{
    if (!m_cursor)
        return;
    m_writer.emplace(*m_cursor, QStringList{QStringLiteral("Code")}, written);
    for (const QString &field : written)
        m_writtenFields.append(m_cursor->fieldByName(field));
}

RowSetPass::~RowSetPass() = default;

QList<Engine::RowValues> RowSetPass::rows(const QString &filter)
{
    m_cursor->setFilter(filter);
    m_cursor->setFiltered(!filter.isEmpty());
    return m_cursor->rowsAt(1, std::numeric_limits<int>::max());
}

int RowSetPass::slot(const QString &field) const
{
    return m_cursor->fieldByName(field)->index();
}

bool RowSetPass::holds(const Engine::RowValues &row, int written, const QVariant &value) const
{
    const Engine::Field *field = m_writtenFields.at(written);
    return field->convert(row.values.value(field->index())) == field->convert(value);
}

QVariant RowSetPass::stored(int written, const QVariant &value) const
{
    return m_writtenFields.at(written)->convert(value);
}

void RowSetPass::write(const QList<Change> &changes)
{
    if (changes.isEmpty())
        return;
    QList<Engine::Bookmark> rows;
    rows.reserve(changes.size());
    for (const Change &change : changes)
        rows.append(change.row);
    m_writer->lockAll(rows);
    QList<const Change *> locked, throughWork;
    for (const Change &change : changes)
        (m_writer->isLocked(change.row) ? locked : throughWork).append(&change);
    for (const auto &[values, codes] : byValues(locked))
        writeTogether(values, codes);
    if (!locked.isEmpty()) {
        m_cursor->refresh();
        TtvnDBISAMTable::tellWritten(m_cursor->tableName());
    }
    for (const Change *change : std::as_const(throughWork))
        writeThroughWork(*change);
    if (m_work.isActive() && !m_work.isEditing())
        m_work.refresh();
}

QList<QPair<QVariantList, QList<qint64>>> RowSetPass::byValues(const QList<const Change *> &changes) const
{
    QList<QPair<QVariantList, QList<qint64>>> groups;
    QHash<QString, int> groupOf;
    int last = -1;
    for (const Change *change : changes) {
        QVariantList values;
        for (int i = 0; i < m_writtenFields.size(); ++i)
            values << m_writtenFields.at(i)->convert(change->values.value(i));
        // Most rows take the values of the row before: their group is found without the key.
        if (last < 0 || groups.at(last).first != values) {
            const QString key = valuesKey(values);
            last = groupOf.value(key, int(groups.size()));
            if (last == groups.size()) {
                groupOf.insert(key, last);
                groups.append({values, {}});
            }
        }
        groups[last].second.append(change->code);
    }
    return groups;
}

void RowSetPass::writeTogether(const QVariantList &values, const QList<qint64> &codes)
{
    m_cursor->database()->connectionObject()->aboutToWrite();
    for (qsizetype from = 0; from < codes.size(); from += KeysAStatement) {
        const int keys = int(qMin<qsizetype>(KeysAStatement, codes.size() - from));
        QSqlQuery &query = update(keys);
        for (const QVariant &value : values)
            query.addBindValue(value);
        for (int i = 0; i < keys; ++i)
            query.addBindValue(qlonglong(codes.at(from + i)));
        if (!query.exec())
            throw Engine::SqlError(QStringLiteral("Table %1: %2").arg(m_cursor->tableName(), query.lastError().text()));
    }
}

// UPDATE ... SET the written columns WHERE Code IN (keys placeholders), in the stored spellings.
QSqlQuery &RowSetPass::update(int keys)
{
    auto found = m_updates.find(keys);
    if (found != m_updates.end())
        return *found;
    Engine::Database &database = *m_cursor->database();
    const QString table = database.storedTableName(m_cursor->tableName());
    QHash<QString, QString> spelling;
    for (const Engine::ColumnDef &column : database.storedColumns(table))
        spelling.insert(column.name.toUpper(), column.name);
    const auto column = [&spelling](const QString &name) { return Engine::quoteName(spelling.value(name.toUpper(), name)); };
    QStringList assignments;
    for (const QString &field : std::as_const(m_written))
        assignments << column(field) + QStringLiteral(" = ?");
    QStringList placeholders(keys, QStringLiteral("?"));
    const QString statement = QStringLiteral("UPDATE %1 SET %2 WHERE %3 IN (%4)")
                                  .arg(Engine::quoteName(database.schemaName(), table), assignments.join(QStringLiteral(", ")),
                                       column(QStringLiteral("Code")), placeholders.join(u','));
    QSqlQuery query(database.connection());
    if (!query.prepare(statement))
        throw Engine::SqlError(QStringLiteral("%1: %2").arg(statement, query.lastError().text()));
    return *m_updates.insert(keys, query);
}

void RowSetPass::writeThroughWork(const Change &change)
{
    if (!m_work.locate(QStringLiteral("Code"), change.code))
        return;
    m_work.edit();
    for (int i = 0; i < m_written.size(); ++i)
        m_work.fieldByName(m_written.at(i))->setValue(change.values.value(i));
    m_work.post();
}

} // namespace Posting
