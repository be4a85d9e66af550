#pragma once

#include "engine/DataSet.h"

#include <QList>
#include <QVariant>
#include <map>

namespace Toolkit {

// Reads rows of a dataset by position for the lists, a page at a time, and keeps the pages
// it read. Pages come from the dataset's rowsAt, which neither moves the cursor nor runs an
// event, so the other rows stay readable while one is edited or inserted; the caller takes the
// record being edited from the live fields. Rows are not read for painting while the dataset's
// controls are disabled (a rule is then walking the cursor itself).
class RowFetcher
{
public:
    explicit RowFetcher(Engine::DataSet *dataSet = nullptr);

    void setDataSet(Engine::DataSet *dataSet);
    Engine::DataSet *dataSet() const { return m_dataSet; }

    // Rows of the dataset (0 when closed), counted once until invalidate().
    int rowCount();
    // Value of a field (by field index) of the row (0-based) as last read; invalid when not
    // readable now. The caller takes the record being edited from the live fields.
    QVariant value(int row, int fieldIndex);
    // Every value of the row (by field index) as last read, for reading a whole row at once;
    // null when it is not readable now.
    const QList<QVariant> *values(int row);
    // The bookmark of a row; invalid when it is not readable now.
    Engine::Bookmark bookmark(int row);
    // Reads every row (grouping, summaries and lists need them all), also while the controls
    // are disabled.
    void fetchAll();

    // Forgets every page and the count.
    void invalidate();
    // Takes the current record's live values into its cached row (-1: the row of recNo()).
    void updateCurrent(int row = -1);

    int pageSize() const { return m_pageSize; }
    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }
    // How many times a page was read (for the tests and the benchmark).
    int pageReads() const { return m_pageReads; }

private:
    struct Row
    {
        Engine::Bookmark bookmark;
        QList<QVariant> values;
    };
    const Row *row(int row);
    bool loadPage(int first, bool whileControlsDisabled);
    QList<QVariant> currentValues() const;

    Engine::DataSet *m_dataSet = nullptr;
    int m_count = -1;
    int m_pageSize = 64;
    int m_pageReads = 0;
    std::map<int, Row> m_rows; // by row number
};

} // namespace Toolkit
