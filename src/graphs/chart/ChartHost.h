#pragma once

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

    // Colour i of the series palette (it repeats).
    static QColor paletteColour(int index);
    // The axis label format of a value format ("#,##0", "$#,##0.##").
    static QString axisLabelFormat(const QString &valueFormat);

private:
    void drawBars(const ChartPlot &plot);
    void drawLines(const ChartPlot &plot);
    void drawPies(const ChartPlot &plot);
    void addAxes(const QStringList &categories, const ChartPlot &plot);

    int m_kind;
};
