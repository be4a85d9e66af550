#pragma once

#include "DataAware.h"

#include <QSpinBox>

namespace Toolkit {

// Whole-number spin edit of an integer field; a null field shows the minimum as empty.
class DBSpinEdit : public QSpinBox, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBSpinEdit(QWidget *parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    void commit();
    bool m_showing = false;
};

} // namespace Toolkit
