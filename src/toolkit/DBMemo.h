#pragma once

#include "DataAware.h"

#include <QPlainTextEdit>

namespace Toolkit {

// Plain text of a memo field, handed to the field when the memo loses the focus or the record
// is posted through the data source.
class DBMemo : public QPlainTextEdit, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBMemo(QWidget *parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    void commit();
    bool m_showing = false;
};

} // namespace Toolkit
