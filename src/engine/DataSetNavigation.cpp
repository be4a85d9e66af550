/*
 * Rows reach the cursor by one path: fetch or fetchById asks the back end for a row, buildRecord
 * brings it to stored form and runs calculate, and accepts decides whether the row counts. The
 * public moves first end a pending edit, then announce the scroll, fetch into a record other than
 * the current one and put it in place when the fetch succeeds. Reads that must leave the cursor
 * alone take the same path with a local record. Where a number or a count is wanted,
 * filteringInMemory decides between asking the back end and walking the accepted rows.
 */
#include "DataSet.h"

#include "DataSetPrivate.h"
#include "FieldConversion.h"

#include <algorithm>
#include <limits>

// Records and moving between them: building a record from a back-end row, calculated and lookup
// fields, the rows a filter lets through, and the cursor's moves with Eof and Bof.

namespace Engine {

namespace Conv = FieldConversion;

// ---- Records -----------------------------------------------------------------------------------

Record DataSet::Private::blankRecord() const
{
    return Record{QVariant(), QList<QVariant>(q->fieldCount())};
}

void DataSet::Private::buildRecord(const RowBuffer &row, Record &record)
{
    record.rowId = row.rowId;
    // A list shorter than the field count fails this test and goes to the loop below, which fills
    // the missing slots with null.
    if (row.storedForms && row.values.size() == q->fieldCount()) {
        record.values = row.values;
        calculate(record);
        return;
    }
    if (row.valueForms && row.values.size() == q->fieldCount()) {
        // Shared with the back end's copy until a field is written.
        record.values = row.values;
        // Currency is the one type whose value form is changed here. Writing a slot detaches the
        // list from the back end's copy, so without currency fields the loop is skipped and the
        // sharing survives.
        if (hasCurrency) {
            for (Field *field : std::as_const(dataFieldList)) {
                if (field->dataType() == FieldType::Currency)
                    record.values[field->index()] = Conv::toStorage(FieldType::Currency, record.values[field->index()]);
            }
        }
        calculate(record);
        return;
    }
    // The record may be a reused one, such as moveBy's spare, so each slot is written, null
    // included; a skipped slot would show the value of an earlier row.
    record.values.resize(q->fieldCount());
    for (const auto &field : q->m_fields) {
        const int i = field->index();
        if (field->fieldKind() != FieldKind::Data || i >= row.values.size()) {
            record.values[i] = QVariant();
            continue;
        }
        const QVariant &value = row.values[i];
        const FieldType type = field->dataType();
        // Currency always takes the converting branch because its stored form is scaled: 12.5 is
        // kept as 125000.
        if (type != FieldType::Currency && Conv::fitsAsIs(value, Conv::Target{type, field->size(), field->fieldName()}))
            record.values[i] = value;
        else
            record.values[i] = Conv::toStorage(type, field->convert(value));
    }
    calculate(record);
}

void DataSet::Private::calculate(Record &record)
{
    if (!hasCalculated)
        return;
    StateScope scope(*this, DataSetState::CalcFields, record);
    // The pre-increment yields the counter itself, so the reference stays bound to calculating,
    // and the destructor lowers it again even when a calculation handler throws.
    struct Depth
    {
        int &depth;
        explicit Depth(int &d) : depth(++d) {}
        ~Depth() { --depth; }
    } depth(calculating);
    for (const auto &field : q->m_fields) {
        if (field->fieldKind() != FieldKind::Data)
            record.values[field->index()] = QVariant();
    }
    // A lookup that leads back to this dataset while it calculates stays null instead of looping.
    if (calculating == 1)
        calculateLookups();
    // Runs after the lookups, so that a handler can use their results in its own calculations.
    q->doOnCalcFields();
}

// Takes no record: keys are read through the fields and results written through active, so it must
// run inside the scope that calculate opens.
void DataSet::Private::calculateLookups()
{
    for (const auto &field : q->m_fields) {
        DataSet *source = field->lookupDataSet;
        if (!field->isLookup() || !source || !source->isActive())
            continue;
        QVariantList keys;
        bool anyKey = false;
        for (Field *key : keyFields(field->keyFields)) {
            keys << key->value();
            anyKey = anyKey || !key->isNull();
        }
        // A lookup is skipped when its keys are all null; keys (5, null) are still searched for,
        // (null, null) leave the field null.
        if (!anyKey)
            continue;
        const QVariantList found = source->lookup(field->lookupKeyFields, keys, field->lookupResultField);
        if (!found.isEmpty())
            active->values[field->index()] = Conv::toStorage(field->dataType(), field->convert(found.first()));
    }
}

// The reverse of the storing step, used for values that leave the record: a currency stored as
// 125000 comes out as 12.5. Slots beyond the end of the stored list stay null.
QList<QVariant> DataSet::Private::valueForms(const QList<QVariant> &stored) const
{
    QList<QVariant> values(q->fieldCount());
    for (const auto &field : q->m_fields) {
        if (field->index() < stored.size())
            values[field->index()] = Conv::fromStorage(field->dataType(), stored[field->index()]);
    }
    return values;
}

void DataSet::Private::setCurrent(Record &&record)
{
    current = std::move(record);
    hasRecord = true;
}

// Without a row, current still has one null slot per field, so access by Field::index() stays in
// range, and its invalid row id makes fetchById return false.
void DataSet::Private::clearCurrent()
{
    current = blankRecord();
    hasRecord = false;
}

// ---- Fetching --------------------------------------------------------------------------------

bool DataSet::Private::filteringInMemory() const
{
    if (!q->m_filtered)
        return false;
    // A filter-record callback counts even when the text is pushed down, since the back end cannot
    // run it and its own counts and positions would include rows the callback hides.
    return (q->m_filterExpression && !filterPushedDown) || bool(q->onFilterRecord);
}

// Skips rejected rows by moving on from them: if only row 3 of 3 passes, First reads row 1, then
// Next reads 2 and 3. On false the record may hold the last rejected row, so callers must not use
// it.
bool DataSet::Private::fetch(Move move, const QVariant &fromRowId, Record &record)
{
    QVariant after = fromRowId; // fromRowId may live in record
    for (;;) {
        RowBuffer row;
        if (!q->backendFetch(move, after, row))
            return false;
        buildRecord(row, record);
        if (accepts(record))
            return true;
        after = record.rowId;
        if (move == Move::First)
            move = Move::Next;
        else if (move == Move::Last)
            move = Move::Prior;
    }
}

// With mustPassFilter off, a hidden row is still returned; edit needs this to re-read the row it
// is about to change.
bool DataSet::Private::fetchById(const QVariant &rowId, Record &record, bool mustPassFilter)
{
    if (!rowId.isValid())
        return false;
    RowBuffer row;
    if (!q->backendFetchById(rowId, row))
        return false;
    buildRecord(row, record);
    return !mustPassFilter || accepts(record);
}

// The following row comes first, so it is the preferred landing place: for row 2 of 1, 2, 3 the
// result is 3, 1. deleteRecord must call this before the row goes.
QList<QVariant> DataSet::Private::neighbours(const QVariant &rowId)
{
    QList<QVariant> result;
    Record record;
    if (fetch(Move::Next, rowId, record))
        result << record.rowId;
    if (fetch(Move::Prior, rowId, record))
        result << record.rowId;
    return result;
}

// Tries the row, then the fallbacks in order, then the first accepted row. Both flags end up false
// on a row and true when there is none; deleteRecord puts its earlier flags back afterwards.
void DataSet::Private::settleOn(const QVariant &rowId, const QList<QVariant> &fallbacks)
{
    Record record;
    bool found = fetchById(rowId, record);
    for (qsizetype i = 0; !found && i < fallbacks.size(); ++i)
        found = fetchById(fallbacks[i], record);
    if (!found)
        found = fetch(Move::First, {}, record);
    if (found)
        setCurrent(std::move(record));
    else
        clearCurrent();
    q->m_eof = q->m_bof = !hasRecord;
}

void DataSet::Private::settleBeside(const QVariant &rowId)
{
    Record record;
    // The order of the alternatives is the order of preference, and a later one is read only when
    // those before it fail. A row that still exists but no longer passes the filter also gives way
    // to its neighbours.
    const bool found = fetchById(rowId, record)
        || (rowId.isValid() && (fetch(Move::Next, rowId, record) || fetch(Move::Prior, rowId, record)))
        || fetch(Move::First, {}, record);
    if (found)
        setCurrent(std::move(record));
    else
        clearCurrent();
    q->m_eof = q->m_bof = !hasRecord;
}

// On false the cursor and flags are untouched, which lets post choose another row.
bool DataSet::Private::showRow(const QVariant &rowId)
{
    Record record;
    if (!fetchById(rowId, record))
        return false;
    setCurrent(std::move(record));
    q->m_eof = q->m_bof = false;
    return true;
}

void DataSet::resync()
{
    // Re-reading during an edit or insert would overwrite the values not yet posted.
    if (!isActive() || isEditing())
        return;
    d->settleOn(d->current.rowId);
    d->notifyChanged();
}

// ---- Moving ----------------------------------------------------------------------------------

void DataSet::first()
{
    d->requireActive();
    // Comes before the scroll event and the fetch because posting can itself reposition the
    // cursor; if the post throws, the move is abandoned.
    checkBrowseMode();
    doBeforeScroll();
    Record record;
    if (d->fetch(Move::First, {}, record))
        d->setCurrent(std::move(record));
    else
        d->clearCurrent();
    // Bof is set although a row is current, while Eof is set only when there are no rows. With a
    // single row, Eof turns true on the next call to next().
    m_bof = true;
    m_eof = !d->hasRecord;
    d->notifyScrolled();
    doAfterScroll();
}

void DataSet::last()
{
    d->requireActive();
    checkBrowseMode();
    doBeforeScroll();
    Record record;
    if (d->fetch(Move::Last, {}, record))
        d->setCurrent(std::move(record));
    else
        d->clearCurrent();
    m_eof = true;
    m_bof = !d->hasRecord;
    d->notifyScrolled();
    doAfterScroll();
}

void DataSet::next() { moveBy(1); }
void DataSet::prior() { moveBy(-1); }

// Returns the signed number of rows moved. From row 3 of 5, moveBy(2) returns 2 with Eof still
// false, while moveBy(4) also stops on row 5 and returns 2 but sets Eof, because a further fetch
// failed.
int DataSet::moveBy(int distance)
{
    d->requireActive();
    checkBrowseMode();
    doBeforeScroll();
    // At the end already, nothing moves and no after-scroll event runs.
    if (!((distance > 0 && !m_eof) || (distance < 0 && !m_bof)))
        return 0;
    m_eof = m_bof = false;
    const Move direction = distance > 0 ? Move::Next : Move::Prior;
    int moved = 0;
    while (moved < std::abs(distance)) {
        // Fetched into a spare buffer that is swapped in, so that a walk allocates no records.
        Record &record = d->spare;
        // A failed fetch may have overwritten the spare but not current, so the cursor stays on
        // the last row reached.
        if (!d->fetch(direction, d->current.rowId, record)) {
            (distance > 0 ? m_eof : m_bof) = true;
            break;
        }
        std::swap(d->current, record);
        d->hasRecord = true;
        ++moved;
    }
    d->notifyScrolled();
    doAfterScroll();
    return distance > 0 ? moved : -moved;
}

bool DataSet::isEmpty() const
{
    return !d->hasRecord;
}

int DataSet::recNo() const
{
    if (!isActive() || !d->hasRecord || m_state == DataSetState::Insert)
        return 0;
    if (!d->filteringInMemory())
        return const_cast<DataSet *>(this)->backendRowNumber(d->current.rowId);
    // Counts accepted rows, as the back end's number would include hidden ones: if the filter
    // keeps rows 2, 4 and 5, row 4 is number 2. The cost grows with the position.
    int number = 0;
    Record record;
    for (bool more = d->fetch(Move::First, {}, record); more; more = d->fetch(Move::Next, record.rowId, record)) {
        ++number;
        if (record.rowId == d->current.rowId)
            return number;
    }
    return 0;
}

void DataSet::setRecNo(int recNo)
{
    d->requireActive();
    checkBrowseMode();
    doBeforeScroll();
    const int wanted = std::max(recNo, 1);
    Record record;
    bool found = false;
    if (!d->filteringInMemory()) {
        RowBuffer row;
        found = backendFetchAt(wanted, row);
        if (found)
            d->buildRecord(row, record);
    } else {
        int number = 0;
        // Kept apart from record because a failing fetch can leave a rejected row in it. With
        // three accepted rows and 9 wanted, record still holds the third.
        Record candidate;
        for (bool more = d->fetch(Move::First, {}, candidate); more && number < wanted;
             more = d->fetch(Move::Next, candidate.rowId, candidate)) {
            ++number;
            record = candidate;
            found = true;
        }
    }
    // Past the end lands on the last row.
    if (!found)
        found = d->fetch(Move::Last, {}, record);
    // Landing by number clears both flags, even on the first or last row. When no row is found at
    // all, the cursor and flags stay as they were.
    if (found) {
        d->setCurrent(std::move(record));
        m_eof = m_bof = false;
    }
    d->notifyScrolled();
    doAfterScroll();
}

int DataSet::recordCount() const
{
    if (!isActive())
        return 0;
    auto *self = const_cast<DataSet *>(this);
    if (!d->filteringInMemory())
        return self->backendRecordCount();
    // Each row is read and built to be tested, so a count under an in-memory filter costs a full
    // walk.
    int count = 0;
    Record record;
    for (bool more = d->fetch(Move::First, {}, record); more; more = d->fetch(Move::Next, record.rowId, record))
        ++count;
    return count;
}

QList<RowValues> DataSet::rowsAt(int recNo, int count) const
{
    QList<RowValues> rows;
    if (!isActive() || recNo < 1 || count < 1)
        return rows;
    Record record;
    bool more = false;
    if (!d->filteringInMemory()) {
        RowBuffer row;
        more = const_cast<DataSet *>(this)->backendFetchAt(recNo, row);
        if (more)
            d->buildRecord(row, record);
    } else {
        more = d->fetch(Move::First, {}, record);
        // Starts at 1 because First already stands on row 1: recNo 3 takes two further moves.
        for (int skipped = 1; more && skipped < recNo; ++skipped)
            more = d->fetch(Move::Next, record.rowId, record);
    }
    while (more && rows.size() < count) {
        rows << RowValues{Bookmark{record.rowId}, d->valueForms(record.values)};
        // Avoids reading one row more than was asked for.
        if (rows.size() < count)
            more = d->fetch(Move::Next, record.rowId, record);
    }
    return rows;
}

namespace {
QVariantList valuesOf(const RowValues &row, const QList<Field *> &fields)
{
    QVariantList values;
    values.reserve(fields.size());
    for (const Field *field : fields)
        values << row.values.value(field->index());
    return values;
}
} // namespace

bool DataSet::Private::readColumns(const QList<Field *> &fields, QList<QVariantList> &rows, QList<QVariant> *rowIds) const
{
    // An empty field list passes this test too, so a request for bookmarks alone can also go to
    // the back end.
    const bool allData =
        std::all_of(fields.begin(), fields.end(), [](const Field *field) { return field->fieldKind() == FieldKind::Data; });
    if (allData && !filteringInMemory() && q->backendColumnValues(fields, rows, rowIds))
        return true;
    // Drops whatever a declining back end may have added, so the caller's own walk starts from
    // empty lists.
    rows.clear();
    if (rowIds)
        rowIds->clear();
    return false;
}

bool DataSet::columnTotal(const Field *field, QVariant &sum, int &count) const
{
    // With an in-memory filter the back end would total hidden rows as well, so the request is
    // refused.
    if (!isActive() || !field || field->fieldKind() != FieldKind::Data || d->filteringInMemory())
        return false;
    switch (field->dataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
        return const_cast<DataSet *>(this)->backendColumnTotal(field, sum, count);
    default:
        return false;
    }
}

QList<QVariantList> DataSet::columnValues(const QList<Field *> &fields) const
{
    QList<QVariantList> rows;
    if (!isActive() || d->readColumns(fields, rows, nullptr))
        return rows;
    // The limit means up to the last row; whole records are built here and then reduced to the
    // wanted fields.
    for (const RowValues &row : rowsAt(1, std::numeric_limits<int>::max()))
        rows << valuesOf(row, fields);
    return rows;
}

QList<RowValues> DataSet::columnValuesWithBookmarks(const QList<Field *> &fields) const
{
    QList<RowValues> result;
    if (!isActive())
        return result;
    QList<QVariantList> rows;
    QList<QVariant> rowIds;
    if (d->readColumns(fields, rows, &rowIds)) {
        result.reserve(rows.size());
        // Relies on the back end giving one row id per row, in the same order.
        for (qsizetype i = 0; i < rows.size(); ++i)
            result << RowValues{Bookmark{rowIds.at(i)}, std::move(rows[i])};
        return result;
    }
    for (const RowValues &row : rowsAt(1, std::numeric_limits<int>::max()))
        result << RowValues{row.bookmark, valuesOf(row, fields)};
    return result;
}

// ---- Bookmarks -------------------------------------------------------------------------------

Bookmark DataSet::bookmark() const
{
    return Bookmark{currentRowId()};
}

// A row that exists but is hidden by the filter counts as not valid, in agreement with
// gotoBookmark.
bool DataSet::bookmarkValid(const Bookmark &bookmark) const
{
    Record record;
    return isActive() && bookmark.isValid() && d->fetchById(bookmark.rowId, record);
}

void DataSet::gotoBookmark(const Bookmark &bookmark)
{
    d->requireActive();
    checkBrowseMode();
    doBeforeScroll();
    Record record;
    // By now a pending edit has been posted or cancelled and the before-scroll event has run; the
    // throw leaves the cursor where it was and skips the after-scroll event.
    if (!bookmark.isValid() || !d->fetchById(bookmark.rowId, record))
        throw NotFound(QStringLiteral("Record not found in %1: the bookmarked row is no longer there").arg(description()));
    d->setCurrent(std::move(record));
    m_eof = m_bof = false;
    d->notifyScrolled();
    doAfterScroll();
}

} // namespace Engine
