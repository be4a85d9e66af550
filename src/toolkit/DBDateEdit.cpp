#include "DBDateEdit.h"

#include "engine/Types.h"
#include "platform/Clock.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <utility>

namespace Toolkit {

namespace {
// The smallest date stands for "no date"; the special-value text shows it as empty.
const QDate NoDate(1752, 9, 14);
} // namespace

DBDateEdit::DBDateEdit(QWidget *parent)
    : QDateEdit(parent)
    , DataAware(this)
{
    setMinimumDate(NoDate);
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    setDisplayFormat(Engine::dateFormats().shortDate);
    setDate(NoDate);
    connect(m_link, &FieldDataLink::refresh, this, &DBDateEdit::showValue);
    connect(m_link, &FieldDataLink::editableChanged, this, [this](bool editable) { setReadOnly(!editable); });
    connect(m_link, &FieldDataLink::updateRecordRequested, this, &DBDateEdit::commit);
    connect(this, &QDateEdit::dateChanged, this, &DBDateEdit::userChange);
    connect(this, &QDateEdit::editingFinished, this, &DBDateEdit::commit);
}

QCalendarWidget *DBDateEdit::calendarWidget() const
{
    return const_cast<DBDateEdit *>(this)->madeCalendar();
}

QCalendarWidget *DBDateEdit::madeCalendar()
{
    if (m_calendar)
        return m_calendar;
    m_calendar = QDateEdit::calendarWidget();
    // The calendar shows today on an empty box, but only a date the user picks is a change:
    // Escape or a click outside leaves the value as it was.
    m_calendar->window()->installEventFilter(this);
    connect(m_calendar, &QCalendarWidget::clicked, this, [this] { m_picked = true; });
    connect(m_calendar, &QCalendarWidget::activated, this, [this] { m_picked = true; });
    for (const auto &setUp : std::exchange(m_calendarSetUps, {}))
        setUp(*m_calendar);
    return m_calendar;
}

void DBDateEdit::whenCalendarMade(std::function<void(QCalendarWidget &)> setUp)
{
    if (m_calendar)
        setUp(*m_calendar);
    else
        m_calendarSetUps.push_back(std::move(setUp));
}

bool DBDateEdit::event(QEvent *event)
{
    // The box opens its calendar from a press or a key; it must be set up by then.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        madeCalendar();
        break;
    default:
        break;
    }
    return QDateEdit::event(event);
}

QDate DBDateEdit::selectedDate() const
{
    return isEmptyDate() ? QDate() : date();
}

void DBDateEdit::setSelectedDate(const QDate &value)
{
    setDate(value.isValid() ? value : NoDate);
}

void DBDateEdit::showValue()
{
    m_showing = true;
    Engine::Field *field = m_link->field();
    setSelectedDate(field && m_link->value().isValid() ? field->asDate() : QDate());
    setReadOnly(!m_link->canModify());
    m_showing = false;
}

void DBDateEdit::userChange()
{
    if (m_showing || m_calendarOpen)
        return;
    if (!m_link->edit()) {
        showValue();
        return;
    }
    m_link->setModified(true);
}

void DBDateEdit::commit()
{
    if (!m_link->isModified())
        return;
    const QDate value = selectedDate();
    m_link->write(value.isValid() ? QVariant(value) : QVariant());
}

void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    const bool clearing = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (clearing && (lineEdit()->selectedText() == lineEdit()->text() || isEmptyDate())) {
        setSelectedDate(QDate());
        return;
    }
    if (isEmptyDate() && !event->text().isEmpty() && event->text().at(0).isDigit()) {
        setSelectedDate(Clock::today());
        selectAll();
    }
    QDateEdit::keyPressEvent(event);
}

bool DBDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (m_calendar && watched == m_calendar->window()) {
        if (event->type() == QEvent::Show)
            calendarOpened();
        else if (event->type() == QEvent::Hide && m_calendarOpen)
            // The pick's own signal arrives after the calendar has closed.
            QTimer::singleShot(0, this, &DBDateEdit::calendarClosed);
    }
    return QDateEdit::eventFilter(watched, event);
}

void DBDateEdit::calendarOpened()
{
    m_calendarOpen = true;
    m_picked = false;
    m_beforeCalendar = date();
    if (isEmptyDate() && !isReadOnly()) {
        m_showing = true;
        setSelectedDate(Clock::today());
        calendarWidget()->setSelectedDate(Clock::today());
        m_showing = false;
    }
}

void DBDateEdit::calendarClosed()
{
    m_calendarOpen = false;
    if (m_picked && !isReadOnly()) {
        userChange();
        return;
    }
    m_showing = true;
    setDate(m_beforeCalendar);
    m_showing = false;
}

void DBDateEdit::focusOutEvent(QFocusEvent *event)
{
    commit();
    QDateEdit::focusOutEvent(event);
}

} // namespace Toolkit
