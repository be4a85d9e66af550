/*
 * Measures text in pixels on one small shared image and converts the results to millimetres. Plain
 * extents come from font metrics, and rich text is laid out in a QTextDocument on the same image.
 * The cut functions first break the text into lines, then firstLineOfRest picks the line where the
 * rest begins, and that line's top and start give the height and position of the cut.
 */
#include "TextMeasure.h"

#include "ReportUnits.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

namespace ReportEngine {

namespace {

constexpr double measureDpi = 600.0;
using ReportUnits::mmPerInch;

// The image only lends its resolution to fonts and layouts; nothing is painted on it. It is
// created on first use and then shared by the measurements here.
QImage &device()
{
    static QImage image = [] {
        QImage created(4, 4, QImage::Format_ARGB32_Premultiplied);
        // Qt takes the resolution as whole dots per metre, so 600 dpi is rounded to 23622.
        const int dotsPerMeter = int(measureDpi / mmPerInch * 1000.0 + 0.5);
        created.setDotsPerMeterX(dotsPerMeter);
        created.setDotsPerMeterY(dotsPerMeter);
        return created;
    }();
    return image;
}

double toMm(double pixels)
{
    return pixels * mmPerInch / measureDpi;
}

double toPixels(double mm)
{
    return mm * measureDpi / mmPerInch;
}

// One laid-out line: its top and bottom in pixels and the position of its first character.
struct Line
{
    double top;
    double bottom;
    int start;
};

// The lines the painter's word wrap makes of a plain text, paragraph by paragraph.
QList<Line> plainLines(const QFont &font, const QString &text, double widthPixels, bool wordWrap)
{
    QList<Line> lines;
    double y = 0.0;
    int paragraphStart = 0;
    // QTextLayout handles one paragraph at a time, so the text is split at line feeds while y runs
    // on from one paragraph to the next. An empty paragraph still takes up one line.
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font, &device());
        QTextOption option;
        option.setWrapMode(wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Setting the width is what fills the line with text, so its height and start can be
            // read only afterwards.
            line.setLineWidth(widthPixels);
            lines.append({y, y + line.height(), paragraphStart + line.textStart()});
            y += line.height();
        }
        layout.endLayout();
        // The extra one steps over the line feed that split removed: in "ab\ncd" the second
        // paragraph starts at 3.
        paragraphStart += int(paragraph.size()) + 1;
    }
    return lines;
}

QList<Line> documentLines(const QTextDocument &document)
{
    QList<Line> lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        // Line positions are relative to their block, so the block's top and its position are
        // added to get coordinates and character positions in the whole document.
        const double blockTop = document.documentLayout()->blockBoundingRect(block).top();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = blockTop + line.y();
            lines.append({top, top + line.height(), block.position() + line.textStart()});
        }
    }
    return lines;
}

// The index of the first line that goes to the rest: after the last whole line within room.
qsizetype firstLineOfRest(const QList<Line> &lines, double roomPixels, bool firstLineAnyway)
{
    // With bottoms at 100, 200 and 300, a room of 250 gives 2; a room of 50 gives 0, or 1 with
    // firstLineAnyway. When everything fits, the result equals the number of lines. The small
    // tolerance keeps rounding in the unit conversion from pushing out a line that fits exactly.
    qsizetype next = 0;
    while (next < lines.size() && lines.at(next).bottom <= roomPixels + 1e-6)
        ++next;
    return next == 0 && firstLineAnyway && !lines.isEmpty() ? 1 : next;
}

QString fragmentHtml(QTextDocument &document, int from, int to)
{
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    // KeepAnchor leaves the selection's start at from, so the fragment covers the characters
    // between the two positions with their formatting.
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return QTextDocumentFragment(cursor).toHtml();
}

} // namespace

namespace TextMeasure {

double lineHeight(const FontSpec &font)
{
    return toMm(QFontMetricsF(font.toFont(), &device()).height());
}

double textWidth(const FontSpec &font, const QString &text)
{
    return toMm(QFontMetricsF(font.toFont(), &device()).horizontalAdvance(text));
}

double textHeight(const FontSpec &font, const QString &text, double width, bool wordWrap)
{
    const QFontMetricsF metrics(font.toFont(), &device());
    // An empty text still takes the height of one line.
    if (text.isEmpty())
        return toMm(metrics.height());
    const int flags = wordWrap ? int(Qt::TextWordWrap) : 0;
    // The rectangle is made so tall that only its width limits the layout. Line feeds break lines
    // in both modes, because the single-line flag is not set.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, toPixels(width), 1e7), flags, text);
    return toMm(bounds.height());
}

double richTextHeight(const QString &html, const FontSpec &font, double width)
{
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&device());
    document.setDefaultFont(font.toFont());
    // The default document margin would otherwise be added to the measured height.
    document.setDocumentMargin(0);
    document.setHtml(html);
    document.setTextWidth(toPixels(width));
    return toMm(document.size().height());
}

TextCut cutText(const FontSpec &font, const QString &text, double width, bool wordWrap, double room,
                bool firstLineAnyway)
{
    const QList<Line> lines = plainLines(font.toFont(), text, toPixels(width), wordWrap);
    const qsizetype next = firstLineOfRest(lines, toPixels(room), firstLineAnyway);
    if (next >= lines.size())
        return {lines.isEmpty() ? 0.0 : toMm(lines.last().bottom), int(text.size())};
    // Plain lines are stacked without gaps, so the top of the first line of the rest is also the
    // bottom of the last line kept. Three lines of 10 mm in a room of 25 mm give height 20 and the
    // start of the third line; when nothing fits, both values are 0.
    return {toMm(lines.at(next).top), lines.at(next).start};
}

RichTextCut cutRichText(const QString &html, const FontSpec &font, double width, double room, bool firstLineAnyway)
{
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&device());
    document.setDefaultFont(font.toFont());
    document.setDocumentMargin(0);
    document.setHtml(html);
    document.setTextWidth(toPixels(width));
    const QList<Line> lines = documentLines(document);
    const qsizetype next = firstLineOfRest(lines, toPixels(room), firstLineAnyway);
    RichTextCut result;
    // A single line taller than the room is not cut even with firstLineAnyway: next is then 1,
    // which equals the number of lines, and no rest remains.
    if (next == 0 || next >= lines.size())
        return result;
    const int position = lines.at(next).start;
    // The character count includes the final paragraph separator, so "abc" counts 4 and its last
    // cursor position is 3.
    const int end = document.characterCount() - 1;
    // The plain text has one character for each document position, with block separators as line
    // feeds, so the same position cuts both forms. Trimming removes the line feed left at the cut.
    const QString plain = document.toPlainText();
    result.cut = true;
    result.height = toMm(lines.at(next).top);
    result.firstHtml = fragmentHtml(document, 0, position);
    result.restHtml = fragmentHtml(document, position, end);
    result.firstText = plain.left(position).trimmed();
    result.restText = plain.mid(position).trimmed();
    return result;
}

} // namespace TextMeasure

} // namespace ReportEngine
