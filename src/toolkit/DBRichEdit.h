#pragma once

#include "DataAware.h"

#include <QTextEdit>

namespace Toolkit {

// Rich-text memo: the field holds RTF (or plain text, shown as it is). The edit shows the
// document with its fonts, colours, styles, indents and bullets, and an edit is stored back as
// RTF with them.
class DBRichEdit : public QTextEdit, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBRichEdit(QWidget *parent = nullptr);

    // Shows a document without a field (the conditions-of-use window).
    void setRtfText(const QString &text);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    void commit();
    bool m_showing = false;
};

} // namespace Toolkit
