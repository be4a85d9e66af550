/*
 * Carries a dataset through opening, editing values and closing, on top of a back end that
 * supplies columns and records. Opening takes the fields from the back end's columns when none
 * were added, parses the filter, fetches the first record and only then tells listeners and runs
 * the after events. Values are read from and written to the record that d->active points at, by
 * the field's index, so field indexes, the name lookup and the list of data fields must always
 * agree with m_fields. Listeners and datasets know each other in both directions, and notices are
 * held back while controls are disabled.
 */
#include "DataSet.h"

#include "DataSetPrivate.h"
#include "FieldConversion.h"
#include "FilterExpression.h"

namespace Engine {

namespace Conv = FieldConversion;

DataSet::Private::Private(DataSet *owner)
    : q(owner)
{
}

DataSet::DataSet()
    : d(std::make_unique<Private>(this))
{
}

// The loop runs over a copy because removeListener() takes the dataset out of m_dataSets
// meanwhile.
DataSetListener::~DataSetListener()
{
    for (DataSet *dataSet : QList<DataSet *>(m_dataSets))
        dataSet->removeListener(this);
}

// Subclasses close in their own destructor: the back end is gone by the time this one runs.
DataSet::~DataSet()
{
    // Each listener forgets this dataset before it is told. Otherwise its own destructor would
    // later call removeListener() on an object that is gone.
    const QList<DataSetListener *> listeners = d->listeners;
    for (DataSetListener *listener : listeners) {
        listener->m_dataSets.removeAll(this);
        listener->dataSetDestroyed(*this);
    }
}

bool DataSet::isModified() const
{
    return isEditing() && d->modified;
}

QString DataSet::description() const
{
    return m_name.isEmpty() ? QStringLiteral("dataset") : m_name;
}

// ---- Opening ---------------------------------------------------------------------------------

void DataSet::open()
{
    if (isActive())
        return;
    // An exception from the event or from backendOpen() leaves before the try block, so
    // backendClose() is called only for a back end that did open.
    doBeforeOpen();
    backendOpen();
    try {
        if (m_fields.empty()) {
            for (const ColumnInfo &column : backendColumns())
                addField(column.name, column.type, column.size)->setRequired(column.required);
            // Set after the loop, since addField() resets the flag for every field it adds. The
            // flag decides whether close() throws the fields away.
            d->defaultFields = true;
        }
        d->parsedFilters.clear(); // the fields may have changed since the last opening
        m_filterExpression = m_filterText.isEmpty() ? nullptr : d->parseFilter(m_filterText);
        // Remembered for the time the set is open, so that setting a value starts a calculation
        // only when some field needs one.
        d->hasCalculated = std::any_of(m_fields.begin(), m_fields.end(), [](const auto &field) {
            return field->fieldKind() != FieldKind::Data;
        });
        // Set directly rather than through setState(): listeners hear of the opening only once the
        // first record is in place.
        m_state = DataSetState::Browse;
        d->applyFilter();
        Record record;
        if (d->fetch(Move::First, {}, record))
            d->setCurrent(std::move(record));
        else
            d->clearCurrent();
    } catch (...) {
        // Undoes the opening, then passes the error on. The fields are destroyed before
        // reindexFields(), which clears the lookups of pointers to them.
        m_state = DataSetState::Inactive;
        backendClose();
        if (d->defaultFields)
            m_fields.clear();
        d->defaultFields = false;
        reindexFields();
        throw;
    }
    // Opening stands at the beginning, and an empty set is at both ends at once.
    m_bof = true;
    m_eof = !d->hasRecord;
    d->notifyState();
    d->notifyChanged();
    doAfterOpen();
    if (d->hasRecord)
        doAfterScroll();
}

void DataSet::close()
{
    if (!isActive())
        return;
    doBeforeClose();
    // A pending edit is dropped, as the class library did; only its lock needs releasing.
    d->releaseLock();
    // The back end is closed while the state is still the open one; listeners are told only after
    // state, filters, fields and record have all been reset.
    backendClose();
    m_state = DataSetState::Inactive;
    d->modified = false;
    d->filterPushedDown = false;
    m_filterExpression.reset();
    d->parsedFilters.clear();
    if (d->defaultFields) {
        // Pointers to these fields end here. The next opening reads the columns anew, so it
        // follows a table that has changed, while fields added by hand stay.
        m_fields.clear();
        d->defaultFields = false;
        reindexFields();
    }
    d->clearCurrent();
    m_eof = m_bof = true;
    d->notifyState();
    d->notifyChanged();
    doAfterClose();
}

// ---- Fields ----------------------------------------------------------------------------------

Field *DataSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw NotFound(QStringLiteral("Field number %1 does not exist in %2 (it has %3 fields)")
                           .arg(QString::number(index), description(), QString::number(fieldCount())));
    return m_fields[size_t(index)].get();
}

// Null for an unknown name, where fieldByName() throws. Use this one when a missing field is an
// ordinary case.
Field *DataSet::findField(const QString &name) const
{
    return d->fieldsByName.value(CaselessName{name});
}

Field *DataSet::fieldByName(const QString &name) const
{
    if (Field *found = findField(name))
        return found;
    throw NotFound(QStringLiteral("Field '%1' not found in %2").arg(name, description()));
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    names.reserve(fieldCount());
    for (const auto &field : m_fields)
        names << field->fieldName();
    return names;
}

// The set owns the field; the returned pointer is for use only and ends with the field. All checks
// come before the first change, so a refused field leaves the set as it was.
Field *DataSet::addField(const QString &name, FieldType type, int size, FieldKind kind)
{
    if (isActive())
        throw StateError(QStringLiteral("Cannot add field '%1' to %2 while it is open").arg(name, description()));
    if (name.trimmed().isEmpty())
        throw EngineError(QStringLiteral("A field of %1 needs a name").arg(description()));
    if (findField(name))
        throw EngineError(QStringLiteral("Duplicate field name '%1' in %2").arg(name, description()));
    auto field = std::make_unique<Field>(this, name, type, size, kind);
    // The count before the field is added is its index: the third field gets 2.
    field->m_index = fieldCount();
    Field *added = field.get();
    m_fields.push_back(std::move(field));
    d->fieldsByName.insert(CaselessName{name}, added);
    if (kind == FieldKind::Data) {
        d->dataFieldList << added;
        d->hasCurrency = d->hasCurrency || type == FieldType::Currency;
    }
    // A field added by hand makes the set the program's own: it is kept over close.
    d->defaultFields = false;
    return added;
}

void DataSet::removeField(const QString &name)
{
    if (isActive())
        throw StateError(QStringLiteral("Cannot remove field '%1' from %2 while it is open").arg(name, description()));
    Field *doomed = fieldByName(name);
    // Only the fields after it move: removing the fields from the last is linear, not quadratic.
    const size_t at = size_t(doomed->index());
    // The lookups go first, because erasing the entry destroys the field, and its name is needed
    // to find it there. With four fields, removing index 1 turns 2 and 3 into 1 and 2.
    d->fieldsByName.remove(CaselessName{doomed->fieldName()});
    d->dataFieldList.removeOne(doomed);
    m_fields.erase(m_fields.begin() + qsizetype(at));
    for (size_t i = at; i < m_fields.size(); ++i)
        m_fields[i]->m_index = int(i);
    // Looked up again rather than cleared, since another currency field may remain.
    d->hasCurrency = std::any_of(d->dataFieldList.begin(), d->dataFieldList.end(),
                                 [](const Field *field) { return field->dataType() == FieldType::Currency; });
}

// Completes a set of hand-made fields with the columns it lacks; a field that already has a
// column's name keeps its own type and size. It asks for the columns while closed, whereas open()
// asks after backendOpen(), so backendColumns() has to answer in both conditions.
void DataSet::addFieldsForStoredColumns()
{
    if (isActive())
        throw StateError(QStringLiteral("Cannot add fields to %1 while it is open").arg(description()));
    for (const ColumnInfo &column : backendColumns()) {
        if (!findField(column.name))
            addField(column.name, column.type, column.size)->setRequired(column.required);
    }
}

// Rebuilds everything derived from m_fields. Call it after changing that list directly; addField()
// and removeField() keep the lookups in step themselves.
void DataSet::reindexFields()
{
    d->fieldsByName.clear();
    d->dataFieldList.clear();
    d->hasCurrency = false;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        Field *field = m_fields[i].get();
        field->m_index = int(i);
        d->fieldsByName.insert(CaselessName{field->fieldName()}, field);
        if (field->fieldKind() == FieldKind::Data) {
            d->dataFieldList << field;
            d->hasCurrency = d->hasCurrency || field->dataType() == FieldType::Currency;
        }
    }
}

QList<Field *> DataSet::dataFields() const
{
    return d->dataFieldList;
}

// Null without a record and also during an insert, when the new record has no stored row to name
// yet.
QVariant DataSet::currentRowId() const
{
    return d->hasRecord && m_state != DataSetState::Insert ? d->current.rowId : QVariant();
}

// ---- Values of the current record --------------------------------------------------------------

QVariant DataSet::currentValue(const Field &field) const
{
    const QList<QVariant> &values = d->active->values;
    // A record may hold fewer values than there are fields; the missing ones read as null.
    return field.index() >= 0 && field.index() < values.size() ? values[field.index()] : QVariant();
}

QVariant DataSet::currentOldValue(const Field &field) const
{
    if (m_state == DataSetState::Insert)
        return {};
    // The original values belong to the record under edit. While active points at another record
    // they do not apply, and that record's own value is given instead.
    if (m_state == DataSetState::Edit && d->active == &d->current && field.index() < d->original.size())
        return d->original[field.index()];
    return currentValue(field);
}

void DataSet::setCurrentValue(Field &field, const QVariant &value)
{
    // The index alone is not enough: field 2 of another dataset would pass the range check and
    // overwrite this set's field 2.
    if (field.index() < 0 || field.index() >= fieldCount() || m_fields[size_t(field.index())].get() != &field)
        throw StateError(QStringLiteral("Field '%1' is not one of the fields of %2").arg(field.fieldName(), description()));
    const bool derived = field.fieldKind() != FieldKind::Data;
    if (derived && m_state != DataSetState::CalcFields)
        throw StateError(QStringLiteral("Field '%1' of %2 is calculated: it can only be set while fields are calculated")
                             .arg(field.fieldName(), description()));
    if (!derived && !isEditing())
        throw StateError(QStringLiteral("%1 is not in edit or insert mode: field '%2' cannot be set")
                             .arg(description(), field.fieldName()));
    if (!derived && field.isReadOnly())
        throw ValidationError(QStringLiteral("Field '%1' cannot be modified").arg(field.displayLabel()));

    // Conversion comes before any change, so a value the field cannot take throws and leaves the
    // record untouched.
    const QVariant stored = Conv::toStorage(field.dataType(), field.convert(value));
    QList<QVariant> &values = d->active->values;
    if (field.index() >= values.size())
        values.resize(fieldCount());
    // A calculated value is stored and nothing more. Going on would mark the record as modified
    // and start another calculation from within the present one.
    if (derived) {
        values[field.index()] = stored;
        return;
    }
    // The new value is in place while onValidate runs, so the handler reads it through the field.
    // If the handler throws, the former value returns and the modified mark is unchanged.
    const QVariant previous = values[field.index()];
    values[field.index()] = stored;
    if (field.onValidate) {
        try {
            field.onValidate(field);
        } catch (...) {
            values[field.index()] = previous;
            throw;
        }
    }
    d->modified = true;
    if (field.onChange)
        field.onChange(field);
    // Calculated after onChange, so that the results include other fields the handler has set.
    // Listeners come last and see the finished record.
    if (d->hasCalculated)
        d->calculate(d->current);
    d->notifyField(field);
}

// ---- Controls and listeners ----------------------------------------------------------------

void DataSet::disableControls()
{
    // Calls nest, and only the outermost pair tells the listeners: after two calls here and one
    // enableControls() the count is 1 and notices are still held back.
    if (m_disableCount++ > 0)
        return;
    d->stateWhenDisabled = m_state;
    for (DataSetListener *listener : QList<DataSetListener *>(d->listeners))
        listener->controlsEnabled(*this, false);
}

void DataSet::enableControls()
{
    // A call without a matching disableControls() does nothing, so the count never goes below
    // zero. It is lowered before the notices below, which heard() would otherwise suppress.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    // The controls missed whatever happened meanwhile: tell them once.
    for (DataSetListener *listener : QList<DataSetListener *>(d->listeners))
        listener->controlsEnabled(*this, true);
    // The state is told only if it differs from the one at the time of disabling, the change of
    // data in any case.
    if (d->stateWhenDisabled != m_state)
        d->notifyState();
    d->notifyChanged();
}

// The link is entered on both sides, so whichever object is destroyed first can undo it. Null and
// repeated additions are ignored, and no listener is told twice.
void DataSet::addListener(DataSetListener *listener)
{
    if (!listener || d->listeners.contains(listener))
        return;
    d->listeners << listener;
    listener->m_dataSets << this;
}

void DataSet::removeListener(DataSetListener *listener)
{
    if (!listener || !d->listeners.removeAll(listener))
        return;
    listener->m_dataSets.removeAll(this);
}

void DataSet::Private::forEachListener(const std::function<void(DataSetListener *)> &call)
{
    // A listener may remove itself while being told.
    for (DataSetListener *listener : QList<DataSetListener *>(listeners)) {
        // The copy may name a listener that an earlier call has destroyed. Its destructor took it
        // out of listeners, so it is looked up before it is touched.
        if (listeners.contains(listener))
            call(listener);
    }
}

// Holds back the four notices below while controls are disabled. The controlsEnabled() calls do
// not pass through here and reach listeners regardless.
bool DataSet::Private::heard() const
{
    return !listeners.isEmpty() && q->m_disableCount == 0;
}

void DataSet::Private::notifyState()
{
    if (heard())
        forEachListener([this](DataSetListener *l) { l->dataSetStateChanged(*q); });
}

void DataSet::Private::notifyScrolled()
{
    if (heard())
        forEachListener([this](DataSetListener *l) { l->dataSetScrolled(*q); });
}

void DataSet::Private::notifyChanged()
{
    if (heard())
        forEachListener([this](DataSetListener *l) { l->dataSetChanged(*q); });
}

void DataSet::Private::notifyField(Field &field)
{
    if (heard())
        forEachListener([this, &field](DataSetListener *l) { l->fieldChanged(*q, field); });
}

// Setting the state it already has gives no notice. open() and close() assign m_state themselves,
// because their notice has to wait for the rest of the work.
void DataSet::Private::setState(DataSetState state)
{
    if (q->m_state == state)
        return;
    q->m_state = state;
    notifyState();
}

void DataSet::notifyDataChanged()
{
    d->notifyChanged();
}

// ---- Event dispatchers ---------------------------------------------------------------------

namespace {
void fire(const DataSet::Event &event, DataSet &dataSet)
{
    if (event)
        event(dataSet);
}
} // namespace

void DataSet::doBeforeOpen() { fire(beforeOpen, *this); }
void DataSet::doAfterOpen() { fire(afterOpen, *this); }
void DataSet::doBeforeClose() { fire(beforeClose, *this); }
void DataSet::doAfterClose() { fire(afterClose, *this); }
void DataSet::doBeforeInsert() { fire(beforeInsert, *this); }
void DataSet::doAfterInsert() { fire(afterInsert, *this); }
void DataSet::doBeforeEdit() { fire(beforeEdit, *this); }
void DataSet::doAfterEdit() { fire(afterEdit, *this); }
void DataSet::doBeforePost() { fire(beforePost, *this); }
void DataSet::doAfterPost() { fire(afterPost, *this); }
void DataSet::doBeforeCancel() { fire(beforeCancel, *this); }
void DataSet::doAfterCancel() { fire(afterCancel, *this); }
void DataSet::doBeforeDelete() { fire(beforeDelete, *this); }
void DataSet::doAfterDelete() { fire(afterDelete, *this); }
void DataSet::doBeforeScroll() { fire(beforeScroll, *this); }
void DataSet::doAfterScroll() { fire(afterScroll, *this); }
void DataSet::doOnNewRecord()
{
    // A new record's defaults come first, then the dataset's own event; a dispatcher that runs
    // a hook ahead of them calls this after its hook.
    d->applyDefaults();
    fire(onNewRecord, *this);
}
void DataSet::doOnCalcFields() { fire(onCalcFields, *this); }

// One null for each field, so that the list can be read by field index. This is the answer of a
// back end that has no defaults of its own.
QList<QVariant> DataSet::backendDefaults()
{
    return QList<QVariant>(fieldCount());
}

// ---- Rules -----------------------------------------------------------------------------------

void DataSet::Private::requireActive() const
{
    if (!q->isActive())
        throw StateError(QStringLiteral("Cannot perform this operation on closed %1").arg(q->description()));
}

void DataSet::Private::requireCanModify() const
{
    if (q->m_readOnly)
        throw StateError(QStringLiteral("Cannot modify %1: it is read-only").arg(q->description()));
}

void DataSet::Private::checkRequired() const
{
    // Fields are checked in their order and the first empty one ends the check, so the message
    // names a single field. Calculated fields are passed over, and an AutoInc field may still be
    // empty, as a new record can be without its number.
    for (const auto &field : q->m_fields) {
        if (field->isRequired() && field->fieldKind() == FieldKind::Data
            && field->dataType() != FieldType::AutoInc && field->isNull())
            throw ValidationError(QStringLiteral("Field '%1' must have a value").arg(field->displayLabel()));
    }
}

} // namespace Engine
