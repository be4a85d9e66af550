#pragma once

#include "ReportDevice.h"

#include <QStringList>

namespace ReportEngine {

// A rich-text document of the pages: each row of texts becomes a paragraph with tab stops at the
// texts' places, the gap above it kept as paragraph spacing, pictures as PNG, a page break
// between pages. It is also the rich text that e-mail merges take into memory.
class RtfDevice : public ReportDevice
{
public:
protected:
    bool startJob(const RenderedReport &report, const DeviceTarget &target) override;
    void receivePage(const RenderedPage &page) override;
    void endJob() override;

private:
    int fontIndex(const QString &family);
    QByteArray runText(const DrawCommand &command);

    QIODevice *m_out = nullptr;
    QByteArray m_body;
    QStringList m_fonts;
    double m_leftMargin = 0.0;
    double m_topMargin = 0.0;
    bool m_firstPage = true;
    QSizeF m_pageSize;
};

} // namespace ReportEngine
