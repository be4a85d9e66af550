#include "DataSet.h"

#include "DataSetPrivate.h"
#include "FieldConversion.h"

// Changing rows: edit, insert and append, post, cancel, delete and refresh, with the events in
// the class library's order and the error events that may retry, abort or fail an operation.

namespace Engine {

void DataSet::Private::runWithErrorEvent(const ErrorEvent &handler, const std::function<void()> &operation)
{
    for (;;) {
        try {
            operation();
            return;
        } catch (const EngineError &error) {
            DataAction action = DataAction::Fail;
            if (handler)
                handler(*q, error, action);
            if (action == DataAction::Fail)
                throw;
            if (action == DataAction::Abort)
                throw Abort();
        }
    }
}

void DataSet::Private::releaseLock()
{
    if (!lockedRowId.isValid())
        return;
    const QVariant rowId = lockedRowId;
    lockedRowId = QVariant();
    q->backendUnlock(rowId);
}

void DataSet::edit()
{
    d->requireActive();
    if (isEditing())
        return;
    if (!d->hasRecord) {
        insert();
        return;
    }
    d->requireCanModify();
    doBeforeEdit();
    const QVariant rowId = d->current.rowId;
    d->runWithErrorEvent(onEditError, [this, &rowId] {
        backendLock(rowId);
        // Edit what is stored now, not what was read some time ago.
        Record stored;
        if (!d->fetchById(rowId, stored, false)) {
            backendUnlock(rowId);
            throw NotFound(QStringLiteral("The record of %1 being edited has been deleted by another user")
                               .arg(description()));
        }
        d->current = std::move(stored);
    });
    d->lockedRowId = rowId;
    d->original = d->current.values;
    d->modified = false;
    d->setState(DataSetState::Edit);
    d->notifyChanged();
    doAfterEdit();
}

void DataSet::insert() { d->beginInsert(false); }
void DataSet::append() { d->beginInsert(true); }

void DataSet::Private::beginInsert(bool append)
{
    requireActive();
    q->checkBrowseMode();
    requireCanModify();
    q->doBeforeInsert();
    q->doBeforeScroll();
    // Appending goes to the end first, so a cancelled append lands on the last row.
    returnToLast = append;
    returnRowId = append ? QVariant() : q->currentRowId();

    setCurrent(blankRecord());
    original = blankRecord().values;
    setState(DataSetState::Insert);
    calculate(current);
    try {
        // The dispatcher applies the defaults (applyDefaults) before the table's own event.
        q->doOnNewRecord();
    } catch (...) {
        setState(DataSetState::Browse);
        returnAfterInsert();
        throw;
    }
    if (q->m_state != DataSetState::Insert)
        return; // the new-record handler cancelled the row: there is no insert to announce
    modified = false;
    q->m_eof = q->m_bof = false;
    notifyChanged();
    q->doAfterInsert();
    q->doAfterScroll();
}

void DataSet::Private::applyDefaults()
{
    const QList<QVariant> defaults = q->backendDefaults();
    for (Field *field : q->dataFields()) {
        if (field->index() < defaults.size() && defaults[field->index()].isValid())
            current.values[field->index()] =
                FieldConversion::toStorage(field->dataType(), field->convert(defaults[field->index()]));
    }
    calculate(current);
}

void DataSet::Private::returnAfterInsert()
{
    Record last;
    if (returnToLast && fetch(Move::Last, {}, last)) {
        setCurrent(std::move(last));
        q->m_eof = q->m_bof = false;
        return;
    }
    settleOn(returnRowId);
}

void DataSet::post()
{
    d->requireActive();
    if (!isEditing())
        throw StateError(QStringLiteral("%1 is not in edit or insert mode: there is nothing to post").arg(description()));
    doBeforePost();
    d->checkRequired();
    const bool inserting = m_state == DataSetState::Insert;
    QVariant rowId = d->current.rowId;
    d->runWithErrorEvent(onPostError, [this, inserting, &rowId] {
        const QList<QVariant> values = d->valueForms(d->current.values);
        if (inserting)
            rowId = backendInsert(values);
        else
            backendUpdate(rowId, values, d->valueForms(d->original));
    });
    d->releaseLock();
    d->modified = false;
    d->setState(DataSetState::Browse);
    // The posted row shows where the order puts it; a row the filter hides gives way to its
    // neighbours.
    if (!d->showRow(rowId))
        d->settleOn(QVariant(), rowId.isValid() ? d->neighbours(rowId) : QList<QVariant>{});
    d->notifyChanged();
    doAfterPost();
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    doBeforeCancel();
    const bool inserting = m_state == DataSetState::Insert;
    d->releaseLock();
    d->modified = false;
    d->setState(DataSetState::Browse);
    if (inserting)
        d->returnAfterInsert();
    else
        d->settleOn(d->current.rowId);
    d->notifyChanged();
    doAfterCancel();
}

void DataSet::deleteRecord()
{
    d->requireActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (!d->hasRecord)
        throw StateError(QStringLiteral("Cannot delete from %1: it has no records").arg(description()));
    d->requireCanModify();
    doBeforeDelete();
    doBeforeScroll();
    const QVariant rowId = d->current.rowId;
    const QList<QVariant> landing = d->neighbours(rowId);
    const bool lockHeld = d->lockedRowId == rowId;
    d->runWithErrorEvent(onDeleteError, [this, &rowId, lockHeld] {
        if (!lockHeld)
            backendLock(rowId);
        try {
            backendDelete(rowId);
        } catch (...) {
            if (!lockHeld)
                backendUnlock(rowId);
            throw;
        }
        backendUnlock(rowId);
    });
    d->lockedRowId = QVariant();
    d->modified = false;
    d->setState(DataSetState::Browse);
    // Eof and Bof stay as they were while rows remain: deleting the last row after Last leaves
    // the cursor at the end, on the row before.
    const bool eof = m_eof, bof = m_bof;
    d->settleOn(QVariant(), landing);
    if (d->hasRecord) {
        m_eof = eof;
        m_bof = bof;
    }
    d->notifyChanged();
    doAfterDelete();
    doAfterScroll();
}

void DataSet::refresh()
{
    d->requireActive();
    checkBrowseMode();
    if (beforeRefresh)
        beforeRefresh(*this);
    // No neighbour is read unless the row has gone: the back end answers a move from a row it
    // dropped by where the row stood.
    const QVariant rowId = currentRowId();
    backendRefresh();
    d->settleBeside(rowId);
    d->notifyChanged();
    if (afterRefresh)
        afterRefresh(*this);
}

void DataSet::checkBrowseMode()
{
    if (!isEditing())
        return;
    if (d->modified)
        post();
    else
        cancel();
}

} // namespace Engine
