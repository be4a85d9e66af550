/*
 * Serves a dataset's records to Qt views as table rows, reading them through m_fetcher and taking
 * the record being edited straight from its fields. Signals from the DataSource drive it: each
 * handler either repaints the rows concerned or, when the row count or the columns no longer fit,
 * resets the model. The row count and the current row are kept as copies that the handlers must
 * renew before views read them. While a record is being inserted, the count includes one extra row
 * at the end. Writes run from setData() through moveTo() and DataSource::edit() into the field.
 */
#include "DataSetModel.h"

#include "DataSource.h"
#include "ErrorReport.h"
#include "FieldCaption.h"
#include "GridColours.h"
#include "StyleIcons.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QStyle>

namespace Toolkit {

// A null source is allowed and gives a model without rows. The closing rebuild() loads whatever
// the source already shows, since no signal will announce it.
DataSetModel::DataSetModel(DataSource *source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    if (source) {
        connect(source, &DataSource::dataSetReplaced, this, &DataSetModel::rebuild);
        connect(source, &DataSource::dataChanged, this, &DataSetModel::rowsChanged);
        connect(source, &DataSource::scrolled, this, &DataSetModel::onScrolled);
        connect(source, &DataSource::stateChanged, this, &DataSetModel::onStateChanged);
        connect(source, &DataSource::fieldValueChanged, this, &DataSetModel::onFieldChanged);
    }
    rebuild();
}

// Null when the source is gone, disabled or its dataset is closed, so callers must test the result
// each time.
Engine::DataSet *DataSetModel::dataSet() const
{
    return m_source && m_source->isActive() ? m_source->dataSet() : nullptr;
}

void DataSetModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    assignColumns(columns);
    endResetModel();
}

// An empty list means that the model picks the columns itself, and m_ownColumns remembers this for
// the next rebuild(). Field positions are looked up by name once here, so that reading a cell
// needs no search by name.
void DataSetModel::assignColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    m_ownColumns = !columns.isEmpty();
    if (!m_ownColumns)
        defaultColumns();
    m_fieldIndexes.clear();
    Engine::DataSet *set = dataSet();
    for (const GridColumn &column : std::as_const(m_columns)) {
        Engine::Field *field = set ? set->findField(column.fieldName) : nullptr;
        // A column without a field gets -1, which keeps both lists the same length. rowsChanged()
        // takes a -1 as a reason to look the fields up again.
        m_fieldIndexes << (field ? field->index() : -1);
    }
}

QList<GridColumn> DataSetModel::columns() const
{
    return m_columns;
}

void DataSetModel::defaultColumns()
{
    m_columns.clear();
    Engine::DataSet *set = dataSet();
    if (!set)
        return;
    for (int i = 0; i < set->fieldCount(); ++i) {
        Engine::Field *field = set->field(i);
        if (!field->isVisible())
            continue;
        GridColumn column;
        column.fieldName = field->fieldName();
        // Boolean fields become check columns, for which data() gives a check state in place of
        // text.
        column.kind = field->dataType() == Engine::FieldType::Boolean ? ColumnKind::Check : ColumnKind::Mask;
        m_columns << column;
    }
}

int DataSetModel::columnOfField(const QString &fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A column out of range yields -1 and so a null result. The position is also tested against the
// present field count, as the dataset may have changed its fields since the columns were assigned.
Engine::Field *DataSetModel::fieldAt(int column) const
{
    Engine::DataSet *set = dataSet();
    const int index = m_fieldIndexes.value(column, -1);
    return set && index >= 0 && index < set->fieldCount() ? set->field(index) : nullptr;
}

void DataSetModel::setAllRecordsLoaded(bool on)
{
    // The flag only enters the alternating row colours, so a repaint of the backgrounds is enough.
    // With no rows the last index would be row -1, hence the test.
    m_allRecordsLoaded = on;
    if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void DataSetModel::setPlainRows(bool on)
{
    if (on == m_plainRows)
        return;
    m_plainRows = on;
    if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1), {Qt::BackgroundRole});
}

// The fetcher must have its dataset and be invalidated before rows are counted, and the count must
// be known before the current row is computed. m_lastCurrent is brought level too, so a later
// onScrolled() sees no move; a caller that wants currentRowChanged must emit it itself.
void DataSetModel::rebuild()
{
    m_fetcher.setDataSet(m_source ? m_source->dataSet() : nullptr);
    // One reset for the columns and the rows: each reset makes the views and headers start over.
    beginResetModel();
    // Columns set from outside are assigned again to renew their field positions; otherwise the
    // empty list makes assignColumns() build the defaults anew.
    assignColumns(m_ownColumns ? m_columns : QList<GridColumn>());
    m_fetcher.invalidate();
    m_rowCount = dataSet() ? m_fetcher.rowCount() + (insertingRow() >= 0 ? 1 : 0) : 0;
    m_currentRow = computeCurrentRow();
    m_lastCurrent = m_currentRow;
    endResetModel();
}

void DataSetModel::rowsChanged()
{
    // A full rebuild is needed when the dataset is gone, when a column has no field, or when the
    // list was empty before.
    if (!dataSet() || m_fieldIndexes.contains(-1) || m_rowCount == 0) {
        rebuild();
        return;
    }
    m_fetcher.invalidate();
    const int count = m_fetcher.rowCount() + (insertingRow() >= 0 ? 1 : 0);
    // Only a changed count resets the model, which costs the views their selection. With the same
    // count a dataChanged over all cells lets them keep it.
    if (count != m_rowCount) {
        beginResetModel();
        m_rowCount = count;
        m_currentRow = computeCurrentRow();
        endResetModel();
    } else if (count > 0) {
        emit dataChanged(index(0, 0), index(count - 1, columnCount() - 1));
    }
    // m_lastCurrent still holds the old row here, even after the reset above, so this call can
    // notice a move and signal it.
    onScrolled();
}

int DataSetModel::insertingRow() const
{
    Engine::DataSet *set = dataSet();
    if (!set || set->state() != Engine::DataSetState::Insert)
        return -1;
    return m_fetcher.rowCount(); // a new record shows after the last row until it is posted
}

int DataSetModel::currentRow() const
{
    return m_currentRow;
}

// The insert test comes before isEmpty(), so the first record of an empty dataset gets row 0 while
// it is being entered. Otherwise recNo() counts from 1 and rows from 0: record 1 is row 0.
int DataSetModel::computeCurrentRow() const
{
    Engine::DataSet *set = dataSet();
    if (!set)
        return -1;
    const int inserting = insertingRow();
    if (inserting >= 0)
        return inserting;
    if (set->isEmpty())
        return -1;
    return set->recNo() - 1;
}

void DataSetModel::onScrolled()
{
    m_currentRow = computeCurrentRow();
    const int current = m_currentRow;
    const int columns = columnCount();
    // The old row may lie beyond a list that has become shorter, so it is checked again. It only
    // loses its highlight, while the new current row is repainted in full.
    if (m_lastCurrent >= 0 && m_lastCurrent < m_rowCount && columns > 0)
        emit dataChanged(index(m_lastCurrent, 0), index(m_lastCurrent, columns - 1), {Qt::BackgroundRole});
    if (current >= 0 && current < m_rowCount && columns > 0)
        emit dataChanged(index(current, 0), index(current, columns - 1));
    if (current != m_lastCurrent) {
        // Stored before the signal, so a slot that causes another onScrolled() does not get the
        // same move twice.
        m_lastCurrent = current;
        emit currentRowChanged(current);
    }
}

void DataSetModel::onStateChanged()
{
    const int count = dataSet() ? m_fetcher.rowCount() + (insertingRow() >= 0 ? 1 : 0) : 0;
    // Starting an insert on 10 records makes the count 11, and cancelling it makes it 10 again;
    // both need a reset. As rebuild() signals no move, the current row is announced here in any
    // case.
    if (count != m_rowCount || !dataSet()) {
        rebuild();
        emit currentRowChanged(currentRow());
        return;
    }
    onScrolled();
}

void DataSetModel::onFieldChanged()
{
    const int current = currentRow();
    m_fetcher.updateCurrent(current);
    // The whole row is repainted, not just the changed field, so columns that depend on that field
    // are refreshed too.
    if (current >= 0 && current < m_rowCount && columnCount() > 0)
        emit dataChanged(index(current, 0), index(current, columnCount() - 1));
}

// Compares with a freshly computed row, not with the kept one. During an insert the new record is
// posted through the source, which first collects the controls' pending edits, and no setRecNo()
// follows.
void DataSetModel::moveTo(int row)
{
    Engine::DataSet *set = dataSet();
    if (!set || row < 0 || row == computeCurrentRow())
        return;
    guarded(QStringLiteral("DataSetModel.MoveTo"), [&] {
        if (set->state() == Engine::DataSetState::Insert) {
            m_source->post();
            return;
        }
        set->setRecNo(row + 1);
    });
}

// A column without a field gives an invalid value. Live values apply to the current row alone;
// other rows come from the fetcher even during an edit.
QVariant DataSetModel::fieldValue(int row, int column)
{
    Engine::DataSet *set = dataSet();
    const int fieldIndex = m_fieldIndexes.value(column, -1);
    if (!set || fieldIndex < 0)
        return {};
    // The record being edited or inserted shows its live values.
    if (set->isEditing() && row == m_currentRow)
        return set->field(fieldIndex)->value();
    return m_fetcher.value(row, fieldIndex);
}

QString DataSetModel::displayText(const Engine::Field &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    using Engine::FieldType;
    switch (field.dataType()) {
    case FieldType::Date:
        return value.toDate().toString(Engine::dateFormats().shortDate);
    case FieldType::DateTime:
        return value.toDateTime().toString(Engine::dateFormats().shortDate + QStringLiteral(" hh:mm"));
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("hh:mm"));
    case FieldType::Currency:
        return QString::number(value.toDouble(), 'f', 2);
    case FieldType::Float:
        // Fifteen significant digits hide the rounding noise of a double: 0.1 shows as 0.1 and not
        // as 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 15);
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::Bytes:
    case FieldType::VarBytes:
        return QStringLiteral("(Blob)");
    case FieldType::Memo: {
        const QString text = value.toString();
        const int end = text.indexOf(QLatin1Char('\n'));
        // A memo shows its first line only. Trimming also removes the carriage return of a Windows
        // line end, so "one\r\ntwo" shows as "one".
        return end < 0 ? text : text.left(end).trimmed();
    }
    default:
        return value.toString();
    }
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount)
        return {};
    // data() is const by Qt's contract, but fieldValue() is not, hence the cast.
    auto *self = const_cast<DataSetModel *>(this);
    const GridColumn &column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        Engine::Field *field = fieldAt(index.column());
        if (!field || column.kind == ColumnKind::Check)
            return {};
        const QVariant value = self->fieldValue(index.row(), index.column());
        // Editors get the typed value and lists the formatted text, so a currency of 12.5 is
        // edited as 12.5 and shown as 12.50.
        return role == Qt::EditRole ? value : QVariant(displayText(*field, value));
    }
    case Qt::FontRole:
        // The rules are optional, and calling an empty std::function would throw, so each is
        // tested before use.
        if (m_rowBold && m_rowBold(index.row())) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::CheckStateRole:
        if (column.kind != ColumnKind::Check)
            return {};
        return self->fieldValue(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        Engine::Field *field = fieldAt(index.column());
        if (!field)
            return {};
        // Alignment 1 is right, 2 is centred, and 0 leaves it to the type: numbers go right, other
        // types left.
        if (field->alignment() == 1 || (field->alignment() == 0 && Engine::isNumericType(field->dataType())))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (field->alignment() == 2)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole: {
        if (!m_textColour)
            return {};
        const QColor colour = m_textColour(index.row());
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    case Qt::BackgroundRole: {
        const GridColours &colours = GridColours::instance();
        // The order of these tests sets the precedence: a disabled column keeps its colour even in
        // plain rows, and plain rows do not highlight the current row.
        if (column.disabledColour)
            return QBrush(colours.disabled());
        if (m_plainRows)
            return {};
        if (index.row() == currentRow())
            return QBrush(colours.gridRowSelected());
        return QBrush(colours.alternateRow(index.row(), m_allRecordsLoaded));
    }
    default:
        return {};
    }
}

void DataSetModel::setSortMarks(const QList<Engine::SortField> &fields)
{
    m_sortMarks = fields;
    // Without columns the last section would be -1, so nothing is signalled.
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DecorationRole && section < m_columns.size()) {
        // For the order A, B descending, B gets a down arrow here and A gets none.
        for (int i = 1; i < m_sortMarks.size(); ++i) {
            if (m_sortMarks.at(i).name.compare(m_columns.at(section).fieldName, Qt::CaseInsensitive) == 0)
                return standardIcon(*QApplication::style(),
                                    m_sortMarks.at(i).descending ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp);
        }
        return {};
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn &column = m_columns.at(section);
    // The column's own caption wins, then the field's caption; without a field the caption is made
    // from the field name.
    if (!column.caption.isEmpty())
        return column.caption;
    Engine::Field *field = fieldAt(section);
    return field ? fieldCaption(*field) : nameInWords(column.fieldName);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    Engine::Field *field = fieldAt(index.column());
    // One objection from the model, the field, the source, the column or the cell rule is enough
    // to make a cell read-only. The null tests stand first because the later terms use those
    // pointers.
    const bool writable = m_editable && field && !field->isReadOnly() && !field->isCalculated()
        && m_source && !m_source->isReadOnly() && !m_columns.at(index.column()).readOnly
        && !(m_cellReadOnly && m_cellReadOnly(index.row(), m_columns.at(index.column()).fieldName));
    // A writable check cell is checkable but not editable, so no text editor opens over it.
    if (writable && m_columns.at(index.column()).kind == ColumnKind::Check)
        flags |= Qt::ItemIsUserCheckable;
    else if (writable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Asking flags() applies the same read-only rules to calls from code as to the user's edits.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    Engine::Field *field = fieldAt(index.column());
    const bool check = role == Qt::CheckStateRole;
    if (!check && role != Qt::EditRole)
        return false;
    bool edited = false;
    const bool ran = guarded(QStringLiteral("DataSetModel.SetData"), [&] {
        // The move must come first, because a field writes to the dataset's current record.
        moveTo(index.row());
        const bool checked = value.toInt() == Qt::Checked;
        // The rule is asked before edit(), so a refused toggle does not put the dataset into edit.
        if (check && m_checkToggle && !m_checkToggle(index.row(), field->fieldName(), checked))
            return;
        if (!m_source->edit())
            return;
        if (check)
            field->setAsBoolean(checked);
        else
            field->setValue(value);
        edited = true;
    });
    // Signalled only once the value has been written, and outside the guarded block.
    if (edited)
        emit rowEdited(index.row(), field->fieldName());
    return ran && edited;
}

} // namespace Toolkit
