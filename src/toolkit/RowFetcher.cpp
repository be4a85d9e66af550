#include "RowFetcher.h"

#include <QSet>

namespace Toolkit {

namespace {

QSet<const Engine::DataSet *> &fetching()
{
    static QSet<const Engine::DataSet *> sets;
    return sets;
}

// Holds the scroll events and the controls of a dataset while the fetcher steps over it and
// puts the cursor back on its record, also when a read fails.
class QuietVisit
{
public:
    explicit QuietVisit(Engine::DataSet &dataSet)
        : m_dataSet(dataSet)
        , m_bookmark(dataSet.isEmpty() ? Engine::Bookmark() : dataSet.bookmark())
        , m_beforeScroll(std::exchange(dataSet.beforeScroll, nullptr))
        , m_afterScroll(std::exchange(dataSet.afterScroll, nullptr))
    {
        fetching().insert(&m_dataSet);
        m_dataSet.disableControls();
    }
    ~QuietVisit()
    {
        try {
            if (m_bookmark.isValid() && m_dataSet.bookmarkValid(m_bookmark))
                m_dataSet.gotoBookmark(m_bookmark);
        } catch (...) {
            // The row went away meanwhile; the cursor stays where the reading left it.
        }
        m_dataSet.enableControls();
        m_dataSet.beforeScroll = std::move(m_beforeScroll);
        m_dataSet.afterScroll = std::move(m_afterScroll);
        fetching().remove(&m_dataSet);
    }

private:
    Engine::DataSet &m_dataSet;
    Engine::Bookmark m_bookmark;
    Engine::DataSet::Event m_beforeScroll;
    Engine::DataSet::Event m_afterScroll;
};

} // namespace

RowFetcher::RowFetcher(Engine::DataSet *dataSet)
    : m_dataSet(dataSet)
{
}

void RowFetcher::setDataSet(Engine::DataSet *dataSet)
{
    m_dataSet = dataSet;
    invalidate();
}

bool RowFetcher::isFetching(const Engine::DataSet *dataSet)
{
    return fetching().contains(dataSet);
}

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
    if (m_dataSet->isEditing() || isFetching(m_dataSet))
        return false;
    // With its controls disabled the cursor is someone else's to walk: a repaint waits.
    if (m_dataSet->controlsDisabled() && !whileControlsDisabled)
        return false;
    ++m_pageReads;
    QuietVisit visit(*m_dataSet);
    m_dataSet->setRecNo(first + 1);
    if (m_dataSet->isEmpty())
        return false;
    for (int i = 0; i < m_pageSize && !m_dataSet->eof(); ++i) {
        m_rows[first + i] = Row{m_dataSet->bookmark(), currentValues()};
        m_dataSet->next();
    }
    return true;
}

const RowFetcher::Row *RowFetcher::row(int row)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    auto found = m_rows.find(row);
    if (found != m_rows.end())
        return &found->second;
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
    if (current < 0)
        current = m_dataSet->recNo() - 1;
    auto found = m_rows.find(current);
    if (found != m_rows.end())
        found->second.values = currentValues();
}

} // namespace Toolkit
