/*
 * Shows a field's text in a plain-text editor and brings edits back to the field. A refresh of the
 * link fills the editor; the first change by the user starts an edit of the record and marks the
 * link modified, and commit later writes the text.
 */
#include "DBMemo.h"

namespace Toolkit {

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , DataAware(this)
{
    connect(m_link, &FieldDataLink::refresh, this, &DBMemo::showValue);
    connect(m_link, &FieldDataLink::editableChanged, this, [this](bool editable) { setReadOnly(!editable); });
    connect(m_link, &FieldDataLink::updateRecordRequested, this, &DBMemo::commit);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Filling the editor in showValue raises textChanged too; m_showing keeps that from
        // starting an edit.
        if (m_showing || m_link->isModified())
            return;
        if (!m_link->edit()) {
            showValue();
            return;
        }
        m_link->setModified(true);
    });
    setReadOnly(true);
}

void DBMemo::showValue()
{
    m_showing = true;
    Engine::Field *field = m_link->field();
    setPlainText(field && m_link->value().isValid() ? field->asString() : QString());
    setReadOnly(!m_link->canModify());
    m_showing = false;
}

void DBMemo::commit()
{
    if (m_link->isModified())
        m_link->writeText(toPlainText());
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    commit();
    QPlainTextEdit::focusOutEvent(event);
}

} // namespace Toolkit
