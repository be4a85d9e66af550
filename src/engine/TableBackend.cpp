/*
 * Answers the dataset's requests for rows from a window of neighbouring rows held in memory, and
 * runs SQL when the window can't answer. Row methods first lay out the statements, then translate
 * the caller's row identity through resolveId, because a post may have changed the row's key since
 * the caller got it. Walking reads beyond the order position of a known row, while row numbers are
 * worked out separately and remembered with the window. Writes go out as single statements, and
 * the window is then patched with the stored row or dropped. Range, filter and master link all
 * reach the SQL through conditions(), so reading, counting and locating see the same set of rows.
 */
#include "TablePrivate.h"

#include "ColumnValues.h"
#include "Connection.h"
#include "Errors.h"
#include "FieldConversion.h"
#include "FilterExpression.h"
#include "SchemaDdl.h"
#include "SqlSupport.h"

// The dataset's back-end interface for a stored table: fetching in windows, counting, writing,
// locks, the filter and locate in SQL, and defaults.

namespace Engine {

// ---- Back end ----------------------------------------------------------------------------------

QList<DataSet::ColumnInfo> Table::backendColumns()
{
    // Fields made before the table opens need its columns only; opening describes it in full.
    QList<ColumnDef> columns = d->columns;
    if (!d->described) {
        const Private::Place place = d->resolvePlace();
        const SchemaDdl ddl(place.db->connection(), place.db->backend(), place.schema,
                            place.db->connectionObject()->schemaCache());
        if (!place.schema.isEmpty())
            columns = ddl.columnsIfAny(m_tableName);
        if (columns.isEmpty())
            throw NotFound(QStringLiteral("Table %1 does not exist in database %2")
                               .arg(m_tableName, place.memory ? QStringLiteral("Memory") : place.db->name()));
    }
    QList<ColumnInfo> result;
    // An auto-number column is never reported as required: a null there is legal at post time,
    // since insertRow leaves the column out and the database numbers it.
    for (const ColumnDef &c : columns)
        result.append({c.name, c.type, c.size, c.required && c.type != FieldType::AutoInc});
    return result;
}

// Rows, rendered filters and renamed identities from an earlier opening are thrown away, because
// they were made against the table as it stood then. The master's values are noted here as the
// ones the link starts from.
void Table::backendOpen()
{
    d->describe();
    d->invalidate();
    d->renderedFilters.clear();
    d->renamed.clear();
    d->linkedMasterValues = d->masterValues();
    d->linkedToMaster = d->master != nullptr;
    // A bad index name fails the open, not the first move.
    d->orderParts();
}

// Clearing laidOut and order makes the next use build its statements from the fresh description.
// Locks are released only when a database was ever resolved; a cursor that never got that far has
// none to give back.
void Table::backendClose()
{
    d->described = false; // read afresh at the next open: the table may have gained columns
    d->statements.reset();
    if (d->db)
        d->db->unlockAll(this);
    d->invalidate();
    d->spare.clear();
    d->renderedFilters.clear();
    d->laidOut = false;
    d->order.reset();
}

// Moves by neighbour, not by offset: Next and Prior look beside fromRowId in the window, and past
// its edge select the rows beyond that row's order position. The window is kept in index order in
// both directions, so the wanted row is the first one after a forward read and the last one after
// a backward read.
bool Table::backendFetch(Move move, const QVariant &fromRowId, RowBuffer &row)
{
    d->layOut();
    const bool forward = move == Move::First || move == Move::Next;
    if (move == Move::First || move == Move::Last) {
        // The last row alone: appending asks for it each time, and a walk back reads on from it.
        const int limit = forward ? FirstWindow : 1;
        QList<Private::CachedRow> rows = d->select(d->conditions(), forward, limit);
        // Fewer rows than asked for means the set was read completely, so both ends are known. A
        // First that gets exactly the limit leaves the end open, and a later Next has to ask.
        const bool whole = rows.size() < limit;
        d->setWindow(std::move(rows), forward || whole, !forward || whole);
        d->windowSize = FirstWindow;
        if (d->window.isEmpty())
            return false;
        row = forward ? d->window.constFirst().row : d->window.constLast().row;
        return true;
    }
    const QVariant from = d->resolveId(fromRowId);
    const int place = d->windowPlace(from);
    const int fromNumber = d->knownNumber(from);
    QVariantList position;
    if (place >= 0) {
        const int next = place + (forward ? 1 : -1);
        if (next >= 0 && next < d->window.size()) {
            row = d->window.at(next).row;
            return true;
        }
        // The window already touches this end, so there is no row beyond it. Returning before any
        // query also leaves the window in place for the row the cursor still stands on.
        if (forward ? d->windowAtEnd : d->windowAtStart)
            return false;
        // The position has to be copied out now, since setWindow below replaces the window it is
        // read from.
        position = d->window.at(place).position;
        d->windowSize = qMin(d->windowSize * 2, LargestWindow); // walking on: read more at a time
    } else if (!d->positionOf(from, position)) {
        return false;
    }
    QList<Private::CachedRow> rows = d->selectBeyond(position, forward, d->windowSize);
    const bool exhausted = rows.size() < d->windowSize;
    // Walking on from a numbered row numbers the rows read next to it.
    int firstNumber = 0;
    // With the known row numbered 30, a forward read starts at 31, and a backward read of 10 rows
    // starts at 30 - 10 = 20 and covers 20 to 29. Zero means the numbers are unknown; a negative
    // result, possible when the old number no longer fits the rows, is turned into zero below.
    if (fromNumber > 0)
        firstNumber = forward ? fromNumber + 1 : fromNumber - int(rows.size());
    d->setWindow(std::move(rows), !forward && exhausted, forward && exhausted, std::max(firstNumber, 0));
    if (d->window.isEmpty())
        return false;
    row = forward ? d->window.constFirst().row : d->window.constLast().row;
    return true;
}

// Returns the row only while it belongs to the cursor's set. A window row marked stale by
// backendLock is read again instead of being handed out as it was.
bool Table::backendFetchById(const QVariant &rowId, RowBuffer &row)
{
    d->layOut();
    const QVariant id = d->resolveId(rowId);
    if (const int place = d->windowPlace(id); place >= 0) {
        if (d->window.at(place).stale)
            return d->rereadRow(place, row);
        row = d->window.at(place).row;
        return true;
    }
    // The identity is added to the cursor's own conditions, so a row that exists in the table but
    // lies outside the range, filter or master link counts as not found. The window is left as it
    // is.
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
    d->forgetNumbersIfOthersWrote();
    // A negative count means not known. It is asked once and kept until something resets it, such
    // as the check for other writers just above.
    if (d->count < 0) {
        const SqlCondition condition = d->conditions();
        CursorStatements &query = d->run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(d->qualified) + condition.where(), condition.parameters);
        d->setCount(query.next() ? query.value(0).toInt() : 0);
        query.finish();
    }
    return d->count;
}

// Tries the cheapest source first: a number already known, then the window's distance from the
// end, then counting on the server. Zero means the row is not in the cursor's set or has no
// position; real numbers start at 1.
int Table::backendRowNumber(const QVariant &rowId)
{
    d->layOut();
    const QVariant id = d->resolveId(rowId);
    if (const int number = d->knownNumber(id))
        return number;
    int place = d->windowPlace(id);
    // The last rows are numbered by the count, asked once.
    if (place >= 0 && d->windowAtEnd && backendRecordCount() >= d->window.size()) {
        // With 100 rows and a window of the last 20, the first one is number 100 - 20 + 1 = 81.
        // The comparison above keeps this from falling below 1 when the count is smaller than the
        // window.
        d->windowFirstNumber = d->count - int(d->window.size()) + 1;
        return d->numberInWindow(place);
    }
    RowBuffer shown;
    QVariantList position;
    if (!backendFetchById(id, shown) || !d->positionOf(id, position))
        return 0;
    // A row near the end (a new record of a list in the order of its codes) is numbered by the
    // few rows after it, when the count is known; any other by the rows before it.
    int number = 0;
    if (d->count >= 0) {
        // The count stops at LargestWindow, so reaching that limit only says there are at least
        // that many rows after this one and gives no number. Below it the number is exact: 1000
        // rows with 3 after makes 997.
        const int after = d->countBeyond(position, true, LargestWindow);
        if (after < LargestWindow && after < d->count)
            number = d->count - after;
    }
    if (number == 0)
        number = d->countBeyond(position, false, -1) + 1;
    place = d->windowPlace(id); // reading a stale row again may have dropped the window
    // One number fixes the whole window: number 40 at place 3 makes the first row 37. A row
    // outside the window has only its own number remembered.
    if (place >= 0) {
        d->windowFirstNumber = number - place;
    } else {
        d->numberedKey = rowKeyOf(id);
        d->numberedNumber = number;
    }
    return number;
}

// Row numbers start at 1, and a number below that or past the last row gives false. Numbers are
// dropped first if others wrote, since they would otherwise point at the wrong rows of the window.
bool Table::backendFetchAt(int rowNumber, RowBuffer &row)
{
    d->layOut();
    if (rowNumber < 1)
        return false;
    // A list drawn around the current record reads the rows already read.
    d->forgetNumbersIfOthersWrote();
    if (const int first = d->windowFirstNumber; first > 0 && rowNumber >= first && rowNumber < first + d->window.size()) {
        row = d->window.at(rowNumber - first).row;
        return true;
    }
    if (d->windowAtStart && d->windowAtEnd)
        return false;
    // A successful read here changes the window, so the index is worked out again from the new
    // windowFirstNumber.
    if (d->readNearWindow(rowNumber)) {
        row = d->window.at(rowNumber - d->windowFirstNumber).row;
        return true;
    }
    // Row 41 skips 40 rows and becomes the first of the new window, which is why the first row is
    // the answer. The window touches the start only when row 1 itself was asked for.
    QList<Private::CachedRow> rows = d->select(d->conditions(), true, FirstWindow, rowNumber - 1);
    const bool atEnd = rows.size() < FirstWindow;
    d->setWindow(std::move(rows), rowNumber == 1, atEnd, rowNumber);
    if (d->window.isEmpty())
        return false;
    row = d->window.constFirst().row;
    return true;
}

// Sorts a record's values for an INSERT. A null auto-number column is listed as numbered and gets
// no parameter; one with a value is sent and also remembered for moveCountersPast. Parameters
// follow the order of data, which insertStatement must walk the same way, or values land in the
// wrong columns. The remembered pointers point into data and last only while it is unchanged.
Table::Private::InsertRow Table::Private::insertRow(const QList<QVariant> &values) const
{
    InsertRow row;
    for (const DataColumn &c : data) {
        const QVariant value = values.value(c.fieldIndex);
        if (c.type == FieldType::AutoInc) {
            if (value.isNull()) {
                row.numbered.append(c.column);
                continue;
            }
            row.explicitAutoInc.append(&c);
        }
        row.parameters.append(ColumnValues::toColumn(c.type, value, backend));
    }
    return row;
}

// Inserts differ only in which auto-number columns are left out, so the text is kept under those
// names. For columns Id and Name with Id numbered, the statement names Name alone and has one
// mark.
const QString &Table::Private::insertStatement(const QStringList &numbered)
{
    QString &sql = insertSql[numbered.join(QLatin1Char('\n'))];
    if (sql.isEmpty()) {
        QStringList names, marks;
        for (const DataColumn &c : data) {
            if (c.type == FieldType::AutoInc && numbered.contains(c.column))
                continue;
            names.append(quoteName(c.column));
            marks.append(QStringLiteral("?"));
        }
        // With every column left to the database there is nothing to list, and an empty column
        // list is not valid SQL, so the row is made from defaults.
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(qualified)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(qualified, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    }
    return sql;
}

// A PostgreSQL sequence does not notice numbers written explicitly. After an explicit 500 with the
// sequence at 20, later inserts would count up to 500 and fail as duplicates; setting it to the
// column's maximum makes the next number 501. Other back ends get no statement.
void Table::Private::moveCountersPast(const QList<const DataColumn *> &columns) const
{
    for (const DataColumn *c : columns) {
        if (backend == Backend::PostgreSQL)
            selectValue(db->connection(),
                        QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), (SELECT MAX(%1) FROM %2))")
                            .arg(quoteName(c->column), qualified),
                        {qualified, c->column});
    }
}

QVariant Table::backendInsert(const QList<QVariant> &values)
{
    d->layOut();
    d->aboutToWrite();
    const Private::InsertRow row = d->insertRow(values);
    const QString &sql = d->insertStatement(row.numbered);
    // The statement hands the row back as stored, unless SQLite numbers a column afterwards.
    const bool returnsRow = std::none_of(row.numbered.begin(), row.numbered.end(),
                                         [this](const QString &column) { return d->numberedAfterWrite(column); });
    QVariant rowId;
    try {
        if (returnsRow) {
            const SqlCondition condition = d->conditions();
            const SqlCondition back = d->returning(condition);
            rowId = d->keepReturnedRow(d->run(sql + back.sql, row.parameters + back.parameters), condition);
        } else {
            CursorStatements &query = d->run(sql, row.parameters);
            rowId = query.lastInsertId();
            query.finish();
            // Without the stored row there is nothing to place in the window, so it is dropped and
            // the new record is found by its identity.
            d->invalidate();
        }
    } catch (const DuplicateKey &error) {
        throw DuplicateKey(QStringLiteral("Table %1: a record with this key exists already (%2)").arg(d->stored, error.message()));
    } catch (const Busy &) {
        d->busy();
    }
    // Reached only after a successful insert, since both handlers above throw.
    d->moveCountersPast(row.explicitAutoInc);
    return rowId;
}

namespace {

// The values a post of the new record hands the back end once the targets are set to values:
// each converted by its field, the required fields checked.
QList<QVariant> postedRow(QList<QVariant> row, const QList<Field *> &targets, const QVariantList &values,
                          const QList<Field *> &stored)
{
    // The trip through storage form and back gives the value the shape a field would read from its
    // record. A row with fewer values than targets sets the remaining targets to null. The row is
    // a copy, so nothing carries over from one appended row to the next.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const Field *field = targets.at(i);
        const FieldType type = field->dataType();
        row[field->index()] =
            FieldConversion::fromStorage(type, FieldConversion::toStorage(type, field->convert(values.value(i))));
    }
    // Checked after the values are set, so a default from the new record satisfies a required
    // field unless a target overwrote it with null.
    for (const Field *field : stored)
        if (field->isRequired() && field->dataType() != FieldType::AutoInc
            && FieldConversion::isNull(row.at(field->index())))
            throw ValidationError(QStringLiteral("Field '%1' must have a value").arg(field->displayLabel()));
    return row;
}

} // namespace

void Table::appendRows(const QStringList &fieldNames, const QList<QVariantList> &rows)
{
    if (rows.isEmpty())
        return;
    QList<Field *> targets;
    // Every target is checked before the first row is written, so a wrong field name or a
    // read-only field fails with nothing stored.
    for (const QString &name : fieldNames) {
        Field *field = fieldByName(name);
        if (field->fieldKind() != FieldKind::Data)
            throw StateError(QStringLiteral("Field '%1' of %2 is calculated: it cannot be stored")
                                 .arg(field->fieldName(), description()));
        if (field->isReadOnly())
            throw ValidationError(QStringLiteral("Field '%1' cannot be modified").arg(field->displayLabel()));
        targets.append(field);
    }
    // The record an append starts from, read once; cancelling it lands where the cursor was.
    insert();
    const QList<Field *> stored = dataFields();
    QList<QVariant> blank(fieldCount());
    for (const Field *field : stored)
        blank[field->index()] = field->value();
    cancel();

    d->layOut();
    d->aboutToWrite();
    // Collects each explicitly numbered column once across all rows, so its counter is moved a
    // single time after the last insert.
    QList<const Private::DataColumn *> explicitAutoInc;
    try {
        for (const QVariantList &values : rows) {
            const Private::InsertRow insert = d->insertRow(postedRow(blank, targets, values, stored));
            d->run(d->insertStatement(insert.numbered), insert.parameters).finish();
            for (const Private::DataColumn *c : insert.explicitAutoInc)
                if (!explicitAutoInc.contains(c))
                    explicitAutoInc.append(c);
        }
    } catch (const DuplicateKey &error) {
        d->invalidate();
        throw DuplicateKey(QStringLiteral("Table %1: a record with this key exists already (%2)").arg(d->stored, error.message()));
    } catch (const Busy &) {
        d->invalidate();
        d->busy();
    } catch (...) {
        // Rows before the failing one have already been sent, so the window and numbers are
        // dropped whatever the error was. Undoing those rows is up to the caller's unit of work.
        d->invalidate();
        throw;
    }
    d->invalidate();
    d->moveCountersPast(explicitAutoInc);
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
        // Null is told apart from zero and empty text: null to 0 is a change and is written, null
        // to null is not.
        if (value.isNull() == old.isNull() && (value.isNull() || value == old))
            continue; // only what changed, so that another program's changes to other fields stay
        sets.append(quoteName(c.column) + QStringLiteral(" = ?"));
        parameters.append(ColumnValues::toColumn(c.type, value, d->backend));
    }
    if (sets.isEmpty())
        return; // the edit read the row afresh, and the window holds it
    const SqlCondition where = d->identityCondition(id);
    const SqlCondition condition = d->conditions();
    const SqlCondition back = d->returning(condition);
    const QString sql = QStringLiteral("UPDATE %1 SET %2").arg(d->qualified, sets.join(QLatin1String(", "))) + where.where() + back.sql;
    try {
        // The row comes back as stored, and under a new identity when its key changed.
        QVariant newId;
        d->writeRow(id, [&] { newId = d->keepReturnedRow(d->run(sql, parameters + where.parameters + back.parameters), condition, id); });
        // No row came back, so the UPDATE matched nothing: the identity is gone from the table.
        if (!newId.isValid())
            throw NotFound(QStringLiteral("Table %1: the record was deleted by another user").arg(d->stored));
        // The caller goes on using the identity it knows, so the new one is filed under that and
        // not under the resolved one. If key A becomes B and later C, the entry for A is
        // overwritten and resolveId needs just one step.
        if (rowKeyOf(newId) != rowKeyOf(id))
            d->renamed.insert(rowKeyOf(rowId), newId);
    } catch (const DuplicateKey &error) {
        throw DuplicateKey(QStringLiteral("Table %1: a record with this key exists already (%2)").arg(d->stored, error.message()));
    } catch (const Busy &) {
        d->busy();
    }
}

void Table::backendDelete(const QVariant &rowId)
{
    d->layOut();
    const QVariant id = d->resolveId(rowId);
    const SqlCondition where = d->identityCondition(id);
    int deleted = 0;
    try {
        d->writeRow(id, [&] {
            CursorStatements &query = d->run(QStringLiteral("DELETE FROM %1").arg(d->qualified) + where.where(), where.parameters);
            deleted = query.rowsAffected();
            query.finish();
        });
    } catch (const Busy &) {
        d->busy();
    }
    // Nothing deleted means the row had gone already while the window may still show it, so the
    // whole window is dropped. After a normal delete only this row is taken out.
    if (deleted == 0) {
        d->invalidate();
        throw NotFound(QStringLiteral("Table %1: the record was deleted by another user").arg(d->stored));
    }
    d->dropFromWindow(id);
}

// Always throws, and the callers count on it: if it returned, backendDelete would go on with
// deleted at 0 and report the record as deleted by another user.
void Table::Private::busy() const
{
    throw Busy(QStringLiteral("Table %1: another program is writing to the data file and did not finish in time; "
                              "nothing was written")
                   .arg(stored));
}

void Table::Private::aboutToWrite()
{
    if (!memory)
        db->connectionObject()->aboutToWrite();
}

// A write to a row this cursor has locked goes through the connection's writeBeforeSync; other
// writes, and all writes to memory tables, run directly. The callers' functions capture locals by
// reference and those are read straight afterwards, so the write must have run before this
// returns.
void Table::Private::writeRow(const QVariant &id, const std::function<void()> &write)
{
    aboutToWrite();
    Connection *connection = memory ? nullptr : db->connectionObject();
    if (connection && connection->holdsLock(stored, rowKeyOf(id), q))
        connection->writeBeforeSync(write);
    else
        write();
}

// The lock comes first, so a lock that fails with an exception leaves the window untouched. The
// stale mark then sends the next backendFetchById for this row back to the table.
void Table::backendLock(const QVariant &rowId)
{
    const QVariant id = d->resolveId(rowId);
    if (!d->memory) // memory tables belong to one session
        d->db->lockRecord(d->stored, rowKeyOf(id), this);
    // An edit reads the row afresh once it is locked; the rest of the window stays, so that a
    // walk that edits its rows reads each window once.
    if (const int place = d->windowPlace(id); place >= 0)
        d->window[place].stale = true;
}

void Table::backendUnlock(const QVariant &rowId)
{
    if (d->db)
        d->db->unlockRecord(d->stored, rowKeyOf(d->resolveId(rowId)), this);
}

// The current row's key and order position are saved before the window that holds them is dropped.
// If the row is not in the window, both are emptied, so that nothing older is taken for it.
void Table::backendRefresh()
{
    const QVariant current = d->resolveId(currentRowId());
    const int place = d->windowPlace(current);
    d->droppedKey = place >= 0 ? rowKeyOf(current) : QString();
    d->droppedPosition = place >= 0 ? d->window.at(place).position : QVariantList();
    d->invalidate();
}

// Returns true only when the whole expression could be put into SQL and is now part of
// conditions(). False leaves the SQL filter empty, so the query then returns rows the expression
// has not been applied to.
bool Table::backendApplyFilter(const FilterExpression *expression)
{
    d->invalidate();
    d->filter = SqlCondition();
    if (!expression)
        return false;
    const auto known = std::find_if(d->renderedFilters.begin(), d->renderedFilters.end(),
                                    [&](const Private::RenderedFilter &rendered) {
                                        return rendered.expression->sharesParse(*expression);
                                    });
    if (known != d->renderedFilters.end()) {
        // The list runs from least to most recently used: with A, B, C kept, using A again gives
        // B, C, A. So the front is the one to discard, and back() below is the wanted entry in
        // both branches.
        std::rotate(known, known + 1, d->renderedFilters.end());
    } else {
        constexpr size_t Kept = 8;
        if (d->renderedFilters.size() == Kept)
            d->renderedFilters.erase(d->renderedFilters.begin());
        // An expression that could not be rendered is kept too, with no SQL, so that switching
        // back to it does not try again.
        d->renderedFilters.push_back({expression->share(), d->renderFilter(*expression)});
    }
    const std::optional<SqlCondition> &sql = d->renderedFilters.back().sql;
    if (sql)
        d->filter = *sql;
    return sql.has_value();
}

// Finds the first match in the cursor's order, counted from the start of its set and not from the
// current row. All keys must match; the caseless and partial options affect text columns only.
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
        // In SQL a comparison with NULL is never true, so a null key needs its own test.
        if (value.isNull()) {
            term.sql = column + QStringLiteral(" IS NULL");
        } else if (isTextType(c.type) && (caseless || partial)) {
            const QString text = value.toString();
            // A partial key compares only as many leading characters as were given: "Sm" against
            // Surname becomes left(Surname, 2) = "Sm".
            QString left = partial ? (d->backend == Backend::SQLite ? QStringLiteral("substr(%1, 1, %2)") : QStringLiteral("left(%1, %2)"))
                                         .arg(column, QString::number(text.size()))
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
    QList<Private::CachedRow> rows = d->select(condition, true, 1);
    if (rows.isEmpty())
        return LocateResult::NotFound;
    row = rows.first().row;
    // The found row is where the cursor goes: a refresh, an edit and a post, or a walk on from it
    // start from there, unless the window holds it already.
    if (d->windowPlace(row.rowId) < 0)
        d->setWindow(std::move(rows), false, false);
    return LocateResult::Found;
}

// Identity columns go in front, and types describes the fields alone. Callers rely on this when
// they find the first field as columns.size() - fields.size().
QStringList Table::Private::fieldColumns(const QList<Field *> &fields, bool withIdentity, QList<FieldType> &types) const
{
    QStringList columns;
    if (withIdentity)
        columns = identityColumns();
    for (const Field *field : fields) {
        const ColumnDef &c = column(field->fieldName());
        columns << quoteName(c.name);
        types << c.type;
    }
    return columns;
}

// Appends one list of values for each row, and its identity at the same place in ids when asked.
// Values are first brought from the column's type to the field's, as the two may differ. The
// statement is finished even when a conversion throws, so it is not left open.
void Table::Private::readFieldRows(CursorStatements &query, int first, const QList<Field *> &fields,
                                   const QList<FieldType> &types, QList<QVariantList> &rows, QList<QVariant> *ids) const
{
    try {
        while (query.next()) {
            if (ids)
                ids->append(rowIdAt(query));
            QVariantList values;
            values.reserve(fields.size());
            for (int i = 0; i < fields.size(); ++i) {
                const Field *field = fields.at(i);
                const QVariant stored = FieldConversion::storedForm(query.fieldValue(first + i, types.at(i)),
                                                                    {field->dataType(), field->size(), field->fieldName()});
                values << FieldConversion::fromStorage(field->dataType(), stored);
            }
            rows << values;
        }
    } catch (...) {
        query.finish();
        throw;
    }
    query.finish();
}

// Reads the whole filtered set in the cursor's order with one statement, without touching the
// window or the cursor's position.
bool Table::backendColumnValues(const QList<Field *> &fields, QList<QVariantList> &rows, QList<QVariant> *rowIds)
{
    d->layOut();
    QList<FieldType> types;
    const QStringList columns = d->fieldColumns(fields, rowIds != nullptr, types);
    const int first = int(columns.size() - fields.size());
    const SqlCondition condition = d->conditions();
    CursorStatements &query = d->run(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1String(", ")), d->qualified)
                                         + condition.where() + d->orderForward,
                                     condition.parameters);
    d->readFieldRows(query, first, fields, types, rows, rowIds);
    return true;
}

// Opens the table if needed. The rows come in no promised order, so a caller that must match them
// to values should ask for the key among the fields. Lock keys are appended in the same order as
// the returned rows.
QList<QVariantList> Table::rowsOf(const QString &keyColumn, const QList<qint64> &values, const QList<Field *> &fields,
                                 QStringList *lockKeys)
{
    if (!isActive())
        open();
    d->layOut();
    QList<FieldType> types;
    const QStringList columns = d->fieldColumns(fields, true, types);
    const int first = int(columns.size() - fields.size());
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (")
                               .arg(columns.join(QLatin1String(", ")), d->qualified, quoteName(d->column(keyColumn).name));
    QList<QVariantList> rows;
    QList<QVariant> ids;
    constexpr int PerStatement = 500;
    // Keeps the number of parameters in a statement bounded: 1200 values make statements of 500,
    // 500 and 200. An empty list runs none and returns no rows. A value repeated in different
    // parts brings its rows twice.
    for (qsizetype start = 0; start < values.size(); start += PerStatement) {
        const QList<qint64> part = values.mid(start, PerStatement);
        QVariantList parameters;
        for (qint64 value : part)
            parameters << value;
        const QString marks = QStringList(part.size(), QStringLiteral("?")).join(QLatin1String(", "));
        d->readFieldRows(d->run(select + marks + QLatin1Char(')'), parameters), first, fields, types, rows, &ids);
    }
    if (lockKeys)
        for (const QVariant &id : std::as_const(ids))
            lockKeys->append(rowKeyOf(id));
    return rows;
}

// Both figures skip nulls: 5, null and 7 give a sum of 12 and a count of 2. With no values at all
// the sum is null, not zero, and the count is 0.
bool Table::backendColumnTotal(const Field *field, QVariant &sum, int &count)
{
    d->layOut();
    const ColumnDef &c = d->column(field->fieldName());
    const SqlCondition condition = d->conditions();
    CursorStatements &query = d->run(QStringLiteral("SELECT SUM(%1), COUNT(%1) FROM %2").arg(quoteName(c.name), d->qualified)
                                         + condition.where(),
                                     condition.parameters);
    const bool read = query.next();
    if (read) {
        // A money total is in the column's form, as a value of it would be; a total of whole
        // numbers may pass the field's own range.
        const QVariant total = query.value(0);
        if (total.isNull())
            sum = QVariant();
        else if (field->dataType() == FieldType::Currency)
            sum = FieldConversion::fromStorage(FieldType::Currency,
                                               FieldConversion::storedForm(query.fieldValue(0, c.type),
                                                                           {field->dataType(), field->size(), field->fieldName()}));
        else if (field->dataType() == FieldType::Float)
            sum = total.toDouble();
        else
            sum = total.toLongLong();
        count = query.value(1).toInt();
    }
    query.finish();
    return read;
}

QList<QVariant> Table::backendDefaults()
{
    d->layOut();
    QList<QVariant> defaults(fieldCount());
    for (const Private::DataColumn &c : d->data) {
        const ColumnDef &stored = d->column(c.column);
        // An auto-number field stays null here, which is what later tells insertRow to let the
        // database number it.
        if (!stored.defaultValue.isEmpty() && c.type != FieldType::AutoInc)
            defaults[c.fieldIndex] = ColumnValues::fromDefault(c.type, stored.defaultValue);
    }
    // A new detail record belongs to the master's current record.
    if (d->master && d->master->isActive() && !d->master->isEmpty()) {
        // Runs after the column defaults, so the link values win over them. The two field lists
        // are matched by place, and a detail field without a field object is passed over.
        for (int i = 0; i < d->detailFields.size(); ++i) {
            if (const Field *field = findField(d->detailFields.at(i)))
                defaults[field->index()] = d->master->fieldByName(d->masterFields.at(i))->value();
        }
    }
    return defaults;
}

} // namespace Engine
