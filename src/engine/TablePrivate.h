#pragma once

#include "CaselessName.h"
#include "CursorStatements.h"
#include "Database.h"
#include "FilterExpression.h"
#include "Schema.h"
#include "Table.h"
#include "TableOrder.h"

#include <QHash>
#include <functional>
#include <optional>
#include <vector>

// The table cursor's machinery, shared by the files that implement Table. Internal to the engine.
//
// Rows come in windows: a page of rows in the cursor's order, read with LIMIT after the last row
// seen (keyset paging on the order's columns and the row identity), so that a large table is
// never read whole. The count is one COUNT query, kept until the rows are read afresh (a refresh,
// a filter, range or master change); row numbers come from the window, whose first row's number
// is known from how it was reached (the first rows, the last, a walk on from a numbered window),
// and otherwise from one COUNT of the rows before, asked when a number is first wanted.
//
// Row identity: SQLite's rowid; on PostgreSQL the primary key's columns (ctid for a table
// without one), as the back end returns them.

namespace Engine {

constexpr int FirstWindow = 64;
constexpr int LargestWindow = 1024;

// A row identity as text: lock keys and the window's index.
QString rowKeyOf(const QVariant &rowId);

struct Table::Private : public DataSetListener
{
    explicit Private(Table *table) : q(table) {}

    struct DataColumn
    {
        int fieldIndex;
        QString column;
        FieldType type; // the column's
        // The field's, for reading values into its stored form.
        FieldType fieldType;
        int fieldSize;
        QString fieldName;
    };
    struct CachedRow
    {
        RowBuffer row;
        QVariantList position; // raw values of the order's columns
        bool stale = false;    // locked for an edit since it was read: read it again when asked for
    };

    Table *q;
    Database *explicitDatabase = nullptr;
    // What the stored table is (filled on open).
    Database *db = nullptr;
    Backend backend = Backend::SQLite;
    bool memory = false; // a table of the session's memory database: private to it, no locks
    QString stored;
    QString qualified;
    bool described = false;
    QList<ColumnDef> columns;
    QHash<CaselessName, int> columnIndex; // name -> columns
    QList<IndexDef> indexes;
    QList<OrderPart> identity;
    // Order and the select list (rebuilt when the fields or the order change).
    QList<SortField> fieldList; // IndexFieldNames
    bool laidOut = false;
    QList<DataColumn> data;
    QList<StoredColumn> dataReads; // data's columns as readRow reads them
    std::unique_ptr<TableOrder> order;
    int keyParts = 0; // parts of the order that come from the index
    QString selectList; // identity, the order's key parts, data columns: what readRow reads
    QString selectSql;
    QString orderForward, orderBackward;
    // The text of the last select, kept while its conditions and direction stay.
    struct SelectText
    {
        QString where;
        bool forward = true;
        QString sql;
    };
    SelectText lastSelect;
    QHash<QString, QString> insertSql; // by the columns left to the back end
    // An insert's parameters from the row's value forms, the auto-increment columns left to the
    // back end and those given numbers; and its statement.
    struct InsertRow
    {
        QVariantList parameters;
        QStringList numbered;
        QList<const DataColumn *> explicitAutoInc;
    };
    InsertRow insertRow(const QList<QVariant> &values) const;
    const QString &insertStatement(const QStringList &numbered);
    // Rows written with fixed numbers move the server's counter past them.
    void moveCountersPast(const QList<const DataColumn *> &columns) const;
    int positionStart = 0;
    // What the cursor shows.
    bool ranged = false;
    QVariantList rangeStart, rangeEnd;
    SqlCondition filter;
    // Filters rendered as SQL since the table opened, the last used last; none for one that is
    // judged in memory. The rendering depends on the parse, the fields and the columns, which
    // stay as they are while the table is open.
    struct RenderedFilter
    {
        std::unique_ptr<FilterExpression> expression;
        std::optional<SqlCondition> sql;
    };
    std::vector<RenderedFilter> renderedFilters;
    std::optional<SqlCondition> renderFilter(const FilterExpression &expression) const;
    DataSet *master = nullptr;
    QStringList masterFields, detailFields;
    // Rows read so far.
    QList<CachedRow> window;
    // The rows of a small window dropped since, whose storage the next read takes over.
    QList<CachedRow> spare;
    QHash<QString, int> windowIndex; // built at the first look-up of a window, see windowPlace
    bool windowIndexed = false;
    bool windowAtStart = false;
    bool windowAtEnd = false;
    int windowSize = FirstWindow;
    int count = -1;
    // The connection's writes when the count and the row numbers were last known to hold: a
    // write of anyone else through the connection since makes them be read again. (Another
    // program's rows show after a refresh.)
    quint64 numbersWrites = 0;
    quint64 writesNow() const;
    void setCount(int value)
    {
        count = value;
        numbersWrites = writesNow();
    }
    void forgetNumbers();
    // Before the count or a number is used or found.
    void forgetNumbersIfOthersWrote()
    {
        if (writesNow() != numbersWrites)
            forgetNumbers();
    }
    // After a write of this cursor: whether the count and numbers follow it, nothing else having
    // written since they were read (a cursor of a memory table writes without counting); they
    // are forgotten when not.
    bool ownWriteFollows();
    // The row number of the window's first row; 0 while not known.
    int windowFirstNumber = 0;
    // A row outside the window numbered by a COUNT, until the rows change.
    QString numberedKey;
    int numberedNumber = 0;
    // The row's number from the window, 0 when the window does not say.
    int numberInWindow(int place) const { return windowFirstNumber > 0 && place >= 0 ? windowFirstNumber + place : 0; }
    // The row's number when the window or the last count says it, else 0.
    int knownNumber(const QVariant &rowId);
    // The rows under the conditions beyond the position (after it, or before it), at most limit
    // of them unless limit is negative.
    int countBeyond(const QVariantList &position, bool forward, int limit);
    QHash<QString, QVariant> renamed; // identities changed by a post (server primary keys)
    // Where the current row stood when a refresh dropped the window: a move on from it, once it
    // is gone, goes from there.
    QString droppedKey;
    QVariantList droppedPosition;
    std::unique_ptr<CursorStatements> statements;

    CursorStatements &run(const QString &sql, const QVariantList &parameters)
    {
        statements->exec(sql, parameters);
        return *statements;
    }

    // Where the table lives: its database and the schema its tables are in. A session's
    // "Memory" database is the memory schema of the session's first database's connection.
    struct Place
    {
        Database *db;
        QString schema;
        bool memory;
    };
    Database *resolveDatabase() const;
    Place resolvePlace() const;
    void describe();
    const ColumnDef &column(const QString &name) const;
    void layOut();
    QList<OrderPart> orderParts() const;
    void invalidate();
    void dropWindow();

    SqlCondition conditions() const;
    SqlCondition identityCondition(const QVariant &rowId) const;
    QVariant resolveId(const QVariant &rowId) const { return renamed.value(rowKeyOf(rowId), rowId); }
    QList<CachedRow> select(const SqlCondition &condition, bool forward, int limit, int offset = 0);
    // Up to limit rows strictly beyond the position (a raw one), in the cursor's order.
    QList<CachedRow> selectBeyond(const QVariantList &position, bool forward, int limit);
    CachedRow readRow(const CursorStatements &query) const;
    void readRow(const CursorStatements &query, CachedRow &cached) const;
    // The identity's select expressions, first in every select list, and the identity they give.
    QStringList identityColumns() const;
    QVariant rowIdAt(const CursorStatements &query) const;
    // The fields' columns, after the identity's when withIdentity, and their stored types.
    QStringList fieldColumns(const QList<Field *> &fields, bool withIdentity, QList<FieldType> &types) const;
    // Reads the query's rows: the fields' values from column first on as the fields hold them,
    // and each row's identity into ids when given. The query is finished on every path.
    void readFieldRows(CursorStatements &query, int first, const QList<Field *> &fields, const QList<FieldType> &types,
                       QList<QVariantList> &rows, QList<QVariant> *ids) const;
    // What a post appends to read the row it wrote in the same statement: the select list and
    // whether the row shows under the cursor's conditions (a last column, when there are any).
    SqlCondition returning(const SqlCondition &condition) const;
    // Reads the row a post's RETURNING gave (invalid when none) and keeps it as the window when
    // it shows, so that showing the posted row needs no second statement.
    // A row the post rewrote (replacing) keeps its place in the window when it still shows at
    // the same position; otherwise the posted row alone is the window.
    QVariant keepReturnedRow(CursorStatements &query, const SqlCondition &condition, const QVariant &replacing = {});
    // A deleted row leaves the window; the rows around it stay.
    void dropFromWindow(const QVariant &rowId);
    // Reads a stale row of the window again into row; it keeps its place when its position
    // stands, else the window goes. False when the row no longer shows.
    bool rereadRow(int place, RowBuffer &row);
    // SQLite numbers an auto-increment column after the row is written unless it is the row id.
    bool numberedAfterWrite(const QString &column) const;
    // Reads the rows between a numbered window and a row number near it (a list's page beside
    // the current record) onto the window by their positions, not by an OFFSET that counts
    // every row before; false when the row is not near or not there.
    bool readNearWindow(int rowNumber);
    // firstNumber: the first row's number when the caller knows it (0 when not).
    void setWindow(QList<CachedRow> rows, bool atStart, bool atEnd, int firstNumber = 0);
    // The row's place in the window, or -1.
    int windowPlace(const QVariant &rowId);
    bool positionOf(const QVariant &rowId, QVariantList &position);
    QVariantList fieldValues(const QStringList &names, const QVariantList &values) const;
    bool fetchFirstWhere(const SqlCondition &condition, QVariant &rowId);
    // Runs a post or delete of the row; when this cursor holds the row's lock, the commit's sync
    // waits for the lock to be let go (Connection::writeBeforeSync), so the next program that
    // wants the row need not wait for this one's disk.
    void writeRow(const QVariant &id, const std::function<void()> &write);
    // Before any write: the program's running unit takes in the table's connection.
    void aboutToWrite();
    // A write that met another program's write lock, as an error naming the table.
    [[noreturn]] void busy() const;

    // The master's link values the rows were last read for; notices that leave them as they
    // were keep the detail's place.
    QVariantList linkedMasterValues;
    bool linkedToMaster = false;
    QVariantList masterValues() const;

    void dataSetScrolled(DataSet &) override { masterMoved(); }
    void dataSetChanged(DataSet &) override { masterMoved(); }
    void dataSetDestroyed(DataSet &dataSet) override
    {
        if (&dataSet == master)
            master = nullptr;
    }
    void masterMoved();
};

} // namespace Engine
