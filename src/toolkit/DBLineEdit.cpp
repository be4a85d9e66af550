/*
 * Shows a field as text and writes typed text back. The link's refresh runs showValue; Return,
 * focus loss and the link's request all run commit, which writes only when the link is marked
 * modified, so passing through the box changes nothing.
 */
#include "DBLineEdit.h"

#include <QKeyEvent>

namespace Toolkit {

DBLineEdit::DBLineEdit(QWidget *parent)
    : QLineEdit(parent)
    , DataAware(this)
{
    connect(m_link, &FieldDataLink::refresh, this, &DBLineEdit::showValue);
    connect(m_link, &FieldDataLink::editableChanged, this, [this](bool editable) { setReadOnly(!editable); });
    connect(m_link, &FieldDataLink::updateRecordRequested, this, &DBLineEdit::commit);
    m_link->editOnTyping(this, [this] { showValue(); });
    connect(this, &QLineEdit::returnPressed, this, &DBLineEdit::commit);
    setReadOnly(true);
}

void DBLineEdit::showValue()
{
    Engine::Field *field = m_link->field();
    // A text field of size 30 takes 30 characters; other fields get 32767. The limit is set before
    // the text, since an earlier, shorter limit would cut it.
    setMaxLength(field && Engine::isTextType(field->dataType()) && field->size() > 0 ? field->size() : 32767);
    setText(field ? m_link->value().isValid() ? field->asString() : QString() : QString());
    setReadOnly(!m_link->canModify());
}

void DBLineEdit::commit()
{
    if (m_link->isModified())
        m_link->writeText(text());
}

void DBLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_link->isModified()) {
        showValue();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBLineEdit::focusOutEvent(QFocusEvent *event)
{
    commit();
    QLineEdit::focusOutEvent(event);
}

} // namespace Toolkit
