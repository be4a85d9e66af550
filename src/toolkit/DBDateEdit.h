#pragma once

#include "DataAware.h"

#include <QDateEdit>

namespace Toolkit {

// Date edit of a date or timestamp field that can also hold no date: a null field shows an
// empty box, and Delete or Backspace over the whole text empties it again. The first key or
// the calendar on an empty box starts from today.
class DBDateEdit : public QDateEdit, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBDateEdit(QWidget *parent = nullptr);

    // The shown date; invalid when the box is empty.
    QDate selectedDate() const;
    void setSelectedDate(const QDate &date);
    bool isEmptyDate() const { return date() == minimumDate(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    void commit();
    void userChange();
    bool m_showing = false;
};

} // namespace Toolkit
