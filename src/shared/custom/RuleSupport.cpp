/*
 * Gives the record rules their common dataset steps: resolving field names before a read, opening
 * an edit only if none is open, and swapping a filter for the length of a scope. ScopedFilter
 * saves the filter's text and on/off state before it changes either, and both its failed
 * constructor and its destructor put them back through restore.
 */
#include "RuleSupport.h"

#include "engine/DataSet.h"

namespace RuleSupport {

QList<Engine::Field *> requireFields(const Engine::DataSet &dataSet, const QStringList &names)
{
    QList<Engine::Field *> fields;
    fields.reserve(names.size());
    for (const QString &name : names)
        fields << dataSet.fieldByName(name);
    return fields;
}

QList<QVariantList> readRows(const Engine::DataSet &dataSet, const QStringList &names)
{
    return dataSet.columnValues(requireFields(dataSet, names));
}

bool beginEdit(Engine::DataSet &dataSet)
{
    if (dataSet.isEditing())
        return false;
    dataSet.edit();
    return true;
}

void openOrRefresh(Engine::DataSet &dataSet)
{
    if (dataSet.isActive())
        dataSet.refresh();
    else
        dataSet.open();
}

QString codeText(const QVariant &value)
{
    return QString::number(value.toLongLong());
}

ScopedFilter::ScopedFilter(Engine::DataSet &dataSet, const QString &filter)
    : m_dataSet(dataSet)
    , m_previousText(dataSet.filter())
    , m_previousFiltered(dataSet.isFiltered())
{
    try {
        dataSet.setFilter(filter);
        dataSet.setFiltered(true);
    } catch (...) {
        // A destructor does not run for an object whose constructor threw, so the saved filter
        // goes back here.
        restore();
        throw;
    }
}

ScopedFilter::~ScopedFilter()
{
    restore();
}

void ScopedFilter::restore() noexcept
{
    try {
        if (m_previousFiltered) {
            m_dataSet.setFilter(m_previousText);
            m_dataSet.setFiltered(true);
        } else {
            // Off first, so the old text is put back while no selection is on.
            m_dataSet.setFiltered(false);
            m_dataSet.setFilter(m_previousText);
        }
    } catch (...) {
        // The previous filter parsed before, so only re-reading the rows can fail here; the
        // selection is then left off rather than an exception escaping a destructor.
        try {
            m_dataSet.setFiltered(false);
        } catch (...) {
        }
    }
}

} // namespace RuleSupport
