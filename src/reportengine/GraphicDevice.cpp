#include "GraphicDevice.h"

#include "PagePainter.h"
#include "ReportError.h"
#include "ReportUnits.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

namespace ReportEngine {

namespace {

// The picture format the file's extension names; PNG without an extension. Throws for a format
// this system cannot write (TIFF and WMF need image plug-ins that are not installed).
QByteArray formatOf(const QString &fileName)
{
    QByteArray suffix = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (suffix.isEmpty())
        return "PNG";
    if (suffix == "jpg")
        suffix = "jpeg";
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
    const QImage image = PagePainter::renderImage(page, m_pageSize, ReportUnits::screenDpi);
    if (m_target.stream) {
        if (page.number == 1 && !image.save(m_target.stream, m_format.constData(), qualityOf(m_format)))
            throw ReportError(QStringLiteral("The picture of page 1 cannot be written"));
        return;
    }
    const QString name = pageFileName(m_target.fileName, page.number);
    if (!image.save(name, m_format.constData(), qualityOf(m_format)))
        throw ReportError(QStringLiteral("The picture \"%1\" cannot be written").arg(name));
}

} // namespace ReportEngine
