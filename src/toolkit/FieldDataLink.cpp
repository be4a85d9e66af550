/*
 * Ties a control to one named field of a data source. Changes in the source arrive as signals and
 * end in reshow, which drops a pending edit and emits refresh, possibly later through
 * RefreshBatch. Edits go the other way, through edit and then write or writeText. m_writing is set
 * during those calls so that the signals they cause do not redraw the control, and m_modified
 * marks typing that has not been written yet.
 */
#include "FieldDataLink.h"

#include <QLineEdit>

#include "DataSource.h"
#include "ErrorReport.h"
#include "RefreshBatch.h"

#include "engine/DataSet.h"

namespace Toolkit {

FieldDataLink::FieldDataLink(QObject *parent)
    : QObject(parent)
{
}

void FieldDataLink::setDataSource(DataSource *source)
{
    if (source == m_source)
        return;
    // Without this the old source would go on refreshing the control.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    connectSource();
    reshow();
}

void FieldDataLink::setFieldName(const QString &name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    reshow();
}

void FieldDataLink::bind(DataSource *source, const QString &fieldName)
{
    if (source == m_source) {
        setFieldName(fieldName);
        return;
    }
    // Stored directly, not through setFieldName, so that the single reshow in setDataSource
    // already sees the new name with the new source.
    m_fieldName = fieldName;
    setDataSource(source);
}

void FieldDataLink::connectSource()
{
    if (!m_source)
        return;
    connect(m_source, &DataSource::scrolled, this, &FieldDataLink::reshow);
    connect(m_source, &DataSource::dataChanged, this, &FieldDataLink::reshow);
    connect(m_source, &DataSource::stateChanged, this, &FieldDataLink::reshow);
    connect(m_source, &DataSource::dataSetReplaced, this, &FieldDataLink::reshow);
    connect(m_source, &DataSource::fieldValueChanged, this, &FieldDataLink::onFieldChanged);
    connect(m_source, &DataSource::updateRecordRequested, this, [this] {
        if (m_modified)
            emit updateRecordRequested();
    });
    // The QPointer already reads null when destroyed is emitted, so the control is refreshed with
    // an empty value.
    connect(m_source, &QObject::destroyed, this, &FieldDataLink::reshow);
}

// Looked up by name on every call, so no field pointer outlives a closed or replaced dataset.
Engine::Field *FieldDataLink::field() const
{
    if (!m_source || !m_source->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return m_source->dataSet()->findField(m_fieldName);
}

QVariant FieldDataLink::value() const
{
    Engine::Field *f = field();
    // An empty dataset has no record to read unless one is just being entered.
    if (!f || (m_source->dataSet()->isEmpty() && !m_source->dataSet()->isEditing()))
        return {};
    return f->value();
}

void FieldDataLink::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    reshow();
}

bool FieldDataLink::canModify() const
{
    Engine::Field *f = field();
    // A field that was found implies a source, so m_source can be used at the end of this chain.
    return !m_readOnly && f && !f->isReadOnly() && !f->isCalculated() && !m_source->isReadOnly();
}

bool FieldDataLink::isEditing() const
{
    return m_source && m_source->isActive() && m_source->dataSet()->isEditing();
}

bool FieldDataLink::edit()
{
    if (!canModify())
        return false;
    if (isEditing())
        return true;
    // The state change would show the stored value over what the user just typed.
    bool ok = false;
    m_writing = true;
    // guarded tells only whether an exception escaped; ok also carries a plain refusal by the
    // source, and stays false after an exception.
    guarded(QStringLiteral("FieldDataLink.Edit"), [&] { ok = m_source->edit(); });
    m_writing = false;
    return ok;
}

bool FieldDataLink::write(const QVariant &value)
{
    if (!edit())
        return false;
    m_writing = true;
    const bool ok = guarded(QStringLiteral("FieldDataLink.Write"), [&] { field()->setValue(value); });
    m_writing = false;
    // Cleared after a refusal too, so the refused value is not requested again at the next
    // updateRecordRequested.
    m_modified = false;
    emit refresh(); // the field's rules may have changed or refused the value
    return ok;
}

// Works like write, but leaves it to the field to convert the text.
bool FieldDataLink::writeText(const QString &text)
{
    if (!edit())
        return false;
    m_writing = true;
    const bool ok = guarded(QStringLiteral("FieldDataLink.Write"), [&] { field()->setAsString(text); });
    m_writing = false;
    m_modified = false;
    emit refresh();
    return ok;
}

void FieldDataLink::onFieldChanged(Engine::Field *changed)
{
    // The control that wrote the value already shows it.
    if (m_writing)
        return;
    // A null field names no particular one, so the control is refreshed to be sure.
    if (changed && changed->fieldName().compare(m_fieldName, Qt::CaseInsensitive) != 0)
        return;
    reshow();
}

void FieldDataLink::reshow()
{
    if (m_writing)
        return;
    // What the control held unposted is dropped now, whenever it shows the stored value.
    m_modified = false;
    // When the batch takes the callback, showStored runs later; m_modified is already cleared by
    // then.
    if (RefreshBatch::hold(this, [this] { showStored(); }))
        return;
    showStored();
}

void FieldDataLink::showStored()
{
    // Editability is announced before the value and only when it differs from the last
    // announcement, which starts out as false.
    const bool editable = canModify();
    if (editable != m_lastEditable) {
        m_lastEditable = editable;
        emit editableChanged(editable);
    }
    emit refresh();
}

void FieldDataLink::editOnTyping(QLineEdit *box, std::function<void()> showStored)
{
    // textEdited fires for the user's typing but not for setText, so showing the stored value
    // again does not call this handler anew.
    connect(box, &QLineEdit::textEdited, this, [this, showStored = std::move(showStored)] {
        if (!edit()) {
            showStored();
            return;
        }
        setModified(true);
    });
}

} // namespace Toolkit
