#pragma once

#include "DataAware.h"

#include <QLabel>

namespace Toolkit {

// Read-only text of a field (the data-aware text label).
class DBLabel : public QLabel, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBLabel(QWidget *parent = nullptr);

private:
    void showValue();
};

} // namespace Toolkit
