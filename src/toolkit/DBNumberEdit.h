#pragma once

#include "DataAware.h"

#include <QLineEdit>

class QDoubleValidator;
class QValidator;

namespace Toolkit {

// Number edit of a float, currency or integer field: takes digits, sign and decimal point
// only, an empty text stores null.
class DBNumberEdit : public QLineEdit, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBNumberEdit(QWidget *parent = nullptr);

    int decimals() const { return m_decimals; }
    void setDecimals(int decimals) { m_decimals = decimals; }

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    void commit();
    int m_decimals = -1; // -1: as the field gives them (currency 2, integers 0)
    QValidator *m_integerValidator;
    QDoubleValidator *m_decimalValidator;
};

} // namespace Toolkit
