/*
 * Lays the records' tree out as boxes in unscaled chart coordinates and draws screen, picture and
 * paper from that one map. relayout() rebuilds m_boxes and m_size, with placeSubtree() doing the
 * recursion, and sizes the canvas to the scaled chart; the canvas divides mouse positions by the
 * same scale to find the node hit. A model reset, rotation, auto-fit or collapsing needs a new
 * layout, while a new current node, caption field or changed data only repaints. Until
 * setDataSource() or setKeyFields() has made a model, there are no boxes.
 */
#include "OrgChartView.h"

#include "DataSetModel.h"
#include "DataTreeModel.h"
#include "GridColours.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>

namespace Toolkit {

namespace {
// Chart units, equal to canvas pixels at scale 1. A box keeps its width and height when the chart
// is rotated; only the direction of the levels changes.
constexpr int BoxWidth = 140;
constexpr int BoxHeight = 44;
constexpr int SiblingGap = 16;
constexpr int LevelGap = 36;
constexpr int Margin = 12;
} // namespace

// The widget inside the scroll area. It keeps no layout of its own and reads the chart's private
// members as its friend.
class OrgChartView::Canvas : public QWidget
{
public:
    explicit Canvas(OrgChartView *chart)
        : QWidget(chart)
        , m_chart(chart)
    {
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_chart->paintChart(painter, m_chart->scale());
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        const qreal s = m_chart->scale();
        // The event is in canvas pixels, the boxes are unscaled: at scale 0.5 a click at (100, 40)
        // looks for a box at (200, 80).
        const qint64 code = m_chart->codeAt((event->position() / s).toPoint());
        if (!code || !m_chart->m_model)
            return;
        if (event->button() == Qt::LeftButton)
            m_chart->m_model->moveTo(m_chart->m_model->indexOfCode(code));
        update();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const qint64 code = m_chart->codeAt((event->position() / m_chart->scale()).toPoint());
        if (!code)
            return;
        // value() gives false for a node not yet in the hash, so its first double-click collapses
        // it.
        m_chart->m_collapsed[code] = !m_chart->m_collapsed.value(code);
        m_chart->relayout();
    }

private:
    OrgChartView *m_chart;
};

OrgChartView::OrgChartView(QWidget *parent)
    : QScrollArea(parent)
    , m_canvas(new Canvas(this))
{
    setWidget(m_canvas);
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Base);
}

OrgChartView::~OrgChartView() = default;

void OrgChartView::setDataSource(DataSource *source)
{
    // Key fields live in the model and go with it, so setKeyFields() has to be called after a new
    // source is set.
    delete m_model;
    m_model = new DataTreeModel(source, this);
    connect(m_model, &QAbstractItemModel::modelReset, this, &OrgChartView::relayout);
    connect(m_model, &DataTreeModel::currentNodeChanged, m_canvas, qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::dataChanged, m_canvas, qOverload<>(&QWidget::update));
    relayout();
}

void OrgChartView::setKeyFields(const QString &keyField, const QString &parentField)
{
    // A model without a source is made here so that the key fields have somewhere to go.
    if (!m_model)
        setDataSource(nullptr);
    m_model->setKeyField(keyField);
    m_model->setParentField(parentField);
}

void OrgChartView::setCaptionField(const QString &field)
{
    m_captionField = field;
    m_canvas->update();
}

void OrgChartView::setRotated(bool rotated)
{
    m_rotated = rotated;
    relayout();
}

void OrgChartView::setAutoFit(bool on)
{
    m_autoFit = on;
    // Scroll bars would take room from the viewport that scale() measures.
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    relayout();
}

void OrgChartView::expandAll()
{
    m_collapsed.clear();
    relayout();
}

void OrgChartView::collapseAll()
{
    if (!m_model)
        return;
    // Collapsing the roots is enough to hide everything below. Deeper nodes keep their own state,
    // which shows again when a root is reopened.
    for (qint64 root : m_model->tree().roots())
        m_collapsed[root] = true;
    relayout();
}

qreal OrgChartView::scale() const
{
    if (!m_autoFit || m_size.isEmpty())
        return 1.0;
    // The tighter direction decides, and the chart is never enlarged: 800 by 400 in a room of 400
    // by 300 gives 0.5, while 300 by 200 in the same room stays at 1.
    const QSize room = viewport()->size();
    return qMin(1.0, qMin(qreal(room.width()) / m_size.width(), qreal(room.height()) / m_size.height()));
}

int OrgChartView::placeSubtree(qint64 code, int depth, int offset)
{
    // offset runs along the siblings; depth across the levels. Returns the subtree's extent.
    const int along = m_rotated ? BoxHeight : BoxWidth;
    const int across = m_rotated ? BoxWidth : BoxHeight;
    // A collapsed node is laid out like a leaf; its descendants get no box and so are neither
    // painted nor found by codeAt().
    const QList<qint64> children = m_collapsed.value(code) ? QList<qint64>() : m_model->tree().children(code);
    int extent = 0;
    int firstCentre = 0;
    int lastCentre = 0;
    for (int i = 0; i < children.size(); ++i) {
        if (i > 0)
            extent += SiblingGap;
        const int start = offset + extent;
        // The call also stores the child's box, which the next line reads to centre the parent.
        extent += placeSubtree(children.at(i), depth + 1, start);
        const QRect child = m_boxes.value(children.at(i));
        const int centre = m_rotated ? child.center().y() : child.center().x();
        if (i == 0)
            firstCentre = centre;
        lastCentre = centre;
    }
    extent = qMax(extent, along);
    // Top-down, two leaves starting at 12 and 168 give an extent of 296 and centres 81 and 237;
    // the parent's centre is then 159 and its box starts at 89.
    const int centre = children.isEmpty() ? offset + along / 2 : (firstCentre + lastCentre) / 2;
    const int level = Margin + depth * (across + LevelGap);
    const QRect box = m_rotated ? QRect(level, centre - along / 2, across, along)
                                : QRect(centre - along / 2, level, along, across);
    m_boxes.insert(code, box);
    return extent;
}

void OrgChartView::relayout()
{
    m_boxes.clear();
    int offset = Margin;
    if (m_model) {
        for (qint64 root : m_model->tree().roots())
            offset += placeSubtree(root, 0, offset) + SiblingGap;
    }
    QRect bounds;
    for (const QRect &box : std::as_const(m_boxes))
        bounds = bounds.united(box);
    // An empty chart counts as 1 by 1, which keeps the divisions by m_size in scale() and print()
    // away from zero.
    m_size = bounds.isEmpty() ? QSize(1, 1) : QSize(bounds.right() + Margin, bounds.bottom() + Margin);
    const qreal s = scale();
    m_canvas->resize(qMax(1, int(m_size.width() * s)), qMax(1, int(m_size.height() * s)));
    m_canvas->update();
}

QString OrgChartView::captionOf(qint64 code) const
{
    const QModelIndex index = m_model->indexOfCode(code);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->column(c).fieldName.compare(m_captionField, Qt::CaseInsensitive) == 0)
            return index.siblingAtColumn(c).data().toString();
    }
    // Without a column of that field name, the text comes from the column indexOfCode() points at.
    return index.data().toString();
}

qint64 OrgChartView::codeAt(const QPoint &chartPoint) const
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        if (it.value().contains(chartPoint))
            return it.key();
    }
    // 0 means no box was hit, so the mouse handlers also ignore a node whose code is 0.
    return 0;
}

void OrgChartView::paintChart(QPainter &painter, qreal scale) const
{
    if (!m_model)
        return;
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPalette &colours = palette();
    painter.setPen(QPen(colours.color(QPalette::Text), 1));
    // Lines first: from the parent's edge to the middle of the gap, along, then to the child.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const qint64 parent = m_model->tree().parentOf(it.key());
        // Roots get no line, nor does a node whose parent has no box.
        if (!m_boxes.contains(parent) || m_model->tree().isRoot(it.key()))
            continue;
        const QRect from = m_boxes.value(parent);
        const QRect to = it.value();
        if (m_rotated) {
            const int middle = from.right() + LevelGap / 2;
            painter.drawPolyline(QPolygon({QPoint(from.right(), from.center().y()), QPoint(middle, from.center().y()),
                                           QPoint(middle, to.center().y()), QPoint(to.left(), to.center().y())}));
        } else {
            // A root box ends at 55 and its children start at 92, so the line turns at 55 + 18 =
            // 73.
            const int middle = from.bottom() + LevelGap / 2;
            painter.drawPolyline(QPolygon({QPoint(from.center().x(), from.bottom()), QPoint(from.center().x(), middle),
                                           QPoint(to.center().x(), middle), QPoint(to.center().x(), to.top())}));
        }
    }
    const qint64 current = m_model->codeOf(m_model->currentIndex());
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const bool isCurrent = it.key() == current;
        painter.setBrush(isCurrent ? GridColours::instance().gridRowSelected() : colours.color(QPalette::Base));
        painter.setPen(QPen(colours.color(QPalette::Text), isCurrent ? 2 : 1));
        painter.drawRect(it.value());
        QString caption = captionOf(it.key());
        if (m_collapsed.value(it.key()) && m_model->tree().hasChildren(it.key()))
            caption += QStringLiteral(" (+)");
        painter.drawText(it.value().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, caption);
    }
    painter.restore();
}

QImage OrgChartView::renderChart() const
{
    QImage picture(m_size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    paintChart(painter, 1.0);
    return picture;
}

void OrgChartView::print(QPrinter &printer) const
{
    QPainter painter(&printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const qreal s = qMin(qreal(page.width()) / m_size.width(), qreal(page.height()) / m_size.height());
    // The cap keeps a small chart from being blown up to the page: at 600 dpi the scale is at most
    // 6.25, which prints a box 875 dots wide, its size at 96 dpi.
    paintChart(painter, qMin(s, printer.resolution() / 96.0));
}

} // namespace Toolkit
