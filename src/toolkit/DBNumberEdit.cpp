/*
 * Shows a numeric field in a line edit and writes the typed number back. Each refresh chooses the
 * validator and number format by the field's type, then sets the text; commit runs on Enter, on
 * leaving the box or when the record posts, and does nothing unless the link is marked modified.
 */
#include "DBNumberEdit.h"

#include <QDoubleValidator>
#include <QIntValidator>

namespace Toolkit {

DBNumberEdit::DBNumberEdit(QWidget *parent)
    : QLineEdit(parent)
    , DataAware(this)
    , m_integerValidator(new QIntValidator(this))
    , m_decimalValidator(new QDoubleValidator(this))
{
    m_decimalValidator->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the validator expect the same decimal point that QString::number writes
    // in showValue.
    m_decimalValidator->setLocale(QLocale::c());
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(m_link, &FieldDataLink::refresh, this, &DBNumberEdit::showValue);
    connect(m_link, &FieldDataLink::updateRecordRequested, this, &DBNumberEdit::commit);
    m_link->editOnTyping(this, [this] { showValue(); });
    connect(this, &QLineEdit::returnPressed, this, &DBNumberEdit::commit);
}

void DBNumberEdit::showValue()
{
    Engine::Field *field = m_link->field();
    const bool integer = field && Engine::isIntegerType(field->dataType());
    int decimals = m_decimals;
    if (decimals < 0)
        decimals = integer ? 0 : field && field->dataType() == Engine::FieldType::Currency ? 2 : -1;
    m_decimalValidator->setDecimals(decimals >= 0 ? decimals : 1000);
    setValidator(integer ? m_integerValidator : m_decimalValidator);
    QString text;
    if (field && m_link->value().isValid()) {
        if (integer)
            text = QString::number(field->asInteger());
        else if (decimals >= 0)
            text = QString::number(field->asFloat(), 'f', decimals);
        else
            text = QString::number(field->asFloat(), 'g', 15);
    }
    setText(text);
    setReadOnly(!m_link->canModify());
}

void DBNumberEdit::commit()
{
    if (!m_link->isModified())
        return;
    const QString typed = text().trimmed();
    m_link->write(typed.isEmpty() ? QVariant() : QVariant(typed));
}

void DBNumberEdit::focusOutEvent(QFocusEvent *event)
{
    commit();
    QLineEdit::focusOutEvent(event);
}

} // namespace Toolkit
