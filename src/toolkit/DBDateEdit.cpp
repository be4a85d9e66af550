/*
 * Edits a date field as text, with a calendar made on demand. The field reaches the box through
 * the link's refresh and showValue; typing, overwriting and calendar picks mark the link modified,
 * and commit parses the text and writes it on Enter, on focus loss or at the link's request.
 * Without that mark commit does nothing, so each path that changes the text for the user has to
 * set it. Parsing and display both use the short-date format.
 */
#include "DBDateEdit.h"

#include "FieldCaption.h"
#include "StyleIcons.h"
#include "TypedDate.h"

#include "engine/Types.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace Toolkit {

DBDateEdit::DBDateEdit(QWidget *parent)
    : QLineEdit(parent)
    , DataAware(this)
{
    QAction *dropDown = addAction(standardIcon(*style(), QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    dropDown->setObjectName(QStringLiteral("calendarButton"));
    connect(dropDown, &QAction::triggered, this, &DBDateEdit::showCalendar);
    connect(m_link, &FieldDataLink::refresh, this, &DBDateEdit::showValue);
    connect(m_link, &FieldDataLink::editableChanged, this, [this](bool editable) { setReadOnly(!editable); });
    connect(m_link, &FieldDataLink::updateRecordRequested, this, &DBDateEdit::commit);
    m_link->editOnTyping(this, [this] { showValue(); });
    setReadOnly(true);
}

QCalendarWidget *DBDateEdit::calendarWidget() const
{
    // The getter is const but may build the calendar on its first call, hence the cast.
    return const_cast<DBDateEdit *>(this)->madeCalendar();
}

QCalendarWidget *DBDateEdit::madeCalendar()
{
    if (m_calendar)
        return m_calendar;
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    layout->addWidget(m_calendar);
    m_popup->installEventFilter(this);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DBDateEdit::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &DBDateEdit::pick);
    // The list is emptied before the set-ups run, so each runs once. m_calendar is already set by
    // then, so a set-up that asks for the calendar gets this one.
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

void DBDateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    QCalendarWidget *calendar = madeCalendar();
    // The start day comes from the box's text, so a date typed but not yet stored counts.
    const QDate shown = selectedDate();
    calendar->setSelectedDate(shown.isValid() ? shown : Clock::today());
    m_popup->adjustSize();
    QPoint place = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // The calendar drops below the box and flips above it when it would pass the screen's
        // bottom. With the box's top at 1000, a height of 24, a calendar of 200 and a bottom of
        // 1079, 1224 is too low, so it goes to 800.
        if (place.y() + m_popup->height() > room.bottom())
            place.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // The inner qMax keeps the upper bound from falling below the lower one when the calendar
        // is wider than the screen, as qBound needs ordered bounds.
        place.setX(qBound(room.left(), place.x(), qMax(room.left(), room.right() - m_popup->width())));
    }
    m_popup->move(place);
    m_popup->show();
    calendar->setFocus();
}

void DBDateEdit::pick(const QDate &date)
{
    // The calendar is hidden before the box takes the focus back, because focusOutEvent does not
    // commit while it is visible.
    if (m_popup)
        m_popup->hide();
    setFocus();
    if (!m_link->edit()) {
        showValue();
        return;
    }
    setSelectedDate(date);
    // setText does not count as typing, so the mark is set by hand; without it commit would return
    // before writing the picked day.
    m_link->setModified(true);
    commit();
}

bool DBDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Escape on the calendar closes it without a pick, whichever of its parts has the focus.
    if (watched == m_popup && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        m_popup->hide();
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

QDate DBDateEdit::selectedDate() const
{
    // Text that is no date and empty text both come out as an invalid QDate here; commit tells
    // them apart.
    return typedDate(text(), Engine::dateFormats().shortDate, Clock::today()).value_or(QDate());
}

void DBDateEdit::setSelectedDate(const QDate &value)
{
    setText(value.isValid() ? value.toString(Engine::dateFormats().shortDate) : QString());
}

void DBDateEdit::showValue()
{
    Engine::Field *field = m_link->field();
    setSelectedDate(field && m_link->value().isValid() ? field->asDate() : QDate());
    setReadOnly(!m_link->canModify());
}

bool DBDateEdit::commit()
{
    if (!m_link->isModified())
        return true;
    const std::optional<QDate> typed = typedDate(text(), Engine::dateFormats().shortDate, Clock::today());
    if (!typed) {
        const Engine::Field *field = m_link->field();
        // The refused text is copied first because showValue replaces it, and the message quotes
        // it.
        const QString rejected = text().trimmed();
        showValue();
        // The mark is cleared before the dialog opens: if the dialog takes the focus, the commit
        // on focus loss then finds nothing to do and no second message follows.
        m_link->setModified(false);
        DialogRequest request;
        request.kind = DialogKind::Error;
        request.caption = QStringLiteral("Invalid Date");
        request.lines = {QStringLiteral("'%1' is not a valid date for %2").arg(rejected, field ? fieldCaption(*field) : nameInWords(dataField())),
                         QStringLiteral("Enter the date as %1").arg(Engine::dateFormats().shortDate)};
        request.text = request.lines.join(QLatin1Char('\n'));
        UiServices::instance().showDialog(request);
        return false;
    }
    // An invalid date inside a filled optional means the box was emptied, and is written as null.
    return m_link->write(typed->isValid() ? QVariant(*typed) : QVariant());
}

void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool dropKey = event->key() == Qt::Key_F4
        || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (dropKey && !isReadOnly()) {
        showCalendar();
        return;
    }
    // Escape is taken only while there is typing to undo; otherwise it goes on to the base class.
    if (event->key() == Qt::Key_Escape && m_link->isModified()) {
        showValue();
        m_link->setModified(false);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        commit();
    if (!isReadOnly() && overwrite(event->text()))
        return;
    QLineEdit::keyPressEvent(event);
}

namespace {

// Text laid out as the short-date format lays a date out: digits where it has letters.
bool hasDateShape(const QString &text)
{
    const QString &format = Engine::dateFormats().shortDate;
    // With the format "dd/MM/yyyy", "05/11/2024" fits but "5/11/2024" is too short. A month shown
    // as letters, as in "05-Nov-2024", does not fit either, and typing there inserts as usual.
    if (text.size() != format.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (format.at(i).isLetter() ? !text.at(i).isDigit() : text.at(i) != format.at(i))
            return false;
    return true;
}

} // namespace

// Typing inside a whole date shown (after Home, or a click into it) overwrites it as a date mask
// does: a digit takes the place of the next digit, a separator steps over a separator.
bool DBDateEdit::overwrite(const QString &typed)
{
    if (typed.size() != 1 || hasSelectedText() || !hasDateShape(text()))
        return false;
    const QChar c = typed.front();
    const QString shown = text();
    qsizetype at = cursorPosition();
    if (!c.isDigit()) {
        const bool separator = c == u'/' || c == u'-' || c == u'.' || c == u' ';
        // Any of the four separator keys steps over whatever separator is shown, so "." passes a
        // "/". In front of a digit the key is left to the line edit.
        if (!separator || at >= shown.size() || shown.at(at).isDigit())
            return false;
        setCursorPosition(int(at + 1));
        return true;
    }
    // In "05/11/2024" with the cursor at 2, typing 3 skips the slash and replaces the digit at 3,
    // giving "05/31/2024".
    while (at < shown.size() && !shown.at(at).isDigit())
        ++at;
    if (at >= shown.size())
        return false;
    // When the record cannot be edited the key is swallowed: returning false would let the line
    // edit insert it.
    if (!m_link->edit())
        return true;
    // With one digit selected, insert replaces it, so the text keeps its length and shape for the
    // next key.
    setSelection(int(at), 1);
    insert(typed);
    m_link->setModified(true);
    return true;
}

void DBDateEdit::focusOutEvent(QFocusEvent *event)
{
    // The calendar takes the focus while it is open; the box's text is decided by its pick.
    if (event->reason() != Qt::PopupFocusReason && !(m_popup && m_popup->isVisible()))
        commit();
    QLineEdit::focusOutEvent(event);
}

} // namespace Toolkit
