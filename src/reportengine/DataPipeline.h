#pragma once

#include "SearchCriterion.h"

#include <QHash>
#include <QList>
#include <QVariant>
#include <memory>

namespace Engine {
class DataSet;
}

namespace ReportEngine {

// The values of one record, read once so that a record stays readable after the dataset has
// moved on (the look-ahead that finds group breaks moves it).
struct RecordSnapshot
{
    QList<QVariant> values;
    int recordNumber = 0; // 1-based, counting the records that passed the criteria
};

// One forward pass over a dataset: from the first record to the end, skipping the records the
// auto-search criteria exclude. Field objects are read as they are (calculated and lookup
// fields included), in field order. While the pass runs the dataset's controls are disabled,
// and afterwards the dataset goes back to the record it was on, so a grid on it neither
// follows the report nor ends up on the last row.
class DataPipeline
{
public:
    // Throws ReportError for a criterion on a field the dataset lacks or a mandatory criterion
    // without a value.
    DataPipeline(const QString &name, Engine::DataSet *dataSet, const QList<SearchCriterion> &criteria);
    ~DataPipeline();
    DataPipeline(const DataPipeline &) = delete;
    DataPipeline &operator=(const DataPipeline &) = delete;

    const QString &name() const { return m_name; }
    Engine::DataSet *dataSet() const { return m_dataSet; }
    // -1 when the dataset has no such field (any case).
    int fieldIndex(const QString &field) const;

    void first();
    void next();
    bool atEnd() const;
    RecordSnapshot read() const;
    int expectedCount() const; // rows before the criteria; for progress only

private:
    void skipExcluded();
    bool passes() const;

    QString m_name;
    Engine::DataSet *m_dataSet;
    QHash<QString, int> m_fieldIndex; // key: upper-cased field name
    struct ActiveCriterion
    {
        SearchCriterion criterion;
        int fieldIndex;
    };
    QList<ActiveCriterion> m_criteria;
    int m_recordNumber = 0;
    QVariant m_startRow; // bookmark of the record the dataset was on
    bool m_controlsDisabled = false;
};

} // namespace ReportEngine
