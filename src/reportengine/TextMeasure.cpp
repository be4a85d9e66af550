#include "TextMeasure.h"

#include "ReportUnits.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QTextDocument>

namespace ReportEngine {

namespace {

constexpr double measureDpi = 600.0;
using ReportUnits::mmPerInch;

QImage &device()
{
    static QImage image = [] {
        QImage created(4, 4, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = int(measureDpi / mmPerInch * 1000.0 + 0.5);
        created.setDotsPerMeterX(dotsPerMeter);
        created.setDotsPerMeterY(dotsPerMeter);
        return created;
    }();
    return image;
}

double toMm(double pixels)
{
    return pixels * mmPerInch / measureDpi;
}

double toPixels(double mm)
{
    return mm * measureDpi / mmPerInch;
}

} // namespace

namespace TextMeasure {

double lineHeight(const FontSpec &font)
{
    return toMm(QFontMetricsF(font.toFont(), &device()).height());
}

double textWidth(const FontSpec &font, const QString &text)
{
    return toMm(QFontMetricsF(font.toFont(), &device()).horizontalAdvance(text));
}

double textHeight(const FontSpec &font, const QString &text, double width, bool wordWrap)
{
    const QFontMetricsF metrics(font.toFont(), &device());
    if (text.isEmpty())
        return toMm(metrics.height());
    const int flags = wordWrap ? int(Qt::TextWordWrap) : 0;
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, toPixels(width), 1e7), flags, text);
    return toMm(bounds.height());
}

double richTextHeight(const QString &html, const FontSpec &font, double width)
{
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&device());
    document.setDefaultFont(font.toFont());
    document.setDocumentMargin(0);
    document.setHtml(html);
    document.setTextWidth(toPixels(width));
    return toMm(document.size().height());
}

} // namespace TextMeasure

} // namespace ReportEngine
