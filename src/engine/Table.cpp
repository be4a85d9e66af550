#include "Table.h"

#include "ColumnValues.h"
#include "CursorStatements.h"
#include "Database.h"
#include "Errors.h"
#include "FilterExpression.h"
#include "Session.h"
#include "SqlSupport.h"
#include "TableOrder.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

// A cursor on a stored table. Rows come in windows: a page of rows in the cursor's order, read
// with LIMIT after the last row seen (keyset paging on the order's columns and the row identity),
// so that a large table is never read whole. Counts and row numbers are COUNT queries.
//
// Row identity: SQLite's rowid; on PostgreSQL the primary key's columns (ctid for a table
// without one), as the back end returns them.

namespace Engine {

namespace {
constexpr int FirstWindow = 64;
constexpr int LargestWindow = 1024;

QString rowKeyOf(const QVariant &rowId)
{
    if (rowId.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant &part : rowId.toList())
            parts.append(part.toString());
        return parts.join(QChar(0x1f));
    }
    return rowId.toString();
}
} // namespace

struct Table::Private : public DataSetListener
{
    explicit Private(Table *table) : q(table) {}

    struct DataColumn
    {
        int fieldIndex;
        QString column;
        FieldType type;
    };
    struct CachedRow
    {
        RowBuffer row;
        QVariantList position; // raw values of the order's columns
    };

    Table *q;
    Database *explicitDatabase = nullptr;
    // What the stored table is (filled on open).
    Database *db = nullptr;
    Backend backend = Backend::SQLite;
    QString stored;
    QString qualified;
    bool described = false;
    QList<ColumnDef> columns;
    QHash<QString, int> columnIndex; // upper-cased name -> columns
    QList<IndexDef> indexes;
    QList<OrderPart> identity;
    // Order and the select list (rebuilt when the fields or the order change).
    QStringList fieldList; // IndexFieldNames
    bool laidOut = false;
    QList<DataColumn> data;
    std::unique_ptr<TableOrder> order;
    int keyParts = 0; // parts of the order that come from the index
    QString selectSql;
    QString orderForward, orderBackward;
    QHash<QString, QString> insertSql; // by the columns left to the back end
    int positionStart = 0;
    // What the cursor shows.
    bool ranged = false;
    QVariantList rangeStart, rangeEnd;
    SqlCondition filter;
    DataSet *master = nullptr;
    QStringList masterFields, detailFields;
    // Rows read so far.
    QList<CachedRow> window;
    QHash<QString, int> windowIndex;
    bool windowAtStart = false;
    bool windowAtEnd = false;
    int windowSize = FirstWindow;
    int count = -1;
    QHash<QString, QVariant> renamed; // identities changed by a post (server primary keys)
    std::unique_ptr<CursorStatements> statements;

    CursorStatements &run(const QString &sql, const QVariantList &parameters)
    {
        statements->exec(sql, parameters);
        return *statements;
    }

    Database *resolveDatabase() const;
    void describe();
    const ColumnDef &column(const QString &name) const;
    void layOut();
    QList<OrderPart> orderParts() const;
    void invalidate();

    SqlCondition conditions() const;
    SqlCondition identityCondition(const QVariant &rowId) const;
    QVariant resolveId(const QVariant &rowId) const { return renamed.value(rowKeyOf(rowId), rowId); }
    QList<CachedRow> select(const SqlCondition &condition, bool forward, int limit, int offset = 0);
    CachedRow readRow(const CursorStatements &query) const;
    void setWindow(QList<CachedRow> rows, bool atStart, bool atEnd);
    bool positionOf(const QVariant &rowId, QVariantList &position);
    QVariantList fieldValues(const QStringList &names, const QVariantList &values) const;
    bool fetchFirstWhere(const SqlCondition &condition, QVariant &rowId);

    void dataSetScrolled(DataSet &) override { masterMoved(); }
    void dataSetChanged(DataSet &) override { masterMoved(); }
    void masterMoved();
};

// ---- Describing the stored table -------------------------------------------------------------

Database *Table::Private::resolveDatabase() const
{
    if (explicitDatabase)
        return explicitDatabase;
    Session *session = Session::find(q->m_sessionName);
    if (!session)
        throw NotFound(QStringLiteral("Table %1: there is no session %2").arg(q->m_tableName, q->m_sessionName));
    return session->databaseByName(q->m_databaseName);
}

void Table::Private::describe()
{
    if (q->m_tableName.trimmed().isEmpty())
        throw EngineError(QStringLiteral("%1 has no table name").arg(q->description()));
    db = resolveDatabase();
    db->open();
    backend = db->backend();
    stored = db->storedTableName(q->m_tableName);
    if (stored.isEmpty())
        throw NotFound(QStringLiteral("Table %1 does not exist in database %2").arg(q->m_tableName, db->name()));
    qualified = quoteName(db->schemaName(), stored);
    columns = db->storedColumns(stored);
    columnIndex.clear();
    for (int i = 0; i < columns.size(); ++i)
        columnIndex.insert(columns.at(i).name.toUpper(), i);
    indexes = db->storedIndexes(stored);
    statements = CursorStatements::create(db->connection(), backend);
    identity.clear();
    if (backend == Backend::SQLite) {
        identity.append({QStringLiteral("rowid"), FieldType::Integer, false, false, true});
    } else {
        const auto primary = std::find_if(indexes.begin(), indexes.end(),
                                          [](const IndexDef &i) { return i.options.testFlag(IndexOption::Primary); });
        if (primary != indexes.end()) {
            for (const QString &field : primary->fields)
                identity.append({field, column(field).type, false, false, false});
        } else {
            identity.append({QStringLiteral("ctid"), FieldType::String, false, false, true});
        }
    }
    laidOut = false;
    described = true;
}

const ColumnDef &Table::Private::column(const QString &name) const
{
    const auto it = columnIndex.constFind(name.toUpper());
    if (it != columnIndex.constEnd())
        return columns.at(it.value());
    throw NotFound(QStringLiteral("Table %1 has no field %2").arg(stored, name));
}

QList<OrderPart> Table::Private::orderParts() const
{
    QList<OrderPart> parts;
    if (!fieldList.isEmpty()) {
        // A field list sorts like the index it starts, when there is one.
        IndexOptions options;
        for (const IndexDef &index : indexes) {
            if (index.fields.size() >= fieldList.size()
                && std::equal(fieldList.begin(), fieldList.end(), index.fields.begin(),
                              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; })) {
                options = index.options;
                break;
            }
        }
        for (const QString &name : fieldList) {
            const ColumnDef &c = column(name);
            parts.append({c.name, c.type, options.testFlag(IndexOption::CaseInsensitive), options.testFlag(IndexOption::Descending), false});
        }
        return parts;
    }
    const QString &indexName = q->m_indexName;
    const auto index = std::find_if(indexes.begin(), indexes.end(), [&](const IndexDef &i) {
        return indexName.trimmed().isEmpty() ? i.options.testFlag(IndexOption::Primary)
                                             : i.name.compare(indexName.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (index == indexes.end()) {
        if (indexName.trimmed().isEmpty())
            return parts; // no primary index: the order of the row identity
        throw NotFound(QStringLiteral("Table %1 has no index %2").arg(stored, indexName));
    }
    for (const QString &field : index->fields) {
        const ColumnDef &c = column(field);
        parts.append({c.name, c.type, index->options.testFlag(IndexOption::CaseInsensitive),
                      index->options.testFlag(IndexOption::Descending), false});
    }
    return parts;
}

void Table::Private::layOut()
{
    if (laidOut)
        return;
    QList<DataColumn> newData;
    for (Field *field : q->dataFields()) {
        const ColumnDef &c = column(field->fieldName());
        newData.append({field->index(), c.name, c.type});
    }
    QList<OrderPart> parts = orderParts();
    keyParts = int(parts.size());
    parts += identity; // makes every position unique
    data = newData;
    order = std::make_unique<TableOrder>(backend, parts);

    QStringList selected;
    for (const OrderPart &part : identity)
        selected.append(part.isRowId ? part.column : quoteName(part.column));
    positionStart = int(selected.size());
    selected += order->positionColumns();
    for (const DataColumn &c : data)
        selected.append(quoteName(c.column));
    selectSql = QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QLatin1String(", ")), qualified);
    orderForward = order->orderBy(true);
    orderBackward = order->orderBy(false);
    insertSql.clear();
    laidOut = true;
}

void Table::Private::invalidate()
{
    window.clear();
    windowIndex.clear();
    windowAtStart = windowAtEnd = false;
    windowSize = FirstWindow;
    count = -1;
}

// ---- Reading ---------------------------------------------------------------------------------

SqlCondition Table::Private::conditions() const
{
    SqlCondition condition;
    if (ranged) {
        condition.add(order->beyond(rangeStart, true, true, false));
        condition.add(order->beyond(rangeEnd, false, true, false));
    }
    condition.add(filter);
    if (master) {
        if (!master->isActive() || master->isEmpty()) {
            condition.add({QStringLiteral("1 = 0"), {}});
        } else {
            for (int i = 0; i < detailFields.size(); ++i) {
                const ColumnDef &c = column(detailFields.at(i));
                const QVariant value = master->fieldByName(masterFields.at(i))->value();
                if (value.isNull())
                    condition.add({quoteName(c.name) + QStringLiteral(" IS NULL"), {}});
                else
                    condition.add({quoteName(c.name) + QStringLiteral(" = ?"), {ColumnValues::toColumn(c.type, value, backend)}});
            }
        }
    }
    return condition;
}

SqlCondition Table::Private::identityCondition(const QVariant &rowId) const
{
    const QVariantList values = rowId.typeId() == QMetaType::QVariantList ? rowId.toList() : QVariantList{rowId};
    return TableOrder(backend, identity).equal(values, true);
}

Table::Private::CachedRow Table::Private::readRow(const CursorStatements &query) const
{
    CachedRow cached;
    if (identity.size() == 1) {
        cached.row.rowId = query.value(0);
    } else {
        QVariantList parts;
        for (int i = 0; i < identity.size(); ++i)
            parts.append(query.value(i));
        cached.row.rowId = parts;
    }
    const int positions = int(order->parts().size());
    cached.position.reserve(positions);
    for (int i = 0; i < positions; ++i)
        cached.position.append(query.value(positionStart + i));
    cached.row.values.resize(q->fieldCount());
    const int dataStart = positionStart + positions;
    for (int i = 0; i < data.size(); ++i)
        cached.row.values[data.at(i).fieldIndex] = query.fieldValue(dataStart + i, data.at(i).type);
    return cached;
}

QList<Table::Private::CachedRow> Table::Private::select(const SqlCondition &condition, bool forward, int limit, int offset)
{
    const QString sql = selectSql + condition.where() + (forward ? orderForward : orderBackward) + QStringLiteral(" LIMIT ? OFFSET ?");
    CursorStatements &query = run(sql, condition.parameters + QVariantList{limit, offset});
    QList<CachedRow> rows;
    rows.reserve(limit);
    while (query.next())
        rows.append(readRow(query));
    query.finish();
    if (!forward)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

void Table::Private::setWindow(QList<CachedRow> rows, bool atStart, bool atEnd)
{
    window = std::move(rows);
    windowIndex.clear();
    for (int i = 0; i < window.size(); ++i)
        windowIndex.insert(rowKeyOf(window.at(i).row.rowId), i);
    windowAtStart = atStart;
    windowAtEnd = atEnd;
}

bool Table::Private::positionOf(const QVariant &rowId, QVariantList &position)
{
    const auto cached = windowIndex.constFind(rowKeyOf(rowId));
    if (cached != windowIndex.constEnd()) {
        position = window.at(cached.value()).position;
        return true;
    }
    const SqlCondition condition = identityCondition(rowId);
    CursorStatements &query = run(QStringLiteral("SELECT %1 FROM %2").arg(order->positionColumns().join(QLatin1String(", ")), qualified)
                               + condition.where(),
                           condition.parameters);
    const bool found = query.next();
    if (found) {
        position.clear();
        for (int i = 0; i < order->parts().size(); ++i)
            position.append(query.value(i));
    }
    query.finish();
    return found;
}

// Values the caller gives for fields, in the fields' value forms.
QVariantList Table::Private::fieldValues(const QStringList &names, const QVariantList &values) const
{
    QVariantList converted;
    for (int i = 0; i < values.size() && i < names.size(); ++i) {
        const Field *field = q->findField(names.at(i));
        converted.append(field ? field->convert(values.at(i)) : values.at(i));
    }
    return converted;
}

bool Table::Private::fetchFirstWhere(const SqlCondition &extra, QVariant &rowId)
{
    SqlCondition condition = conditions();
    condition.add(extra);
    const QList<CachedRow> rows = select(condition, true, 1);
    if (rows.isEmpty())
        return false;
    rowId = rows.first().row.rowId;
    return true;
}

void Table::Private::masterMoved()
{
    if (!q->isActive() || q->isEditing())
        return;
    invalidate();
    q->first();
}

// ---- The table object ------------------------------------------------------------------------

Table::Table()
    : d(std::make_unique<Private>(this))
{
}

Table::~Table()
{
    if (d->master)
        d->master->removeListener(d.get());
    if (isActive()) {
        try {
            close();
        } catch (const std::exception &) {
            // Closing only releases; a failure here has nobody left to tell.
        }
    }
}

QString Table::description() const
{
    return name().isEmpty() ? QStringLiteral("table %1").arg(m_tableName) : name();
}

void Table::setDatabase(Database *database)
{
    d->explicitDatabase = database;
}

Database *Table::database() const
{
    return d->resolveDatabase();
}

void Table::setTableName(const QString &name)
{
    if (isActive())
        throw StateError(QStringLiteral("Cannot change the table of %1 while it is open").arg(description()));
    m_tableName = name;
}

bool Table::exists() const
{
    try {
        return d->resolveDatabase()->tableExists(m_tableName);
    } catch (const EngineError &) {
        return false;
    }
}

void Table::setIndexName(const QString &name)
{
    const QString previous = m_indexName;
    const QStringList previousList = d->fieldList;
    m_indexName = name;
    d->fieldList.clear();
    if (!isActive())
        return;
    checkBrowseMode();
    d->laidOut = false;
    try {
        d->layOut();
    } catch (...) {
        m_indexName = previous;
        d->fieldList = previousList;
        d->laidOut = false;
        d->layOut();
        throw;
    }
    d->invalidate();
    resync();
}

void Table::setIndexFieldNames(const QString &fields)
{
    QStringList list;
    for (const QString &field : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!field.trimmed().isEmpty())
            list.append(field.trimmed());
    }
    const QStringList previousList = d->fieldList;
    const QString previous = m_indexName;
    d->fieldList = list;
    m_indexName.clear();
    if (!isActive())
        return;
    checkBrowseMode();
    d->laidOut = false;
    try {
        d->layOut();
    } catch (...) {
        d->fieldList = previousList;
        m_indexName = previous;
        d->laidOut = false;
        d->layOut();
        throw;
    }
    d->invalidate();
    resync();
}

QStringList Table::indexFields() const
{
    if (!d->fieldList.isEmpty() || !isActive())
        return d->fieldList;
    QStringList names;
    const QList<OrderPart> &parts = d->order->parts();
    for (int i = 0; i < d->keyParts; ++i)
        names.append(parts.at(i).column);
    return names;
}

void Table::setRange(const QVariantList &startValues, const QVariantList &endValues)
{
    checkBrowseMode();
    d->ranged = true;
    d->rangeStart = startValues;
    d->rangeEnd = endValues;
    if (!isActive())
        return;
    const QStringList keys = indexFields();
    if (startValues.size() > keys.size() || endValues.size() > keys.size())
        throw EngineError(QStringLiteral("%1: a range gives more values than the index %2 has fields")
                              .arg(description(), m_indexName));
    d->rangeStart = d->fieldValues(keys, startValues);
    d->rangeEnd = d->fieldValues(keys, endValues);
    d->invalidate();
    first();
}

void Table::cancelRange()
{
    if (!d->ranged)
        return;
    checkBrowseMode();
    d->ranged = false;
    d->invalidate();
    if (isActive())
        resync();
}

bool Table::findKey(const QVariantList &values)
{
    if (!isActive())
        throw StateError(QStringLiteral("Cannot search closed %1").arg(description()));
    checkBrowseMode();
    d->layOut();
    QVariant rowId;
    if (!d->fetchFirstWhere(d->order->equal(d->fieldValues(indexFields(), values), false), rowId))
        return false;
    gotoBookmark(Bookmark{rowId});
    return true;
}

void Table::findNearest(const QVariantList &values)
{
    if (!isActive())
        throw StateError(QStringLiteral("Cannot search closed %1").arg(description()));
    checkBrowseMode();
    d->layOut();
    QVariant rowId;
    if (d->fetchFirstWhere(d->order->beyond(d->fieldValues(indexFields(), values), true, true, false), rowId))
        gotoBookmark(Bookmark{rowId});
    else
        last();
}

void Table::setMasterSource(DataSet *master, const QString &masterFields, const QString &detailFields)
{
    const QStringList from = masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList to = detailFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (master && from.size() != to.size())
        throw EngineError(QStringLiteral("%1: the master link names %2 master fields and %3 detail fields")
                              .arg(description()).arg(from.size()).arg(to.size()));
    if (d->master)
        d->master->removeListener(d.get());
    d->master = master;
    d->masterFields.clear();
    d->detailFields.clear();
    for (int i = 0; master && i < from.size(); ++i) {
        d->masterFields.append(from.at(i).trimmed());
        d->detailFields.append(to.at(i).trimmed());
    }
    if (master)
        master->addListener(d.get());
    if (isActive()) {
        d->invalidate();
        first();
    }
}

void Table::emptyTable()
{
    if (isActive())
        checkBrowseMode();
    Database *db = d->resolveDatabase();
    const QString stored = db->storedTableName(m_tableName);
    if (stored.isEmpty())
        throw NotFound(QStringLiteral("Table %1 does not exist in database %2").arg(m_tableName, db->name()));
    runSql(db->connection(), QStringLiteral("DELETE FROM %1").arg(quoteName(db->schemaName(), stored)));
    if (isActive()) {
        d->invalidate();
        first();
    }
}

// ---- Back end ----------------------------------------------------------------------------------

QList<DataSet::ColumnInfo> Table::backendColumns()
{
    if (!d->described)
        d->describe();
    QList<ColumnInfo> result;
    for (const ColumnDef &c : d->columns)
        result.append({c.name, c.type, c.size, c.required && c.type != FieldType::AutoInc});
    return result;
}

void Table::backendOpen()
{
    d->describe();
    d->invalidate();
    d->renamed.clear();
    // A bad index name fails the open, not the first move.
    d->orderParts();
}

void Table::backendClose()
{
    d->described = false; // read afresh at the next open: the table may have gained columns
    d->statements.reset();
    if (d->db)
        d->db->unlockAll(this);
    d->invalidate();
    d->laidOut = false;
    d->order.reset();
}

bool Table::backendFetch(Move move, const QVariant &fromRowId, RowBuffer &row)
{
    d->layOut();
    const bool forward = move == Move::First || move == Move::Next;
    if (move == Move::First || move == Move::Last) {
        // The last row alone: appending asks for it each time, and a walk back reads on from it.
        const int limit = forward ? FirstWindow : 1;
        const QList<Private::CachedRow> rows = d->select(d->conditions(), forward, limit);
        const bool whole = rows.size() < limit;
        d->setWindow(rows, forward || whole, !forward || whole);
        d->windowSize = FirstWindow;
        if (d->window.isEmpty())
            return false;
        row = forward ? d->window.first().row : d->window.last().row;
        return true;
    }
    const QVariant from = d->resolveId(fromRowId);
    const auto cached = d->windowIndex.constFind(rowKeyOf(from));
    QVariantList position;
    if (cached != d->windowIndex.constEnd()) {
        const int next = cached.value() + (forward ? 1 : -1);
        if (next >= 0 && next < d->window.size()) {
            row = d->window.at(next).row;
            return true;
        }
        if (forward ? d->windowAtEnd : d->windowAtStart)
            return false;
        position = d->window.at(cached.value()).position;
        d->windowSize = qMin(d->windowSize * 2, LargestWindow); // walking on: read more at a time
    } else if (!d->positionOf(from, position)) {
        return false;
    }
    SqlCondition condition = d->conditions();
    condition.add(d->order->beyond(position, forward, false, true));
    const QList<Private::CachedRow> rows = d->select(condition, forward, d->windowSize);
    const bool short_ = rows.size() < d->windowSize;
    d->setWindow(rows, !forward && short_, forward && short_);
    if (d->window.isEmpty())
        return false;
    row = forward ? d->window.first().row : d->window.last().row;
    return true;
}

bool Table::backendFetchById(const QVariant &rowId, RowBuffer &row)
{
    d->layOut();
    const QVariant id = d->resolveId(rowId);
    const auto cached = d->windowIndex.constFind(rowKeyOf(id));
    if (cached != d->windowIndex.constEnd()) {
        row = d->window.at(cached.value()).row;
        return true;
    }
    SqlCondition condition = d->conditions();
    condition.add(d->identityCondition(id));
    const QList<Private::CachedRow> rows = d->select(condition, true, 1);
    if (rows.isEmpty())
        return false;
    row = rows.first().row;
    return true;
}

int Table::backendRecordCount()
{
    d->layOut();
    if (d->count < 0) {
        const SqlCondition condition = d->conditions();
        CursorStatements &query = d->run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(d->qualified) + condition.where(), condition.parameters);
        d->count = query.next() ? query.value(0).toInt() : 0;
        query.finish();
    }
    return d->count;
}

int Table::backendRowNumber(const QVariant &rowId)
{
    d->layOut();
    const QVariant id = d->resolveId(rowId);
    RowBuffer shown;
    QVariantList position;
    if (!backendFetchById(id, shown) || !d->positionOf(id, position))
        return 0;
    SqlCondition condition = d->conditions();
    condition.add(d->order->beyond(position, false, false, true));
    CursorStatements &query = d->run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(d->qualified) + condition.where(), condition.parameters);
    const int before = query.next() ? query.value(0).toInt() : 0;
    query.finish();
    return before + 1;
}

bool Table::backendFetchAt(int rowNumber, RowBuffer &row)
{
    d->layOut();
    if (rowNumber < 1)
        return false;
    const QList<Private::CachedRow> rows = d->select(d->conditions(), true, FirstWindow, rowNumber - 1);
    d->setWindow(rows, rowNumber == 1, rows.size() < FirstWindow);
    if (rows.isEmpty())
        return false;
    row = rows.first().row;
    return true;
}

QVariant Table::backendInsert(const QList<QVariant> &values)
{
    d->layOut();
    QVariantList parameters;
    QList<const Private::DataColumn *> explicitAutoInc;
    QStringList numbered; // the auto-increment columns left to the back end
    for (const Private::DataColumn &c : d->data) {
        const QVariant value = values.value(c.fieldIndex);
        if (c.type == FieldType::AutoInc) {
            if (value.isNull()) {
                numbered.append(c.column);
                continue;
            }
            explicitAutoInc.append(&c);
        }
        parameters.append(ColumnValues::toColumn(c.type, value, d->backend));
    }
    QString &sql = d->insertSql[numbered.join(QLatin1Char('\n'))];
    if (sql.isEmpty()) {
        QStringList names, marks;
        for (const Private::DataColumn &c : d->data) {
            if (c.type == FieldType::AutoInc && numbered.contains(c.column))
                continue;
            names.append(quoteName(c.column));
            marks.append(QStringLiteral("?"));
        }
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d->qualified)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(d->qualified, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        if (d->backend == Backend::PostgreSQL)
            sql += QStringLiteral(" RETURNING ") + TableOrder(d->backend, d->identity).positionColumns().join(QLatin1String(", "));
    }
    QVariant rowId;
    try {
        CursorStatements &query = d->run(sql, parameters);
        if (d->backend == Backend::SQLite) {
            rowId = query.lastInsertId();
        } else if (query.next()) {
            if (d->identity.size() == 1) {
                rowId = query.value(0);
            } else {
                QVariantList parts;
                for (int i = 0; i < d->identity.size(); ++i)
                    parts.append(query.value(i));
                rowId = parts;
            }
        }
        query.finish();
    } catch (const DuplicateKey &error) {
        throw DuplicateKey(QStringLiteral("Table %1: a record with this key exists already (%2)").arg(d->stored, error.message()));
    }
    // Rows written with fixed numbers move the server's counter past them.
    for (const Private::DataColumn *c : explicitAutoInc) {
        if (d->backend == Backend::PostgreSQL)
            selectValue(d->db->connection(),
                        QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), (SELECT MAX(%1) FROM %2))")
                            .arg(quoteName(c->column), d->qualified),
                        {d->qualified, c->column});
    }
    d->invalidate();
    return rowId;
}

void Table::backendUpdate(const QVariant &rowId, const QList<QVariant> &values, const QList<QVariant> &oldValues)
{
    d->layOut();
    const QVariant id = d->resolveId(rowId);
    QStringList sets;
    QVariantList parameters;
    for (const Private::DataColumn &c : d->data) {
        const QVariant value = values.value(c.fieldIndex);
        const QVariant old = oldValues.value(c.fieldIndex);
        if (value.isNull() == old.isNull() && (value.isNull() || value == old))
            continue; // only what changed, so that another program's changes to other fields stay
        sets.append(quoteName(c.column) + QStringLiteral(" = ?"));
        parameters.append(ColumnValues::toColumn(c.type, value, d->backend));
    }
    d->invalidate();
    if (sets.isEmpty())
        return;
    const SqlCondition where = d->identityCondition(id);
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(d->qualified, sets.join(QLatin1String(", "))) + where.where();
    if (d->backend == Backend::PostgreSQL)
        sql += QStringLiteral(" RETURNING ") + TableOrder(d->backend, d->identity).positionColumns().join(QLatin1String(", "));
    try {
        CursorStatements &query = d->run(sql, parameters + where.parameters);
        if (d->backend == Backend::PostgreSQL) {
            if (!query.next())
                throw NotFound(QStringLiteral("Table %1: the record was deleted by another user").arg(d->stored));
            QVariant newId;
            if (d->identity.size() == 1) {
                newId = query.value(0);
            } else {
                QVariantList parts;
                for (int i = 0; i < d->identity.size(); ++i)
                    parts.append(query.value(i));
                newId = parts;
            }
            query.finish();
            if (rowKeyOf(newId) != rowKeyOf(id))
                d->renamed.insert(rowKeyOf(rowId), newId);
        } else if (query.rowsAffected() == 0) {
            throw NotFound(QStringLiteral("Table %1: the record was deleted by another user").arg(d->stored));
        }
    } catch (const DuplicateKey &error) {
        throw DuplicateKey(QStringLiteral("Table %1: a record with this key exists already (%2)").arg(d->stored, error.message()));
    }
}

void Table::backendDelete(const QVariant &rowId)
{
    d->layOut();
    const SqlCondition where = d->identityCondition(d->resolveId(rowId));
    CursorStatements &query = d->run(QStringLiteral("DELETE FROM %1").arg(d->qualified) + where.where(), where.parameters);
    const int deleted = query.rowsAffected();
    query.finish();
    d->invalidate();
    if (deleted == 0)
        throw NotFound(QStringLiteral("Table %1: the record was deleted by another user").arg(d->stored));
}

void Table::backendLock(const QVariant &rowId)
{
    // An edit reads the row afresh once it is locked.
    d->invalidate();
    d->db->lockRecord(d->stored, rowKeyOf(d->resolveId(rowId)), this);
}

void Table::backendUnlock(const QVariant &rowId)
{
    if (d->db)
        d->db->unlockRecord(d->stored, rowKeyOf(d->resolveId(rowId)), this);
}

void Table::backendRefresh()
{
    d->invalidate();
}

bool Table::backendApplyFilter(const FilterExpression *expression)
{
    d->invalidate();
    d->filter = SqlCondition();
    if (!expression)
        return false;
    QHash<QString, QString> columnOf;
    for (const QString &name : expression->fieldNames()) {
        const Field *field = findField(name);
        if (!field || field->fieldKind() != FieldKind::Data)
            return false; // calculated and lookup fields are judged in memory
        columnOf.insert(name.toUpper(), d->column(field->fieldName()).name);
    }
    try {
        const FilterExpression::Sql sql = expression->toSql(d->backend, [&](const QString &name) {
            return quoteName(columnOf.value(name.toUpper(), name));
        });
        d->filter = SqlCondition{sql.where, sql.parameters};
        return true;
    } catch (const EngineError &) {
        return false; // what SQL cannot say is evaluated in memory
    }
}

DataSet::LocateResult Table::backendLocate(const QList<Field *> &keys, const QVariantList &values, LocateOptions options,
                                          RowBuffer &row)
{
    d->layOut();
    const bool caseless = options.testFlag(LocateOption::CaseInsensitive);
    const bool partial = options.testFlag(LocateOption::PartialKey);
    SqlCondition condition = d->conditions();
    for (int i = 0; i < keys.size(); ++i) {
        const ColumnDef &c = d->column(keys.at(i)->fieldName());
        const QString column = quoteName(c.name);
        const QVariant &value = values.at(i);
        SqlCondition term;
        if (value.isNull()) {
            term.sql = column + QStringLiteral(" IS NULL");
        } else if (isTextType(c.type) && (caseless || partial)) {
            const QString text = value.toString();
            QString left = partial ? (d->backend == Backend::SQLite ? QStringLiteral("substr(%1, 1, %2)") : QStringLiteral("left(%1, %2)"))
                                         .arg(column).arg(text.size())
                                   : column;
            if (caseless && d->backend == Backend::SQLite)
                term.sql = left + QStringLiteral(" = ? COLLATE NOCASE");
            else if (caseless)
                term.sql = QStringLiteral("lower(%1) = lower(CAST(? AS text))").arg(left);
            else
                term.sql = left + QStringLiteral(" = ?");
            term.parameters.append(text);
        } else {
            term.sql = column + QStringLiteral(" = ?");
            term.parameters.append(ColumnValues::toColumn(c.type, value, d->backend));
        }
        condition.add(term);
    }
    const QList<Private::CachedRow> rows = d->select(condition, true, 1);
    if (rows.isEmpty())
        return LocateResult::NotFound;
    row = rows.first().row;
    return LocateResult::Found;
}

QList<QVariant> Table::backendDefaults()
{
    d->layOut();
    QList<QVariant> defaults(fieldCount());
    for (const Private::DataColumn &c : d->data) {
        const ColumnDef &stored = d->column(c.column);
        if (!stored.defaultValue.isEmpty() && c.type != FieldType::AutoInc)
            defaults[c.fieldIndex] = ColumnValues::fromDefault(c.type, stored.defaultValue);
    }
    // A new detail record belongs to the master's current record.
    if (d->master && d->master->isActive() && !d->master->isEmpty()) {
        for (int i = 0; i < d->detailFields.size(); ++i) {
            if (const Field *field = findField(d->detailFields.at(i)))
                defaults[field->index()] = d->master->fieldByName(d->masterFields.at(i))->value();
        }
    }
    return defaults;
}

} // namespace Engine
