#pragma once

#include "RenderedPage.h"

#include <QImage>
#include <QScrollArea>

namespace ReportEngine {

class PageCanvas;

// The embeddable page viewer: one page at a time, navigation (first, prior, next, last, go to
// page) and zoom (10 to 240 %, page width, whole page).
class ReportViewer : public QScrollArea
{
    Q_OBJECT
public:
    enum class ZoomMode { Percentage, PageWidth, WholePage };
    static constexpr int minimumZoom = 10;
    static constexpr int maximumZoom = 240;

    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    void setReport(RenderedReport report);
    const RenderedReport &report() const { return m_report; }

    int pageCount() const { return m_report.pageCount(); }
    int currentPage() const { return m_page; } // 1-based; 0 without pages

    ZoomMode zoomMode() const { return m_zoomMode; }
    // The zoom in effect, in percent, whatever the mode.
    int zoomPercent() const;
    QString statusText() const;

public Q_SLOTS:
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Out-of-range numbers go to the nearest page.
    void gotoPage(int page);
    void setZoomPercent(int percent);
    void setZoomMode(ZoomMode mode);
    void scrollStep(int dx, int dy);

Q_SIGNALS:
    void pageChanged(int page);
    void zoomChanged(int percent);
    void statusChanged(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    RenderedReport m_report;
    PageCanvas *m_canvas;
    int m_page = 0;
    int m_percent = 100;
    ZoomMode m_zoomMode = ZoomMode::Percentage;
};

} // namespace ReportEngine
