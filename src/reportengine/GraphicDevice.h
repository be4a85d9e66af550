#pragma once

#include "ReportDevice.h"

namespace ReportEngine {

// One picture per page at 96 pixels per inch, in the format the file name's extension names
// (PNG, JPEG, BMP, SVG as a vector picture, or any other the installed image plug-ins write; a clear
// error otherwise). The first page takes the file name as given; page n after it takes the
// name with "_n" before the extension.
class GraphicDevice : public ReportDevice
{
public:
    static QString pageFileName(const QString &fileName, int pageNumber);

protected:
    bool startJob(const RenderedReport &report, const DeviceTarget &target) override;
    void receivePage(const RenderedPage &page) override;
    void endJob() override {}

private:
    DeviceTarget m_target;
    QByteArray m_format;
    QSizeF m_pageSize;
};

} // namespace ReportEngine
