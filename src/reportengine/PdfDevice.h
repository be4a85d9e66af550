#pragma once

#include "ReportDevice.h"

#include <memory>

class QPainter;
class QPdfWriter;

namespace ReportEngine {

// PDF pages through QPdfWriter, fonts embedded, at 1200 dots per inch; rich text as text, or as
// pictures when the report asks for it.
class PdfDevice : public ReportDevice
{
public:
    PdfDevice();
    ~PdfDevice() override;

protected:
    bool startJob(const RenderedReport &report, const DeviceTarget &target) override;
    void receivePage(const RenderedPage &page) override;
    void endJob() override;

private:
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    QSizeF m_pageSize;
    bool m_firstPage = true;
    bool m_richTextAsImage = false;
};

} // namespace ReportEngine
