#pragma once

#include "RenderedPage.h"

#include <QImage>

class QPainter;

namespace ReportEngine {

// Paints a laid-out page on any painter: screen, printer, PDF or picture. The painter's device
// resolution gives the scale, so point sizes and millimetres come out right on each.
namespace PagePainter {

struct PaintOptions
{
    bool richTextAsImage = false; // rich text drawn as a picture of its formatted text
};

void paint(QPainter &painter, const RenderedPage &page, const QSizeF &pageSize, const PaintOptions &options = {});
// The page as a picture at the given resolution, on white.
QImage renderImage(const RenderedPage &page, const QSizeF &pageSize, double dpi);
// Pixels per millimetre of the painter's device.
double scaleOf(const QPainter &painter);

} // namespace PagePainter

} // namespace ReportEngine
