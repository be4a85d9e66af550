#pragma once

#include "DataAware.h"

#include <QCheckBox>

namespace Toolkit {

// Check box of a field: a Boolean field, or a text field holding valueChecked or
// valueUnchecked ("T"/"F", "Y"/"N" ...). A click writes at once.
class DBCheckBox : public QCheckBox, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString valueChecked READ valueChecked WRITE setValueChecked)
    Q_PROPERTY(QString valueUnchecked READ valueUnchecked WRITE setValueUnchecked)
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    explicit DBCheckBox(const QString &text, QWidget *parent = nullptr);

    const QString &valueChecked() const { return m_valueChecked; }
    void setValueChecked(const QString &value) { m_valueChecked = value; }
    const QString &valueUnchecked() const { return m_valueUnchecked; }
    void setValueUnchecked(const QString &value) { m_valueUnchecked = value; }

protected:
    void nextCheckState() override;

private:
    void showValue();
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
};

} // namespace Toolkit
