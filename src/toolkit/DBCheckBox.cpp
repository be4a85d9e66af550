/*
 * Shows a field as a tick and writes the field when the user toggles it. The link's refresh signal
 * leads to showValue, which sets the tick; a click or Space leads to nextCheckState, which writes
 * through the link and leaves the tick to showValue.
 */
#include "DBCheckBox.h"

namespace Toolkit {

DBCheckBox::DBCheckBox(QWidget *parent)
    : QCheckBox(parent)
    , DataAware(this)
{
    connect(m_link, &FieldDataLink::refresh, this, &DBCheckBox::showValue);
}

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent)
    : DBCheckBox(parent)
{
    setText(text);
}

void DBCheckBox::showValue()
{
    Engine::Field *field = m_link->field();
    bool checked = false;
    // A null value shows unticked, and so does text equal to neither stored value.
    if (field && m_link->value().isValid()) {
        if (field->dataType() == Engine::FieldType::Boolean)
            checked = field->asBoolean();
        else
            checked = field->asString().compare(m_valueChecked, Qt::CaseInsensitive) == 0;
    }
    setChecked(checked);
}

void DBCheckBox::nextCheckState()
{
    if (!m_link->dataSource()) {
        QCheckBox::nextCheckState(); // an unbound box is a plain check box
        return;
    }
    const bool checked = !isChecked();
    Engine::Field *field = m_link->field();
    if (!field || !m_link->canModify())
        return; // a read-only box does not toggle
    if (m_beforeToggle) {
        // The hook runs while the box still shows the old state: an unticked box passes true.
        const Toggle answer = m_beforeToggle(checked);
        if (answer != Toggle::Write) {
            showValue();
            return;
        }
    }
    if (field->dataType() == Engine::FieldType::Boolean)
        m_link->write(checked);
    else
        m_link->writeText(checked ? m_valueChecked : m_valueUnchecked);
}

} // namespace Toolkit
