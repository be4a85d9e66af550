#pragma once

#include "BandRef.h"

#include "reportengine/Component.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace ReportEngine {

class ReportDesign;

// The page as the designer draws it: each band under its caption strip, its components, the
// grid and the selection handles. The mouse selects (a click, Shift or Ctrl to add, a rubber
// band over empty space), places, moves (into another band too) and sizes components and drags
// band bottoms; the arrow keys move the selection by the grid (with Shift they size it,
// with Ctrl by a tenth of a millimetre).
class DesignCanvas : public QWidget
{
    Q_OBJECT
public:
    static constexpr int captionHeight = 16;
    static constexpr int handleSize = 6;

    explicit DesignCanvas(ReportDesign &design, QWidget *parent = nullptr);

    double pixelsPerMm() const;
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    // The next click on a band places a component of this kind; nullopt clears it.
    void setPlacingKind(std::optional<ComponentKind> kind);
    std::optional<ComponentKind> placingKind() const { return m_placing; }

    // Where things are, in widget pixels.
    QRectF bandArea(const BandRef &band) const;
    QRectF componentArea(const QString &name) const;
    // The band under the point and the point in that band's millimetres.
    bool bandAt(QPointF point, BandRef *band, QPointF *mm) const;
    QString componentAt(QPointF point) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void placed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Select };
    struct BandPlace
    {
        BandRef ref;
        double top; // pixels, the band's area below its caption
        double height;
    };
    QList<BandPlace> places() const;
    QRectF handleOf(const QRectF &area) const;
    void paintComponent(QPainter &painter, const Component &component, const QRectF &area) const;
    QPointF dragDeltaMm(QPointF position) const;
    // Selects the components the rubber band touches.
    void selectWithin(const QRectF &area, bool adding);

    ReportDesign &m_design;
    double m_zoom = 1.0;
    std::optional<ComponentKind> m_placing;
    Drag m_drag = Drag::None;
    QPointF m_pressAt;
    QPointF m_dragAt;      // the rubber band's other corner
    BandRef m_pressBand;
    QPointF m_pressMm;     // in the pressed band
    QPointF m_dragDelta;   // mm, shown while dragging
    QString m_dragComponent;
    BandRef m_dragBand;
};

} // namespace ReportEngine
