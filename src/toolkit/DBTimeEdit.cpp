/*
 * Edits a time field as free text. typedTime is the one parser: time(), commit and, through
 * time(), step read the box with it. Typing or stepping marks the link modified; commit then
 * stores the time, or puts the old value back and reports text it cannot read. Enter, loss of
 * focus and posting the record lead to commit.
 */
#include "DBTimeEdit.h"

#include "FieldCaption.h"
#include "engine/Field.h"
#include "platform/UiServices.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QWheelEvent>

namespace Toolkit {

DBTimeEdit::DBTimeEdit(QWidget *parent)
    : QLineEdit(parent)
    , DataAware(this)
{
    connect(m_link, &FieldDataLink::refresh, this, &DBTimeEdit::showValue);
    connect(m_link, &FieldDataLink::editableChanged, this, [this](bool editable) { setReadOnly(!editable); });
    connect(m_link, &FieldDataLink::updateRecordRequested, this, &DBTimeEdit::commit);
    m_link->editOnTyping(this, [this] { showValue(); });
    setReadOnly(true);
}

std::optional<QTime> DBTimeEdit::typedTime(const QString &text)
{
    const QString typed = text.trimmed().toLower();
    if (typed.isEmpty())
        return QTime();
    // Minutes may follow without a separator, seconds may not. For "930" the hour first takes 93,
    // the lone 0 fits nothing, and the match falls back to 9 and 30. "9" alone gives 9:00.
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{1,2})(?:[:.]?(\\d{2}))?(?:[:.](\\d{2}))?\\s*(am|pm|a|p)?$"));
    const QRegularExpressionMatch match = shape.match(typed);
    if (!match.hasMatch())
        return std::nullopt;
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.captured(3).toInt();
    const QString half = match.captured(4);
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // Noon and midnight need the remainder: 12 am gives 0, 12 pm gives 0 + 12 = 12, and 9 pm
        // gives 21.
        hour = hour % 12 + (half.startsWith(QLatin1Char('p')) ? 12 : 0);
    }
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QTime DBTimeEdit::time() const
{
    return typedTime(text()).value_or(QTime());
}

void DBTimeEdit::setTime(const QTime &value)
{
    setText(value.isValid() ? value.toString(m_displayFormat) : QString());
}

void DBTimeEdit::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    showValue();
}

void DBTimeEdit::showValue()
{
    Engine::Field *field = m_link->field();
    setTime(field && m_link->value().isValid() ? m_link->value().toTime() : QTime());
    setReadOnly(!m_link->canModify());
}

bool DBTimeEdit::commit()
{
    if (!m_link->isModified())
        return true;
    const std::optional<QTime> typed = typedTime(text());
    if (!typed) {
        const Engine::Field *field = m_link->field();
        // Copied before showValue replaces the text the message quotes.
        const QString rejected = text().trimmed();
        showValue();
        // Cleared before the dialog opens, so that a loss of focus to it finds nothing to commit
        // and does not report the same text again.
        m_link->setModified(false);
        DialogRequest request;
        request.kind = DialogKind::Error;
        request.caption = QStringLiteral("Invalid Time");
        request.lines = {QStringLiteral("'%1' is not a valid time for %2")
                             .arg(rejected, field ? fieldCaption(*field) : nameInWords(dataField())),
                         QStringLiteral("Enter the time as 9:30 AM or 21:30")};
        request.text = request.lines.join(QLatin1Char('\n'));
        UiServices::instance().showDialog(request);
        return false;
    }
    return m_link->write(typed->isValid() ? QVariant(*typed) : QVariant());
}

void DBTimeEdit::step(int steps)
{
    if (isReadOnly() || !isEnabled() || !m_link->edit())
        return;
    const QTime shown = time();
    const int minutes = (shown.isValid() ? shown.hour() * 60 + shown.minute() : 0) + steps * m_stepMinutes;
    const int day = 24 * 60;
    // Wraps round midnight in both directions; the second remainder is for negative values. 23:58
    // plus 5 is 1443, which gives 0:03; 0:02 less 5 is -3, which gives 1437 or 23:57.
    const int wrapped = ((minutes % day) + day) % day;
    setTime(QTime(wrapped / 60, wrapped % 60));
    m_link->setModified(true);
}

void DBTimeEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        step(1);
        return;
    case Qt::Key_Down:
        step(-1);
        return;
    case Qt::Key_Escape:
        // Escape is used up here only when there is typing to take back; otherwise it goes on to
        // the base class.
        if (m_link->isModified()) {
            showValue();
            m_link->setModified(false);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commit();
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void DBTimeEdit::wheelEvent(QWheelEvent *event)
{
    // Without the focus the wheel is left to the base class, so scrolling past the box does not
    // change the time.
    if (hasFocus() && event->angleDelta().y() != 0) {
        step(event->angleDelta().y() > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QLineEdit::wheelEvent(event);
}

void DBTimeEdit::focusOutEvent(QFocusEvent *event)
{
    commit();
    QLineEdit::focusOutEvent(event);
}

} // namespace Toolkit
