/*
 * Shows one page of a report as a picture in a scroll area. Navigation and zoom calls change the
 * page number, mode or percentage and then go through refresh, which renders the page at the zoom
 * in effect, hands the picture to the canvas and emits the signals. The page number counts from 1
 * and is 0 without pages, so it is lowered by one to index the list.
 */
#include "ReportViewer.h"

#include "PagePainter.h"
#include "ReportUnits.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <cmath>

namespace ReportEngine {

namespace {

using ReportUnits::mmPerInch;
using ReportUnits::screenDpi;

QImage renderPage(const RenderedPage &page, const QSizeF &pageSize, int percent)
{
    // Zoom works through the resolution: 150 percent asks for 144 dots per inch instead of scaling
    // a finished picture.
    return PagePainter::renderImage(page, pageSize, screenDpi * percent / 100.0);
}

} // namespace

// Shows the rendered picture of the current page with a shadow border.
class PageCanvas : public QWidget
{
public:
    explicit PageCanvas(QWidget *parent)
        : QWidget(parent)
    {
    }

    void setImage(QImage image)
    {
        m_image = std::move(image);
        // The fixed size sets the scroll range. The update is still needed, because a page of the
        // same size causes no resize and so no repaint.
        setFixedSize(m_image.size() + QSize(2 * margin, 2 * margin));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        if (m_image.isNull())
            return;
        // Drawn before the page and 3 pixels to the right and down, so only a strip along two
        // edges stays visible as the shadow.
        painter.fillRect(QRect(QPoint(margin + 3, margin + 3), m_image.size()), Qt::black);
        painter.drawImage(QPoint(margin, margin), m_image);
    }

private:
    static constexpr int margin = 10;
    QImage m_image;
};

ReportViewer::ReportViewer(QWidget *parent)
    : QScrollArea(parent)
    , m_canvas(new PageCanvas(this))
{
    setObjectName(QStringLiteral("ppViewer1"));
    setWidget(m_canvas);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setReport(RenderedReport report)
{
    m_report = std::move(report);
    m_page = m_report.pages.isEmpty() ? 0 : 1;
    refresh();
    Q_EMIT pageChanged(m_page);
}

int ReportViewer::zoomPercent() const
{
    if (m_zoomMode == ZoomMode::Percentage || m_report.pageSize.isEmpty())
        return m_percent;
    // The 24 pixels cover the canvas margins of 10 on each side and leave 4 over. A page 210 mm
    // wide is 793.7 pixels at 96 per inch; a viewport of 821 leaves 797, which gives 100.4 and is
    // cut to 100, so rounding does not make the page too wide.
    const QSize area = viewport()->size() - QSize(24, 24);
    const double widthPercent = area.width() / (m_report.pageSize.width() / mmPerInch * screenDpi) * 100.0;
    const double heightPercent = area.height() / (m_report.pageSize.height() / mmPerInch * screenDpi) * 100.0;
    const double percent = m_zoomMode == ZoomMode::PageWidth ? widthPercent : std::min(widthPercent, heightPercent);
    return std::clamp(int(percent), minimumZoom, maximumZoom);
}

QString ReportViewer::statusText() const
{
    if (m_report.pages.isEmpty())
        return QString();
    return QStringLiteral("Page %1 of %2").arg(m_page).arg(pageCount());
}

void ReportViewer::firstPage()
{
    gotoPage(1);
}

void ReportViewer::priorPage()
{
    gotoPage(m_page - 1);
}

void ReportViewer::nextPage()
{
    gotoPage(m_page + 1);
}

void ReportViewer::lastPage()
{
    gotoPage(pageCount());
}

void ReportViewer::gotoPage(int page)
{
    if (m_report.pages.isEmpty())
        return;
    // An empty report has already returned, so the upper bound is at least 1, as std::clamp
    // requires. The 0 that priorPage asks for on page 1 becomes 1 again, and nothing is redrawn.
    const int target = std::clamp(page, 1, pageCount());
    if (target == m_page)
        return;
    m_page = target;
    refresh();
    verticalScrollBar()->setValue(0);
    Q_EMIT pageChanged(m_page);
}

void ReportViewer::setZoomPercent(int percent)
{
    m_zoomMode = ZoomMode::Percentage;
    m_percent = std::clamp(percent, minimumZoom, maximumZoom);
    refresh();
}

void ReportViewer::setZoomMode(ZoomMode mode)
{
    // m_percent is kept, so going back to Percentage restores the last fixed zoom.
    m_zoomMode = mode;
    refresh();
}

void ReportViewer::scrollStep(int dx, int dy)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx * horizontalScrollBar()->singleStep());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy * verticalScrollBar()->singleStep());
}

void ReportViewer::resizeEvent(QResizeEvent *event)
{
    // Only the fitted modes depend on the window size; a fixed percentage needs no new rendering.
    QScrollArea::resizeEvent(event);
    if (m_zoomMode != ZoomMode::Percentage)
        refresh();
}

void ReportViewer::refresh()
{
    // Worked out once, so picture and signal agree even if the new picture changes the scroll bars
    // and with them the viewport.
    const int percent = zoomPercent();
    if (m_page > 0)
        m_canvas->setImage(renderPage(m_report.pages.at(m_page - 1), m_report.pageSize, percent));
    else
        m_canvas->setImage(QImage());
    Q_EMIT zoomChanged(percent);
    Q_EMIT statusChanged(statusText());
}

} // namespace ReportEngine
