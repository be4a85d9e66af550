#include "MemTable.h"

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
    if (aNull || bNull)
        return int(bNull) - int(aNull);
    if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    return order == QPartialOrdering::Greater ? 1 : 0;
}

} // namespace

struct MemTable::Private
{
    QHash<qint64, QList<QVariant>> rows;
    std::vector<qint64> order; // row ids in the current order
    QHash<qint64, qsizetype> positions;
    bool positionsValid = true;
    qint64 nextRowId = 1;
    QHash<int, qint64> nextAutoInc; // by field index
    QList<int> sortFields;

    bool less(qint64 a, qint64 b) const
    {
        const QList<QVariant> &left = rows[a];
        const QList<QVariant> &right = rows[b];
        for (int index : sortFields) {
            const int c = compareValues(left.value(index), right.value(index));
            if (c != 0)
                return c < 0;
        }
        return a < b;
    }

    qsizetype positionOf(qint64 rowId)
    {
        if (!positionsValid) {
            positions.clear();
            positions.reserve(qsizetype(order.size()));
            for (size_t i = 0; i < order.size(); ++i)
                positions.insert(order[i], qsizetype(i));
            positionsValid = true;
        }
        return positions.value(rowId, -1);
    }

    void place(qint64 rowId)
    {
        if (sortFields.isEmpty() || order.empty() || less(order.back(), rowId)) {
            order.push_back(rowId);
            if (positionsValid)
                positions.insert(rowId, qsizetype(order.size()) - 1);
            return;
        }
        const auto at = std::upper_bound(order.begin(), order.end(), rowId,
                                         [this](qint64 a, qint64 b) { return less(a, b); });
        order.insert(at, rowId);
        positionsValid = false;
    }

    void unplace(qint64 rowId)
    {
        const qsizetype at = positionOf(rowId);
        if (at < 0)
            return;
        order.erase(order.begin() + at);
        positionsValid = false;
    }

    void sort()
    {
        std::sort(order.begin(), order.end(), [this](qint64 a, qint64 b) { return less(a, b); });
        positionsValid = false;
    }

    bool rowAt(qsizetype position, RowBuffer &row) const
    {
        if (position < 0 || position >= qsizetype(order.size()))
            return false;
        row.rowId = qlonglong(order[size_t(position)]);
        row.values = rows.value(order[size_t(position)]);
        return true;
    }

    void clear()
    {
        rows.clear();
        order.clear();
        positions.clear();
        positionsValid = true;
    }
};

MemTable::MemTable()
    : d(std::make_unique<Private>())
{
}

MemTable::~MemTable()
{
    close();
}

QList<int> MemTable::sortFieldsOf(const QString &names) const
{
    QList<int> indexes;
    for (const QString &name : names.split(u';', Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty())
            indexes << fieldByName(name.trimmed())->index();
    }
    return indexes;
}

void MemTable::setIndexFieldNames(const QString &fields)
{
    if (!isActive()) {
        m_indexFieldNames = fields;
        return;
    }
    const QList<int> sortFields = sortFieldsOf(fields);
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
    cancel();
    d->clear();
    resync();
}

void MemTable::copyRowsFrom(DataSet &source)
{
    if (&source == this)
        throw EngineError(QStringLiteral("Cannot copy the rows of %1 into itself").arg(description()));
    open();
    checkBrowseMode();
    source.open();
    source.disableControls();
    const Bookmark place = source.bookmark();
    try {
        const int columns = std::min(fieldCount(), source.fieldCount());
        for (source.first(); !source.eof(); source.next()) {
            QList<QVariant> values(fieldCount());
            for (int i = 0; i < columns; ++i) {
                Field *target = field(i);
                if (target->fieldKind() == FieldKind::Data)
                    values[i] = target->convert(source.field(i)->value());
            }
            backendInsert(values);
        }
    } catch (...) {
        source.enableControls();
        resync();
        throw;
    }
    if (source.bookmarkValid(place))
        source.gotoBookmark(place);
    source.enableControls();
    first();
    notifyDataChanged();
}

QList<DataSet::ColumnInfo> MemTable::backendColumns()
{
    QList<ColumnInfo> columns;
    for (Field *field : dataFields())
        columns << ColumnInfo{field->fieldName(), field->dataType(), field->size(), field->isRequired()};
    return columns;
}

void MemTable::backendOpen()
{
    d->clear();
    d->nextAutoInc.clear();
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
        return d->rowAt(qsizetype(d->order.size()) - 1, row);
    case Move::Next:
    case Move::Prior: {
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
    const auto found = d->rows.constFind(rowId.toLongLong());
    if (found == d->rows.cend())
        return false;
    row.rowId = rowId;
    row.values = *found;
    return true;
}

int MemTable::backendRecordCount()
{
    return int(d->order.size());
}

int MemTable::backendRowNumber(const QVariant &rowId)
{
    return int(d->positionOf(rowId.toLongLong()) + 1);
}

bool MemTable::backendFetchAt(int rowNumber, RowBuffer &row)
{
    return d->rowAt(rowNumber - 1, row);
}

QVariant MemTable::backendInsert(const QList<QVariant> &values)
{
    QList<QVariant> row = values;
    row.resize(fieldCount());
    for (Field *field : dataFields()) {
        if (field->dataType() != FieldType::AutoInc)
            continue;
        qint64 &next = d->nextAutoInc[field->index()];
        next = std::max<qint64>(next, 1);
        QVariant &value = row[field->index()];
        if (Conv::isNull(value))
            value = qlonglong(next);
        next = std::max(next, value.toLongLong() + 1);
    }
    const qint64 rowId = d->nextRowId++;
    d->rows.insert(rowId, row);
    d->place(rowId);
    return qlonglong(rowId);
}

void MemTable::backendUpdate(const QVariant &rowId, const QList<QVariant> &values, const QList<QVariant> &oldValues)
{
    Q_UNUSED(oldValues)
    const qint64 id = rowId.toLongLong();
    if (!d->rows.contains(id))
        throw NotFound(QStringLiteral("The record of %1 being posted no longer exists").arg(description()));
    QList<QVariant> row = values;
    row.resize(fieldCount());
    d->rows.insert(id, row);
    if (!d->sortFields.isEmpty()) {
        d->unplace(id);
        d->place(id);
    }
}

void MemTable::backendDelete(const QVariant &rowId)
{
    const qint64 id = rowId.toLongLong();
    d->unplace(id);
    d->rows.remove(id);
}

QList<QVariant> MemTable::backendDefaults()
{
    return QList<QVariant>(fieldCount());
}

} // namespace Engine
