/*
 * Paints small line icons on a transparent square. icon prepares the painter, with smoothing and a
 * dark blue pen, and hands it to the drawing function for the requested picture, so those
 * functions draw only shapes within a 16 by 16 grid.
 */
#include "CommanderPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace CommanderPictures {
namespace {

constexpr int Size = 16;

void drawThreeD(QPainter &p)
{
    p.drawRect(2, 6, 8, 8);
    p.drawPolyline(QPolygon({QPoint(2, 6), QPoint(6, 2), QPoint(14, 2), QPoint(14, 10), QPoint(10, 14)}));
    p.drawLine(10, 6, 14, 2);
}

void drawRotate(QPainter &p)
{
    // Qt counts arc angles in sixteenths of a degree: 300 degrees from 30 leave a gap at the
    // right.
    p.drawArc(QRect(2, 2, 12, 12), 30 * 16, 300 * 16);
    p.drawPolyline(QPolygon({QPoint(10, 1), QPoint(13, 4), QPoint(9, 6)}));
}

void drawZoom(QPainter &p)
{
    p.drawEllipse(QRect(2, 2, 8, 8));
    p.drawLine(9, 9, 14, 14);
    p.drawLine(4, 6, 8, 6);
    p.drawLine(6, 4, 6, 8);
}

void drawMove(QPainter &p)
{
    p.drawLine(8, 1, 8, 15);
    p.drawLine(1, 8, 15, 8);
    for (const QPolygon &head : {QPolygon({QPoint(6, 3), QPoint(8, 1), QPoint(10, 3)}),
                                 QPolygon({QPoint(6, 13), QPoint(8, 15), QPoint(10, 13)}),
                                 QPolygon({QPoint(3, 6), QPoint(1, 8), QPoint(3, 10)}),
                                 QPolygon({QPoint(13, 6), QPoint(15, 8), QPoint(13, 10)})})
        p.drawPolyline(head);
}

void drawCopy(QPainter &p)
{
    p.drawRect(1, 1, 8, 10);
    // The white fill hides the part of the back sheet that the front one covers.
    p.fillRect(6, 5, 9, 10, Qt::white);
    p.drawRect(6, 5, 8, 10);
}

using Draw = void (*)(QPainter &);
// Indexed by Picture, so the order must match the enum.
const Draw drawings[] = {drawThreeD, drawRotate, drawZoom, drawMove, drawCopy};

} // namespace

QIcon icon(Picture picture)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 1.2));
    drawings[int(picture)](painter);
    // Painting must end before the pixmap is handed on.
    painter.end();
    return QIcon(pixmap);
}

} // namespace CommanderPictures
