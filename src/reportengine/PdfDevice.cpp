/*
 * Writes the pages into one PDF through a painter that stays open from startJob() to endJob(),
 * with PagePainter doing the drawing.
 */
#include "PdfDevice.h"

#include "PagePainter.h"
#include "ReportError.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace ReportEngine {

PdfDevice::PdfDevice() = default;

PdfDevice::~PdfDevice()
{
    // A job left unfinished still has an active painter, which must end while its writer exists.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

bool PdfDevice::startJob(const RenderedReport &report, const DeviceTarget &target)
{
    QIODevice *out = openOutput(target);
    m_writer = std::make_unique<QPdfWriter>(out);
    m_writer->setResolution(1200);
    m_writer->setTitle(report.documentName);
    m_writer->setCreator(QStringLiteral("Peplar_Safrin"));
    m_pageSize = report.pageSize;
    m_richTextAsImage = report.pdfRichTextAsImage;
    // Page size and margins have to be set before begin(), which starts the first page. Zero
    // margins put the painter's origin at the paper's corner, where the commands' positions count
    // from.
    m_writer->setPageSize(QPageSize(m_pageSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get()))
        throw ReportError(QStringLiteral("The PDF file \"%1\" cannot be written").arg(target.fileName));
    m_firstPage = true;
    return true;
}

void PdfDevice::receivePage(const RenderedPage &page)
{
    // begin() has already opened page one, so a new page here would leave a blank one in front.
    if (!m_firstPage)
        m_writer->newPage();
    m_firstPage = false;
    PagePainter::paint(*m_painter, page, m_pageSize, {m_richTextAsImage});
}

void PdfDevice::endJob()
{
    // Ending the painter completes the PDF, so it comes before the writer is destroyed and the
    // output closed.
    m_painter->end();
    m_painter.reset();
    m_writer.reset();
    closeOutput();
}

} // namespace ReportEngine
