// The behaviour options of the data grid: sorting by header clicks, automatic search, copying
// the selection and moving on with Enter.
#include "DataGrid.h"

#include "DataSetModel.h"
#include "ErrorReport.h"
#include "GroupPanel.h"

#include "engine/MemTable.h"
#include "engine/Table.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHeaderView>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QTableView>

namespace Toolkit {

namespace {

// Gives the dataset an order; false when it takes none (a query's result, a field that is not
// stored).
bool orderDataSet(Engine::DataSet &dataSet, const QList<Engine::SortField> &fields)
{
    // Each field is checked before the dataset is touched, so one unknown name or one field that
    // is not of kind Data leaves the present order as it was.
    for (const Engine::SortField &field : fields) {
        const Engine::Field *found = dataSet.findField(field.name);
        if (!found || found->fieldKind() != Engine::FieldKind::Data)
            return false;
    }
    const QString text = Engine::sortFieldsText(fields);
    // Only these two dataset kinds take an order here; anything else falls through to the final
    // false.
    if (auto *table = dynamic_cast<Engine::Table *>(&dataSet)) {
        table->setIndexFieldNames(text);
        return true;
    }
    if (auto *memory = dynamic_cast<Engine::MemTable *>(&dataSet)) {
        memory->setIndexFieldNames(text);
        return true;
    }
    return false;
}

} // namespace

// m_sortFields and the header marks change only after the dataset has taken the order, so a
// refused order leaves the old marks in place. The flag starts as false and turns true only if
// orderDataSet() finishes with true.
bool DataGrid::setSortFields(const QList<Engine::SortField> &fields)
{
    Engine::DataSet *set = m_model ? m_model->dataSet() : nullptr;
    if (!set)
        return false;
    bool ordered = false;
    guarded(QStringLiteral("DataGrid.Sort"), [&] { ordered = orderDataSet(*set, fields); });
    if (!ordered)
        return false;
    m_sortFields = fields;
    showSortMarks();
    return true;
}

// A plain click replaces the order, while addToOrder keeps the other fields. With the order A
// ascending, a plain click on A gives A descending and the next one A ascending again; a plain
// click on B gives B ascending alone. With the order A, B a plain click on A gives A ascending
// alone, because the direction turns only when A was the sole field or addToOrder is set.
void DataGrid::sortByColumn(int column, bool addToOrder)
{
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return;
    const QString name = m_model->column(column).fieldName;
    QList<Engine::SortField> fields = addToOrder ? m_sortFields : QList<Engine::SortField>();
    const auto same = [&](const Engine::SortField &field) { return field.name.compare(name, Qt::CaseInsensitive) == 0; };
    // The search runs over m_sortFields and not over the working list, which is empty on a plain
    // click. Changes to the working list below leave m_sortFields alone, so this iterator stays
    // usable for the insert.
    const auto known = std::find_if(m_sortFields.cbegin(), m_sortFields.cend(), same);
    // Clicking the column the grid is ordered by turns the order round.
    const bool descending = known != m_sortFields.cend() && !known->descending
        && (addToOrder || m_sortFields.size() == 1);
    fields.removeIf(same);
    Engine::SortField field{name, descending};
    // A field already in the order keeps its rank when its direction turns: adding B to A, B, C
    // gives A, B descending, C. A new field goes last.
    if (addToOrder && known != m_sortFields.cend())
        fields.insert(int(known - m_sortFields.cbegin()), field);
    else
        fields.append(field);
    setSortFields(fields);
}

// Needs a model, which setSortFields() has checked. If the first sort field has no column, the
// header's indicator is hidden, yet the model still gets the whole order for its own arrows.
void DataGrid::showSortMarks()
{
    QHeaderView *header = m_view->horizontalHeader();
    const int first = m_sortFields.isEmpty() ? -1 : m_model->columnOfField(m_sortFields.first().name);
    header->setSortIndicatorShown(first >= 0);
    if (first >= 0)
        header->setSortIndicator(first, m_sortFields.first().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_model->setSortMarks(m_sortFields);
}

// Rows are sorted, so picking row 5 and then row 2 still puts row 2 first. Without a selection the
// current row is used. Cells follow the order on screen, with hidden columns left out; a check
// column has no display text and gives an empty cell, which keeps the tabs lined up.
QString DataGrid::selectionText()
{
    if (!m_model)
        return {};
    QList<int> rows = m_selectionOrder;
    if (rows.isEmpty() && m_model->currentRow() >= 0)
        rows << m_model->currentRow();
    std::sort(rows.begin(), rows.end());
    const QHeaderView *header = m_view->horizontalHeader();
    QStringList lines;
    for (int row : std::as_const(rows)) {
        QStringList cells;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                cells << m_model->index(row, logical).data().toString();
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

void DataGrid::copySelectionToClipboard()
{
    QApplication::clipboard()->setText(selectionText());
}

// Returns false without searching when the column has no field, the field is not a text type or
// the text is empty.
bool DataGrid::searchColumn(int column, const QString &text)
{
    Engine::Field *field = m_model ? m_model->fieldAt(column) : nullptr;
    Engine::DataSet *set = m_model ? m_model->dataSet() : nullptr;
    if (!field || !set || !Engine::isTextType(field->dataType()) || text.isEmpty())
        return false;
    bool found = false;
    guarded(QStringLiteral("DataGrid.Search"), [&] {
        found = set->locate(field->fieldName(), QVariantList{text},
                            Engine::LocateOption::CaseInsensitive | Engine::LocateOption::PartialKey);
    });
    return found;
}

// A key that handleKey() takes stops here. Mouse events of the header are only observed and still
// go on, so clicking, resizing and moving sections keep working.
bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == m_view->horizontalHeader()->viewport())
        headerMouse(event);
    return QWidget::eventFilter(watched, event);
}

// A column header dragged onto the shown group panel groups the list by that column.
void DataGrid::headerMouse(QEvent *event)
{
    QHeaderView *header = m_view->horizontalHeader();
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        // Another button, or a press beside the sections, stores -1, and the release is then
        // ignored.
        m_pressedColumn = press->button() == Qt::LeftButton ? header->logicalIndexAt(press->position().toPoint()) : -1;
        return;
    }
    if (event->type() != QEvent::MouseButtonRelease || m_pressedColumn < 0)
        return;
    // The pressed column is cleared before the checks, so any release ends the drag, wherever it
    // lands.
    const int column = m_pressedColumn;
    m_pressedColumn = -1;
    const auto *release = static_cast<QMouseEvent *>(event);
    if (!isGroupPanelVisible())
        return;
    // The header receives the release even when the pointer is over the panel, so the point is
    // converted through global coordinates.
    const QPoint onPanel = m_groupPanel->mapFromGlobal(release->globalPosition().toPoint());
    if (!m_groupPanel->rect().contains(onPanel))
        return;
    dropColumnOnGroupPanel(column);
}

// The signal depends on the list having grown: if groupByColumn() adds nothing, nobody is told of
// a new group.
void DataGrid::dropColumnOnGroupPanel(int column)
{
    const int before = int(m_groupFields.size());
    groupByColumn(column);
    if (m_groupFields.size() > before)
        emit columnGrouped(column);
}

bool DataGrid::handleKey(QKeyEvent *event)
{
    // Keys an open cell editor did not take come here too: they are the editor's.
    if (!m_model || QApplication::focusWidget() != m_view)
        return false;
    if (m_autoCopy && event->matches(QKeySequence::Copy)) {
        copySelectionToClipboard();
        return true;
    }
    const QModelIndex current = m_view->currentIndex();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (m_enterThrough && enter && event->modifiers() == Qt::NoModifier && current.isValid()) {
        const QHeaderView *header = m_view->horizontalHeader();
        int visual = header->visualIndex(current.column());
        int row = current.row();
        // Enter walks the columns in screen order. With columns 0, 1, 2 and 1 hidden, it goes from
        // 0 to 2, and from 2 in row 4 to column 0 of row 5. Reaching 0 ends the loop, so it cannot
        // run round forever.
        do {
            if (++visual >= header->count()) {
                visual = 0;
                ++row;
            }
        } while (visual > 0 && header->isSectionHidden(header->logicalIndex(visual)));
        // At the end of the last row the cell stays where it is, but the key still counts as
        // handled.
        if (row < m_model->rowCount())
            m_view->setCurrentIndex(m_model->index(row, header->logicalIndex(visual)));
        return true;
    }
    // Shift is not among the excluded modifiers, so capitals can be typed into the search.
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!m_autoSearch || !typed || !current.isValid())
        return false;
    // Keys in quick succession extend the text searched for, as in every list.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With an interval of 400 ms, a key 300 ms after the last one extends the text and one after
    // 600 ms starts a new search.
    if (now - m_lastSearchKey > QApplication::keyboardInputInterval())
        m_searchText.clear();
    m_lastSearchKey = now;
    // A key that leads to no match is dropped from the text: after "be", a failing "x" leaves
    // "be", and a following "r" searches for "ber".
    if (searchColumn(current.column(), m_searchText + text))
        m_searchText += text;
    return true;
}

} // namespace Toolkit
