#pragma once

#include "ReportDevice.h"

namespace ReportEngine {

// HTML or XHTML of the pages: one block per page, each text, line, shape and picture placed
// where the page has it (millimetres), pictures inline as PNG.
class HtmlDevice : public ReportDevice
{
public:
    enum Flavour { Html, Xhtml };
    explicit HtmlDevice(Flavour flavour);

protected:
    bool startJob(const RenderedReport &report, const DeviceTarget &target) override;
    void receivePage(const RenderedPage &page) override;
    void endJob() override;

private:
    QString element(const DrawCommand &command) const;
    Flavour m_flavour;
    QIODevice *m_out = nullptr;
    QSizeF m_pageSize;
};

} // namespace ReportEngine
