#pragma once

#include "DataAware.h"

#include <QLineEdit>

namespace Toolkit {

// One-line text edit of a field. The typed text goes into the field when the edit loses the
// focus, on Return, or when the record is posted through the data source; Escape shows the
// stored value again.
class DBLineEdit : public QLineEdit, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBLineEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    void commit();
};

} // namespace Toolkit
