/*
 * Caches rows of a dataset by 0-based number. The readers go through row(), which checks the range
 * with rowCount() and calls loadPage() for a row not yet held. Cached rows and the count stay as
 * read until invalidate(), apart from updateCurrent().
 */
#include "RowFetcher.h"

namespace Toolkit {

RowFetcher::RowFetcher(Engine::DataSet *dataSet)
    : m_dataSet(dataSet)
{
}

void RowFetcher::setDataSet(Engine::DataSet *dataSet)
{
    m_dataSet = dataSet;
    invalidate();
}

// -1 marks the count as not taken, since 0 is a real count. Pointers from values() dangle after
// this.
void RowFetcher::invalidate()
{
    m_count = -1;
    m_rows.clear();
}

int RowFetcher::rowCount()
{
    if (!m_dataSet || !m_dataSet->isActive())
        return 0;
    if (m_count < 0)
        m_count = m_dataSet->recordCount();
    return m_count;
}

QList<QVariant> RowFetcher::currentValues() const
{
    QList<QVariant> values;
    values.reserve(m_dataSet->fieldCount());
    for (int i = 0; i < m_dataSet->fieldCount(); ++i)
        values << m_dataSet->field(i)->value();
    return values;
}

bool RowFetcher::loadPage(int first, bool whileControlsDisabled)
{
    // With its controls disabled a rule is walking the cursor, and the rows may be half-way
    // through its change: a repaint waits.
    if (m_dataSet->controlsDisabled() && !whileControlsDisabled)
        return false;
    ++m_pageReads;
    // rowsAt() is given a 1-based position: with 64 rows a page, first 64 asks from 65 and fills
    // keys 64 to 127.
    QList<Engine::RowValues> rows = m_dataSet->rowsAt(first + 1, m_pageSize);
    // The iterator is the insertion hint, moved past each new row so that ascending keys need no
    // fresh search.
    auto at = m_rows.lower_bound(first);
    for (int i = 0; i < rows.size(); ++i) {
        Engine::RowValues &read = rows[i];
        at = std::next(m_rows.insert_or_assign(at, first + i, Row{std::move(read.bookmark), std::move(read.values)}));
    }
    return !rows.isEmpty();
}

const RowFetcher::Row *RowFetcher::row(int row)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    auto found = m_rows.find(row);
    if (found != m_rows.end())
        return &found->second;
    // Rounds down to the page start: row 130 with 64 a page loads from 128.
    if (!loadPage(row - row % m_pageSize, false))
        return nullptr;
    found = m_rows.find(row);
    return found == m_rows.end() ? nullptr : &found->second;
}

QVariant RowFetcher::value(int rowNumber, int fieldIndex)
{
    const Row *found = row(rowNumber);
    if (!found || fieldIndex < 0 || fieldIndex >= found->values.size())
        return {};
    return found->values.at(fieldIndex);
}

const QList<QVariant> *RowFetcher::values(int rowNumber)
{
    const Row *found = row(rowNumber);
    return found ? &found->values : nullptr;
}

Engine::Bookmark RowFetcher::bookmark(int rowNumber)
{
    const Row *found = row(rowNumber);
    return found ? found->bookmark : Engine::Bookmark();
}

void RowFetcher::fetchAll()
{
    const int count = rowCount();
    for (int first = 0; first < count; first += m_pageSize) {
        if (m_rows.find(first) == m_rows.end() && !loadPage(first, true))
            return;
    }
}

void RowFetcher::updateCurrent(int current)
{
    if (!m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty())
        return;
    // recNo() counts from 1, the cache from 0.
    if (current < 0)
        current = m_dataSet->recNo() - 1;
    // A row not in the cache is left out; its page is read when asked for.
    auto found = m_rows.find(current);
    if (found != m_rows.end())
        found->second.values = currentValues();
}

} // namespace Toolkit
