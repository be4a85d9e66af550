#pragma once

#include "DataSource.h"
#include "FieldDataLink.h"

namespace Toolkit {

// The data source and field of a data-aware control. Each control derives from its Qt widget
// and from this, publishes dataSource (read-only) and dataField as properties (the form helpers find bound
// controls by them) and reacts to its link's signals.
class DataAware
{
public:
    DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    QString dataField() const { return m_link->fieldName(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    void bind(DataSource *source, const QString &fieldName) { m_link->bind(source, fieldName); }
    FieldDataLink *dataLink() const { return m_link; }
    // For the dataSource property.
    QObject *dataSourceObject() const { return dataSource(); }

protected:
    explicit DataAware(QObject *owner)
        : m_link(new FieldDataLink(owner))
    {
    }
    ~DataAware() = default;

    FieldDataLink *m_link;
};

} // namespace Toolkit

