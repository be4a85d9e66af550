/*
 * Keeps a copy of the whole report when the job starts and hands it to a new previewer window when
 * the job ends.
 */
#include "ScreenDevice.h"

#include "ReportPreviewer.h"

namespace ReportEngine {

namespace {

std::function<void(ReportPreviewer &)> &previewCreated()
{
    static std::function<void(ReportPreviewer &)> handler;
    return handler;
}

} // namespace

void ScreenDevice::setPreviewCreated(std::function<void(ReportPreviewer &)> handler)
{
    previewCreated() = std::move(handler);
}

bool ScreenDevice::startJob(const RenderedReport &report, const DeviceTarget &)
{
    m_report = report;
    return true;
}

void ScreenDevice::endJob()
{
    m_previewer = new ReportPreviewer;
    m_previewer->setReport(std::move(m_report));
    // The handler runs before the window is shown, so its changes are there from the start.
    if (previewCreated())
        previewCreated()(*m_previewer);
    m_previewer->showMaximized();
}

} // namespace ReportEngine
