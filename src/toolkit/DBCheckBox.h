#pragma once

#include "DataAware.h"

#include <QCheckBox>

#include <functional>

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

    // Asked when the user toggles the box (left button or Space), before its field changes, with
    // the value it would take: Write lets the box write it, Handled means the hook wrote what it
    // wanted itself, Refuse leaves the field as it was.
    enum class Toggle { Write, Handled, Refuse };
    using BeforeToggle = std::function<Toggle(bool newValue)>;
    void setBeforeToggle(BeforeToggle hook) { m_beforeToggle = std::move(hook); }

protected:
    void nextCheckState() override;

private:
    void showValue();
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    BeforeToggle m_beforeToggle;
};

} // namespace Toolkit
