/*
 * Fills a form from a chart's present state and writes the form back to the chart when OK is
 * pressed. The constructor and apply() both list the chart's series through entriesOf(), and a row
 * of the colour table belongs to an entry by position alone. Picked colours stay in the background
 * of the table cells until apply() hands them to each entry's setter, so Cancel leaves the chart
 * as it was.
 */
#include "ChartEditor.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QAreaSeries>
#include <QTableWidget>
#include <QValueAxis>

namespace {

// The colour of each thing a legend names: bar sets, or line and area series.
struct Entry
{
    QString name;
    QColor colour;
    // Holds a raw pointer to the series or bar set, so an entry is usable only as long as that
    // object lives; the entries here are built, used and dropped within one call.
    std::function<void(const QColor &)> set;
};

// The order is that of chart->series() and, inside a bar series, of its sets. Series of other
// types, pies among them, add no entry and so no row.
QList<Entry> entriesOf(QChart *chart)
{
    QList<Entry> entries;
    for (QAbstractSeries *series : chart->series()) {
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
            for (QBarSet *set : bars->barSets())
                entries << Entry{set->label(), set->color(), [set](const QColor &c) { set->setColor(c); }};
        } else if (auto *area = qobject_cast<QAreaSeries *>(series)) {
            entries << Entry{area->name(), area->color(), [area](const QColor &c) { area->setColor(c); }};
        } else if (auto *line = qobject_cast<QLineSeries *>(series)) {
            entries << Entry{line->name(), line->color(), [line](const QColor &c) { line->setColor(c); }};
        }
    }
    return entries;
}

// Null when the chart has no vertical axis or when the first one is not a value axis; both callers
// then leave the format alone.
QValueAxis *valueAxis(QChart *chart)
{
    const auto axes = chart->axes(Qt::Vertical);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first());
}

} // namespace

ChartEditor::ChartEditor(QChart *chart, QWidget *parent)
    : QDialog(parent)
    , m_chart(chart)
{
    setObjectName(QStringLiteral("ChartEditor"));
    setWindowTitle(QStringLiteral("Chart Editor"));
    auto *form = new QFormLayout(this);
    m_title = new QLineEdit(chart->title(), this);
    m_title->setObjectName(QStringLiteral("edtTitle"));
    form->addRow(QStringLiteral("&Title"), m_title);
    m_legend = new QCheckBox(QStringLiteral("&Show legend"), this);
    m_legend->setObjectName(QStringLiteral("cbLegendVisible"));
    m_legend->setChecked(chart->legend()->isVisible());
    form->addRow(QString(), m_legend);
    const QList<Entry> entries = entriesOf(chart);
    m_series = new QTableWidget(int(entries.size()), 2, this);
    m_series->setObjectName(QStringLiteral("grdSeries"));
    m_series->setHorizontalHeaderLabels({QStringLiteral("Series"), QStringLiteral("Colour")});
    m_series->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < entries.size(); ++row) {
        auto *name = new QTableWidgetItem(entries[row].name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_series->setItem(row, 0, name);
        auto *colour = new QTableWidgetItem;
        colour->setFlags(colour->flags() & ~Qt::ItemIsEditable);
        // The cell has no text: its background is the only store of the colour, read back by
        // chooseColour() and apply().
        colour->setBackground(entries[row].colour);
        m_series->setItem(row, 1, colour);
    }
    connect(m_series, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { chooseColour(row); });
    form->addRow(QStringLiteral("S&eries"), m_series);
    m_axisFormat = new QLineEdit(this);
    m_axisFormat->setObjectName(QStringLiteral("edtAxisFormat"));
    if (QValueAxis *axis = valueAxis(chart))
        m_axisFormat->setText(axis->labelFormat());
    form->addRow(QStringLiteral("&Axis format"), m_axisFormat);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void ChartEditor::chooseColour(int row)
{
    QTableWidgetItem *item = m_series->item(row, 1);
    const QColor chosen = QColorDialog::getColor(item->background().color(), this);
    // Cancelling the colour dialog returns an invalid colour, and the cell then keeps the one it
    // had.
    if (chosen.isValid())
        item->setBackground(chosen);
}

void ChartEditor::apply()
{
    m_chart->setTitle(m_title->text());
    m_chart->legend()->setVisible(m_legend->isChecked());
    // Listed afresh, not kept from the constructor, so the setters point at the series the chart
    // has now. The loop is bounded by both counts because the chart may have gained or lost
    // entries while the dialog was open.
    const QList<Entry> entries = entriesOf(m_chart);
    for (int row = 0; row < entries.size() && row < m_series->rowCount(); ++row)
        entries[row].set(m_series->item(row, 1)->background().color());
    // An empty field keeps the axis's present format and does not clear it.
    if (QValueAxis *axis = valueAxis(m_chart); axis && !m_axisFormat->text().isEmpty())
        axis->setLabelFormat(m_axisFormat->text());
}
