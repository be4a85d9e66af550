#include "ChartHost.h"

#include "graphs/run/GraphChoices.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <array>

namespace {

// The series colours, in the order series take them.
const std::array<QRgb, 16> seriesColours = {
    0xff0000, 0x00a000, 0xffd700, 0x0000ff, 0xff00ff, 0x00c0c0, 0x800000, 0x008080,
    0x808000, 0x800080, 0xff8000, 0x4080ff, 0xc0c0c0, 0x404040, 0x80ff80, 0xff80c0,
};

struct ValueFormat
{
    const char *format;
    const char *label;
};
const ValueFormat valueFormats[] = {
    {"#,##0", "%.0f"},
    {"$#,##0.##", "$%.2f"},
};

} // namespace

ChartHost::ChartHost(int chartKind, QWidget *parent)
    : QChartView(parent)
    , m_kind(chartKind)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->setBackgroundBrush(Qt::white);
    chart()->setLocalizeNumbers(true);
}

QColor ChartHost::paletteColour(int index) { return QColor::fromRgb(seriesColours[size_t(index) % seriesColours.size()]); }

QString ChartHost::axisLabelFormat(const QString &valueFormat)
{
    for (const ValueFormat &entry : valueFormats)
        if (valueFormat == QLatin1String(entry.format))
            return QString::fromUtf8(entry.label);
    return QStringLiteral("%.0f");
}

void ChartHost::clear()
{
    chart()->removeAllSeries();
    for (QAbstractAxis *axis : chart()->axes()) {
        chart()->removeAxis(axis);
        delete axis;
    }
}

void ChartHost::draw(const ChartPlot &plot, const QStringList &titleLines)
{
    clear();
    chart()->setLocale(QLocale());
    chart()->setTitle(titleLines.join(QLatin1Char('\n')));
    if (plot.series.isEmpty())
        return;
    switch (m_kind) {
    case GraphChoices::Bar:
        drawBars(plot);
        break;
    case GraphChoices::Pie:
        drawPies(plot);
        break;
    default:
        drawLines(plot);
        break;
    }
}

void ChartHost::addAxes(const QStringList &categories, const ChartPlot &plot)
{
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    auto *y = new QValueAxis;
    y->setLabelFormat(axisLabelFormat(plot.format));
    chart()->addAxis(x, Qt::AlignBottom);
    chart()->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *each : chart()->series()) {
        each->attachAxis(x);
        each->attachAxis(y);
    }
    y->applyNiceNumbers();
}

void ChartHost::drawBars(const ChartPlot &plot)
{
    const QStringList categories = plot.series.first().labels;
    if (plot.series.size() == 1) {
        // One set per category on a stacked series: each bar its own colour.
        auto *bars = new QStackedBarSeries;
        const PlottedSeries &only = plot.series.first();
        for (int i = 0; i < only.values.size(); ++i) {
            auto *set = new QBarSet(only.labels.value(i));
            for (int j = 0; j < only.values.size(); ++j)
                *set << (i == j ? only.values[i] : 0.0);
            set->setColor(paletteColour(i));
            bars->append(set);
        }
        chart()->addSeries(bars);
        chart()->legend()->setVisible(false);
        addAxes(categories, plot);
        return;
    }
    auto *bars = new QBarSeries;
    for (int i = 0; i < plot.series.size(); ++i) {
        auto *set = new QBarSet(plot.series[i].title);
        for (double value : plot.series[i].values)
            *set << value;
        set->setColor(paletteColour(i));
        bars->append(set);
    }
    chart()->addSeries(bars);
    chart()->legend()->setVisible(true);
    addAxes(categories, plot);
}

void ChartHost::drawLines(const ChartPlot &plot)
{
    const bool several = plot.series.size() > 1;
    for (int i = 0; i < plot.series.size(); ++i) {
        const PlottedSeries &each = plot.series[i];
        auto *line = new QLineSeries;
        for (int x = 0; x < each.values.size(); ++x)
            line->append(x, each.values[x]);
        QAbstractSeries *added = line;
        if (m_kind == GraphChoices::Area) {
            auto *area = new QAreaSeries(line);
            area->setColor(paletteColour(i));
            area->setBorderColor(paletteColour(i).darker());
            added = area;
        } else {
            line->setColor(paletteColour(i));
        }
        added->setName(each.title);
        chart()->addSeries(added);
    }
    // One series shows its title without a symbol; several show their colours.
    chart()->legend()->setVisible(true);
    if (!several)
        for (QLegendMarker *marker : chart()->legend()->markers()) {
            marker->setBrush(Qt::transparent);
            marker->setPen(Qt::NoPen);
        }
    addAxes(plot.series.first().labels, plot);
}

void ChartHost::drawPies(const ChartPlot &plot)
{
    const int count = int(plot.series.size());
    const QLocale locale;
    for (int i = 0; i < count; ++i) {
        const PlottedSeries &each = plot.series[i];
        auto *pie = new QPieSeries;
        pie->setName(each.title);
        for (int j = 0; j < each.values.size(); ++j) {
            // The legend shows the values.
            const QString text = each.labels.value(j) + QStringLiteral(" ") + locale.toString(each.values[j], 'f', 0);
            QPieSlice *slice = pie->append(text, each.values[j]);
            slice->setColor(paletteColour(j));
        }
        pie->setPieSize(0.8 / qMax(1, count) + 0.1);
        pie->setHorizontalPosition((i + 0.5) / count);
        chart()->addSeries(pie);
    }
    chart()->legend()->setVisible(true);
}
