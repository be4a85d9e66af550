/*
 * Shows a field's stored value as the matching item's text and writes the item's value back. Picks
 * are written at once by commitIndex; typed text waits, marked modified, until focus loss or the
 * link's request runs commitText. The m_showing flag keeps changes made by the code from counting
 * as the user's.
 */
#include "DBComboBox.h"

#include <QLineEdit>

namespace Toolkit {

DBComboBox::DBComboBox(QWidget *parent)
    : QComboBox(parent)
    , DataAware(this)
{
    connect(m_link, &FieldDataLink::refresh, this, &DBComboBox::showValue);
    connect(m_link, &FieldDataLink::updateRecordRequested, this, &DBComboBox::commitText);
    connect(this, &QComboBox::activated, this, &DBComboBox::commitIndex);
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!m_showing && isEditable())
            m_link->setModified(m_link->edit());
    });
}

void DBComboBox::setItemList(const QStringList &items)
{
    m_showing = true;
    clear();
    for (const QString &item : items) {
        // "Male\tM" has its tab at 4, giving the text "Male" and the value "M"; without a tab the
        // text is its own value.
        const int tab = item.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            addItem(item, item);
        else
            addItem(item.left(tab), item.mid(tab + 1));
    }
    m_showing = false;
    showValue();
}

void DBComboBox::showValue()
{
    m_showing = true;
    Engine::Field *field = m_link->field();
    const QString stored = field && m_link->value().isValid() ? field->asString() : QString();
    // MatchFixedString ignores case, so a stored "m" finds "M".
    const int index = findData(stored, Qt::UserRole, Qt::MatchFixedString);
    setCurrentIndex(index);
    if (isEditable() && index < 0)
        setEditText(stored);
    setEnabled(m_link->canModify() || !field);
    m_showing = false;
}

void DBComboBox::commitIndex(int index)
{
    if (index < 0 || m_showing)
        return;
    m_link->writeText(itemData(index).toString());
}

void DBComboBox::commitText()
{
    if (!m_link->isModified())
        return;
    const int index = findText(currentText(), Qt::MatchFixedString);
    m_link->writeText(index >= 0 ? itemData(index).toString() : currentText());
}

void DBComboBox::focusOutEvent(QFocusEvent *event)
{
    commitText();
    QComboBox::focusOutEvent(event);
}

} // namespace Toolkit
