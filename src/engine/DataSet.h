#pragma once

#include "Errors.h"
#include "Field.h"
#include "Types.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class DataSet;
class FilterExpression;

// Told of what happens to a dataset; the widget layer's data sources implement it.
// A listener detaches itself from its datasets when destroyed, and a dataset from its listeners,
// so either may go first.
class DataSetListener
{
public:
    DataSetListener() = default;
    DataSetListener(const DataSetListener &) = delete;
    DataSetListener &operator=(const DataSetListener &) = delete;
    virtual ~DataSetListener();
    virtual void dataSetStateChanged(DataSet &) {}
    virtual void dataSetScrolled(DataSet &) {}      // the current record moved
    virtual void dataSetChanged(DataSet &) {}       // rows changed (refresh, post, delete, filter, order)
    virtual void fieldChanged(DataSet &, Field &) {}
    virtual void controlsEnabled(DataSet &, bool enabled) { Q_UNUSED(enabled) }
    // The dataset is being destroyed (what it was is gone already: forget the pointer, call
    // nothing on it). The listener is detached from it afterwards.
    virtual void dataSetDestroyed(DataSet &) {}

private:
    friend class DataSet;
    QList<DataSet *> m_dataSets;
};

// A position a dataset can return to. It stays valid while its row exists.
struct Bookmark
{
    QVariant rowId;
    bool isValid() const { return rowId.isValid(); }
    bool operator==(const Bookmark &other) const { return rowId == other.rowId; }
};

// One record as the back end hands it over: its identity and one value per field, indexed by
// Field::index(). The back end fills the data fields' slots with any value the field converts
// (ISO date text, a number for a currency, ...); the base converts them, and fills the
// calculated and lookup slots itself. A shorter list leaves the remaining fields null.
struct RowBuffer
{
    QVariant rowId;
    QList<QVariant> values;
    // Set by a back end that hands back exactly the value forms the dataset gave it (or made
    // them with Field::convert): the base then takes the values as they are.
    bool valueForms = false;
    // Set by a back end that reads each data field's value straight into the record's stored
    // form (Field::convert's result, currency as a 64-bit integer scaled by 10,000) and leaves
    // the other slots null: the record then shares the row until a field is written.
    bool storedForms = false;
};

// A row read without moving the cursor: where it is and the values of every field (as
// Field::value() gives them, calculated and lookup fields included), by Field::index().
struct RowValues
{
    Bookmark bookmark;
    QList<QVariant> values;
};

// The common base of Table, Query and MemTable: fields, states, navigation, editing, filters,
// bookmarks, events and the control listeners, with the old class library's semantics.
// Subclasses supply the rows through the protected back-end interface at the end.
class DataSet
{
public:
    using Event = std::function<void(DataSet &)>;
    using ErrorEvent = std::function<void(DataSet &, const EngineError &, DataAction &)>;
    using FilterEvent = std::function<void(DataSet &, bool &accept)>;

    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    // Component name ("TStaff", "QTitle") and the free Tag the program keeps on it.
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // How messages name the dataset: the component name, or what the subclass knows better.
    virtual QString description() const;
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Opening and state.
    void open();
    void close();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    // A field was written since the edit or insert began (what the new-record event sets does
    // not count); navigation posts a modified record and drops one that is not.
    bool isModified() const;
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Fields. Names match in any case. Fields may be added while the dataset is closed; a dataset
    // opened without fields gets one for each column of its source.
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const;
    Field *fieldByName(const QString &name) const; // throws NotFound naming the dataset
    Field *findField(const QString &name) const;   // nullptr when missing
    bool hasField(const QString &name) const { return findField(name) != nullptr; }
    QStringList fieldNames() const;
    Field *addField(const QString &name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    void removeField(const QString &name);
    // Adds a data field for every column of the source that has no field yet.
    void addFieldsForStoredColumns();
    // Convenience: fieldByName(name)->value().
    QVariant fieldValue(const QString &name) const { return fieldByName(name)->value(); }

    // Navigation over the rows that pass the range and filter.
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    // 1-based number of the current record in the current order, 0 when there is none.
    int recNo() const;
    void setRecNo(int recNo);
    int recordCount() const;

    // Up to count rows from the 1-based position recNo, in the current order and filter, read
    // without moving the cursor and without any event (for lists that show many rows).
    QList<RowValues> rowsAt(int recNo, int count) const;
    // The values of the given fields of every row, in the current order and filter, read
    // without moving the cursor and without any event. A stored table reads only those columns.
    QList<QVariantList> columnValues(const QList<Field *> &fields) const;
    // The same with each row's bookmark: RowValues::values then holds the given fields' values in
    // the order of fields (not by Field::index()); no fields gives the bookmarks alone. A stored
    // table reads the row identities and those columns only.
    QList<RowValues> columnValuesWithBookmarks(const QList<Field *> &fields) const;
    // The sum and the count of the non-null values of a stored number field over the rows in
    // the current range and filter, worked out by the back end without reading the rows; false
    // when it cannot (a filter evaluated in memory, a field not stored, no such back end).
    bool columnTotal(const Field *field, QVariant &sum, int &count) const;

    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark &bookmark); // throws NotFound when the row is gone
    bool bookmarkValid(const Bookmark &bookmark) const;

    // Editing.
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    // Re-reads the rows; rows posted meanwhile by another cursor or program show, and the
    // cursor stays on the current record when it still exists.
    void refresh();
    // Ends a pending edit by posting it (checkBrowseMode of the class library).
    void checkBrowseMode();

    // Filter: a text in the filter language plus the filter-record callback, both applied while
    // filtered is on. The callback also works with an empty text.
    const QString &filter() const { return m_filterText; }
    void setFilter(const QString &text);
    bool isFiltered() const { return m_filtered; }
    void setFiltered(bool filtered);
    bool filterCaseInsensitive() const { return m_filterCaseInsensitive; }
    void setFilterCaseInsensitive(bool on);
    FilterEvent onFilterRecord;
    void setOnFilterRecord(FilterEvent handler);

    // Locate moves to the first matching row; lookup reads without moving. keyFields and
    // resultFields are ';' lists; values holds one value per key field.
    bool locate(const QString &keyFields, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &keyField, const QVariant &value, LocateOptions options = {})
    {
        return locate(keyField, QVariantList{value}, options);
    }
    QVariantList lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields);

    // Controls.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    void addListener(DataSetListener *listener);
    void removeListener(DataSetListener *listener);

    // Events, in the class library's order.
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, beforeEdit, afterEdit;
    Event beforePost, afterPost, beforeCancel, afterCancel;
    Event beforeDelete, afterDelete, beforeScroll, afterScroll, beforeRefresh, afterRefresh;
    Event onNewRecord;
    Event onCalcFields;
    ErrorEvent onEditError, onPostError, onDeleteError;

    // Used by Field; not for other callers.
    QVariant currentValue(const Field &field) const;
    QVariant currentOldValue(const Field &field) const;
    void setCurrentValue(Field &field, const QVariant &value);

protected:
    // Dispatchers: each runs the matching event. The table class overrides them to run its
    // hooks ahead of the table's own event.
    virtual void doBeforeOpen();
    virtual void doAfterOpen();
    virtual void doBeforeClose();
    virtual void doAfterClose();
    virtual void doBeforeInsert();
    virtual void doAfterInsert();
    virtual void doBeforeEdit();
    virtual void doAfterEdit();
    virtual void doBeforePost();
    virtual void doAfterPost();
    virtual void doBeforeCancel();
    virtual void doAfterCancel();
    virtual void doBeforeDelete();
    virtual void doAfterDelete();
    virtual void doBeforeScroll();
    virtual void doAfterScroll();
    virtual void doOnNewRecord();
    virtual void doOnCalcFields();

    // ---- Back-end interface -------------------------------------------------------------
    // Open runs backendOpen first, then (when the dataset has no fields) backendColumns to make
    // them, then backendApplyFilter, then fetches the first row. addFieldsForStoredColumns
    // asks backendColumns of a closed dataset. Every value list is indexed by Field::index()
    // and holds values in the fields' value forms (Field::value()).
    enum class Move { First, Last, Next, Prior };

    // Column names and types of the source, used to make the default fields.
    struct ColumnInfo
    {
        QString name;
        FieldType type;
        int size;
        bool required;
    };
    virtual QList<ColumnInfo> backendColumns() = 0;
    virtual void backendOpen() = 0;
    virtual void backendClose() = 0;
    // Fetches the row that lies `move` from the row `from` (ignored for First/Last) in the
    // current order, within the back end's own range and pushed-down filter. False at the end.
    virtual bool backendFetch(Move move, const QVariant &fromRowId, RowBuffer &row) = 0;
    virtual bool backendFetchById(const QVariant &rowId, RowBuffer &row) = 0;
    // Rows in the back end's order, range and pushed-down filter.
    virtual int backendRecordCount() = 0;
    // 1-based position of a row, 0 when unknown.
    virtual int backendRowNumber(const QVariant &rowId) = 0;
    virtual bool backendFetchAt(int rowNumber, RowBuffer &row) = 0;
    // Writes the record; values holds every data field, oldValues the stored ones (edit only).
    // Returns the row's identity. Throws DuplicateKey, LockConflict or SqlError.
    virtual QVariant backendInsert(const QList<QVariant> &values) = 0;
    virtual void backendUpdate(const QVariant &rowId, const QList<QVariant> &values,
                               const QList<QVariant> &oldValues) = 0;
    virtual void backendDelete(const QVariant &rowId) = 0;
    // Pessimistic locks; the default takes none.
    virtual void backendLock(const QVariant &rowId) { Q_UNUSED(rowId) }
    virtual void backendUnlock(const QVariant &rowId) { Q_UNUSED(rowId) }
    virtual void backendRefresh() {}
    // A back end that can evaluate the filter text itself (in SQL) says so and applies it; the
    // base then only runs the filter-record callback. nullptr means no filter (filtered off or
    // an empty text). An expression on calculated or lookup fields must be refused.
    virtual bool backendApplyFilter(const FilterExpression *expression) { Q_UNUSED(expression) return false; }
    // A back end that can search itself finds the first row, in its order, range and
    // pushed-down filter, whose data fields match (exact, or as LocateOptions say: text in any
    // case, text starting with the value). Unsupported lets the base walk the rows. Only asked
    // when every key is a data field and no filter is evaluated in memory.
    enum class LocateResult { Found, NotFound, Unsupported };
    virtual LocateResult backendLocate(const QList<Field *> &keys, const QVariantList &values,
                                       LocateOptions options, RowBuffer &row)
    {
        Q_UNUSED(keys) Q_UNUSED(values) Q_UNUSED(options) Q_UNUSED(row)
        return LocateResult::Unsupported;
    }
    // A back end that can read a few data fields of every row (in its order, range and
    // pushed-down filter, value forms) without the rest of each row does so, with each row's
    // identity into rowIds when given; false lets the base read whole rows. Only asked when no
    // filter is evaluated in memory.
    virtual bool backendColumnValues(const QList<Field *> &fields, QList<QVariantList> &rows, QList<QVariant> *rowIds)
    {
        Q_UNUSED(fields) Q_UNUSED(rows) Q_UNUSED(rowIds)
        return false;
    }
    // A back end that can total a stored number column over its rows (in its range and
    // pushed-down filter) does so; false lets the caller read the rows.
    virtual bool backendColumnTotal(const Field *field, QVariant &sum, int &count)
    {
        Q_UNUSED(field) Q_UNUSED(sum) Q_UNUSED(count)
        return false;
    }
    // Default values of a new record's data fields.
    virtual QList<QVariant> backendDefaults();

    // For subclasses: fire the listeners, move to a row, re-read the current row.
    void notifyDataChanged();
    void resync();
    const std::vector<std::unique_ptr<Field>> &fieldObjects() const { return m_fields; }
    QList<Field *> dataFields() const;
    const FilterExpression *filterExpression() const { return m_filterExpression.get(); }
    // Identity of the current row (invalid while inserting or when there is none).
    QVariant currentRowId() const;

private:
    friend class Field;
    void reindexFields();

    // Implementation state; see DataSet.cpp.
    struct Private;
    std::unique_ptr<Private> d;
    QString m_name;
    int m_tag = 0;
    DataSetState m_state = DataSetState::Inactive;
    bool m_readOnly = false;
    bool m_eof = true;
    bool m_bof = true;
    int m_disableCount = 0;
    std::vector<std::unique_ptr<Field>> m_fields;
    QString m_filterText;
    bool m_filtered = false;
    bool m_filterCaseInsensitive = false;
    std::unique_ptr<FilterExpression> m_filterExpression;
};

} // namespace Engine
