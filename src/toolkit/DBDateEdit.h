#pragma once

#include "DataAware.h"

#include <QDateEdit>

#include <functional>
#include <vector>

class QCalendarWidget;

namespace Toolkit {

// Date edit of a date or timestamp field that can also hold no date: a null field shows an
// empty box, and Delete or Backspace over the whole text empties it again. The first key on an
// empty box starts from today, and so does the calendar, which changes the value only when a
// date is picked in it.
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

    // The calendar is made when the box is first pressed or typed into (a form holds dozens of
    // date boxes, and a calendar costs more to make than the rest of the box), or when asked
    // for here. Set-ups of the calendar given before then run once it is made.
    QCalendarWidget *calendarWidget() const;
    void whenCalendarMade(std::function<void(QCalendarWidget &)> setUp);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    void commit();
    void userChange();
    void calendarOpened();
    void calendarClosed();
    QCalendarWidget *madeCalendar();
    bool m_showing = false;
    bool m_calendarOpen = false;
    bool m_picked = false;
    QDate m_beforeCalendar;
    QCalendarWidget *m_calendar = nullptr;
    std::vector<std::function<void(QCalendarWidget &)>> m_calendarSetUps;
};

} // namespace Toolkit
