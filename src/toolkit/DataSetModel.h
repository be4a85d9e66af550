#pragma once

#include "GridColumn.h"
#include "DataSource.h"
#include "RowFetcher.h"

#include "engine/SortFields.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>

#include <functional>

namespace Toolkit {



// The rows of a data source's dataset as a Qt table model, read a page at a time as the view
// shows them (never the whole table unless asked). The current record follows the view and
// the view follows the current record; check columns show and toggle Boolean fields.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(DataSource *source, QObject *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    Engine::DataSet *dataSet() const;

    // Columns; without any the model shows every visible field.
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const;
    bool hasOwnColumns() const { return m_ownColumns; }
    const GridColumn &column(int index) const { return m_columns.at(index); }
    int columnOfField(const QString &fieldName) const;
    Engine::Field *fieldAt(int column) const;

    // The grid's order: the second and later fields' headers show an arrow (the header's own
    // indicator marks the first).
    void setSortMarks(const QList<Engine::SortField> &fields);

    // A read-only list (the button-face colour) paints no row colours of its own.
    void setPlainRows(bool on);

    // Whether the list counts as holding every record (colouring, grouping).
    bool allRecordsLoaded() const { return m_allRecordsLoaded; }
    void setAllRecordsLoaded(bool on);
    // Cells may be edited in place.
    void setEditable(bool on) { m_editable = on; }
    // Cells the rule names stay read-only, row by row.
    void setCellReadOnlyRule(std::function<bool(int row, const QString &fieldName)> rule)
    {
        m_cellReadOnly = std::move(rule);
    }
    bool isEditable() const { return m_editable; }
    // The text colour of a row (by its 0-based row, the dataset's record row + 1); an invalid
    // colour keeps the list's own.
    void setTextColourRule(std::function<QColor(int row)> rule) { m_textColour = std::move(rule); }
    // Rows the rule names are drawn in bold.
    void setRowBoldRule(std::function<bool(int row)> rule) { m_rowBold = std::move(rule); }
    // Asked before a check cell takes its new value; false keeps the old one.
    void setCheckToggleRule(std::function<bool(int row, const QString &fieldName, bool newValue)> rule)
    {
        m_checkToggle = std::move(rule);
    }

    // Row of the current record; -1 when there is none.
    int currentRow() const;
    // Moves the dataset to a row (the user clicked it).
    void moveTo(int row);

    Engine::Bookmark bookmark(int row) { return m_fetcher.bookmark(row); }
    QVariant fieldValue(int row, int column);
    RowFetcher &fetcher() { return m_fetcher; }

    // Text of a value as a list shows it.
    static QString displayText(const Engine::Field &field, const QVariant &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The dataset's current record moved to this row.
    void currentRowChanged(int row);
    // The user changed a cell in place (a check toggled, a value edited).
    void rowEdited(int row, const QString &fieldName);

private:
    void rebuild();
    void rowsChanged();
    void onScrolled();
    void onStateChanged();
    void onFieldChanged();
    void defaultColumns();
    // The columns and their fields, inside a reset of the caller.
    void assignColumns(const QList<GridColumn> &columns);
    int insertingRow() const;
    int computeCurrentRow() const;

    QPointer<DataSource> m_source;
    mutable RowFetcher m_fetcher;
    QList<GridColumn> m_columns;
    QList<int> m_fieldIndexes;
    QList<Engine::SortField> m_sortMarks;
    bool m_ownColumns = false;
    bool m_plainRows = false;
    bool m_allRecordsLoaded = true;
    std::function<bool(int, const QString &)> m_cellReadOnly;
    std::function<QColor(int)> m_textColour;
    std::function<bool(int)> m_rowBold;
    std::function<bool(int, const QString &, bool)> m_checkToggle;
    bool m_editable = false;
    int m_rowCount = 0;
    int m_lastCurrent = -1;
    int m_currentRow = -1; // recNo() costs a query on a table: asked once per move
};

} // namespace Toolkit
