/*
 * Filters a grid's rows by the texts typed into a bar of boxes that follow its columns. Typing
 * stores the text in m_texts under the upper-case field name and restarts a timer; when that runs
 * out, apply installs a record filter that puts rows to accepts. A filter handler already on the
 * data set is kept in m_chained and asked first, and release puts it back. attach changes the data
 * set, and header and scroll signals lead to placeBoxes.
 */
#include "GridFilterBar.h"

#include "DataGrid.h"
#include "DataSetModel.h"
#include "ErrorReport.h"

#include "engine/Field.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace Toolkit {

namespace {
constexpr int TypingPause = 300; // ms
}

GridFilterBar::GridFilterBar(DataGrid *grid)
    : QWidget(grid)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("filterBar"));
    // Starting a running single-shot timer begins the wait again, so a burst of keys filters once,
    // after the last one.
    m_typing.setSingleShot(true);
    m_typing.setInterval(TypingPause);
    // A row being edited that cannot be posted is reported; the rows stay as they were.
    connect(&m_typing, &QTimer::timeout, this, &GridFilterBar::applyReported);
    QHeaderView *header = grid->view()->horizontalHeader();
    // The boxes are in no layout, so each signal that can shift, resize or hide a column has to
    // place them again.
    for (auto signal : {&QHeaderView::sectionResized, &QHeaderView::sectionMoved})
        connect(header, signal, this, &GridFilterBar::placeBoxes);
    connect(header, &QHeaderView::sectionCountChanged, this, &GridFilterBar::placeBoxes);
    connect(header, &QHeaderView::geometriesChanged, this, &GridFilterBar::placeBoxes);
    connect(grid->view()->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridFilterBar::placeBoxes);
}

GridFilterBar::~GridFilterBar()
{
    // release can fail on a row being edited, and an exception leaving a destructor would end the
    // program.
    guarded(QStringLiteral("GridFilterBar"), [this] { release(); });
}

QSize GridFilterBar::sizeHint() const
{
    // The 2 extra pixels are the margin of 1 above and below the boxes that placeBoxes leaves.
    return QSize(100, QLineEdit().sizeHint().height() + 2);
}

void GridFilterBar::setText(const QString &fieldName, const QString &text)
{
    m_texts.insert(fieldName.toUpper(), text);
    // QLineEdit::setText does not emit textEdited, so the box's own handler does not run; the text
    // is stored and applied here instead.
    if (QLineEdit *edit = box(fieldName))
        edit->setText(text);
    m_typing.stop();
    applyReported();
}

QString GridFilterBar::text(const QString &fieldName) const
{
    return m_texts.value(fieldName.toUpper());
}

void GridFilterBar::clear()
{
    m_typing.stop();
    m_texts.clear();
    for (QLineEdit *edit : std::as_const(m_boxes))
        edit->clear();
    applyReported();
}

void GridFilterBar::attach(Engine::DataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // Has to run before m_dataSet changes, because release restores the handler on the data set it
    // points to. The texts are kept and filter the new data set.
    guarded(QStringLiteral("GridFilterBar"), [this] { release(); });
    if (m_dataSet)
        m_dataSet->removeListener(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addListener(this);
    applyReported();
    placeBoxes();
}

void GridFilterBar::placeBoxes()
{
    DataSetModel *model = m_grid->model();
    QHeaderView *header = m_grid->view()->horizontalHeader();
    QStringList present;
    // Section positions count from the header's own left edge, so its offset within the view is
    // added.
    const int left = header->geometry().left();
    for (int c = 0; model && c < model->columnCount(); ++c) {
        const QString key = model->column(c).fieldName.toUpper();
        present << key;
        QLineEdit *edit = m_boxes.value(key);
        if (!edit) {
            edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("filter") + model->column(c).fieldName);
            edit->setClearButtonEnabled(true);
            edit->setText(m_texts.value(key));
            connect(edit, &QLineEdit::textEdited, this, [this, key](const QString &text) {
                m_texts.insert(key, text);
                m_typing.start();
            });
            m_boxes.insert(key, edit);
        }
        edit->setVisible(!header->isSectionHidden(c));
        edit->setGeometry(left + header->sectionViewportPosition(c), 1, header->sectionSize(c), height() - 2);
    }
    // Removes the boxes of fields that are no longer columns, which is all of them when there is
    // no model. The text stays in m_texts and fills a new box if the column returns.
    for (auto it = m_boxes.begin(); it != m_boxes.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_boxes.erase(it);
    }
}

// Every filled text must occur in its field's displayed text, in any case: "lon" accepts "London".
// A field the row does not have is passed over.
bool GridFilterBar::accepts(Engine::DataSet &row) const
{
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const Engine::Field *field = row.findField(it.key());
        if (field && !DataSetModel::displayText(*field, field->value()).contains(it.value(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// A row being edited that cannot be posted is reported; the rows stay as they were.
void GridFilterBar::applyReported()
{
    guarded(QStringLiteral("GridFilterBar"), [this] { apply(); });
}

void GridFilterBar::apply()
{
    if (!m_dataSet)
        return;
    const bool filled = std::any_of(m_texts.cbegin(), m_texts.cend(), [](const QString &text) { return !text.isEmpty(); });
    if (!filled) {
        release();
        return;
    }
    m_dataSet->checkBrowseMode();
    // The earlier handler is saved on the first run only. On a second run onFilterRecord is
    // already the lambda below, and saving that as m_chained would make it call itself without
    // end.
    if (!m_installed) {
        m_chained = m_dataSet->onFilterRecord;
        m_wasFiltered = m_dataSet->isFiltered();
        m_installed = true;
    }
    // Set again to filter again by the texts as they are now.
    m_dataSet->setOnFilterRecord([this](Engine::DataSet &row, bool &accept) {
        if (m_chained)
            m_chained(row, accept);
        if (accept)
            accept = accepts(row);
    });
    m_dataSet->setFiltered(true);
}

void GridFilterBar::release()
{
    if (!m_installed || !m_dataSet)
        return;
    m_installed = false;
    m_dataSet->checkBrowseMode();
    // Hands the earlier handler back and empties m_chained, so that a later apply starts afresh.
    m_dataSet->setOnFilterRecord(std::exchange(m_chained, {}));
    // Filtering is switched off only if it was off before and nothing else needs it; a filter text
    // or a restored handler keeps it on.
    if (!m_wasFiltered && m_dataSet->filter().trimmed().isEmpty() && !m_dataSet->onFilterRecord)
        m_dataSet->setFiltered(false);
}

// Nothing is restored on a data set that is going away. With the pointer null, later calls of
// apply and release return at once.
void GridFilterBar::dataSetDestroyed(Engine::DataSet &)
{
    m_dataSet = nullptr;
    m_installed = false;
    m_chained = {};
}

} // namespace Toolkit
