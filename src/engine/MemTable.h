#pragma once

#include "DataSet.h"
#include "SortFields.h"

#include <functional>

namespace Engine {

// The in-process dataset: fields made at run time (addField before open), auto-increment,
// sorted orders, and the whole dataset interface, with no database behind it.
class MemTable : public DataSet
{
public:
    MemTable();
    ~MemTable() override;

    // Order by a ';' list of fields, each optionally followed by DESC (empty: insertion order);
    // text sorts in any case, nulls first (last when descending).
    // Rows live while the table is open: closing empties it.
    void setIndexFieldNames(const QString &fields);
    const QString &indexFieldNames() const { return m_indexFieldNames; }
    // The order's fields as a unique key: a post that would give two rows the same key throws
    // DuplicateKey and stores nothing. Off by default.
    void setUniqueIndex(bool unique) { m_uniqueIndex = unique; }

    // Removes every row.
    void emptyTable();
    // Appends a copy of every row of source, field by field position (values converted to this
    // table's fields), without the dataset events: a bulk load. The source neither moves nor
    // runs its events.
    void copyRowsFrom(DataSet &source);
    // Appends rows given as values in field order (missing ones null, each converted to its
    // field), without the dataset events: a bulk load made by the caller.
    void appendRows(const QList<QVariantList> &rows);
    // The same, taking the rows over (their values are converted in place).
    void appendRows(QList<QVariantList> &&rows);
    // Changes stored rows in place, without the dataset events: change gets each row's values
    // in field order and answers whether it changed them; what it changed is converted to the
    // fields and the order is set right once, after all rows. Every stored row is offered,
    // whatever the filter. The cursor stays on its row. A change that would give two rows one
    // key of a unique order throws DuplicateKey and changes no row; so does a value that does
    // not convert (ConversionError). Answers how many rows changed.
    int updateRows(const std::function<bool(QList<QVariant> &values)> &change);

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
    QList<QVariant> backendDefaults() override;
    bool backendColumnValues(const QList<Field *> &fields, QList<QVariantList> &rows, QList<QVariant> *rowIds) override;
    LocateResult backendLocate(const QList<Field *> &keys, const QVariantList &values, LocateOptions options,
                               RowBuffer &row) override;

private:
    struct SortKey
    {
        int index;
        bool descending;
    };
    QList<SortKey> sortFieldsOf(const QString &names) const;
    // Converts the first values to the data fields and inserts the row, behind the cursor.
    void insertConverted(const QVariantList &values, int columns);
    struct Private;
    std::unique_ptr<Private> d;
    QString m_indexFieldNames;
    bool m_uniqueIndex = false;
    void checkUnique(const QList<QVariant> &row, qint64 ownId) const;
    [[noreturn]] void throwDuplicate(const QList<QVariant> &row) const;
};

} // namespace Engine
