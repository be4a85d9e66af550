/*
 * Finds where a table is stored, reads its columns and indexes, and from then on reads its rows in
 * windows. Describing comes first, then laying out, which fixes the order and the select list that
 * the reading methods rely on by column number. Reads combine range, filter and master link into
 * one condition and add a position or an identity to it. The window, its index, the count and the
 * first row's number describe the same set of rows, so whatever changes one of them has to adjust
 * or reset the others. The connection's write counter tells when the numbers no longer hold.
 */
#include "TablePrivate.h"

#include "ColumnValues.h"
#include "FieldConversion.h"
#include "Connection.h"
#include "MemoryDatabase.h"
#include "SchemaDdl.h"
#include "Errors.h"
#include "Session.h"
#include "SqlSupport.h"
#include "StatementCache.h"

// What the cursor knows of its stored table, and reading its rows: the conditions of range,
// filter and master link, windows of rows and positions.

namespace Engine {

// The separator keeps the parts apart: without it the identities (1, 23) and (12, 3) would give
// the same key.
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

// ---- Describing the stored table -------------------------------------------------------------

Database *Table::Private::resolveDatabase() const
{
    return resolvePlace().db;
}

// An explicitly set database comes before the session's. The database is opened on the way, so
// merely asking for the place can open a connection or throw.
Table::Private::Place Table::Private::resolvePlace() const
{
    Database *database = explicitDatabase;
    bool inMemory = false;
    if (!database) {
        Session *session = Session::find(q->m_sessionName);
        if (!session)
            throw NotFound(QStringLiteral("Table %1: there is no session %2").arg(q->m_tableName, q->m_sessionName));
        database = session->database(q->m_databaseName);
        // Reached only when the session has no database of that very name, so a real database
        // called Memory takes precedence.
        if (!database && q->m_databaseName.compare(QLatin1String("Memory"), Qt::CaseInsensitive) == 0) {
            const QList<Database *> databases = session->databases();
            if (databases.isEmpty())
                throw NotFound(QStringLiteral("Table %1: session %2 has no database to keep its memory tables")
                                   .arg(q->m_tableName, q->m_sessionName));
            database = databases.first();
            inMemory = true;
        }
        if (!database)
            database = session->databaseByName(q->m_databaseName); // throws NotFound naming it
    }
    database->open();
    if (!inMemory)
        return {database, database->schemaName(), false};
    MemoryDatabase::prepare(database);
    QString schema = MemoryDatabase::schemaName(database->backend());
    if (database->backend() == Backend::PostgreSQL) // the connection's own temporary schema, once it has one
        schema = selectValue(database->connection(), QStringLiteral("SELECT nspname FROM pg_namespace WHERE oid = pg_my_temp_schema()")).toString();
    return {database, schema, true};
}

// The order of steps matters: the column index has to stand before the identity is built, because
// column() looks the primary key's fields up in it.
void Table::Private::describe()
{
    if (q->m_tableName.trimmed().isEmpty())
        throw EngineError(QStringLiteral("%1 has no table name").arg(q->description()));
    const Place place = resolvePlace();
    db = place.db;
    memory = place.memory;
    backend = db->backend();
    const SchemaDdl ddl(db->connection(), backend, place.schema, db->connectionObject()->schemaCache());
    // A place without a schema cannot hold the table, so it ends in the same NotFound as a missing
    // name.
    stored = place.schema.isEmpty() ? QString() : ddl.storedName(q->m_tableName);
    if (stored.isEmpty())
        throw NotFound(QStringLiteral("Table %1 does not exist in database %2")
                           .arg(q->m_tableName, memory ? QStringLiteral("Memory") : db->name()));
    qualified = quoteName(place.schema, stored);
    columns = ddl.storedColumns(stored);
    columnIndex.clear();
    for (int i = 0; i < columns.size(); ++i)
        columnIndex.insert(CaselessName{columns.at(i).name}, i);
    indexes = ddl.storedIndexes(stored);
    statements = CursorStatements::create(db->connection(), backend, db->connectionObject()->statements().idleCursorStatements());
    identity.clear();
    if (backend == Backend::SQLite) {
        // The last true marks a row identity, which is written unquoted and counts as never null,
        // although nullable keeps its default.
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
    // Makes the next layOut() build the order and the select list again from the new columns and
    // indexes.
    laidOut = false;
    described = true;
}

// The reference points into columns and holds until the table is described again.
const ColumnDef &Table::Private::column(const QString &name) const
{
    const auto it = columnIndex.constFind(CaselessName{name});
    if (it != columnIndex.constEnd())
        return columns.at(it.value());
    throw NotFound(QStringLiteral("Table %1 has no field %2").arg(stored, name));
}

// An identity column is NOT NULL on PostgreSQL, though its stored description is not marked
// required; on SQLite only the lone generated primary key (the row identity) is, the others are
// numbered by a trigger and may be emptied later.
static bool mayBeNull(const ColumnDef &column, Backend backend, bool lonePrimaryKey)
{
    if (column.required)
        return false;
    if (column.type != FieldType::AutoInc)
        return true;
    return backend == Backend::SQLite && !lonePrimaryKey;
}

QList<OrderPart> Table::Private::orderParts() const
{
    QList<OrderPart> parts;
    // A field list takes precedence over the index name.
    if (!fieldList.isEmpty()) {
        // A field list sorts like the index it starts, when there is one.
        IndexOptions options;
        // The first index whose leading fields match, ignoring case, lends its options. When none
        // matches, the options stay empty and the fields sort with case and in their own
        // direction.
        for (const IndexDef &index : indexes) {
            if (index.fields.size() >= fieldList.size()
                && std::equal(fieldList.begin(), fieldList.end(), index.fields.begin(),
                              [](const SortField &a, const QString &b) { return a.name.compare(b, Qt::CaseInsensitive) == 0; })) {
                options = index.options;
                break;
            }
        }
        for (const SortField &field : fieldList) {
            const ColumnDef &c = column(field.name);
            // The two directions cancel out: a descending field over a descending index sorts
            // ascending.
            const bool descending = options.testFlag(IndexOption::Descending) != field.descending;
            parts.append({c.name, c.type, options.testFlag(IndexOption::CaseInsensitive), descending, false, mayBeNull(c, backend, false)});
        }
        return parts;
    }
    const QString &indexName = q->m_indexName;
    const auto index = std::find_if(indexes.begin(), indexes.end(), [&](const IndexDef &i) {
        return indexName.trimmed().isEmpty() ? i.options.testFlag(IndexOption::Primary)
                                             : i.name.compare(indexName.trimmed(), Qt::CaseInsensitive) == 0;
    });
    // An empty list is a valid answer, since layOut() appends the identity. Only an index asked
    // for by name has to exist.
    if (index == indexes.end()) {
        if (indexName.trimmed().isEmpty())
            return parts; // no primary index: the order of the row identity
        throw NotFound(QStringLiteral("Table %1 has no index %2").arg(stored, indexName));
    }
    const bool lonePrimaryKey = index->options.testFlag(IndexOption::Primary) && index->fields.size() == 1;
    for (const QString &field : index->fields) {
        const ColumnDef &c = column(field);
        parts.append({c.name, c.type, index->options.testFlag(IndexOption::CaseInsensitive),
                      index->options.testFlag(IndexOption::Descending), false,
                      mayBeNull(c, backend, lonePrimaryKey)});
    }
    return parts;
}

void Table::Private::layOut()
{
    if (laidOut)
        return;
    spare.clear(); // rows laid out as before
    // Collected in locals, because column() and orderParts() can throw. The former data and order
    // then stay whole, and laidOut remains false.
    QList<DataColumn> newData;
    QList<StoredColumn> reads;
    for (Field *field : q->dataFields()) {
        const ColumnDef &c = column(field->fieldName());
        newData.append({field->index(), c.name, c.type, field->dataType(), field->size(), field->fieldName()});
        reads.append({field->index(), c.type, field->dataType(), field->size(), field->fieldName()});
    }
    QList<OrderPart> parts = orderParts();
    keyParts = int(parts.size());
    parts += identity; // makes every position unique
    data = newData;
    dataReads = reads;
    order = std::make_unique<TableOrder>(backend, parts);

    // A position ends with the identity, which the select list holds once, at its start.
    QStringList selected = identityColumns();
    // The select list holds the identity, then the order's key parts, then the data columns. With
    // the identity (a, b), an index on c and the fields d and e it is a, b, c, d, e: positionStart
    // is 2, keyParts is 1, and the data begins at column 3.
    positionStart = int(selected.size());
    selected += order->positionColumns().mid(0, keyParts);
    for (const DataColumn &c : data)
        selected.append(quoteName(c.column));
    selectList = selected.join(QLatin1String(", "));
    selectSql = QStringLiteral("SELECT %1 FROM %2").arg(selectList, qualified);
    orderForward = order->orderBy(true);
    orderBackward = order->orderBy(false);
    // These texts name the former columns, so they cannot outlive the layout.
    insertSql.clear();
    lastSelect = {};
    laidOut = true;
}

// Forgets the rows and everything derived from them, so that the next read starts afresh. The
// layout, the conditions and the dropped position stay.
void Table::Private::invalidate()
{
    dropWindow();
    windowIndex.clear();
    windowIndexed = false;
    windowAtStart = windowAtEnd = false;
    windowSize = FirstWindow;
    count = -1;
    windowFirstNumber = 0;
    numberedKey.clear();
}

// Keeps the storage of a window of up to 64 rows for select() to fill again. Larger windows are
// released, and rows already set aside are not replaced.
void Table::Private::dropWindow()
{
    if (spare.isEmpty() && window.size() <= FirstWindow)
        spare.swap(window);
    window.clear();
}

std::optional<SqlCondition> Table::Private::renderFilter(const FilterExpression &expression) const
{
    QHash<QString, QString> columnOf;
    for (const QString &name : expression.fieldNames()) {
        const Field *field = q->findField(name);
        if (!field || field->fieldKind() != FieldKind::Data)
            return std::nullopt; // calculated and lookup fields are judged in memory
        // Keyed in upper case, so the look-up below finds a name however the filter spells it.
        // This stands outside the try: a field without a stored column is an error, not a reason
        // to judge in memory.
        columnOf.insert(name.toUpper(), column(field->fieldName()).name);
    }
    try {
        const bool codePointOrder = db->connectionObject()->ordersTextByCodePoint();
        const FilterExpression::Sql sql = expression.toSql(backend, [&](const QString &name) {
            return quoteName(columnOf.value(name.toUpper(), name));
        }, codePointOrder);
        return SqlCondition{sql.where, sql.parameters};
    } catch (const EngineError &) {
        return std::nullopt; // what SQL cannot say is evaluated in memory
    }
}

// ---- Reading ---------------------------------------------------------------------------------

SqlCondition Table::Private::conditions() const
{
    // Puts together what limits the rows shown. With nothing set the condition stays empty and
    // lets every row through.
    SqlCondition condition;
    if (ranged) {
        // The range is two inclusive walks: forward from its start and backward from its end. For
        // an ascending part, 10 and 20 give the rows from 10 to 20. On a descending part the start
        // is the greater value. The limits are field values, hence not raw.
        condition.add(order->beyond(rangeStart, true, true, false));
        condition.add(order->beyond(rangeEnd, false, true, false));
    }
    condition.add(filter);
    if (master) {
        if (!master->isActive() || master->isEmpty()) {
            // Without a current master record the detail shows nothing, rather than all its rows.
            condition.add({QStringLiteral("1 = 0"), {}});
        } else {
            // The two name lists are paired by index, so masterFields must be at least as long as
            // detailFields.
            for (int i = 0; i < detailFields.size(); ++i) {
                const ColumnDef &c = column(detailFields.at(i));
                const QVariant value = master->fieldByName(masterFields.at(i))->value();
                // A null link value selects the detail rows whose column is null, where "= ?"
                // would find none.
                if (value.isNull())
                    condition.add({quoteName(c.name) + QStringLiteral(" IS NULL"), {}});
                else
                    condition.add({quoteName(c.name) + QStringLiteral(" = ?"), {ColumnValues::toColumn(c.type, value, backend)}});
            }
        }
    }
    return condition;
}

// The values came from the back end and are bound raw, without another conversion. A single
// identity is wrapped so that both shapes go through equal().
SqlCondition Table::Private::identityCondition(const QVariant &rowId) const
{
    const QVariantList values = rowId.typeId() == QMetaType::QVariantList ? rowId.toList() : QVariantList{rowId};
    return TableOrder(backend, identity).equal(values, true);
}

QStringList Table::Private::identityColumns() const
{
    QStringList expressions;
    for (const OrderPart &part : identity)
        expressions.append(part.isRowId ? part.column : quoteName(part.column));
    return expressions;
}

// Relies on the identity standing first in the select list. One column gives the plain value,
// several give a list, and rowKeyOf() and identityCondition() tell the two apart by that type.
QVariant Table::Private::rowIdAt(const CursorStatements &query) const
{
    if (identity.size() == 1)
        return query.value(0);
    QVariantList parts;
    for (int i = 0; i < identity.size(); ++i)
        parts.append(query.value(i));
    return parts;
}

Table::Private::CachedRow Table::Private::readRow(const CursorStatements &query) const
{
    CachedRow cached;
    readRow(query, cached);
    return cached;
}

// Into the storage of a row read before when nothing else holds it: a filter change reads about
// as many rows as it drops.
void Table::Private::readRow(const CursorStatements &query, CachedRow &cached) const
{
    cached.stale = false;
    cached.row.rowId = rowIdAt(query);
    const int positions = int(order->parts().size());
    // Writing to a list that is still shared would first copy values that are about to be
    // replaced, so a new one is made instead.
    if (!cached.position.isDetached() || cached.position.size() != positions)
        cached.position = QVariantList(positions);
    QVariant *position = cached.position.data();
    for (int i = 0; i < keyParts; ++i)
        position[i] = query.value(positionStart + i);
    // The identity is selected only once, at the front, so the end of the position is filled from
    // there and not from the columns after the key parts.
    if (identity.size() == 1) {
        position[keyParts] = cached.row.rowId;
    } else {
        for (int i = 0; i < identity.size(); ++i)
            position[keyParts + i] = query.value(i);
    }
    // Each value goes once from the statement into the record's stored form, and records share
    // the row.
    if (!cached.row.values.isDetached() || cached.row.values.size() != q->fieldCount())
        cached.row.values = QList<QVariant>(q->fieldCount());
    cached.row.storedForms = true;
    query.readStored(positionStart + keyParts, dataReads, cached.row.values.data());
}

SqlCondition Table::Private::returning(const SqlCondition &condition) const
{
    // RETURNING ends the statement, so these parameters belong after the statement's own.
    SqlCondition clause{QStringLiteral(" RETURNING ") + selectList, condition.parameters};
    // This flag follows the data columns, where keepReturnedRow() reads it. A condition that comes
    // out null gives 0, just as WHERE would leave the row out.
    if (!condition.sql.isEmpty())
        clause.sql += QStringLiteral(", CASE WHEN ") + condition.sql + QStringLiteral(" THEN 1 ELSE 0 END");
    return clause;
}

QVariant Table::Private::keepReturnedRow(CursorStatements &query, const SqlCondition &condition, const QVariant &replacing)
{
    CachedRow row;
    bool found = false, shows = false;
    try {
        found = query.next();
        if (found) {
            row = readRow(query);
            shows = condition.sql.isEmpty() || query.value(positionStart + keyParts + int(data.size())).toInt() != 0;
            // Only the first row is kept. The loop runs the statement to its end.
            while (query.next()) {
            }
        }
    } catch (...) {
        query.finish();
        throw;
    }
    query.finish();
    const QVariant rowId = found ? row.row.rowId : QVariant();
    const int place = replacing.isValid() ? windowPlace(replacing) : -1;
    // Has to run before count is used, since it forgets the count when something else has written
    // too.
    const bool follows = ownWriteFollows();
    // A position ends with the identity, so equal positions mean the same row in the same place.
    // The index over the window and the numbers therefore stay valid.
    if (shows && place >= 0 && window.at(place).position == row.position) {
        window[place] = std::move(row);
        return rowId;
    }
    // The count follows the cursor's own writes: a new row that shows adds one, a rewritten row
    // of the window that no longer shows takes one away.
    int newCount = -1;
    if (follows && count >= 0 && !replacing.isValid())
        newCount = count + (shows ? 1 : 0);
    else if (follows && count >= 0 && place >= 0)
        newCount = count - (shows ? 0 : 1);
    invalidate();
    // Set only now, because invalidate() has just reset the count.
    if (newCount >= 0)
        setCount(newCount);
    // The row stands alone with neither end known, so its neighbours are still to be read.
    if (shows)
        setWindow({row}, false, false);
    return rowId;
}

void Table::Private::dropFromWindow(const QVariant &rowId)
{
    const int place = windowPlace(rowId);
    const bool follows = ownWriteFollows();
    numberedKey.clear();
    if (place < 0) {
        // The row may not have been among those counted, so subtracting one would be a guess.
        count = -1;
        windowFirstNumber = 0; // the row may have stood before the window
        return;
    }
    // The rows after it move up one: the first row's number stays.
    window.removeAt(place);
    // The places after the removed row have shifted by one, so the index is built again at the
    // next look-up.
    windowIndex.clear();
    windowIndexed = false;
    if (follows && count > 0)
        setCount(count - 1);
    if (window.isEmpty())
        windowFirstNumber = 0;
}

bool Table::Private::rereadRow(int place, RowBuffer &row)
{
    // The cursor's own conditions are included, so a row that has left the filter or range counts
    // as gone, just like a deleted one.
    SqlCondition condition = conditions();
    condition.add(identityCondition(window.at(place).row.rowId));
    QList<CachedRow> rows = select(condition, true, 1);
    if (rows.isEmpty()) {
        invalidate();
        return false;
    }
    // Copied out before the cached row is moved into the window, which leaves rows.first() empty.
    row = rows.first().row;
    if (rows.first().position == window.at(place).position)
        window[place] = std::move(rows.first());
    else
        invalidate(); // moved in the order meanwhile: the rows around it are read afresh
    return true;
}

bool Table::Private::numberedAfterWrite(const QString &column) const
{
    if (backend != Backend::SQLite)
        return false;
    const auto primary = std::find_if(indexes.begin(), indexes.end(),
                                      [](const IndexDef &i) { return i.options.testFlag(IndexOption::Primary); });
    // Also true without a primary index or with one of several fields, as no single column is the
    // row id then.
    return primary == indexes.end() || primary->fields.size() != 1 || primary->fields.first().compare(column, Qt::CaseInsensitive) != 0;
}

QList<Table::Private::CachedRow> Table::Private::select(const SqlCondition &condition, bool forward, int limit, int offset)
{
    // The text depends only on the condition and the direction; values, limit and offset are
    // bound. Moving on through pages therefore reuses the same string.
    if (lastSelect.sql.isEmpty() || lastSelect.forward != forward || lastSelect.where != condition.sql)
        lastSelect = {condition.sql, forward,
                      selectSql + condition.where() + (forward ? orderForward : orderBackward) + QStringLiteral(" LIMIT ? OFFSET ?")};
    CursorStatements &query = run(lastSelect.sql, condition.parameters + QVariantList{limit, offset});
    QList<CachedRow> rows;
    rows.reserve(limit);
    while (query.next())
        readRow(query, spare.isEmpty() ? rows.emplace_back() : rows.emplace_back(spare.takeLast()));
    query.finish();
    // Walking backward, the nearest row comes first. Before row 50 with a limit of 3 the statement
    // gives 49, 48, 47, which is turned round to 47, 48, 49.
    if (!forward)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

QList<Table::Private::CachedRow> Table::Private::selectBeyond(const QVariantList &position, bool forward, int limit)
{
    QList<CachedRow> rows;
    // The steps lead away from the position, so the second one, for the nulls, runs only when the
    // first has not filled the limit.
    for (const SqlCondition &step : order->beyondInSteps(position, forward, true)) {
        if (rows.size() >= limit)
            break;
        SqlCondition condition = conditions();
        condition.add(step);
        // Asks only for what is still lacking: after 40 of 64 rows the next step reads at most 24.
        QList<CachedRow> read = select(condition, forward, limit - int(rows.size()));
        // A step backward comes before the rows already read.
        if (forward || rows.isEmpty()) {
            rows.append(std::move(read));
        } else {
            // The later step lies farther from the position, which walking backward means earlier
            // in the cursor's order.
            read.append(std::move(rows));
            rows = std::move(read);
        }
    }
    return rows;
}

quint64 Table::Private::writesNow() const
{
    return db ? db->connectionObject()->writes() : 0;
}

void Table::Private::forgetNumbers()
{
    count = -1;
    // The first rows are numbered by themselves, as they were read.
    windowFirstNumber = windowAtStart && !window.isEmpty() ? 1 : 0;
    numberedKey.clear();
    // Sets a new starting point. Otherwise each later check would meet the same write again and
    // drop numbers read since.
    numbersWrites = writesNow();
}

// To be asked once after each write of this cursor, since it moves the starting point along.
bool Table::Private::ownWriteFollows()
{
    const quint64 now = writesNow();
    // If 7 writes were noted, 8 now means only this cursor's own came in between, and 9 means
    // another did too. For a memory table the number has to be still 7.
    const bool follows = now == numbersWrites + (memory ? 0 : 1);
    if (!follows)
        forgetNumbers();
    numbersWrites = now;
    return follows;
}

void Table::Private::setWindow(QList<CachedRow> rows, bool atStart, bool atEnd, int firstNumber)
{
    forgetNumbersIfOthersWrote();
    // A list reading its page moves the window off the current record: its number stays known.
    if (windowFirstNumber > 0 && !window.isEmpty()) {
        // Has to happen while the old window stands, as the number is taken from it. The identity
        // is resolved first because a post may have changed it.
        const QVariant current = resolveId(q->currentRowId());
        if (const int number = numberInWindow(windowPlace(current))) {
            numberedKey = rowKeyOf(current);
            numberedNumber = number;
        }
    }
    dropWindow();
    window = std::move(rows);
    windowIndex.clear();
    windowIndexed = false;
    windowAtStart = atStart;
    windowAtEnd = atEnd;
    // A window that holds every row under the conditions is their count: a list that shows its
    // rows and its counter after a filter change needs no second statement.
    if (atStart && atEnd)
        setCount(int(window.size()));
    // The number comes from the surest source at hand: the start of the rows, then the caller,
    // then the count. With 500 rows counted and a window of the last 64, the first one is number
    // 437.
    const int size = int(window.size());
    if (size == 0)
        windowFirstNumber = 0;
    else if (atStart)
        windowFirstNumber = 1;
    else if (firstNumber > 0)
        windowFirstNumber = firstNumber;
    else if (atEnd && count >= size)
        windowFirstNumber = count - size + 1;
    else
        windowFirstNumber = 0;
    // The last rows' numbers give the count.
    if (atEnd && windowFirstNumber > 0 && count != windowFirstNumber + size - 1)
        setCount(windowFirstNumber + size - 1);
}

bool Table::Private::readNearWindow(int rowNumber)
{
    forgetNumbersIfOthersWrote();
    if (windowFirstNumber <= 0 || window.isEmpty())
        return false;
    // For a window of rows 101 to 164, row 170 lies 6 after it and row 95 lies 6 before it.
    const int last = windowFirstNumber + int(window.size()) - 1;
    const bool before = rowNumber < windowFirstNumber;
    const int distance = before ? windowFirstNumber - rowNumber : rowNumber - last;
    // A distance of zero or less means the row is already inside the window. At a known end there
    // is nothing further to read.
    if (distance <= 0 || distance > LargestWindow || (before ? windowAtStart : windowAtEnd))
        return false;
    // Going on, a page's worth beyond the row: the list reads on from it.
    const int limit = before ? distance : distance + FirstWindow - 1;
    QList<CachedRow> rows = selectBeyond((before ? window.constFirst() : window.constLast()).position, !before, limit);
    if (rows.size() < distance)
        return false; // the rows moved since they were counted: read by number
    const bool exhausted = rows.size() < limit;
    // Joined windows stop at 2048 rows.
    if (window.size() + rows.size() > 2 * LargestWindow) {
        // The window would grow without end: the rows read are the window.
        const int first = before ? rowNumber : last + 1;
        setWindow(std::move(rows), first == 1, !before && exhausted, first);
        return true;
    }
    if (before) {
        rows.append(std::move(window));
        window = std::move(rows);
        // Exactly distance rows were put in front, so the first one carries the number asked for.
        windowFirstNumber = rowNumber;
        windowAtStart = rowNumber == 1;
    } else {
        window.append(std::move(rows));
        windowAtEnd = exhausted;
        if (exhausted)
            setCount(windowFirstNumber + int(window.size()) - 1);
    }
    // Rows put in front shift all places, and rows added behind are not in the index yet.
    windowIndex.clear();
    windowIndexed = false;
    return true;
}

// With forward false it counts the rows before the position, which is one less than the row's
// number. The row at the position is not counted.
int Table::Private::countBeyond(const QVariantList &position, bool forward, int limit)
{
    SqlCondition condition = conditions();
    condition.add(order->beyond(position, forward, false, true));
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(qualified) + condition.where();
    if (limit >= 0) {
        // The limit has to sit in an inner query: applied to the COUNT itself it would act on the
        // single result row and not cut the counting short.
        sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1").arg(qualified) + condition.where()
            + QStringLiteral(" LIMIT ?) AS counted");
        condition.parameters.append(limit);
    }
    CursorStatements &query = run(sql, condition.parameters);
    const int counted = query.next() ? query.value(0).toInt() : 0;
    query.finish();
    return counted;
}

int Table::Private::knownNumber(const QVariant &rowId)
{
    // Comes first, so that a number from before someone else's write is not handed out.
    forgetNumbersIfOthersWrote();
    if (const int number = numberInWindow(windowPlace(rowId)))
        return number;
    return !numberedKey.isEmpty() && numberedKey == rowKeyOf(rowId) ? numberedNumber : 0;
}

// A window read only to show its first row (a filter change, a new master record) is never
// looked into, so its index waits for the first question.
int Table::Private::windowPlace(const QVariant &rowId)
{
    if (window.isEmpty())
        return -1;
    // The index is trusted once built, so code that adds, removes or shifts rows of the window has
    // to clear it and reset the flag.
    if (!windowIndexed) {
        windowIndex.reserve(window.size());
        for (int i = 0; i < window.size(); ++i)
            windowIndex.insert(rowKeyOf(window.at(i).row.rowId), i);
        windowIndexed = true;
    }
    return windowIndex.value(rowKeyOf(rowId), -1);
}

// Tries the window, then the table, then the place remembered from before a refresh.
bool Table::Private::positionOf(const QVariant &rowId, QVariantList &position)
{
    if (const int place = windowPlace(rowId); place >= 0) {
        position = window.at(place).position;
        return true;
    }
    // Only the identity is asked for, without filter, range or master link, so a row that no
    // longer shows still has a position to move on from.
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
    // The row is gone from the table, but its former position still serves as a starting point for
    // a walk.
    if (!found && !droppedKey.isEmpty() && rowKeyOf(rowId) == droppedKey) {
        position = droppedPosition;
        return true;
    }
    return found;
}

// Values the caller gives for fields, in the fields' value forms.
QVariantList Table::Private::fieldValues(const QStringList &names, const QVariantList &values) const
{
    // Surplus names or values are ignored, and a value whose name fits no field passes through
    // unconverted.
    QVariantList converted;
    for (int i = 0; i < values.size() && i < names.size(); ++i) {
        const Field *field = q->findField(names.at(i));
        converted.append(field ? field->convert(values.at(i)) : values.at(i));
    }
    return converted;
}

// Finds the first matching row in the cursor's order, within its conditions. When there is none,
// rowId is left untouched.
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

// Empty without a current master record, which differs from a record whose link field is null:
// that gives a list holding one null.
QVariantList Table::Private::masterValues() const
{
    QVariantList values;
    if (!master || !master->isActive() || master->isEmpty())
        return values;
    for (const QString &name : masterFields)
        values.append(master->fieldByName(name)->value());
    return values;
}

void Table::Private::masterMoved()
{
    // During an edit the detail stays where it is, since reading anew would move it off the record
    // being edited.
    if (!q->isActive() || q->isEditing())
        return;
    const QVariantList now = masterValues();
    // The flag makes the first notice always read: an empty list of values would otherwise equal
    // the initial one and be taken for no change.
    if (linkedToMaster && now == linkedMasterValues)
        return;
    linkedMasterValues = now;
    linkedToMaster = true;
    // The rows, count and numbers belong to the previous link values, so they have to go before
    // first() looks for a row.
    invalidate();
    q->first();
}

} // namespace Engine
