/*
 * Holds a data set's rows in memory, in a vector kept in the order of the sort fields, and answers
 * the fetch, insert, update, delete and locate calls of the DataSet base from it. A row is known
 * by an id given at insertion; its place in the vector changes as others come and go, so ids are
 * turned into positions through a hash that is rebuilt when stale. Bulk loads bring values to the
 * fields' forms and then insert like a single post, while updateRows replaces values in one go.
 * Sort fields are resolved to field indexes when the table opens.
 */
#include "MemTable.h"

#include "Errors.h"
#include "FieldConversion.h"

#include <QHash>
#include <algorithm>

namespace Engine {

namespace Conv = FieldConversion;

namespace {

// Nulls first; text in any case, as the program's lists sort.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = Conv::isNull(a), bNull = Conv::isNull(b);
    // With only `a` null this is 0 - 1 = -1, so it sorts first. Two nulls give 0: they are equal
    // keys, also to the unique index.
    if (aNull || bNull)
        return int(bNull) - int(aNull);
    if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    // Values that QVariant cannot order come out as 0, the same as equal ones.
    return order == QPartialOrdering::Greater ? 1 : 0;
}

// Conv::fitsAsIs with text, the most of a bulk load, checked without the general rules.
bool fitsAsIs(const QVariant &value, bool text, const Conv::Target &target)
{
    if (text && value.typeId() == QMetaType::QString)
        return Conv::fitsAsIs(*static_cast<const QString *>(value.constData()), target);
    return Conv::fitsAsIs(value, target);
}

// Brings values given in field order to the fields' forms where they lie: non-data fields
// null, a value already in its field's form (most of a bulk load) neither copied nor converted.
class RowConverter
{
public:
    // Reads the field definitions once, so that a bulk load does not ask the fields again for each
    // value. The fields must not change while the converter is in use.
    explicit RowConverter(const DataSet &table)
    {
        const int columnCount = table.fieldCount();
        m_columns.reserve(size_t(columnCount));
        for (int i = 0; i < columnCount; ++i) {
            const Field *target = table.field(i);
            m_columns.push_back({i, target->fieldKind() == FieldKind::Data,
                                 Conv::familyOf(target->dataType()) == Conv::Family::Text,
                                 {target->dataType(), target->size(), target->fieldName()}});
        }
    }

    void convert(QList<QVariant> &values) const
    {
        // A short row is filled up with nulls and a long one cut, so the loop can index each
        // column.
        values.resize(qsizetype(m_columns.size()));
        for (const Column &column : m_columns) {
            QVariant &value = values[column.index];
            if (!column.data)
                value = QVariant();
            else if (!fitsAsIs(value, column.text, column.target))
                value = Conv::toFieldValue(value, column.target);
        }
    }

private:
    struct Column
    {
        int index;
        bool data;
        bool text;
        Conv::Target target;
    };
    std::vector<Column> m_columns;
};

} // namespace

// `rows` must be in the order of less whenever sort fields are set, since place and checkUnique
// search it by halves. Code that moves rows has to mark `positions` stale.
struct MemTable::Private
{
    struct Row
    {
        qint64 id;
        QList<QVariant> values;
    };
    std::vector<Row> rows; // in the current order
    // Row id to index in `rows`; to be read only while positionsValid holds, which positionOf sees
    // to.
    QHash<qint64, qsizetype> positions;
    bool positionsValid = true;
    qsizetype lastPosition = -1; // walks ask for the neighbour of the row just read
    // Starts at 1, which leaves 0 and -1 free for probes and for "no row". It is not reset by
    // clear, so an id held from before is not given to another row.
    qint64 nextRowId = 1;
    QHash<int, qint64> nextAutoInc; // by field index
    QList<int> autoIncFields;
    QList<SortKey> sortFields;

    // Compares the sort fields alone, not the id. Without sort fields any two rows count as the
    // same key, so checkUnique leaves early in that case.
    bool sameKey(const Row &left, const Row &right) const
    {
        for (const SortKey &key : sortFields)
            if (compareValues(left.values.value(key.index), right.values.value(key.index)) != 0)
                return false;
        return true;
    }

    bool less(const Row &left, const Row &right) const
    {
        for (const SortKey &key : sortFields) {
            const int c = compareValues(left.values.value(key.index), right.values.value(key.index));
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        // The id settles equal keys, so rows of one key stay in the order of their insertion. A
        // descending field turns only its own comparison round, not this one.
        return left.id < right.id;
    }

    // Gives -1 for an unknown id. Rebuilding the hash walks all rows, but a run of inserts or
    // deletes only marks it stale and pays once, at the next lookup that needs it.
    qsizetype positionOf(qint64 rowId)
    {
        // The hint may be out of date after an insert or a delete; it counts only if the row there
        // still has the wanted id.
        if (lastPosition >= 0 && lastPosition < qsizetype(rows.size()) && rows[size_t(lastPosition)].id == rowId)
            return lastPosition;
        if (!positionsValid) {
            positions.clear();
            positions.reserve(qsizetype(rows.size()));
            for (size_t i = 0; i < rows.size(); ++i)
                positions.insert(rows[i].id, qsizetype(i));
            positionsValid = true;
        }
        return positions.value(rowId, -1);
    }

    // Expects the rows in order. A row that belongs at the end, as in a load that is already
    // sorted, is appended without a search and keeps the hash usable; one put in between shifts
    // those after it.
    void place(Row &&row)
    {
        if (sortFields.isEmpty() || rows.empty() || less(rows.back(), row)) {
            // Has to come before push_back: the size is the new row's index only until the row is
            // added.
            if (positionsValid)
                positions.insert(row.id, qsizetype(rows.size()));
            rows.push_back(std::move(row));
            return;
        }
        const auto at = std::upper_bound(rows.begin(), rows.end(), row,
                                         [this](const Row &a, const Row &b) { return less(a, b); });
        rows.insert(at, std::move(row));
        positionsValid = false;
    }

    // Takes the row out of the order and hands it back.
    Row unplace(qsizetype at)
    {
        Row row = std::move(rows[size_t(at)]);
        rows.erase(rows.begin() + at);
        // The rows behind the gap have moved up by one.
        positionsValid = false;
        return row;
    }

    void sort()
    {
        std::stable_sort(rows.begin(), rows.end(), [this](const Row &a, const Row &b) { return less(a, b); });
        positionsValid = false;
    }

    // The range check also turns away the -1 of positionOf, which the callers pass on unchecked.
    // The hint moves only on success, so a step past either end leaves it on the last row read.
    bool rowAt(qsizetype position, RowBuffer &row)
    {
        if (position < 0 || position >= qsizetype(rows.size()))
            return false;
        const Row &stored = rows[size_t(position)];
        row.rowId = qlonglong(stored.id);
        row.values = stored.values;
        row.valueForms = true;
        lastPosition = position;
        return true;
    }

    // Row ids and automatic numbers run on; only backendOpen starts the numbers again.
    void clear()
    {
        rows.clear();
        positions.clear();
        positionsValid = true;
        lastPosition = -1;
    }
};

MemTable::MemTable()
    : d(std::make_unique<Private>())
{
}

MemTable::~MemTable()
{
    // Closed here because, once this destructor is over, a virtual call from the base class no
    // longer reaches the overrides of this class and `d` is gone.
    close();
}

QList<MemTable::SortKey> MemTable::sortFieldsOf(const QString &names) const
{
    QList<SortKey> keys;
    for (const SortField &field : parseSortFields(names))
        keys.append({fieldByName(field.name)->index(), field.descending});
    return keys;
}

void MemTable::setIndexFieldNames(const QString &fields)
{
    // A closed table only notes the names; backendOpen turns them into sort keys.
    if (!isActive()) {
        m_indexFieldNames = fields;
        return;
    }
    // Resolved before anything is changed, so that an exception over a name leaves the old order
    // in force.
    const QList<SortKey> sortFields = sortFieldsOf(fields);
    checkBrowseMode();
    m_indexFieldNames = fields;
    d->sortFields = sortFields;
    d->sort();
    resync();
}

void MemTable::emptyTable()
{
    if (!isActive())
        return;
    // An edit under way is given up before its row disappears.
    cancel();
    d->clear();
    resync();
}

// Pairs the fields by position, not by name: surplus source columns are left out and surplus
// fields here stay null. The rows are added to those already present, and those copied before a
// failure stay.
void MemTable::copyRowsFrom(DataSet &source)
{
    // A table of 256 rows or more would grow by a page for each page read and never come to a
    // short one.
    if (&source == this)
        throw EngineError(QStringLiteral("Cannot copy the rows of %1 into itself").arg(description()));
    open();
    checkBrowseMode();
    source.open();
    // Read in pages behind the source's cursor: it neither moves nor runs its events.
    constexpr int pageSize = 256;
    const int columns = std::min(fieldCount(), source.fieldCount());
    try {
        // Row numbers count from 1, so pages start at 1, 257, 513. A short page is the last; a
        // source of exactly 512 rows takes a third, empty read to end.
        for (int from = 1;; from += pageSize) {
            const QList<RowValues> page = source.rowsAt(from, pageSize);
            for (const RowValues &sourceRow : page)
                insertConverted(sourceRow.values, columns);
            if (page.size() < pageSize)
                break;
        }
    } catch (...) {
        resync();
        throw;
    }
    first();
    notifyDataChanged();
}

void MemTable::insertConverted(const QVariantList &values, int columns)
{
    QList<QVariant> row(fieldCount());
    for (int i = 0; i < columns; ++i) {
        Field *target = field(i);
        if (target->fieldKind() == FieldKind::Data)
            row[i] = target->convert(values.value(i));
    }
    backendInsert(row);
}

void MemTable::appendRows(const QList<QVariantList> &rows)
{
    // The copy keeps the caller's rows as they are, since the other overload converts in place.
    appendRows(QList<QVariantList>(rows));
}

// Converts the rows inside the given list. Each goes through backendInsert, so automatic numbers
// and the unique index apply as for a single post. After an exception the rows before the refused
// one stay, and resync brings the cursor in line with them.
void MemTable::appendRows(QList<QVariantList> &&rows)
{
    open();
    checkBrowseMode();
    const RowConverter converter(*this);
    try {
        for (QVariantList &values : rows) {
            converter.convert(values);
            backendInsert(values);
        }
    } catch (...) {
        resync();
        throw;
    }
    first();
    notifyDataChanged();
}

// Calls `change` once for each row and returns how many it answered with true; values altered
// under a false answer are dropped. `change` must not touch the table itself, as the loop is
// walking its rows.
int MemTable::updateRows(const std::function<bool(QList<QVariant> &values)> &change)
{
    if (!isActive())
        return 0;
    checkBrowseMode();
    // The new values are gathered first: nothing is stored until every one converts and the
    // order holds.
    const RowConverter converter(*this);
    std::vector<std::pair<size_t, QList<QVariant>>> changed;
    bool keyChanged = false;
    for (size_t at = 0; at < d->rows.size(); ++at) {
        QList<QVariant> values = d->rows[at].values; // shared until change writes to it
        if (!change(values))
            continue;
        converter.convert(values);
        // The id 0 is a filler, as sameKey does not look at it.
        keyChanged = keyChanged || !d->sameKey(d->rows[at], Private::Row{0, values});
        changed.emplace_back(at, std::move(values));
    }
    if (changed.empty())
        return 0;
    const auto apply = [&](std::vector<Private::Row> &rows) {
        // `at` is a position in the old order, so all values must be in place before the sort
        // moves rows.
        for (auto &[at, values] : changed)
            rows[at].values = std::move(values);
        // The same order as posting the rows one by one: the id decides between equal keys.
        if (keyChanged)
            std::sort(rows.begin(), rows.end(), [this](const Private::Row &a, const Private::Row &b) { return d->less(a, b); });
    };
    if (keyChanged && m_uniqueIndex) {
        // Checked on a copy: a refused key leaves every row as it was.
        std::vector<Private::Row> rows = d->rows;
        apply(rows);
        // After the sort equal keys are neighbours, so comparing each row with the one before it
        // finds any duplicate.
        for (size_t at = 1; at < rows.size(); ++at)
            if (d->sameKey(rows[at - 1], rows[at]))
                throwDuplicate(rows[at].values);
        d->rows = std::move(rows);
    } else {
        apply(d->rows);
    }
    // With the keys unchanged the rows kept their places, and the hash still holds.
    if (keyChanged)
        d->positionsValid = false;
    d->lastPosition = -1;
    resync();
    return int(changed.size());
}

QList<DataSet::ColumnInfo> MemTable::backendColumns()
{
    QList<ColumnInfo> columns;
    for (Field *field : dataFields())
        columns << ColumnInfo{field->fieldName(), field->dataType(), field->size(), field->isRequired()};
    return columns;
}

// An opened table starts empty, with automatic numbers from 1 again. The sort keys are set last,
// from the names noted by setIndexFieldNames.
void MemTable::backendOpen()
{
    d->clear();
    d->nextAutoInc.clear();
    d->autoIncFields.clear();
    for (Field *field : dataFields()) {
        if (field->dataType() == FieldType::AutoInc)
            d->autoIncFields << field->index();
    }
    d->sortFields = sortFieldsOf(m_indexFieldNames);
}

void MemTable::backendClose()
{
    d->clear();
}

bool MemTable::backendFetch(Move move, const QVariant &fromRowId, RowBuffer &row)
{
    switch (move) {
    case Move::First:
        return d->rowAt(0, row);
    case Move::Last:
        return d->rowAt(qsizetype(d->rows.size()) - 1, row);
    case Move::Next:
    case Move::Prior: {
        // The step starts from where the row is now, so a walk goes on correctly after the row has
        // moved in the order. If the row has been deleted there is no neighbour to find, and the
        // fetch fails.
        const qsizetype at = d->positionOf(fromRowId.toLongLong());
        if (at < 0)
            return false;
        return d->rowAt(move == Move::Next ? at + 1 : at - 1, row);
    }
    }
    return false;
}

bool MemTable::backendFetchById(const QVariant &rowId, RowBuffer &row)
{
    return d->rowAt(d->positionOf(rowId.toLongLong()), row);
}

int MemTable::backendRecordCount()
{
    return int(d->rows.size());
}

// Counts from 1; an unknown id gives -1 + 1 = 0. backendFetchAt takes the same numbers.
int MemTable::backendRowNumber(const QVariant &rowId)
{
    return int(d->positionOf(rowId.toLongLong()) + 1);
}

bool MemTable::backendFetchAt(int rowNumber, RowBuffer &row)
{
    return d->rowAt(rowNumber - 1, row);
}

// `ownId` is the row being updated, which may keep its key. An insert passes -1, which no row has.
void MemTable::checkUnique(const QList<QVariant> &row, qint64 ownId) const
{
    if (!m_uniqueIndex || d->sortFields.isEmpty())
        return;
    // Rows of an equal key sit together in the order: look around where this one would go.
    const Private::Row probe{0, row};
    const auto from = std::lower_bound(d->rows.begin(), d->rows.end(), probe,
                                       [this](const Private::Row &a, const Private::Row &b) {
                                           // Leaves the id out of the comparison, so the search
                                           // stops at the first row of an equal key, and the loop
                                           // below walks the rest of them.
                                           return d->less(a, b) && !d->sameKey(a, b);
                                       });
    for (auto at = from; at != d->rows.end() && d->sameKey(*at, probe); ++at)
        if (at->id != ownId)
            throwDuplicate(row);
}

// The message lists all the index fields but shows the value of the first one only. It needs at
// least one sort field.
void MemTable::throwDuplicate(const QList<QVariant> &row) const
{
    throw DuplicateKey(QStringLiteral("Key violation: %1 already has a row of %2 %3")
                           .arg(description(), m_indexFieldNames, row.value(d->sortFields.first().index).toString()));
}

// Numbers the row, checks its key and only then stores it. A refused row is not stored, but an
// automatic number it drew stays used.
QVariant MemTable::backendInsert(const QList<QVariant> &values)
{
    QList<QVariant> row = values;
    if (row.size() != fieldCount())
        row.resize(fieldCount());
    for (int index : std::as_const(d->autoIncFields)) {
        qint64 &next = d->nextAutoInc[index];
        // A field seen for the first time has 0 in the hash, which becomes 1.
        next = std::max<qint64>(next, 1);
        QVariant &value = row[index];
        if (Conv::isNull(value))
            value = qlonglong(next);
        // A number given by the caller pushes the counter on: 10 makes the next one 11, while a
        // later 3 leaves it at 11.
        next = std::max(next, value.toLongLong() + 1);
    }
    checkUnique(row, -1);
    const qint64 rowId = d->nextRowId++;
    d->place(Private::Row{rowId, std::move(row)});
    return qlonglong(rowId);
}

void MemTable::backendUpdate(const QVariant &rowId, const QList<QVariant> &values, const QList<QVariant> &oldValues)
{
    Q_UNUSED(oldValues)
    const qsizetype at = d->positionOf(rowId.toLongLong());
    if (at < 0)
        throw NotFound(QStringLiteral("The record of %1 being posted no longer exists").arg(description()));
    QList<QVariant> row = values;
    if (row.size() != fieldCount())
        row.resize(fieldCount());
    // Checked before the row is taken out, so a refused key leaves the table as it was.
    checkUnique(row, rowId.toLongLong());
    // Without an order the row has to stay where it is; place would put it at the end.
    if (d->sortFields.isEmpty()) {
        d->rows[size_t(at)].values = std::move(row);
        return;
    }
    // The row keeps its id, so cursors still find it at its new place.
    Private::Row moved = d->unplace(at);
    moved.values = std::move(row);
    d->place(std::move(moved));
}

// Deleting a row that is already gone does nothing, whereas backendUpdate throws.
void MemTable::backendDelete(const QVariant &rowId)
{
    const qsizetype at = d->positionOf(rowId.toLongLong());
    if (at >= 0)
        d->unplace(at);
}

// Searches the stored rows directly, without building a record for each.
DataSet::LocateResult MemTable::backendLocate(const QList<Field *> &keys, const QVariantList &values,
                                              LocateOptions options, RowBuffer &row)
{
    // Goes through the rows in their current order, so of several matches the first in that order
    // wins. `keys` and `values` are read in pairs and must be of equal length.
    for (size_t at = 0; at < d->rows.size(); ++at) {
        const QList<QVariant> &stored = d->rows[at].values;
        bool all = true;
        for (qsizetype k = 0; all && k < keys.size(); ++k)
            all = Conv::matchesKey(stored.value(keys[k]->index()), values[k], keys[k]->dataType(), options);
        if (all) {
            d->rowAt(qsizetype(at), row);
            return LocateResult::Found;
        }
    }
    return LocateResult::NotFound;
}

// The stored rows hold value forms already: the fields' values are taken as they lie, a
// currency one in the precision a read of the row gives.
bool MemTable::backendColumnValues(const QList<Field *> &fields, QList<QVariantList> &rows, QList<QVariant> *rowIds)
{
    struct Column
    {
        int index;
        bool currency;
    };
    std::vector<Column> columns;
    columns.reserve(size_t(fields.size()));
    for (const Field *field : fields)
        columns.push_back({field->index(), field->dataType() == FieldType::Currency});
    rows.reserve(qsizetype(d->rows.size()));
    if (rowIds)
        rowIds->reserve(qsizetype(d->rows.size()));
    for (const Private::Row &row : d->rows) {
        QVariantList values;
        values.reserve(fields.size());
        for (const Column &column : columns) {
            const QVariant value = row.values.value(column.index);
            values << (column.currency ? Conv::fromStorage(FieldType::Currency, Conv::toStorage(FieldType::Currency, value))
                                       : value);
        }
        rows << std::move(values);
        // Added in step with `rows`, so the same index in both lists means the same row.
        if (rowIds)
            *rowIds << qlonglong(row.id);
    }
    return true;
}

QList<QVariant> MemTable::backendDefaults()
{
    // Nulls throughout: an automatic number is drawn in backendInsert, not when a new record is
    // begun.
    return QList<QVariant>(fieldCount());
}

} // namespace Engine
