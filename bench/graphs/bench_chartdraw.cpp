// Drawing 50 line series of 365 points through the chart host, beside a bare QChart filled with
// the same points; and drawing 104 such series and showing every page of them.

#include "graphs/chart/ChartFitting.h"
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

constexpr int Series = 50, PagedSeries = 104, Points = 365, PointsPerPage = 50; // eight pages

// Builds the same data on every call, so the host and the bare chart draw equal work. The labels
// run from 2023-01-01 to 2023-12-31. Values stay between 0 and 96: series 1 starts at 7 and falls
// back to 0 at point 30, where 7 + 90 = 97.
ChartPlot plot(int seriesCount = Series)
{
    ChartPlot result;
    result.outcome = ChartPlot::Drawn;
    QStringList labels;
    for (int i = 0; i < Points; ++i)
        labels << QDate(2023, 1, 1).addDays(i).toString(Qt::ISODate);
    for (int s = 0; s < seriesCount; ++s) {
        PlottedSeries series{QStringLiteral("Series %1").arg(s), labels, {}};
        for (int i = 0; i < Points; ++i)
            series.values << (s * 7 + i * 3) % 97;
        result.series << series;
    }
    return result;
}

// Paints into memory, so no window has to be shown. The view is resized to the image first, which
// keeps the scale the same for both kinds of chart. Allocating the image is part of the time on
// both sides.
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
        // The same host is redrawn each time, so after the first iteration the cost includes
        // replacing the previous drawing.
        host.draw(lines, {QStringLiteral("Title")});
        render(host);
    }
}
BENCHMARK(BM_ChartHostLines)->Unit(benchmark::kMillisecond);

// The lines and category axis of a bare QChart; its category axis.
QBarCategoryAxis *fillBare(QChartView &view, const ChartPlot &lines)
{
    QChart *chart = view.chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        // removeAxis hands ownership back to the caller, hence the delete. Without this loop every
        // iteration would leave two more axes on the chart.
        chart->removeAxis(axis);
        delete axis;
    }
    for (const PlottedSeries &each : lines.series) {
        auto *line = new QLineSeries;
        line->setName(each.title);
        // The x value is the point's index, which is also where QBarCategoryAxis centres the
        // category of that index, so point 0 sits over the first label.
        for (int x = 0; x < each.values.size(); ++x)
            line->append(x, each.values[x]);
        chart->addSeries(line);
    }
    auto *x = new QBarCategoryAxis;
    x->append(lines.series.first().labels);
    auto *y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // A series can be attached only to an axis the chart already holds, so this comes after both
    // addAxis calls.
    for (QAbstractSeries *each : chart->series()) {
        each->attachAxis(x);
        each->attachAxis(y);
    }
    return x;
}

void BM_BareQChartLines(benchmark::State &state)
{
    const ChartPlot lines = plot();
    QChartView view;
    for (auto _ : state) {
        fillBare(view, lines);
        render(view);
    }
}
BENCHMARK(BM_BareQChartLines)->Unit(benchmark::kMillisecond);

void BM_ChartHostPagedLines(benchmark::State &state)
{
    const ChartPlot lines = plot(PagedSeries);
    const ChartFitting::Paging paging = ChartFitting::fitPoints(Points, PagedSeries, false, PointsPerPage);
    ChartHost host(1);
    for (auto _ : state) {
        // The paging is worked out once before the loop, but it is applied again after each draw,
        // and the pages are then shown and painted one by one.
        host.draw(lines, {QStringLiteral("Title")});
        host.setPaging(paging);
        for (int page = 0; page < host.pageCount(); ++page) {
            host.showPage(page);
            render(host);
        }
    }
    state.counters["pages"] = host.pageCount();
}
BENCHMARK(BM_ChartHostPagedLines)->Unit(benchmark::kMillisecond);

// The same pages as ranges of the bare chart's category axis.
void BM_BareQChartPagedLines(benchmark::State &state)
{
    const ChartPlot lines = plot(PagedSeries);
    const int perPage = ChartFitting::fitPoints(Points, PagedSeries, false, PointsPerPage).pointsPerPage;
    const QStringList &labels = lines.series.first().labels;
    QChartView view;
    for (auto _ : state) {
        // The pointer lasts only until the next fillBare, which deletes the old axes, so it is
        // fetched anew in each iteration.
        QBarCategoryAxis *x = fillBare(view, lines);
        for (qsizetype first = 0; first < labels.size(); first += perPage) {
            // The range includes both ends, hence the - 1, and qMin cuts the last page short. With
            // 50 points a page, the page starting at 350 ends at min(365, 400) - 1 = 364 and shows
            // 15 points.
            x->setRange(labels.at(first), labels.at(qMin(labels.size(), first + perPage) - 1));
            render(view);
        }
    }
}
BENCHMARK(BM_BareQChartPagedLines)->Unit(benchmark::kMillisecond);

} // namespace
