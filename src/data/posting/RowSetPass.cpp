#include "RowSetPass.h"

#include "engine/Field.h"
#include "engine/Table.h"
#include "shared/TtvnDBISAMTable.h"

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
    auto narrow = std::make_unique<Engine::Table>();
    narrow->setDatabase(table->database());
    narrow->setTableName(table->tableName());
    for (const QString &name : fields) {
        const Engine::Field *field = work.fieldByName(name);
        narrow->addField(field->fieldName(), field->dataType(), field->size());
    }
    narrow->open();
    return narrow;
}

} // namespace

RowSetPass::RowSetPass(Engine::DataSet &work, const QStringList &read, const QStringList &written)
    : m_work(work)
    , m_written(written)
    , m_cursor(narrowCursor(work, read))
{
    if (m_cursor)
        m_writer.emplace(*m_cursor, QStringList{QStringLiteral("Code")}, written);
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
    const Engine::Field *field = m_cursor->fieldByName(m_written.at(written));
    return field->convert(row.values.value(field->index())) == field->convert(value);
}

QVariant RowSetPass::stored(int written, const QVariant &value) const
{
    return m_cursor->fieldByName(m_written.at(written))->convert(value);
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
    QList<const Change *> throughWork;
    for (const Change &change : changes)
        if (!m_writer->isLocked(change.row) || !m_writer->write({change.code}, change.values))
            throughWork.append(&change);
    m_writer->finish();
    for (const Change *change : std::as_const(throughWork))
        writeThroughWork(*change);
    if (m_work.isActive() && !m_work.isEditing())
        m_work.refresh();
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
