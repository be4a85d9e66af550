/*
 * Turns rendered pages into one RTF document that is built in memory and written in one go.
 * Starting a job opens the output and takes the margins from the places of the draw commands; each
 * page then adds its rows to the body as paragraphs, and ending the job writes the header, the
 * font table and the body. RTF wants the font table ahead of the body, yet fonts are collected
 * while the runs are built, so nothing can be written before the end.
 */
#include "RtfDevice.h"

#include "ReportUnits.h"
#include "RichText.h"

#include <QBuffer>
#include <QIODevice>
#include <algorithm>
#include <cmath>

namespace ReportEngine {

namespace {

// RTF measures in twips, 1440 to the inch, so 10 mm gives 567 at 25.4 mm to the inch.
int twips(double mm)
{
    return int(std::lround(mm * 1440.0 / ReportUnits::mmPerInch));
}

QByteArray number(int value)
{
    return QByteArray::number(value);
}

struct Row
{
    double top = 0.0;
    double bottom = 0.0;
    QList<const DrawCommand *> items;
};

// Texts and pictures grouped into rows by their top edge, rows top to bottom, items left to right.
QList<Row> rowsOf(const RenderedPage &page)
{
    QList<const DrawCommand *> items;
    for (const DrawCommand &command : page.commands) {
        // Other kinds of command are left out of the document, and so are images without pixels.
        if (command.kind == DrawKind::Text || command.kind == DrawKind::RichText || command.kind == DrawKind::CheckBox
            || (command.kind == DrawKind::Image && !command.image.isNull()))
            items << &command;
    }
    std::stable_sort(items.begin(), items.end(), [](const DrawCommand *a, const DrawCommand *b) {
        if (std::fabs(a->rect.top() - b->rect.top()) > 0.5)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QList<Row> rows;
    for (const DrawCommand *item : items) {
        // A row keeps the top of its first item, and later items are measured against that: after
        // a first top of 10.0, an item at 10.4 joins the row and one at 10.8 starts a new one.
        if (rows.isEmpty() || std::fabs(item->rect.top() - rows.last().top) > 0.5)
            rows.append(Row{item->rect.top(), item->rect.bottom(), {}});
        rows.last().items << item;
        // The tallest item sets the bottom, from which the gap to the next row is measured.
        rows.last().bottom = std::max(rows.last().bottom, item->rect.bottom());
    }
    return rows;
}

// The picture's own size goes in as pixels and the size it is shown at as twips, so it fills the
// command's rectangle whatever its resolution. The PNG bytes are written as hex digits because RTF
// is a text format.
QByteArray pictureOf(const QImage &image, const QRectF &rect)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "{\\pict\\pngblip\\picw" + number(image.width()) + "\\pich" + number(image.height()) + "\\picwgoal"
        + number(twips(rect.width())) + "\\pichgoal" + number(twips(rect.height())) + "\n" + png.toHex() + "}";
}

} // namespace

bool RtfDevice::startJob(const RenderedReport &report, const DeviceTarget &target)
{
    m_out = openOutput(target);
    m_body.clear();
    // Font 0 must be the first entry, as the header's \deff0 makes it the default font.
    m_fonts = {QStringLiteral("Arial")};
    m_firstPage = true;
    m_pageSize = report.pageSize;
    // The page margins are the smallest left and top of anything printed.
    m_leftMargin = m_pageSize.width();
    m_topMargin = m_pageSize.height();
    for (const RenderedPage &page : report.pages) {
        for (const DrawCommand &command : page.commands) {
            m_leftMargin = std::min(m_leftMargin, command.rect.left());
            m_topMargin = std::min(m_topMargin, command.rect.top());
        }
    }
    // With no pages, or nothing placed left of the page's right edge, there is nothing to measure
    // and both margins become 10 mm.
    if (report.pages.isEmpty() || m_leftMargin >= m_pageSize.width())
        m_leftMargin = m_topMargin = 10.0;
    return true;
}

// The position in m_fonts is the number that \f uses. Families are added at the end, so numbers
// already written to the body stay valid.
int RtfDevice::fontIndex(const QString &family)
{
    int index = int(m_fonts.indexOf(family));
    if (index < 0) {
        m_fonts << family;
        index = int(m_fonts.size()) - 1;
    }
    return index;
}

QByteArray RtfDevice::runText(const DrawCommand &command)
{
    if (command.kind == DrawKind::Image)
        return pictureOf(command.image, command.rect);
    // The braces keep font and style within this run. \fs counts half points, so 9.5 pt becomes
    // \fs19.
    QByteArray run = "{\\f" + number(fontIndex(command.font.plainFamily())) + "\\fs" + number(int(std::lround(command.font.pointSize * 2)));
    if (command.font.bold)
        run += "\\b";
    if (command.font.italic)
        run += "\\i";
    if (command.font.underline)
        run += "\\ul";
    // The space ends the last control word and is not printed; without it, letters of the text
    // would be read as part of that word.
    run += ' ';
    const QString text = command.kind == DrawKind::CheckBox ? (command.checked ? QStringLiteral("[X]") : QStringLiteral("[ ]"))
                                                            : command.text;
    run += rtfEscape(text);
    run += '}';
    return run;
}

void RtfDevice::receivePage(const RenderedPage &page)
{
    // The break goes before each page but the first, so the document does not end with an empty
    // page.
    if (!m_firstPage)
        m_body += "\\page\n";
    m_firstPage = false;
    double previousBottom = m_topMargin;
    for (const Row &row : rowsOf(page)) {
        // \pard drops the tab stops of the paragraph before, which would otherwise carry over into
        // this row.
        QByteArray paragraph = "\\pard\\plain";
        // Rows that overlap give a negative gap, which counts as none.
        const int spaceBefore = std::max(0, twips(row.top - previousBottom));
        if (spaceBefore > 0)
            paragraph += "\\sb" + number(spaceBefore);
        QByteArray content;
        bool first = true;
        for (const DrawCommand *item : row.items) {
            const double left = item->rect.left() - m_leftMargin;
            QByteArray stop;
            // The stop's kind follows the alignment: a right-aligned text ends at its right edge,
            // a centred one sits around its middle. A left-aligned text that comes first within
            // 0.5 mm of the margin needs no stop.
            if (item->alignment == TextAlignment::Right)
                stop = "\\tqr\\tx" + number(twips(left + item->rect.width()));
            else if (item->alignment == TextAlignment::Centre)
                stop = "\\tqc\\tx" + number(twips(left + item->rect.width() / 2));
            else if (left > 0.5 || !first)
                stop = "\\tx" + number(twips(std::max(0.0, left)));
            // Stops are paragraph properties and must precede the content, so the two are gathered
            // apart, with one tab character for each stop.
            if (!stop.isEmpty()) {
                paragraph += stop;
                content += "\\tab ";
            }
            content += runText(*item);
            first = false;
        }
        m_body += paragraph + ' ' + content + "\\par\n";
        previousBottom = row.bottom;
    }
}

void RtfDevice::endJob()
{
    QByteArray document = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i)
        document += "{\\f" + number(i) + "\\fswiss " + rtfEscape(m_fonts.at(i)) + ";}";
    // Just the left and top margins are measured; right and bottom repeat them.
    document += "}\n\\paperw" + number(twips(m_pageSize.width())) + "\\paperh" + number(twips(m_pageSize.height()))
        + "\\margl" + number(twips(m_leftMargin)) + "\\margr" + number(twips(m_leftMargin)) + "\\margt"
        + number(twips(m_topMargin)) + "\\margb" + number(twips(m_topMargin)) + "\n";
    document += m_body;
    document += "}\n";
    m_out->write(document);
    m_out = nullptr;
    closeOutput();
}

} // namespace ReportEngine
