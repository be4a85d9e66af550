#include "GraphicDevice.h"

#include "PagePainter.h"
#include "ReportError.h"
#include "ReportUnits.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRect>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace ReportEngine {

namespace {

// Vector pictures are written by the device itself, not by an image plug-in.
constexpr char svgFormat[] = "SVG";

// The picture format the file's extension names; PNG without an extension. Throws for a format
// this system cannot write (WMF, say: the old metafiles are exported as SVG).
QByteArray formatOf(const QString &fileName)
{
    QByteArray suffix = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (suffix.isEmpty())
        return "PNG";
    if (suffix == "jpg")
        suffix = "jpeg";
    if (suffix == "svg")
        return svgFormat;
    if (!QImageWriter::supportedImageFormats().contains(suffix))
        throw ReportError(QStringLiteral("Pictures of type \"%1\" cannot be written; use PNG, JPEG or BMP")
                              .arg(QString::fromLatin1(suffix).toUpper()));
    return suffix.toUpper();
}

// The quality asked of the writer: JPEG's picture quality; -1 (the format's default) elsewhere,
// since PNG reads a quality as its compression level and 90 would mean none.
int qualityOf(const QByteArray &format)
{
    return format == "JPEG" ? 90 : -1;
}

// The page as SVG at screen resolution, so that its size in pixels matches the raster pictures'.
bool writeSvg(const RenderedPage &page, const QSizeF &pageSize, QIODevice *stream, const QString &fileName)
{
    const QSize pixels(std::max(1, int(std::lround(ReportUnits::toScreenPixels(pageSize.width())))),
                       std::max(1, int(std::lround(ReportUnits::toScreenPixels(pageSize.height())))));
    QSvgGenerator svg;
    if (stream)
        svg.setOutputDevice(stream);
    else
        svg.setFileName(fileName);
    svg.setResolution(int(ReportUnits::screenDpi));
    svg.setSize(pixels);
    svg.setViewBox(QRect(QPoint(), pixels));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    PagePainter::paint(painter, page, pageSize);
    return painter.end();
}

} // namespace

QString GraphicDevice::pageFileName(const QString &fileName, int pageNumber)
{
    if (pageNumber <= 1)
        return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = fileName.left(fileName.size() - suffix.size());
    return QStringLiteral("%1_%2%3").arg(base).arg(pageNumber).arg(suffix);
}

bool GraphicDevice::startJob(const RenderedReport &report, const DeviceTarget &target)
{
    if (target.fileName.isEmpty() && !target.stream)
        throw ReportError(QStringLiteral("No output file name is set"));
    m_target = target;
    m_format = formatOf(target.fileName);
    m_pageSize = report.pageSize;
    return true;
}

void GraphicDevice::receivePage(const RenderedPage &page)
{
    if (m_target.stream && page.number != 1)
        return;
    const QString name = m_target.stream ? QString() : pageFileName(m_target.fileName, page.number);
    bool written;
    if (m_format == svgFormat) {
        written = writeSvg(page, m_pageSize, m_target.stream, name);
    } else {
        const QImage image = PagePainter::renderImage(page, m_pageSize, ReportUnits::screenDpi);
        written = m_target.stream ? image.save(m_target.stream, m_format.constData(), qualityOf(m_format))
                                  : image.save(name, m_format.constData(), qualityOf(m_format));
    }
    if (!written)
        throw ReportError(m_target.stream ? QStringLiteral("The picture of page 1 cannot be written")
                                          : QStringLiteral("The picture \"%1\" cannot be written").arg(name));
}

} // namespace ReportEngine
