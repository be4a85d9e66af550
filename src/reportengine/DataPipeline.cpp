/*
 * Walks a dataset once for a report, passing over the records that fail the search criteria. The
 * constructor does the preparation: it opens the dataset if needed, indexes its fields, checks the
 * criteria and notes the current row. After that the caller runs first(), then read() and next()
 * until atEnd(). The dataset's own cursor is the position of the pass, so nothing else should move
 * it meanwhile; the destructor puts it back.
 */
#include "DataPipeline.h"

#include "ReportError.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"

namespace ReportEngine {

DataPipeline::DataPipeline(const QString &name, Engine::DataSet *dataSet, const QList<SearchCriterion> &criteria)
    : m_name(name)
    , m_dataSet(dataSet)
{
    if (!m_dataSet->isActive())
        m_dataSet->open();
    for (int i = 0; i < m_dataSet->fieldCount(); ++i)
        m_fieldIndex.insert(m_dataSet->field(i)->fieldName().toUpper(), i);
    for (const SearchCriterion &criterion : criteria) {
        // A criterion without a pipeline name applies to whichever pipeline it is given to, so its
        // field must exist there too.
        if (criterion.pipeline.compare(name, Qt::CaseInsensitive) != 0 && !criterion.pipeline.isEmpty())
            continue;
        const int index = fieldIndex(criterion.field);
        if (index < 0)
            throw ReportError(QStringLiteral("The search field \"%1\" is not in pipeline \"%2\"").arg(criterion.field, name));
        if (criterion.mandatory && !criterion.isActive())
            throw ReportError(QStringLiteral("A value is required for the search on \"%1\" of pipeline \"%2\"")
                                  .arg(criterion.field, name));
        // Inactive optional criteria are dropped here, and the field index is kept so that
        // passes() need not look up names for every record.
        if (criterion.isActive())
            m_criteria.append({criterion, index});
    }
    if (!m_dataSet->isEmpty())
        m_startRow = m_dataSet->bookmark().rowId;
    // Comes last because the destructor does not run when a constructor throws; a criterion
    // refused above would otherwise leave the controls disabled.
    m_dataSet->disableControls();
    m_controlsDisabled = true;
}

DataPipeline::~DataPipeline()
{
    // The exception is caught because one leaving a destructor would end the program. The controls
    // are enabled only after the row is restored, so they show that row.
    try {
        const Engine::Bookmark start{m_startRow};
        if (start.isValid() && m_dataSet->bookmarkValid(start))
            m_dataSet->gotoBookmark(start);
    } catch (const Engine::EngineError &) {
        // The row went away meanwhile: the dataset stays where the pass left it.
    }
    if (m_controlsDisabled)
        m_dataSet->enableControls();
}

int DataPipeline::fieldIndex(const QString &field) const
{
    return m_fieldIndex.value(field.toUpper(), -1);
}

void DataPipeline::first()
{
    m_recordNumber = 0;
    m_dataSet->first();
    skipExcluded();
}

void DataPipeline::next()
{
    m_dataSet->next();
    skipExcluded();
}

bool DataPipeline::atEnd() const
{
    return m_dataSet->eof();
}

// Criteria are joined by "and"; with none active every record passes.
bool DataPipeline::passes() const
{
    for (const ActiveCriterion &active : m_criteria) {
        if (!active.criterion.matches(m_dataSet->field(active.fieldIndex)->value()))
            return false;
    }
    return true;
}

void DataPipeline::skipExcluded()
{
    while (!m_dataSet->eof() && !passes())
        m_dataSet->next();
    // Counts only records the pass stops on. If just rows 2 and 5 pass, they are numbered 1 and 2,
    // and reaching the end adds nothing.
    if (!m_dataSet->eof())
        ++m_recordNumber;
}

RecordSnapshot DataPipeline::read() const
{
    RecordSnapshot snapshot;
    snapshot.recordNumber = m_recordNumber;
    const int count = m_dataSet->fieldCount();
    snapshot.values.reserve(count);
    // Values are in field order, so the number from fieldIndex() is also the position in the
    // snapshot.
    for (int i = 0; i < count; ++i)
        snapshot.values.append(m_dataSet->field(i)->value());
    return snapshot;
}

int DataPipeline::expectedCount() const
{
    return m_dataSet->recordCount();
}

} // namespace ReportEngine
