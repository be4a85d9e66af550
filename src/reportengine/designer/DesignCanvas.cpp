/*
 * Draws the bands stacked from top to bottom and turns mouse and key input into calls on the
 * design. places() is the base of painting, hit testing and the size hint, so all of them agree on
 * where a band lies. A left press picks one Drag mode, moves only update the preview distance and
 * the rubber band's corner, and the release passes the result to the design. The model is in
 * millimetres and the widget in pixels, with pixelsPerMm() as the link. The design's signals bring
 * the repaint after a change.
 */
#include "DesignCanvas.h"

#include "ReportDesign.h"

#include "reportengine/Report.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ReportEngine {

namespace {

// Picks the text that stands in for a component's content. A data-aware one with pipeline Orders
// and field Total shows "Orders.Total", without a pipeline just "Total", and without a field its
// own name. Other kinds without text of their own give an empty string.
QString shownText(const Component &c)
{
    switch (c.kind()) {
    case ComponentKind::Label:
    case ComponentKind::Memo:
    case ComponentKind::Variable:
        return c.text;
    case ComponentKind::SystemVariable:
        return QStringLiteral("<%1>").arg(componentKindName(c.kind()));
    default:
        break;
    }
    if (c.isDataAware())
        return c.field.isEmpty() ? c.name : (c.pipeline.isEmpty() ? c.field : c.pipeline + QLatin1Char('.') + c.field);
    return QString();
}

} // namespace

DesignCanvas::DesignCanvas(ReportDesign &design, QWidget *parent)
    : QWidget(parent)
    , m_design(design)
{
    // Key presses reach the canvas only while it has the focus, which a click or Tab gives it.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only with a button held, and the cursor couldn't change
    // over a band's edge.
    setMouseTracking(true);
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::lightGray));
    // A model change can alter band heights or the page width, so the widget is resized as well; a
    // selection change only needs a repaint.
    connect(&m_design, &ReportDesign::changed, this, [this] {
        updateGeometry();
        resize(sizeHint());
        update();
    });
    connect(&m_design, &ReportDesign::selectionChanged, this, qOverload<>(&QWidget::update));
}

// At 96 dpi and zoom 1 this is 96 / 25.4, about 3.78 pixels per millimetre; zoom 2 doubles it.
double DesignCanvas::pixelsPerMm() const
{
    return logicalDpiX() / 25.4 * m_zoom;
}

void DesignCanvas::setZoom(double zoom)
{
    m_zoom = qBound(0.25, zoom, 4.0);
    resize(sizeHint());
    update();
}

void DesignCanvas::setPlacingKind(std::optional<ComponentKind> kind)
{
    m_placing = kind;
    setCursor(kind ? Qt::CrossCursor : Qt::ArrowCursor);
}

// Works out the layout anew from the model on each call. At 3.78 pixels per millimetre two bands
// of 10 mm are 37.8 pixels high: the first starts at 16, below its caption, and the second at 16 +
// 37.8 + 16 = 69.8.
QList<DesignCanvas::BandPlace> DesignCanvas::places() const
{
    QList<BandPlace> list;
    double y = 0;
    Report &report = m_design.report();
    for (const BandRef &ref : BandRef::all(report)) {
        const Band *band = ref.resolve(report);
        y += captionHeight;
        const double height = band->height * pixelsPerMm();
        list.append({ref, y, height});
        y += height;
    }
    return list;
}

QSize DesignCanvas::sizeHint() const
{
    const QList<BandPlace> all = places();
    const double bottom = all.isEmpty() ? 0 : all.last().top + all.last().height;
    return QSize(int(m_design.report().page.printableWidth() * pixelsPerMm()) + 1, int(bottom) + 40);
}

// Spans the whole widget width, which can be wider than the page; a band that isn't in the report
// gives an empty rectangle.
QRectF DesignCanvas::bandArea(const BandRef &band) const
{
    for (const BandPlace &p : places()) {
        if (p.ref == band)
            return QRectF(0, p.top, width(), p.height);
    }
    return {};
}

// Gives the place on screen, with a running drag included. The model keeps its old rectangle until
// the release, so the preview exists only here, and both painting and hit testing follow it.
QRectF DesignCanvas::componentArea(const QString &name) const
{
    BandRef ref;
    const Component *c = m_design.component(name);
    if (!c || !BandRef::ofComponent(m_design.report(), name, &ref))
        return {};
    const double scale = pixelsPerMm();
    const QRectF band = bandArea(ref);
    QRectF rect = c->rect;
    if (m_drag == Drag::Move && m_design.selection().contains(name))
        rect.translate(m_dragDelta);
    // The preview stops at 0.5 mm, the same limit the release applies, so the size doesn't jump
    // when the button is let go.
    if (m_drag == Drag::Resize && name == m_dragComponent)
        rect.setSize(QSizeF(qMax(0.5, rect.width() + m_dragDelta.x()), qMax(0.5, rect.height() + m_dragDelta.y())));
    return QRectF(rect.left() * scale, band.top() + rect.top() * scale, rect.width() * scale, rect.height() * scale);
}

// Caption strips belong to no band, so a point on one gives false and leaves both outputs
// untouched. The top edge counts as inside, the bottom edge doesn't.
bool DesignCanvas::bandAt(QPointF point, BandRef *band, QPointF *mm) const
{
    for (const BandPlace &p : places()) {
        if (point.y() >= p.top && point.y() < p.top + p.height) {
            *band = p.ref;
            *mm = QPointF(point.x(), point.y() - p.top) / pixelsPerMm();
            return true;
        }
    }
    return false;
}

QString DesignCanvas::componentAt(QPointF point) const
{
    BandRef ref;
    QPointF mm;
    if (!bandAt(point, &ref, &mm))
        return {};
    const Band *band = ref.resolve(m_design.report());
    // The last painted is on top.
    for (auto it = band->components().rbegin(); it != band->components().rend(); ++it) {
        // The margin of two pixels keeps very thin components clickable.
        if (componentArea((*it)->name).adjusted(-2, -2, 2, 2).contains(point))
            return (*it)->name;
    }
    return {};
}

// The handle is centred on the bottom right corner, so half of its 6 pixels lie outside the
// component on each axis.
QRectF DesignCanvas::handleOf(const QRectF &area) const
{
    return QRectF(area.right() - handleSize / 2.0, area.bottom() - handleSize / 2.0, handleSize, handleSize);
}

void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Report &report = m_design.report();
    const double scale = pixelsPerMm();
    const double pageWidth = report.page.printableWidth() * scale;
    for (const BandPlace &p : places()) {
        const QRectF caption(0, p.top - captionHeight, pageWidth, captionHeight);
        painter.fillRect(caption, QColor(0xd8, 0xe4, 0xf0));
        painter.setPen(Qt::darkGray);
        painter.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, p.ref.caption());
        const QRectF area(0, p.top, pageWidth, p.height);
        painter.fillRect(area, Qt::white);
        // Grid lines closer than 6 pixels are left out. At 3.78 pixels per millimetre a 1 mm grid
        // isn't drawn, while a 2 mm grid, at about 7.6 pixels, is.
        if (m_design.snapToGrid() && m_design.gridSize() * scale >= 6) {
            painter.setPen(QColor(0xe0, 0xe0, 0xe0));
            for (double x = 0; x < pageWidth; x += m_design.gridSize() * scale)
                painter.drawLine(QPointF(x, p.top), QPointF(x, p.top + p.height));
        }
        const Band *band = p.ref.resolve(report);
        // Nothing clips the components to their band; whatever hangs over the bottom is covered by
        // the caption and background of the next band, painted later.
        for (const auto &c : band->components())
            paintComponent(painter, *c, componentArea(c->name));
        painter.setPen(Qt::gray);
        painter.drawLine(area.bottomLeft(), area.bottomRight());
    }
    if (m_drag == Drag::Select) {
        painter.setPen(QPen(Qt::blue, 0, Qt::DashLine));
        painter.drawRect(QRectF(m_pressAt, m_dragAt).normalized());
    }
}

void DesignCanvas::paintComponent(QPainter &painter, const Component &c, const QRectF &area) const
{
    const bool selected = m_design.selection().contains(c.name);
    painter.save();
    painter.setPen(QPen(c.visible ? Qt::darkGray : Qt::lightGray, 0, Qt::DotLine));
    switch (c.kind()) {
    case ComponentKind::Line:
        painter.setPen(QPen(Qt::black, qMax(1.0, c.penWidth)));
        // A line component draws just one edge of its rectangle: the left edge for the left and
        // right sides, the top edge for the others.
        painter.drawLine(area.topLeft(), c.lineSide == LineSide::Left || c.lineSide == LineSide::Right
                                             ? area.bottomLeft() : area.topRight());
        break;
    case ComponentKind::Shape:
        painter.setPen(QPen(Qt::black, 1));
        if (c.shape == ShapeKind::Ellipse)
            painter.drawEllipse(area);
        else
            painter.drawRect(area);
        break;
    default: {
        painter.drawRect(area);
        QFont font = c.font.toFont();
        // The font follows the zoom so that text keeps its proportion to the frame; the floor of 1
        // keeps the point size positive, as Qt requires.
        font.setPointSizeF(qMax(1.0, c.font.pointSize * m_zoom));
        painter.setFont(font);
        painter.setPen(c.visible ? Qt::black : Qt::gray);
        const Qt::Alignment horizontal = c.alignment == TextAlignment::Right ? Qt::AlignRight
                                       : c.alignment == TextAlignment::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
        painter.drawText(area.adjusted(1, 0, -1, 0), int(horizontal | Qt::AlignTop | (c.wordWrap ? Qt::TextWordWrap : 0)),
                         shownText(c));
    }
    }
    // Undoes the pen and font set for this component, so they don't carry over to the next one.
    painter.restore();
    if (selected) {
        painter.setPen(QPen(Qt::blue, 1));
        painter.drawRect(area);
        painter.fillRect(handleOf(area), Qt::blue);
    }
}

QPointF DesignCanvas::dragDeltaMm(QPointF position) const
{
    // The distance from the press point is snapped, not the resulting position. At 3.78 pixels per
    // millimetre, 38 pixels come to about 10 mm before snapping.
    const QPointF raw = (position - m_pressAt) / pixelsPerMm();
    return m_design.snap(raw);
}

// The tests run in a fixed order and the first hit wins: placing, a band's bottom edge, a resize
// handle, a component, empty space. Each hit but placing sets the Drag mode that move and release
// go by.
void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    m_pressAt = at;
    m_dragDelta = {};
    BandRef band;
    QPointF mm;
    if (bandAt(at, &band, &mm))
        m_design.setCurrentBand(band);
    if (m_placing && bandAt(at, &band, &mm)) {
        m_design.place(*m_placing, band, mm);
        setPlacingKind(std::nullopt);
        Q_EMIT placed();
        return;
    }
    // The band's bottom edge sizes the band.
    for (const BandPlace &p : places()) {
        // A component that reaches over the edge takes precedence, so it can still be grabbed
        // there.
        if (qAbs(at.y() - (p.top + p.height)) <= 3 && componentAt(at).isEmpty()) {
            m_drag = Drag::BandHeight;
            m_dragBand = p.ref;
            return;
        }
    }
    // Handles stick out of their component and may lie over another one, so they are tested before
    // componentAt.
    for (const QString &name : m_design.selection()) {
        if (handleOf(componentArea(name)).adjusted(-2, -2, 2, 2).contains(at)) {
            m_drag = Drag::Resize;
            m_dragComponent = name;
            return;
        }
    }
    const QString name = componentAt(at);
    const bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (name.isEmpty()) {
        if (!adding)
            m_design.select({});
        m_drag = Drag::Select;
        m_dragAt = at;
        return;
    }
    // Remembers the band and the place in it where the component was grabbed; the release needs
    // both for a drop into another band.
    bandAt(at, &m_pressBand, &m_pressMm);
    if (adding)
        m_design.toggleSelected(name);
    else if (!m_design.selection().contains(name))
        m_design.select({name});
    // A click with Shift or Ctrl may just have taken the component out of the selection, and then
    // no move must start.
    if (m_design.selection().contains(name))
        m_drag = Drag::Move;
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None) {
        const QPointF at = event->position();
        bool onEdge = false;
        for (const BandPlace &p : places())
            onEdge = onEdge || qAbs(at.y() - (p.top + p.height)) <= 3;
        // While a component waits to be placed, the cross cursor stays even over a band's edge.
        if (!m_placing)
            setCursor(onEdge ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    m_dragDelta = dragDeltaMm(event->position());
    m_dragAt = event->position();
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None)
        return;
    const QPointF delta = dragDeltaMm(event->position());
    // The drag state is cleared before the design is touched. Otherwise componentArea would add
    // the preview distance to rectangles that have already moved.
    const Drag drag = std::exchange(m_drag, Drag::None);
    m_dragDelta = {};
    if (drag == Drag::Select) {
        selectWithin(QRectF(m_pressAt, event->position()).normalized(), event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
        update();
        return;
    }
    BandRef dropBand;
    QPointF dropMm;
    // Between bands the pixel distance would include captions, so the shift is taken from the two
    // places within the bands: grabbed at y = 3 mm and dropped at y = 5 mm gives 2 mm before
    // snapping. A drop on a caption finds no band and counts as a plain move.
    if (drag == Drag::Move && bandAt(event->position(), &dropBand, &dropMm) && !(dropBand == m_pressBand)) {
        m_design.moveSelectionToBand(dropBand, m_design.snap(dropMm - m_pressMm));
        update();
        return;
    }
    // A distance of zero, as after a simple click, ends here without a change call to the design.
    if (delta.isNull()) {
        update();
        return;
    }
    switch (drag) {
    case Drag::Move:
        m_design.moveSelection(delta);
        break;
    case Drag::Resize:
        if (const Component *c = m_design.component(m_dragComponent)) {
            QRectF rect = c->rect;
            rect.setSize(QSizeF(qMax(0.5, rect.width() + delta.x()), qMax(0.5, rect.height() + delta.y())));
            m_design.setGeometry(m_dragComponent, rect);
        }
        break;
    case Drag::BandHeight:
        if (const Band *band = m_dragBand.resolve(m_design.report()))
            m_design.setBandHeight(m_dragBand, band->height + delta.y());
        break;
    case Drag::None:
    case Drag::Select:
        break;
    }
    update();
}

void DesignCanvas::selectWithin(const QRectF &area, bool adding)
{
    // Adding starts from the present selection, and the contains test below keeps a name from
    // entering twice.
    QStringList names = adding ? m_design.selection() : QStringList();
    for (const BandRef &ref : BandRef::all(m_design.report())) {
        for (const auto &c : ref.resolve(m_design.report())->components()) {
            if (area.intersects(componentArea(c->name)) && !names.contains(c->name))
                names.append(c->name);
        }
    }
    m_design.select(names);
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    static const std::pair<int, QPointF> directions[] = {
        {Qt::Key_Left, {-1, 0}}, {Qt::Key_Right, {1, 0}}, {Qt::Key_Up, {0, -1}}, {Qt::Key_Down, {0, 1}},
    };
    for (const auto &[key, direction] : directions) {
        if (event->key() != key)
            continue;
        // Ctrl+Shift+Right gives a delta of (0.1, 0) and so widens the selection by 0.1 mm.
        const double step = event->modifiers() & Qt::ControlModifier ? 0.1 : m_design.gridSize();
        const QPointF delta = direction * step;
        if (event->modifiers() & Qt::ShiftModifier)
            m_design.resizeSelection(QSizeF(delta.x(), delta.y()), true);
        else
            m_design.moveSelection(delta, true);
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        m_design.deleteSelection();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape drops both a pending placement and the selection.
        setPlacingKind(std::nullopt);
        m_design.select({});
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace ReportEngine
