/*
 * Relays a dataset's notifications as Qt signals and carries edit and post requests the other way.
 * The source listens to at most one dataset at a time, and setDataSet() moves the registration.
 * quiet() holds back the relayed notifications while muted or disabled, but dataSetReplaced is
 * emitted regardless, so views also learn that the source was switched off.
 */
#include "DataSource.h"


namespace Toolkit {

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{
}

DataSource::DataSource(Engine::DataSet *dataSet, QObject *parent)
    : QObject(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    // Without this the dataset would go on notifying a destroyed listener.
    if (m_dataSet)
        m_dataSet->removeListener(this);
}

bool DataSource::quiet() const
{
    return m_muted || !m_enabled;
}

void DataSource::setDataSet(Engine::DataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeListener(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addListener(this);
    emit dataSetReplaced();
}

void DataSource::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit dataSetReplaced();
}

bool DataSource::isActive() const
{
    return m_enabled && m_dataSet && m_dataSet->isActive();
}

bool DataSource::isReadOnly() const
{
    // An inactive source counts as read-only, which lets edit() use m_dataSet without a null test
    // of its own.
    return !isActive() || m_dataSet->isReadOnly();
}

Engine::DataSetState DataSource::state() const
{
    return isActive() ? m_dataSet->state() : Engine::DataSetState::Inactive;
}

bool DataSource::edit()
{
    if (isReadOnly())
        return false;
    // A dataset already being edited is accepted even when automatic editing is off.
    if (m_dataSet->isEditing())
        return true;
    if (!m_autoEdit)
        return false;
    if (m_dataSet->isEmpty())
        m_dataSet->insert(); // an edit on an empty dataset starts its first record
    else
        m_dataSet->edit();
    return m_dataSet->isEditing();
}

void DataSource::post()
{
    if (!isActive() || !m_dataSet->isEditing())
        return;
    // Controls must hand over their pending text before the record is posted, or it would miss the
    // post.
    updateRecord();
    m_dataSet->post();
}

void DataSource::dataSetStateChanged(Engine::DataSet &)
{
    if (!quiet())
        emit stateChanged();
}

void DataSource::dataSetScrolled(Engine::DataSet &)
{
    if (!quiet())
        emit scrolled();
}

void DataSource::dataSetChanged(Engine::DataSet &)
{
    if (!quiet())
        emit dataChanged();
}

void DataSource::fieldChanged(Engine::DataSet &, Engine::Field &field)
{
    if (!quiet())
        emit fieldValueChanged(&field);
}

void DataSource::controlsEnabled(Engine::DataSet &, bool enabled)
{
    if (!quiet())
        emit controlsEnabledChanged(enabled);
}

} // namespace Toolkit
