/*
 * Resolves the printer, paper and orientation texts against the printers that Qt reports and
 * writes the outcome into a page setup. Every printer lookup goes through printerOf, so listing
 * papers, naming the printer and choosing a paper agree on which printer a text means. Texts are
 * matched exactly, case included.
 */
#include "ReportPrinters.h"

#include <QPageSize>
#include <QPrinterInfo>

namespace ReportLayouts {

namespace {

QPrinterInfo printerOf(const QString &printerName)
{
    if (printerName != QLatin1String("Default") && QPrinterInfo::availablePrinterNames().contains(printerName))
        return QPrinterInfo::printerInfo(printerName);
    // This can still be a null printer when the system has no default, which is why the callers
    // test isNull.
    return QPrinterInfo::defaultPrinter();
}

} // namespace

QList<PaperName> GetPapernames(const QString &printerName)
{
    QList<PaperName> papers;
    const QPrinterInfo printer = printerOf(printerName);
    if (printer.isNull())
        return papers;
    // Names are cut to 64 characters, and SetCurrentPaper compares against the cut names, so a
    // choice should come from this list.
    for (const QPageSize &size : printer.supportedPageSizes())
        papers << PaperName{size.name().left(64), int(size.id())};
    return papers;
}

QString SetCurrentPrinter(const QString &printerName)
{
    const QPrinterInfo printer = printerOf(printerName);
    return printer.isNull() ? QStringLiteral("Default") : printer.printerName();
}

bool SetCurrentPaper(ReportEngine::PageSetup &page, const QString &printerName, const QString &paperName)
{
    if (paperName.isEmpty() || paperName == QLatin1String("Default"))
        return false;
    // The first paper with the name wins if the driver lists it twice.
    for (const PaperName &paper : GetPapernames(printerName)) {
        if (paper.name != paperName)
            continue;
        const QPageSize size(QPageSize::PageSizeId(paper.number));
        page.paperName = paper.name;
        page.paperSize = size.size(QPageSize::Millimeter);
        return true;
    }
    // A name the printer does not list is left to the page setup's own lookup, whose result is
    // returned.
    return page.setPaper(paperName);
}

void SetCurrentOrientation(ReportEngine::PageSetup &page, const QString &orientation)
{
    // Any other text, "Default" included, leaves the orientation as it was.
    if (orientation == QLatin1String("Portrait"))
        page.orientation = ReportEngine::Orientation::Portrait;
    else if (orientation == QLatin1String("Landscape"))
        page.orientation = ReportEngine::Orientation::Landscape;
}

} // namespace ReportLayouts
