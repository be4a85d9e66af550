/*
 * Changes of order, range or master link follow one path on an open table: they update the shared
 * private state, call invalidate() on it and place the cursor again with first() or resync(). On a
 * closed table these settings are only stored. Searches lay out the order, ask for the row id of
 * one matching row and go to it as a bookmark.
 */
#include "TablePrivate.h"

#include "Connection.h"
#include "Errors.h"
#include "SchemaDdl.h"
#include "SqlSupport.h"

// The table cursor's own calls: where the table lives, its order, range, searches by key,
// master link and emptying it.

namespace Engine {

// ---- The table object ------------------------------------------------------------------------

Table::Table()
    : d(std::make_unique<Private>(this))
{
}

Table::~Table()
{
    // The master holds a pointer to the private object, which is about to be freed, so the link is
    // cut first.
    if (d->master)
        d->master->removeListener(d.get());
    if (isActive()) {
        // A destructor is noexcept, so an exception leaving it would end the program.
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
        const Private::Place place = d->resolvePlace();
        // False also covers an empty schema and, below, an EngineError, so it does not prove that
        // the table is missing.
        return !place.schema.isEmpty()
            && !SchemaDdl(place.db->connection(), place.db->backend(), place.schema,
                          place.db->connectionObject()->schemaCache())
                    .storedName(m_tableName)
                    .isEmpty();
    } catch (const EngineError &) {
        return false;
    }
}

void Table::setIndexName(const QString &name)
{
    // The empty field list drops one set earlier; setIndexFieldNames() clears the index name in
    // turn, so the latest call decides.
    changeOrder(name, {});
}

void Table::setIndexFieldNames(const QString &fields)
{
    changeOrder(QString(), parseSortFields(fields));
}

// An order that does not fit the table leaves the previous one in force.
void Table::changeOrder(const QString &indexName, const QList<SortField> &fieldList)
{
    const QString previous = m_indexName;
    const QList<SortField> previousList = d->fieldList;
    m_indexName = indexName;
    d->fieldList = fieldList;
    if (!isActive())
        return;
    checkBrowseMode();
    d->laidOut = false;
    try {
        d->layOut();
    } catch (...) {
        // The old order is put back and laid out again before the same exception goes on to the
        // caller, so the cursor keeps a layout it can use.
        m_indexName = previous;
        d->fieldList = previousList;
        d->laidOut = false;
        d->layOut();
        throw;
    }
    d->invalidate();
    resync();
}

QStringList Table::indexFields() const
{
    QStringList names;
    // A closed table without a field list gives an empty list, whatever its index name.
    if (!d->fieldList.isEmpty() || !isActive()) {
        for (const SortField &field : std::as_const(d->fieldList))
            names.append(field.name);
        return names;
    }
    // The order may have more parts than the key: with parts A, B, C and keyParts 2, only A and B
    // are returned.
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
    // A list shorter than the index is allowed: with two key fields, one start value passes and
    // three are refused.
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
    // indexFields() and the search below read d->order, so it is laid out first.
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
    // When no row qualifies the cursor goes to the last row, where findKey() would return false
    // and not move to another.
    if (d->fetchFirstWhere(d->order->beyond(d->fieldValues(indexFields(), values), true, true, false), rowId))
        gotoBookmark(Bookmark{rowId});
    else
        last();
}

void Table::setMasterSource(DataSet *master, const QString &masterFields, const QString &detailFields)
{
    const QStringList from = masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList to = detailFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Checked before anything changes, so a refused call keeps the old link: "A;B" against "X"
    // fails with counts 2 and 1.
    if (master && from.size() != to.size())
        throw EngineError(QStringLiteral("%1: the master link names %2 master fields and %3 detail fields")
                              .arg(description(), QString::number(from.size()), QString::number(to.size())));
    // Taken off before the new one is added, so setting the same master again does not register
    // the listener twice.
    if (d->master)
        d->master->removeListener(d.get());
    d->master = master;
    d->linkedToMaster = false;
    d->masterFields.clear();
    d->detailFields.clear();
    // With a null master the loop does not run, and the emptied lists leave the table unlinked.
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

void Table::createTable(const TableDef &definition)
{
    if (isActive())
        throw StateError(QStringLiteral("Cannot create %1 while it is open").arg(description()));
    TableDef table = definition;
    if (table.name.isEmpty())
        table.name = tableBaseName(m_tableName);
    const Private::Place place = d->resolvePlace();
    if (!place.memory) {
        place.db->ensureTable(table);
        return;
    }
    // A server connection has its temporary schema only once it made a temporary table.
    const QString schema = place.schema.isEmpty() ? QStringLiteral("pg_temp") : place.schema;
    SchemaDdl(place.db->connection(), place.db->backend(), schema).ensureTable(table);
}

void Table::emptyTable()
{
    if (isActive())
        checkBrowseMode();
    // A closed table is described first because the connection and the qualified name are read
    // below.
    if (!isActive())
        d->describe();
    d->aboutToWrite();
    // There is no WHERE, so rows outside the current range or master link go too.
    runSql(d->db->connection(), QStringLiteral("DELETE FROM %1").arg(d->qualified));
    if (isActive()) {
        d->invalidate();
        first();
    }
}

} // namespace Engine
