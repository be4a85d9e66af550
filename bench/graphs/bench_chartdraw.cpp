// Drawing 50 line series of 365 points through the chart host, beside a bare QChart filled with
// the same points.

#include "graphs/chart/ChartHost.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <benchmark/benchmark.h>

namespace {

constexpr int Series = 50, Points = 365;

ChartPlot plot()
{
    ChartPlot result;
    result.outcome = ChartPlot::Drawn;
    QStringList labels;
    for (int i = 0; i < Points; ++i)
        labels << QDate(2023, 1, 1).addDays(i).toString(Qt::ISODate);
    for (int s = 0; s < Series; ++s) {
        PlottedSeries series{QStringLiteral("Series %1").arg(s), labels, {}};
        for (int i = 0; i < Points; ++i)
            series.values << (s * 7 + i * 3) % 97;
        result.series << series;
    }
    return result;
}

void render(QChartView &view)
{
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    view.resize(image.size());
    QPainter painter(&image);
    view.render(&painter);
    benchmark::DoNotOptimize(image.bits());
}

void BM_ChartHostLines(benchmark::State &state)
{
    const ChartPlot lines = plot();
    ChartHost host(1);
    for (auto _ : state) {
        host.draw(lines, {QStringLiteral("Title")});
        render(host);
    }
}
BENCHMARK(BM_ChartHostLines)->Unit(benchmark::kMillisecond);

void BM_BareQChartLines(benchmark::State &state)
{
    const ChartPlot lines = plot();
    QChartView view;
    for (auto _ : state) {
        QChart *chart = view.chart();
        chart->removeAllSeries();
        for (QAbstractAxis *axis : chart->axes()) {
            chart->removeAxis(axis);
            delete axis;
        }
        for (const PlottedSeries &each : lines.series) {
            auto *line = new QLineSeries;
            line->setName(each.title);
            for (int x = 0; x < each.values.size(); ++x)
                line->append(x, each.values[x]);
            chart->addSeries(line);
        }
        auto *x = new QBarCategoryAxis;
        x->append(lines.series.first().labels);
        auto *y = new QValueAxis;
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        for (QAbstractSeries *each : chart->series()) {
            each->attachAxis(x);
            each->attachAxis(y);
        }
        render(view);
    }
}
BENCHMARK(BM_BareQChartLines)->Unit(benchmark::kMillisecond);

} // namespace
