#pragma once

#include "ReportViewer.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QSlider;
class QStatusBar;
class QToolButton;

namespace ReportEngine {

// The print-preview window of every report sent to the screen: zoom buttons and slider on the
// left, print and page navigation on top, the viewer, and a status bar. Freed when closed.
class ReportPreviewer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int sliderMinimum = 10;
    static constexpr int sliderMaximum = 190;

    explicit ReportPreviewer(QWidget *parent = nullptr);

    void setReport(RenderedReport report);
    ReportViewer *viewer() const { return m_viewer; }
    // Shows the report's document name as the caption.
    void useDocumentNameAsCaption();

public Q_SLOTS:
    void print();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void showPageNumber();
    void showPageCount();
    void showZoomButtons();
    void setBusy(bool busy);
    QToolButton *button(const QString &name, const QString &text, const QString &hint);

    ReportViewer *m_viewer;
    QToolButton *m_zoom100;
    QToolButton *m_zoomWidth;
    QToolButton *m_zoomWhole;
    QSlider *m_slider;
    QLineEdit *m_pageEdit;
    QLabel *m_pageCount;
    QStatusBar *m_status;
    bool m_settingSlider = false;
};

} // namespace ReportEngine
