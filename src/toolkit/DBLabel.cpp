/*
 * Shows a field's value as text whenever its link refreshes; a null value or a missing field shows
 * nothing.
 */
#include "DBLabel.h"

namespace Toolkit {

DBLabel::DBLabel(QWidget *parent)
    : QLabel(parent)
    , DataAware(this)
{
    m_link->setReadOnly(true);
    connect(m_link, &FieldDataLink::refresh, this, &DBLabel::showValue);
}

void DBLabel::showValue()
{
    Engine::Field *field = m_link->field();
    setText(field && m_link->value().isValid() ? field->asString() : QString());
}

} // namespace Toolkit
