#pragma once

#include "ChartFitting.h"

#include "graphs/run/GraphRun.h"

#include <QChartView>
#include <QColor>

// One chart of the graph viewer (bar, line, pie or area) drawing the series of a run. A single
// bar series gets one colour per bar; several series take the colours of our palette in turn.
class ChartHost : public QChartView
{
    Q_OBJECT
public:
    ChartHost(int chartKind, QWidget *parent = nullptr);

    int chartKind() const { return m_kind; }
    // Replaces what the chart shows; the title lines become the chart title.
    void draw(const ChartPlot &plot, const QStringList &titleLines = {});
    void clear();

    // Paging along the x-axis: a window of categories.
    void setPaging(const ChartFitting::Paging &paging);
    int pointsPerPage() const { return m_paging.pointsPerPage; }
    int pageCount() const;
    int page() const { return m_page; }
    void showPage(int page);
    // The angle of the x-axis labels.
    void setLabelAngle(int degrees);
    int labelAngle() const { return m_labelAngle; }
    // The 3D state: Qt Charts draws flat, but the state sets the pies' margin and title shift.
    bool isThreeD() const { return m_threeD; }
    void setThreeD(bool on);
    // Turns the pies' start angle by degrees.
    void rotatePies(int degrees);
    int pieStartAngle() const { return m_startAngle; }
    // What a drag with the left button does: nothing (the chart's own), move the plot, or turn
    // the pies (a degree a pixel across).
    enum class Drag { None, Move, Rotate };
    void setDrag(Drag drag) { m_drag = drag; }
    Drag drag() const { return m_drag; }
    struct PieTitle
    {
        QString text;
        QPoint at;
    };
    // The titles of several pies and where they are drawn, in blue.
    const QList<PieTitle> &pieTitles() const { return m_pieTitles; }
    // Lays the pies out again for the chart's size.
    void layOutPies();
    void padLastPage();

    // Colour i of the series palette (it repeats).
    static QColor paletteColour(int index);
    // The axis label format of a value format ("#,##0", "$#,##0.##").
    static QString axisLabelFormat(const QString &valueFormat);

private:
    void drawBars(const ChartPlot &plot);
    void drawLines(const ChartPlot &plot);
    void drawPies(const ChartPlot &plot);
    void addAxes(const QStringList &categories, const ChartPlot &plot);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_kind;
    ChartFitting::Paging m_paging;
    QStringList m_categories;
    int m_page = 0;
    int m_labelAngle = 0;
    bool m_threeD;
    int m_startAngle = 0;
    Drag m_drag = Drag::None;
    QPoint m_dragFrom;
    bool m_dragging = false;
    QList<PieTitle> m_pieTitles;
    QList<QGraphicsSimpleTextItem *> m_pieTitleItems;
};
