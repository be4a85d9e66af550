#pragma once

#include "DataAware.h"

#include <QLineEdit>

#include <functional>
#include <vector>

class QCalendarWidget;
class QFrame;

namespace Toolkit {

// Date box of a date or timestamp field. The date is typed as text in the short-date format, in
// whatever way a person writes it (see typedDate), and stored when the box is left, Enter is
// pressed or the record is posted; text that is no date is refused with the field named and the
// stored value shown again. Empty text stores no date. The calendar (the button at the right,
// F4 or Alt+Down) starts from the shown day, or today on an empty box; a click or Enter stores
// its day, Escape or a click outside leaves the box as it was.
class DBDateEdit : public QLineEdit, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBDateEdit(QWidget *parent = nullptr);

    // The shown date; invalid when the box is empty or holds no date.
    QDate selectedDate() const;
    void setSelectedDate(const QDate &date);
    bool isEmptyDate() const { return text().trimmed().isEmpty(); }

    // The calendar is made when it first drops down (a form holds dozens of date boxes, and a
    // calendar costs more to make than the rest of the box), or when asked for here. Set-ups of
    // the calendar given before then run once it is made.
    QCalendarWidget *calendarWidget() const;
    void whenCalendarMade(std::function<void(QCalendarWidget &)> setUp);
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showValue();
    bool commit();
    void pick(const QDate &date);
    bool overwrite(const QString &typed);
    QCalendarWidget *madeCalendar();
    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    std::vector<std::function<void(QCalendarWidget &)>> m_calendarSetUps;
};

} // namespace Toolkit
