/*
 * Ties a spin box to an integer field, with null shown as blank. Changes by the user mark the link
 * modified, and commit writes the number when editing ends, focus leaves or the record posts.
 */
#include "DBSpinEdit.h"

namespace Toolkit {

DBSpinEdit::DBSpinEdit(QWidget *parent)
    : QSpinBox(parent)
    , DataAware(this)
{
    setRange(-2147483647, 2147483647);
    connect(m_link, &FieldDataLink::refresh, this, &DBSpinEdit::showValue);
    connect(m_link, &FieldDataLink::editableChanged, this, [this](bool editable) { setReadOnly(!editable); });
    connect(m_link, &FieldDataLink::updateRecordRequested, this, &DBSpinEdit::commit);
    connect(this, &QSpinBox::valueChanged, this, [this] {
        if (m_showing)
            return;
        if (!m_link->edit()) {
            showValue();
            return;
        }
        m_link->setModified(true);
    });
    connect(this, &QSpinBox::editingFinished, this, &DBSpinEdit::commit);
}

void DBSpinEdit::showValue()
{
    m_showing = true;
    Engine::Field *field = m_link->field();
    const bool hasValue = field && m_link->value().isValid();
    // QSpinBox shows this text in place of its minimum. It must be a space for a null field,
    // because an empty text switches the feature off and the minimum would appear.
    setSpecialValueText(hasValue ? QString() : QStringLiteral(" "));
    setValue(hasValue ? int(field->asInteger()) : minimum());
    setReadOnly(!m_link->canModify());
    m_showing = false;
}

void DBSpinEdit::commit()
{
    if (m_link->isModified())
        m_link->write(value());
}

void DBSpinEdit::focusOutEvent(QFocusEvent *event)
{
    commit();
    QSpinBox::focusOutEvent(event);
}

} // namespace Toolkit
