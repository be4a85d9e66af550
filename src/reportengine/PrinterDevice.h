#pragma once

#include "ReportDevice.h"

#include <memory>

class QPainter;
class QPrinter;

namespace ReportEngine {

// The system printer (or, with an output file name, a PDF print file), with the print dialog
// when the target asks for it. A printer name that is not installed selects the default printer.
class PrinterDevice : public ReportDevice
{
public:
    PrinterDevice();
    ~PrinterDevice() override;
    bool canRunInBackground() const override { return false; }

protected:
    bool startJob(const RenderedReport &report, const DeviceTarget &target) override;
    void receivePage(const RenderedPage &page) override;
    void endJob() override;

private:
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    QSizeF m_pageSize;
    int m_fromPage = 0;
    int m_toPage = 0;
    bool m_first = true;
};

} // namespace ReportEngine
