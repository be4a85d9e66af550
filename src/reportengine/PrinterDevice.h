#pragma once

#include "ReportDevice.h"

#include <memory>

class QPainter;
class QPrinter;

namespace ReportEngine {

// The system printer, with the print dialog when the target asks for it; a printer name that is
// not installed selects the default printer. With an output file name, or as the print-file
// device, it writes a print file (PDF, the print file format Qt writes) without a dialog.
class PrinterDevice : public ReportDevice
{
public:
    enum Output { ToPrinter, ToFile };
    explicit PrinterDevice(Output output = ToPrinter);
    ~PrinterDevice() override;
    bool canRunInBackground() const override { return false; }

protected:
    bool startJob(const RenderedReport &report, const DeviceTarget &target) override;
    void receivePage(const RenderedPage &page) override;
    void endJob() override;

private:
    Output m_output;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    QSizeF m_pageSize;
    int m_fromPage = 0;
    int m_toPage = 0;
    bool m_first = true;
};

} // namespace ReportEngine
