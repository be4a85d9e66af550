/*
 * Reads chosen columns of a work table's rows through a narrow second cursor and writes back many
 * changes with few UPDATE statements. The constructor builds the cursor, its stored table and its
 * writer; a pass without a cursor can neither read nor write. rows() and rowsWhere() return rows
 * laid out by the cursor's field indexes, which slot() and holds() look up. write() locks the
 * rows, groups the locked ones by equal values and updates each group together, while rows it
 * can't lock go one by one through the work cursor.
 */
#include "RowSetPass.h"

#include "engine/ColumnValues.h"
#include "engine/Connection.h"
#include "engine/CursorStatements.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "shared/TtvnDBISAMTable.h"

#include <algorithm>
#include <limits>

namespace Posting {

namespace {

// Hooks that only the work cursor's own posts run.
bool runsHooks(const Engine::DataSet &work)
{
    // A flag counts only together with at least one of its two handlers. A dataset of another
    // class has no such hooks and gives false.
    const auto *table = dynamic_cast<const TtvnDBISAMTable *>(&work);
    return table
           && ((table->Email && (table->EmailBeforePost || table->EmailAfterPost))
               || (table->Audit && (table->AuditBeforePost || table->AuditAfterPost)));
}

// Returns null for a dataset that isn't an engine table, has no database or runs post hooks, since
// the grouped updates never post through the work cursor and would skip those hooks. Otherwise the
// work cursor is opened if need be and stays open.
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
        // The marker keeps a null apart from an empty string, and the closing 0x1f keeps "ab", "c"
        // apart from "a", "bc".
        key += value.isNull() ? QChar(0x1) : QChar(0x2);
        key += value.toString();
        key += QChar(0x1f);
    }
    return key;
}

} // namespace

// m_table is built from m_cursor, so the class must declare m_cursor first. Without a cursor
// m_writer stays empty, and the reading and writing methods use both unchecked.
RowSetPass::RowSetPass(Engine::DataSet &work, const QStringList &read, const QStringList &written)
    : m_work(work)
    , m_read(read)
    , m_written(written)
    , m_cursor(narrowCursor(work, read))
    , m_table(m_cursor ? m_cursor->database() : nullptr, m_cursor ? m_cursor->tableName() : QString())
{
    if (!m_cursor)
        return;
    m_writer.emplace(*m_cursor, QStringList{QStringLiteral("Code")}, written);
    for (const QString &field : written) {
        Engine::Field *cursorField = m_cursor->fieldByName(field);
        m_writtenFields.append(cursorField);
        // The stored column's type decides how values are bound later; the cursor field's type
        // stands in where the table isn't stored or lacks the column.
        const Engine::ColumnDef *column = m_table.isStored() ? m_table.column(field) : nullptr;
        m_writtenTypes.append(column ? column->type : cursorField->dataType());
    }
}

RowSetPass::~RowSetPass() = default;

// An empty filter switches filtering off, so the whole table is returned. The filter stays set on
// the cursor until the next call.
QList<Engine::RowValues> RowSetPass::rows(const QString &filter)
{
    m_cursor->setFilter(filter);
    m_cursor->setFiltered(!filter.isEmpty());
    return m_cursor->rowsAt(1, std::numeric_limits<int>::max());
}

// Selects straight from the stored table, bypassing the cursor's filter, and puts each converted
// value at its field's index, so callers read these rows as they do those of rows(). Columns
// outside m_read stay invalid. "Code" has to be among the read fields, as the result is sorted by
// it.
QList<Engine::RowValues> RowSetPass::rowsWhere(const QList<Match> &where)
{
    QList<Engine::Field *> fields;
    for (const QString &name : std::as_const(m_read))
        fields.append(m_cursor->fieldByName(name));
    const int width = int(m_cursor->fieldCount());
    const int codeSlot = slot(QStringLiteral("Code"));
    QList<Engine::RowValues> rows;
    for (Associations::StoredTable::Row &stored : m_table.select(m_read, where, {}, true)) {
        Engine::RowValues row{{stored.key}, QList<QVariant>(width)};
        for (int i = 0; i < fields.size(); ++i)
            row.values[fields.at(i)->index()] = fields.at(i)->convert(stored.values.at(i));
        rows.append(std::move(row));
    }
    const auto byCode = [codeSlot](const Engine::RowValues &a, const Engine::RowValues &b) {
        return a.values.at(codeSlot).toLongLong() < b.values.at(codeSlot).toLongLong();
    };
    // SQLite reads a table in rowid order, mostly the codes' order already.
    if (!std::is_sorted(rows.cbegin(), rows.cend(), byCode))
        std::sort(rows.begin(), rows.end(), byCode);
    return rows;
}

int RowSetPass::slot(const QString &field) const
{
    return m_cursor->fieldByName(field)->index();
}

// "written" is a position in the list of written fields, not a column index. Both sides are
// converted to the field's type first, so a number given as text still matches the stored number.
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
    // Locking comes before the split below, which asks the writer row by row what it got.
    m_writer->lockAll(rows);
    QList<const Change *> locked, throughWork;
    for (const Change &change : changes)
        (m_writer->isLocked(change.row) ? locked : throughWork).append(&change);
    for (const auto &[values, codes] : byValues(locked))
        writeTogether(values, codes);
    // The grouped statements go past the cursor, so it has to be reread, and the table's name is
    // announced as written.
    if (!locked.isEmpty()) {
        m_cursor->refresh();
        TtvnDBISAMTable::tellWritten(m_cursor->tableName());
    }
    for (const Change *change : std::as_const(throughWork))
        writeThroughWork(*change);
    // An edit still open on the work cursor is left alone; its rows are then not reread here.
    if (m_work.isActive() && !m_work.isEditing())
        m_work.refresh();
}

// On SQLite the rows are written by their rowids, their identities: one seek a row, where the
// Code index would take two.
bool RowSetPass::byRowId() const
{
    return m_table.database()->backend() == Engine::Backend::SQLite;
}

// Groups keep the order in which their values first appear: codes 1 to 4 with values A, B, A, A
// give A with 1, 3, 4 and B with 2. The keys are row ids on SQLite and codes elsewhere, so a
// change must carry both.
QList<QPair<QVariantList, QList<qint64>>> RowSetPass::byValues(const QList<const Change *> &changes) const
{
    QList<QPair<QVariantList, QList<qint64>>> groups;
    QHash<QString, int> groupOf;
    const bool rowIds = byRowId();
    int last = -1;
    const Change *previous = nullptr;
    for (const Change *change : changes) {
        // Most rows take the values of the row before, often the very same list: their group is
        // found without converting them or making the key.
        const bool sameList = previous && change->values.constData() == previous->values.constData()
                              && change->values.size() == previous->values.size();
        if (!sameList) {
            QVariantList values;
            for (int i = 0; i < m_writtenFields.size(); ++i)
                values << m_writtenFields.at(i)->convert(change->values.value(i));
            if (last < 0 || groups.at(last).first != values) {
                const QString key = valuesKey(values);
                // An unknown key yields the current group count, which is the index the new group
                // gets when appended.
                last = groupOf.value(key, int(groups.size()));
                if (last == groups.size()) {
                    groupOf.insert(key, last);
                    groups.append({values, {}});
                }
            }
        }
        previous = change;
        groups[last].second.append(rowIds ? change->row.rowId.toLongLong() : change->code);
    }
    return groups;
}

// Writes one set of values to all the keys in batches: 1200 keys take three statements, of 500,
// 500 and 200.
void RowSetPass::writeTogether(const QVariantList &values, const QList<qint64> &keys)
{
    Engine::Database &database = *m_table.database();
    database.connectionObject()->aboutToWrite();
    QVariantList parameters;
    for (int i = 0; i < values.size(); ++i)
        parameters << Engine::ColumnValues::toColumn(m_writtenTypes.at(i), values.at(i), database.backend());
    const qsizetype written = parameters.size();
    Engine::CursorStatements &statements = m_table.statements();
    for (qsizetype from = 0; from < keys.size(); from += KeysAStatement) {
        const int count = int(qMin<qsizetype>(KeysAStatement, keys.size() - from));
        // Cuts off the previous batch's keys but keeps the column values, which the statement's
        // SET part takes first.
        parameters.resize(written);
        for (int i = 0; i < count; ++i)
            parameters.append(qlonglong(keys.at(from + i)));
        statements.exec(update(count), parameters);
        statements.finish();
    }
}

// UPDATE ... SET the written columns WHERE rowid or Code IN (keys placeholders), in the stored
// spellings.
const QString &RowSetPass::update(int keys)
{
    // Texts are kept by key count, so full batches share one and only a shorter last batch needs
    // another. Two columns and three keys give SET a = ?, b = ? and IN (?, ?, ?), five parameters
    // in that order.
    auto found = m_updates.constFind(keys);
    if (found != m_updates.constEnd())
        return *found;
    QStringList assignments;
    for (const QString &field : std::as_const(m_written))
        assignments << m_table.columnSql(field) + QStringLiteral(" = ?");
    const QStringList placeholders(keys, QStringLiteral("?"));
    return *m_updates.insert(keys, QStringLiteral("UPDATE %1 SET %2 WHERE %3 IN (%4)")
                                       .arg(m_table.tableSql(), assignments.join(QStringLiteral(", ")),
                                            byRowId() ? QStringLiteral("rowid") : m_table.columnSql(QStringLiteral("Code")),
                                            placeholders.join(u',')));
}

// Edits and posts the row on the work cursor itself, which moves its position. A code that can't
// be located is skipped silently.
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
