#pragma once

#include "DataAware.h"

#include <QComboBox>

namespace Toolkit {

// Drop-down list of fixed items. Each item is a display text with an optional stored value
// ("Male\tM"): the field holds the value, the box shows the text. An editable box also takes
// typed text, stored as typed.
class DBComboBox : public QComboBox, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    // Items as "text" or "text<TAB>value".
    void setItemList(const QStringList &items);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    void commitIndex(int index);
    void commitText();
    bool m_showing = false;
};

} // namespace Toolkit
