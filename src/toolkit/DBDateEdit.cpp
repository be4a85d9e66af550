#include "DBDateEdit.h"

#include "platform/Clock.h"

#include <QKeyEvent>
#include <QLineEdit>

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
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setDate(NoDate);
    connect(m_link, &FieldDataLink::refresh, this, &DBDateEdit::showValue);
    connect(m_link, &FieldDataLink::editableChanged, this, [this](bool editable) { setReadOnly(!editable); });
    connect(m_link, &FieldDataLink::updateRecordRequested, this, &DBDateEdit::commit);
    connect(this, &QDateEdit::dateChanged, this, &DBDateEdit::userChange);
    connect(this, &QDateEdit::editingFinished, this, &DBDateEdit::commit);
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
    if (m_showing)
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

void DBDateEdit::mousePressEvent(QMouseEvent *event)
{
    if (isEmptyDate() && !isReadOnly())
        setSelectedDate(Clock::today());
    QDateEdit::mousePressEvent(event);
}

void DBDateEdit::focusOutEvent(QFocusEvent *event)
{
    commit();
    QDateEdit::focusOutEvent(event);
}

} // namespace Toolkit
