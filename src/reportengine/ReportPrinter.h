#pragma once

#include "ReportDevice.h"

#include <QByteArray>
#include <QStringList>

namespace ReportEngine {

class Report;

// Runs a report to a device in one call, on the caller's thread.
namespace ReportPrinter {

// Lays out and prints to the device the report names (deviceType, outputFileName,
// showPrintDialog, printer); returns the device's messages. Throws ReportError.
QStringList print(Report &report);
QStringList print(Report &report, const QString &deviceName, const QString &fileName);
QStringList print(const RenderedReport &pages, const QString &deviceName, const DeviceTarget &target);
// The report as rich text in memory (the e-mail merge's content).
QByteArray printToRichText(Report &report);

DeviceTarget targetOf(const Report &report, const QString &fileName);

} // namespace ReportPrinter

} // namespace ReportEngine
