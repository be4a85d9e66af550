#pragma once

#include "CaselessName.h"
#include "DataSet.h"

#include <QHash>
#include <vector>

// The dataset's machinery, shared by the files that implement DataSet. Internal to the engine.
namespace Engine {

// One record in the buffer: its identity and one stored value per field (Field::index()).
struct Record
{
    QVariant rowId;
    QList<QVariant> values;
};

struct DataSet::Private
{
    explicit Private(DataSet *owner);

    DataSet *q;
    Record current;                 // what the fields show while browsing and editing
    Record spare;                   // the next row of a walk, read before it becomes current
    QList<QVariant> original;       // stored values of the record being edited
    Record *active = &current;      // the buffer fields read: current, or a row being filtered or calculated
    bool hasRecord = false;         // current holds a row (or the new record while inserting)
    bool modified = false;
    QVariant lockedRowId;
    QVariant returnRowId;           // where cancelling an insert goes back to
    bool returnToLast = false;      // cancelling an append goes to the last row
    QList<DataSetListener *> listeners;
    QHash<CaselessName, Field *> fieldsByName;
    QList<Field *> dataFieldList;
    bool hasCurrency = false;       // a data field keeps its values scaled
    bool defaultFields = false;     // made at open from the source's columns, dropped at close
    bool hasCalculated = false;     // calculated or lookup fields exist
    bool filterPushedDown = false;  // the back end applies the filter text
    QList<Field *> filterFields;    // the fields the filter text reads, in its order
    QVariant filterScratch;         // a value the filter reads that is not kept as it is stored
    int calculating = 0;            // depth of calculations, to stop lookups that loop
    DataSetState stateWhenDisabled = DataSetState::Inactive;

    // Records.
    Record blankRecord() const;
    void buildRecord(const RowBuffer &row, Record &record);
    void calculate(Record &record);
    void calculateLookups();
    QList<QVariant> valueForms(const QList<QVariant> &stored) const;
    void setCurrent(Record &&record);
    void clearCurrent();

    // Fetching rows that pass the filter.
    bool filteringInMemory() const;
    bool accepts(Record &record);
    bool fetch(Move move, const QVariant &fromRowId, Record &record);
    bool fetchById(const QVariant &rowId, Record &record, bool mustPassFilter = true);
    // Puts the cursor on the row, or on the first of the fall-backs that still shows, or on the
    // first row; sets Eof and Bof for a cursor that stands on a row (or on none).
    void settleOn(const QVariant &rowId, const QList<QVariant> &fallbacks = {});
    // Puts the cursor on the row when it still shows, else on the row after where it stood, else
    // on the one before, else on the first row.
    void settleBeside(const QVariant &rowId);
    // Puts the cursor on the row when it exists and shows.
    bool showRow(const QVariant &rowId);
    QList<QVariant> neighbours(const QVariant &rowId);
    // A few fields of every row from the back end, with the rows' identities when asked; false
    // (and nothing read) when whole rows must be read instead.
    bool readColumns(const QList<Field *> &fields, QList<QVariantList> &rows, QList<QVariant> *rowIds) const;

    // Searching.
    QList<Field *> keyFields(const QString &names) const;
    bool findMatch(const QList<Field *> &keys, const QVariantList &values, LocateOptions options,
                   Record &found);
    bool matches(const Record &record, const QList<Field *> &keys, const QVariantList &values,
                 LocateOptions options) const;

    // Filter.
    std::unique_ptr<FilterExpression> parseFilter(const QString &text);
    // Filters parsed while the dataset is open, the last used last: moving between the tabs of
    // a strip sets the same few texts again. A parse depends on the text, the case rule and
    // the fields' types, which stay as they are until the dataset closes.
    struct ParsedFilter
    {
        QString text;
        bool caseInsensitive;
        std::unique_ptr<FilterExpression> expression;
    };
    std::vector<ParsedFilter> parsedFilters;
    void applyFilter();
    void refilter();

    // Rules and errors.
    void requireActive() const;
    void requireCanModify() const;
    void checkRequired() const;
    void runWithErrorEvent(const ErrorEvent &handler, const std::function<void()> &operation);
    void beginInsert(bool append);
    void returnAfterInsert();
    // Puts the back end's defaults (and a detail's master values) into the new record.
    void applyDefaults();
    void releaseLock();

    // State and listeners.
    void setState(DataSetState state);
    bool heard() const; // listeners there and controls enabled
    void forEachListener(const std::function<void(DataSetListener *)> &call);
    void notifyState();
    void notifyScrolled();
    void notifyChanged();
    void notifyField(Field &field);

    // Runs a stretch of work in a passing state on another buffer (calculating or filtering a
    // row), then puts both back.
    class StateScope
    {
    public:
        StateScope(Private &d, DataSetState passing, Record &record)
            : m_d(d), m_savedState(d.q->m_state), m_savedActive(d.active)
        {
            d.q->m_state = passing;
            d.active = &record;
        }
        ~StateScope()
        {
            m_d.q->m_state = m_savedState;
            m_d.active = m_savedActive;
        }
        StateScope(const StateScope &) = delete;
        StateScope &operator=(const StateScope &) = delete;

    private:
        Private &m_d;
        DataSetState m_savedState;
        Record *m_savedActive;
    };
};

} // namespace Engine
