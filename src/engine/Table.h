#pragma once

#include "DataSet.h"
#include "SortFields.h"

namespace Engine {

class Database;
struct TableDef;

// A cursor on one stored table: index order, range on that index, filter, master-detail link,
// locks and posting. Several cursors may stand on one table, each with its own position,
// order, range and filter. Rows are fetched as they are looked at, never the whole table.
class Table : public DataSet
{
public:
    Table();
    ~Table() override;

    // Where the table lives: by database and session name, as the program's components do,
    // or by a database object.
    void setSessionName(const QString &name) { m_sessionName = name; }
    const QString &sessionName() const { return m_sessionName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    const QString &databaseName() const { return m_databaseName; }
    void setDatabase(Database *database);
    Database *database() const;

    // Any case, with or without ".DAT", quoted or not.
    void setTableName(const QString &name);
    const QString &tableName() const { return m_tableName; }
    bool exists() const;

    // Order: an index by name ("" is the primary index) or a ';' list of fields, each optionally
    // followed by DESC ("Surname DESC;Code").
    void setIndexName(const QString &name);
    const QString &indexName() const { return m_indexName; }
    void setIndexFieldNames(const QString &fields);
    QStringList indexFields() const;

    // Range on the current index, both ends included; values for the leading index fields.
    void setRange(const QVariantList &startValues, const QVariantList &endValues);
    void cancelRange();
    // Positions on the first row whose leading index fields equal the values.
    bool findKey(const QVariantList &values);
    void findNearest(const QVariantList &values);

    // Master-detail: the rows whose detail fields equal the master's current values.
    void setMasterSource(DataSet *master, const QString &masterFields, const QString &detailFields);

    // Removes every row (the program's EmptyTable).
    void emptyTable();
    // Appends rows as an append, setting the named fields and a post of each would store them,
    // without moving the cursor or running the post's events for each: every row starts from one
    // new record (the defaults and new-record handlers run once) and takes the values, each
    // converted by its field. The cursor reads the rows at its next refresh. For writers of many
    // rows into a table whose posts run no handlers; inside the caller's unit of work.
    void appendRows(const QStringList &fieldNames, const QList<QVariantList> &rows);
    // Appends rows of the named stored fields' values as they are, in one statement on the
    // server (each value sent as text in one parameter for all rows: a statement with a value a
    // parameter costs far more); on SQLite as appendRows. No defaults, handlers or field
    // conversions beyond the columns' own: for work tables filled with values read from them.
    void appendStoredRows(const QStringList &fieldNames, const QList<QVariantList> &rows);
    // Makes the table from its declaration where it lives (a work table of the Memory database
    // included), or gives an older one the columns and indexes it lacks. The table must be closed.
    void createTable(const TableDef &definition);

    // The stored rows whose key column holds one of the values, whatever the cursor's range or
    // filter: the fields' values in the order given, and each row's lock key beside it when
    // lockKeys is given. A writer of many rows by statements reads them once so and locks the
    // ones it changes as one set with Database::tryLockRecords, as an edit of each would.
    QList<QVariantList> rowsOf(const QString &keyColumn, const QList<qint64> &values, const QList<Field *> &fields,
                               QStringList *lockKeys = nullptr);

    QString description() const override;

protected:
    QList<ColumnInfo> backendColumns() override;
    void backendOpen() override;
    void backendClose() override;
    bool backendFetch(Move move, const QVariant &fromRowId, RowBuffer &row) override;
    bool backendFetchById(const QVariant &rowId, RowBuffer &row) override;
    int backendRecordCount() override;
    int backendRowNumber(const QVariant &rowId) override;
    bool backendFetchAt(int rowNumber, RowBuffer &row) override;
    QVariant backendInsert(const QList<QVariant> &values) override;
    void backendUpdate(const QVariant &rowId, const QList<QVariant> &values,
                       const QList<QVariant> &oldValues) override;
    void backendDelete(const QVariant &rowId) override;
    void backendLock(const QVariant &rowId) override;
    void backendUnlock(const QVariant &rowId) override;
    void backendRefresh() override;
    bool backendApplyFilter(const FilterExpression *expression) override;
    LocateResult backendLocate(const QList<Field *> &keys, const QVariantList &values, LocateOptions options,
                               RowBuffer &row) override;
    bool backendColumnValues(const QList<Field *> &fields, QList<QVariantList> &rows, QList<QVariant> *rowIds) override;
    bool backendColumnTotal(const Field *field, QVariant &sum, int &count) override;
    QList<QVariant> backendDefaults() override;

private:
    void changeOrder(const QString &indexName, const QList<SortField> &fieldList);
    struct Private;
    std::unique_ptr<Private> d;
    QString m_sessionName;
    QString m_databaseName;
    QString m_tableName;
    QString m_indexName;
};

} // namespace Engine
