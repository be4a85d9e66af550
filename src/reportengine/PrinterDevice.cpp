/*
 * Prints rendered pages through QPrinter, to a system printer or into a PDF file. startJob sets up
 * the printer completely, lets the dialog change it, and then opens a painter on it; receivePage
 * paints the pages inside the chosen range, and endJob closes both. The printer must exist for as
 * long as the painter is active on it.
 */
#include "PrinterDevice.h"

#include "PagePainter.h"
#include "ReportError.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace ReportEngine {

PrinterDevice::PrinterDevice(Output output)
    : m_output(output)
{
}

PrinterDevice::~PrinterDevice()
{
    // An exception during the pages skips endJob, so painting may still be active here; it has to
    // end while the printer exists.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

bool PrinterDevice::startJob(const RenderedReport &report, const DeviceTarget &target)
{
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!target.printerName.isEmpty() && target.printerName.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0
        && QPrinterInfo::availablePrinterNames().contains(target.printerName))
        m_printer->setPrinterName(target.printerName);
    // A file name turns even the ToPrinter variant into a file job, and the print dialog is then
    // skipped.
    const bool toFile = m_output == ToFile || !target.fileName.isEmpty();
    if (toFile) {
        if (target.fileName.isEmpty())
            throw ReportError(QStringLiteral("No output file name is set"));
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(target.fileName);
    }
    m_printer->setDocName(report.documentName);
    // Page coordinates start at the paper's corner, not at the printable area.
    m_printer->setFullPage(true);
    m_pageSize = report.pageSize;
    const bool landscape = m_pageSize.width() > m_pageSize.height();
    // QPageSize takes the upright size and the orientation turns it: 297 x 210 mm is passed as 210
    // x 297 with Landscape.
    const QSizeF portrait = landscape ? m_pageSize.transposed() : m_pageSize;
    m_printer->setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                                         landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    m_fromPage = 1;
    m_toPage = report.pageCount();
    if (target.showPrintDialog && !toFile) {
        QPrintDialog dialog(m_printer.get());
        dialog.setMinMax(1, std::max(1, report.pageCount()));
        // ReportDevice::print does not call endJob after this false; the printer stays until the
        // next job or the destructor.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (m_printer->printRange() == QPrinter::PageRange) {
            m_fromPage = m_printer->fromPage();
            m_toPage = m_printer->toPage();
        }
    }
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get()))
        throw ReportError(QStringLiteral("The printer \"%1\" cannot print").arg(m_printer->printerName()));
    m_first = true;
    return true;
}

void PrinterDevice::receivePage(const RenderedPage &page)
{
    if (page.number < m_fromPage || page.number > m_toPage)
        return;
    // Opening the painter already provides the first sheet. The test goes by pages printed, not
    // page numbers: with the range 3 to 5, page 3 must not ask for a new sheet.
    if (!m_first)
        m_printer->newPage();
    m_first = false;
    PagePainter::paint(*m_painter, page, m_pageSize);
}

void PrinterDevice::endJob()
{
    // The painter ends before its printer is released.
    if (m_painter)
        m_painter->end();
    m_painter.reset();
    m_printer.reset();
}

} // namespace ReportEngine
