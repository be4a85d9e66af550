/*
 * Draws a page's commands on a QPainter, converting their millimetres to device units with one
 * scale. paint() takes that scale from the painter's device, whitens the page, then walks the
 * commands in order and hands each to the routine for its kind, so later commands cover earlier
 * ones. renderImage() wraps it for pictures: it prepares an image whose stored resolution leads
 * paint() to the right scale. Fonts stay in points and are sized by Qt from the same device
 * resolution, so text and boxes keep their proportions.
 */
#include "PagePainter.h"

#include "ReportUnits.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <cmath>

namespace ReportEngine {

namespace {

using ReportUnits::mmPerInch;

Qt::Alignment alignmentOf(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Right:
        return Qt::AlignRight;
    case TextAlignment::Centre:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

QRectF toDevice(const QRectF &mm, double scale)
{
    return QRectF(mm.left() * scale, mm.top() * scale, mm.width() * scale, mm.height() * scale);
}

// The width is in points, 72 to the inch: 1 pt at 96 dpi is 25.4 / 72 * 3.78, about 1.33 pixels.
// The lower limit of one device unit keeps thin lines from fading away.
QPen penOf(const DrawCommand &command, double scale)
{
    if (command.noPen)
        return Qt::NoPen;
    QPen pen(command.penColor);
    pen.setWidthF(std::max(1.0, command.penWidth * mmPerInch / 72.0 * scale));
    return pen;
}

void paintText(QPainter &painter, const DrawCommand &command, const QRectF &rect)
{
    if (!command.transparent)
        painter.fillRect(rect, command.background);
    painter.setFont(command.font.toFont());
    painter.setPen(command.font.color);
    // Without the wrap flag the text breaks only at its own line ends.
    int flags = int(alignmentOf(command.alignment)) | Qt::AlignTop;
    if (command.wordWrap)
        flags |= Qt::TextWordWrap;
    painter.drawText(rect, flags, command.text);
}

void paintRichText(QPainter &painter, const DrawCommand &command, const QRectF &rect)
{
    QTextDocument document;
    // The layout must measure fonts at the target's resolution; otherwise point sizes would follow
    // the screen's and not fit a rectangle given in device units.
    document.documentLayout()->setPaintDevice(painter.device());
    document.setDefaultFont(command.font.toFont());
    // Qt gives a document a margin of its own, which would shift the text away from the
    // rectangle's corner.
    document.setDocumentMargin(0);
    document.setHtml(command.richHtml);
    document.setTextWidth(rect.width());
    painter.save();
    // drawContents() draws from the document's origin, so the painter is moved to the rectangle's
    // corner, and its clip rectangle starts at 0,0.
    painter.translate(rect.topLeft());
    document.drawContents(&painter, QRectF(0, 0, rect.width(), rect.height()));
    painter.restore();
}

// Rich text as a picture: it keeps its look on any reader, and its words are no longer text.
constexpr double richTextImageDpi = 300;

void paintRichTextAsImage(QPainter &painter, const DrawCommand &command, const QRectF &rect)
{
    const double imageScale = richTextImageDpi / mmPerInch;
    // The size comes from the millimetres, not from the device rectangle, so the picture has 300
    // dpi on any device. Rounding up avoids losing a part pixel: 50 by 10 mm gives 591 by 119
    // pixels.
    const QSize size(int(std::ceil(command.rect.width() * imageScale)), int(std::ceil(command.rect.height() * imageScale)));
    if (size.isEmpty())
        return;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Has to be set before painting, since paintRichText() lays the text out by the image's
    // resolution; 300 dpi is 11811 dots per metre.
    const int dotsPerMetre = int(std::lround(richTextImageDpi / mmPerInch * 1000.0));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // A new QImage holds undefined pixels; a transparent fill clears them and lets what lies
    // beneath the text show through.
    image.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is drawn on the page.
        QPainter imagePainter(&image);
        imagePainter.setRenderHint(QPainter::Antialiasing);
        imagePainter.setRenderHint(QPainter::TextAntialiasing);
        paintRichText(imagePainter, command, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    painter.drawImage(rect, image);
}

void paintImage(QPainter &painter, const DrawCommand &command, const QRectF &rect)
{
    if (command.image.isNull())
        return;
    QRectF target = rect;
    if (!command.stretchPicture) {
        // An unstretched picture shrinks to fit but never grows, and stays at the top left. In a
        // 200 by 200 rectangle, 400 by 200 becomes 200 by 100, while 100 by 50 is first scaled to
        // 200 by 100 and then bounded back to 100 by 50.
        target.setSize(QSizeF(command.image.size()).scaled(rect.size(), Qt::KeepAspectRatio).boundedTo(command.image.size()));
    } else if (command.keepAspect) {
        const QSizeF size = QSizeF(command.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        // Centres the fitted picture: 100 by 100 in a rectangle 300 wide and 100 high starts 100
        // from the left. Without keepAspect the target stays the whole rectangle and the picture
        // may be distorted.
        target = QRectF(rect.left() + (rect.width() - size.width()) / 2, rect.top() + (rect.height() - size.height()) / 2,
                        size.width(), size.height());
    }
    painter.drawImage(target, command.image);
}

void paintCheckBox(QPainter &painter, const DrawCommand &command, const QRectF &rect, double scale)
{
    // The box is a square of the shorter side at the top left, so a wide field does not stretch
    // it.
    const double side = std::min(rect.width(), rect.height());
    const QRectF box(rect.left(), rect.top(), side, side);
    QPen pen(command.font.color);
    pen.setWidthF(std::max(1.0, 0.2 * scale));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    if (command.checked) {
        // The tick's points are fractions of the side, so it grows with the box: a side of 10
        // gives (2, 5.5), (4.2, 7.8) and (8.2, 2.5).
        const QPointF points[] = {
            {box.left() + side * 0.2, box.top() + side * 0.55},
            {box.left() + side * 0.42, box.top() + side * 0.78},
            {box.left() + side * 0.82, box.top() + side * 0.25},
        };
        painter.drawPolyline(points, 3);
    }
}

} // namespace

namespace PagePainter {

// The horizontal resolution serves both axes; 96 dpi gives about 3.78 pixels per millimetre, and a
// painter without a device is treated as 96 dpi.
double scaleOf(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    return device ? device->logicalDpiX() / mmPerInch : 96.0 / mmPerInch;
}

void paint(QPainter &painter, const RenderedPage &page, const QSizeF &pageSize, const PaintOptions &options)
{
    const double scale = scaleOf(painter);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(0, 0, pageSize.width() * scale, pageSize.height() * scale), Qt::white);
    for (const DrawCommand &command : page.commands) {
        const QRectF rect = toDevice(command.rect, scale);
        switch (command.kind) {
        case DrawKind::Text:
            paintText(painter, command, rect);
            break;
        case DrawKind::RichText:
            if (options.richTextAsImage)
                paintRichTextAsImage(painter, command, rect);
            else
                paintRichText(painter, command, rect);
            break;
        case DrawKind::Line:
            painter.setPen(penOf(command, scale));
            // Runs from corner to corner, so zero width gives a vertical line and zero height a
            // horizontal one.
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case DrawKind::Rectangle:
        case DrawKind::RoundRectangle:
        case DrawKind::Ellipse:
            painter.setPen(penOf(command, scale));
            painter.setBrush(command.brushColor);
            if (command.kind == DrawKind::Ellipse)
                painter.drawEllipse(rect);
            else if (command.kind == DrawKind::RoundRectangle)
                painter.drawRoundedRect(rect, 2.0 * scale, 2.0 * scale);
            else
                painter.drawRect(rect);
            painter.setBrush(Qt::NoBrush);
            break;
        case DrawKind::Image:
            paintImage(painter, command, rect);
            break;
        case DrawKind::CheckBox:
            paintCheckBox(painter, command, rect, scale);
            break;
        }
    }
    painter.restore();
}

QImage renderImage(const RenderedPage &page, const QSizeF &pageSize, double dpi)
{
    // A4 at 96 dpi gives 794 by 1123 pixels. The minimum of 1 keeps the image from being null,
    // which no painter could draw on.
    const QSize pixels(std::max(1, int(std::lround(pageSize.width() / mmPerInch * dpi))),
                       std::max(1, int(std::lround(pageSize.height() / mmPerInch * dpi))));
    QImage image(pixels, QImage::Format_RGB32);
    // paint() reads its scale back from the image, so this must be set before the painter is
    // created; 96 dpi is stored as 3780 dots per metre.
    const int dotsPerMeter = int(std::lround(dpi / mmPerInch * 1000.0));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // paint() whitens only the exact page size, such as 793.7 pixels, so the rounded-up edge needs
    // its own fill.
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, page, pageSize);
    return image;
}

} // namespace PagePainter

} // namespace ReportEngine
