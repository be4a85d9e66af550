/*
 * Joins layout and output. The overloads of print lead to the one that takes finished pages,
 * creates the named device, prints and returns its messages; a Report is first laid out in full by
 * ReportLayout::run.
 */
#include "ReportPrinter.h"

#include "Report.h"
#include "ReportLayout.h"

#include <QBuffer>

namespace ReportEngine {

namespace ReportPrinter {

DeviceTarget targetOf(const Report &report, const QString &fileName)
{
    DeviceTarget target;
    target.fileName = fileName;
    target.showPrintDialog = report.showPrintDialog;
    target.printerName = report.page.printerName;
    return target;
}

QStringList print(const RenderedReport &pages, const QString &deviceName, const DeviceTarget &target)
{
    // A new device serves each call; its messages are read after printing and before it is
    // destroyed.
    std::unique_ptr<ReportDevice> device = DeviceRegistry::instance().create(deviceName);
    device->print(pages, target);
    return device->messages();
}

QStringList print(Report &report, const QString &deviceName, const QString &fileName)
{
    // The device is looked up first, so an unknown name fails before the data is read.
    DeviceRegistry::instance().create(deviceName);
    const RenderedReport pages = ReportLayout::run(report);
    return print(pages, deviceName, targetOf(report, fileName));
}

QStringList print(Report &report)
{
    return print(report, report.deviceType, report.outputFileName);
}

QByteArray printToRichText(Report &report)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Filled by hand and not by targetOf, so the report's dialog, printer and file name settings
    // are not passed on; the device's messages are dropped.
    DeviceTarget target;
    target.stream = &buffer;
    print(ReportLayout::run(report), QStringLiteral("RTFFile"), target);
    return bytes;
}

} // namespace ReportPrinter

} // namespace ReportEngine
