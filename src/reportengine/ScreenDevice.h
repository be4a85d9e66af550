#pragma once

#include "ReportDevice.h"

#include <functional>

namespace ReportEngine {

class ReportPreviewer;

// Shows the pages in a new previewer window (maximised), which frees itself when closed.
// The host may adjust each window as it is created (zoom to page width, say).
class ScreenDevice : public ReportDevice
{
public:
    bool canRunInBackground() const override { return false; }

    // Runs for each previewer the screen device creates.
    static void setPreviewCreated(std::function<void(ReportPreviewer &)> handler);
    ReportPreviewer *previewer() const { return m_previewer; }

protected:
    bool startJob(const RenderedReport &report, const DeviceTarget &target) override;
    void receivePage(const RenderedPage &) override {}
    void endJob() override;

private:
    RenderedReport m_report;
    ReportPreviewer *m_previewer = nullptr;
};

} // namespace ReportEngine
