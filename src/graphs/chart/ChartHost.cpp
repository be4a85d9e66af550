/*
 * Turns the plotted series of a run into Qt Charts series and adds paging, dragging and a layout
 * for several pies. draw() clears the chart and calls one of three draw methods: bars and lines
 * end in addAxes(), which records the categories, and pies end in layOutPies(). Paging only
 * narrows the range of the category axis. draw() returns to page 0 with the full range showing, so
 * setPaging() has to come after it. Paging, label angle, start angle and 3D state outlive a
 * redraw.
 */
#include "ChartHost.h"

#include <QMouseEvent>

#include "graphs/run/GraphChoices.h"

#include <QAreaSeries>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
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
// Matched by exact text in axisLabelFormat(); a value format not listed here gets whole numbers.
const ValueFormat valueFormats[] = {
    {"#,##0", "%.0f"},
    {"$#,##0.##", "$%.2f"},
};

} // namespace

ChartHost::ChartHost(int chartKind, QWidget *parent)
    : QChartView(parent)
    , m_kind(chartKind)
    , m_threeD(chartKind == GraphChoices::Pie) // the pie starts in 3D
{
    setRenderHint(QPainter::Antialiasing);
    chart()->setBackgroundBrush(Qt::white);
    // Axis numbers then follow the chart's locale, which draw() sets from the default locale each
    // time.
    chart()->setLocalizeNumbers(true);
}

// The index wraps at the palette's 16 entries, so index 16 takes the first colour again.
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
    // The titles are child items of the chart and not part of any series, so removeAllSeries()
    // would leave them on screen.
    qDeleteAll(m_pieTitleItems);
    m_pieTitleItems.clear();
    m_pieTitles.clear();
    m_categories.clear();
    m_page = 0;
    chart()->removeAllSeries();
    // removeAxis() gives ownership back to the caller, hence the delete. axes() returns a list of
    // its own, so removing axes inside the loop does not disturb it.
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
    // The title is already set, so a run without series shows an empty chart with its title. The
    // bar and line methods read the first series and depend on this check.
    if (plot.series.isEmpty())
        return;
    switch (m_kind) {
    case GraphChoices::Bar:
        drawBars(plot);
        break;
    case GraphChoices::Pie:
        drawPies(plot);
        break;
    // Line and area charts share this path; drawLines() tells them apart by m_kind.
    default:
        drawLines(plot);
        break;
    }
}

// Call it once the series are in the chart, as it attaches the axes to those it finds there.
void ChartHost::addAxes(const QStringList &categories, const ChartPlot &plot)
{
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsAngle(m_labelAngle);
    m_categories = categories;
    auto *y = new QValueAxis;
    y->setLabelFormat(axisLabelFormat(plot.format));
    chart()->addAxis(x, Qt::AlignBottom);
    chart()->addAxis(y, Qt::AlignLeft);
    // An axis must belong to the chart before a series can be attached to it, so this follows
    // addAxis().
    for (QAbstractSeries *each : chart()->series()) {
        each->attachAxis(x);
        each->attachAxis(y);
    }
    // Rounds the limits to tidy numbers; it comes last because the attached series give the axis
    // its range.
    y->applyNiceNumbers();
}

void ChartHost::setPaging(const ChartFitting::Paging &paging)
{
    m_paging = paging;
    // Before showPage(), which picks the end of a page from the axis's categories, padding
    // included.
    padLastPage();
    showPage(0);
}

// A last page scaled like the others keeps their number of slots: the axis gets empty
// categories after the real ones (distinct, as the axis needs, and shown as nothing).
void ChartHost::padLastPage()
{
    const auto axes = chart()->axes(Qt::Horizontal);
    auto *x = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
    if (!x)
        return;
    const qsizetype perPage = m_paging.pointsPerPage;
    const qsizetype shown = m_categories.size();
    qsizetype wanted = shown;
    // With 25 categories at 10 per page, 5 are left over and the axis is filled to (2 + 1) * 10 =
    // 30. With 20 nothing is left over and no padding is added.
    if (perPage > 0 && m_paging.scaleLastPage && shown % perPage != 0)
        wanted = (shown / perPage + 1) * perPage;
    // Starts from the real categories and not from the axis, so repeated calls do not pile up
    // padding and an earlier padding goes when it is no longer wanted.
    QStringList categories = m_categories;
    for (qsizetype i = shown; i < wanted; ++i)
        categories << QString(int(i - shown + 1), QChar(0x200B));
    if (x->categories() != categories) {
        x->clear();
        x->append(categories);
    }
}

// Rounds up: 25 categories at 10 per page give (25 + 9) / 10 = 3. Padding is not counted and adds
// no page. The result is at least 1, which the bounds in showPage() need.
int ChartHost::pageCount() const
{
    if (m_paging.pointsPerPage <= 0 || m_categories.isEmpty())
        return 1;
    return int((m_categories.size() + m_paging.pointsPerPage - 1) / m_paging.pointsPerPage);
}

void ChartHost::showPage(int page)
{
    m_page = qBound(0, page, pageCount() - 1);
    const auto axes = chart()->axes(Qt::Horizontal);
    auto *x = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
    if (!x || m_categories.isEmpty())
        return;
    if (m_paging.pointsPerPage <= 0) {
        x->setRange(m_categories.first(), m_categories.last());
        return;
    }
    const QStringList categories = x->categories(); // the real ones and any padding
    const qsizetype first = qsizetype(m_page) * m_paging.pointsPerPage;
    // Page 2 of 25 categories at 10 per page runs from index 20 to 29 when padded, or to 24 when
    // not; qMin keeps the index inside the list.
    const qsizetype last = qMin(categories.size(), first + m_paging.pointsPerPage) - 1;
    x->setRange(categories.at(first), categories.at(last));
}

void ChartHost::setLabelAngle(int degrees)
{
    // Kept as well as applied, because addAxes() makes a new axis on each draw and gives it this
    // angle.
    m_labelAngle = degrees;
    for (QAbstractAxis *axis : chart()->axes(Qt::Horizontal))
        axis->setLabelsAngle(degrees);
}

void ChartHost::setThreeD(bool on)
{
    m_threeD = on;
    layOutPies();
}

void ChartHost::rotatePies(int degrees)
{
    // The second modulo keeps the angle within 0 to 359 for turns to the left too: from 10 by -30
    // gives -20, which becomes 340.
    m_startAngle = ((m_startAngle + degrees) % 360 + 360) % 360;
    for (QAbstractSeries *series : chart()->series())
        if (auto *pie = qobject_cast<QPieSeries *>(series)) {
            pie->setPieStartAngle(m_startAngle);
            // The end stays 360 degrees past the start, so the pie remains a full circle.
            pie->setPieEndAngle(m_startAngle + 360);
        }
}

void ChartHost::mousePressEvent(QMouseEvent *event)
{
    // With a drag mode chosen, the left button starts a drag and the base class does not see the
    // press.
    if (m_drag != Drag::None && event->button() == Qt::LeftButton) {
        m_dragFrom = event->position().toPoint();
        m_dragging = true;
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void ChartHost::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QChartView::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const QPoint by = at - m_dragFrom;
    // Each step is measured from the last position, not from the press, so no distance is counted
    // twice.
    m_dragFrom = at;
    // scroll() moves the view, and its y grows upwards while the mouse's grows downwards. Hence x
    // is negated and y is not, and the plot follows the pointer.
    if (m_drag == Drag::Move)
        chart()->scroll(-by.x(), by.y());
    else if (m_drag == Drag::Rotate)
        rotatePies(by.x());
    event->accept();
}

void ChartHost::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void ChartHost::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    // After the base class, which fits the chart to the new size that the pie positions depend on.
    layOutPies();
}

// Can be repeated at will, since it drops the old titles first. A single pie keeps Qt's own place
// and gets no title item. With more than nine pies, those from the tenth on are neither placed nor
// titled.
void ChartHost::layOutPies()
{
    qDeleteAll(m_pieTitleItems);
    m_pieTitleItems.clear();
    m_pieTitles.clear();
    QList<QPieSeries *> pies;
    for (QAbstractSeries *series : chart()->series())
        if (auto *pie = qobject_cast<QPieSeries *>(series))
            pies << pie;
    if (pies.size() < 2)
        return;
    const QSize area = size();
    const QFontMetrics metrics(font());
    const int count = int(qMin<qsizetype>(pies.size(), ChartFitting::MaximumPies));
    for (int i = 0; i < count; ++i) {
        QPieSeries *pie = pies[i];
        const ChartFitting::PiePlace place =
            ChartFitting::pieLayout(i, count, area, m_threeD, metrics.horizontalAdvance(pie->name()));
        // Qt Charts places a pie by its centre and size relative to the plot area.
        const QRectF plot = chart()->plotArea().isEmpty() ? QRectF(QPointF(0, 0), QSizeF(area)) : chart()->plotArea();
        const QPointF centre = QRectF(place.rect).center();
        // Positions are fractions of the plot area: a centre at x = 300 in a plot that starts at
        // 100 and is 400 wide gives 0.5. The bounds keep a pie that falls outside the plot within
        // the 0 to 1 Qt accepts.
        pie->setHorizontalPosition(qBound(0.0, (centre.x() - plot.left()) / plot.width(), 1.0));
        pie->setVerticalPosition(qBound(0.0, (centre.y() - plot.top()) / plot.height(), 1.0));
        pie->setPieSize(qBound(0.0, qMin(place.rect.width(), place.rect.height()) / qMin(plot.width(), plot.height()), 1.0));
        m_pieTitles << PieTitle{pie->name(), place.title};
        auto *title = new QGraphicsSimpleTextItem(pie->name(), chart());
        title->setBrush(Qt::blue);
        // The layout is in pixels of the view, while the item is a child of the chart, so the
        // point goes through the scene into the chart's coordinates.
        title->setPos(chart()->mapFromScene(mapToScene(place.title)));
        m_pieTitleItems << title;
    }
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
            // Values 5, 7 and 9 become the sets (5, 0, 0), (0, 7, 0) and (0, 0, 9). Stacked, each
            // category shows its one value at full width, where sets side by side would each
            // reserve a slot.
            for (int j = 0; j < only.values.size(); ++j)
                *set << (i == j ? only.values[i] : 0.0);
            set->setColor(paletteColour(i));
            bars->append(set);
        }
        chart()->addSeries(bars);
        // The sets are named after the categories, which the x-axis already shows.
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
        // The x value is the point's index, because a category axis centres category i on i.
        for (int x = 0; x < each.values.size(); ++x)
            line->append(x, each.values[x]);
        QAbstractSeries *added = line;
        if (m_kind == GraphChoices::Area) {
            // The area takes the line as its upper edge, and only the area is added to the chart.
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
    // A series gets its legend marker when it is added to the chart, so this has to follow the
    // loop.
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
            // Coloured by position within the pie, so slices at the same position match across
            // several pies.
            slice->setColor(paletteColour(j));
        }
        // A new series starts at Qt's default angle, so the turn made by rotatePies() is applied
        // again here.
        pie->setPieStartAngle(m_startAngle);
        pie->setPieEndAngle(m_startAngle + 360);
        chart()->addSeries(pie);
    }
    chart()->legend()->setVisible(true);
    // Comes last, as it collects the pies from the chart.
    layOutPies();
}
