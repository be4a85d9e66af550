/*
 * Converts between lists of RtfReader paragraphs and a QTextDocument. fill() empties the document
 * and rebuilds it block by block; model() walks the blocks and their fragments and returns
 * paragraphs. Both keep one convention: a paragraph's text ends in '\n', which the document shows
 * as the end of a block, so fill() drops it and model() puts it back. The format of that mark
 * travels as the block's character format.
 */
#include "RichTextDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace Toolkit::RichTextDocument {

namespace {

// One table serves both directions, so an alignment added here is known to blockFormat() and
// paragraphFormatOf() alike.
struct AlignmentPair
{
    RtfReader::Alignment rtf;
    Qt::Alignment qt;
};

const AlignmentPair alignments[] = {
    {RtfReader::Alignment::Left, Qt::AlignLeft},
    {RtfReader::Alignment::Right, Qt::AlignRight},
    {RtfReader::Alignment::Center, Qt::AlignHCenter},
    {RtfReader::Alignment::Justify, Qt::AlignJustify},
};

QTextCharFormat charFormat(const RtfReader::CharFormat &format)
{
    QTextCharFormat out;
    if (!format.font.isEmpty())
        out.setFontFamilies({format.font});
    out.setFontPointSize(format.points);
    // A negative colour means that none was given, and the foreground stays unset.
    if (format.colour >= 0)
        out.setForeground(QColor::fromRgb(QRgb(format.colour)));
    out.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    out.setFontItalic(format.italic);
    out.setFontUnderline(format.underline);
    out.setFontStrikeOut(format.strikeOut);
    return out;
}

QTextBlockFormat blockFormat(const RtfReader::ParagraphFormat &format)
{
    QTextBlockFormat out;
    out.setLeftMargin(format.leftIndent);
    out.setRightMargin(format.rightIndent);
    out.setTextIndent(format.firstIndent);
    for (const AlignmentPair &pair : alignments)
        if (pair.rtf == format.alignment)
            out.setAlignment(pair.qt);
    return out;
}

RtfReader::CharFormat charFormatOf(const QTextCharFormat &format, const QFont &documentFont)
{
    RtfReader::CharFormat out;
    const QStringList families = format.fontFamilies().toStringList();
    out.font = families.isEmpty() ? QString() : families.first();
    const qreal points = format.fontPointSize();
    // fontPointSize() is 0 when the format sets no size; the document's default font then supplies
    // it.
    out.points = points > 0 ? qRound(points) : documentFont.pointSize();
    // rgb() has alpha in its top byte, which would make the int negative and read as no colour in
    // charFormat(). The mask turns opaque red, 0xffff0000, into 0xff0000.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        out.colour = int(format.foreground().color().rgb() & 0xffffff);
    out.bold = format.fontWeight() >= QFont::Bold;
    out.italic = format.fontItalic();
    out.underline = format.fontUnderline();
    out.strikeOut = format.fontStrikeOut();
    return out;
}

RtfReader::ParagraphFormat paragraphFormatOf(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    RtfReader::ParagraphFormat out;
    out.leftIndent = qRound(format.leftMargin());
    out.rightIndent = qRound(format.rightMargin());
    out.firstIndent = qRound(format.textIndent());
    for (const AlignmentPair &pair : alignments)
        if (format.alignment() & pair.qt & Qt::AlignHorizontal_Mask)
            out.alignment = pair.rtf;
    // A list of whatever style counts as a bullet; fill() gives it back as a disc.
    out.bullet = block.textList() != nullptr;
    return out;
}

} // namespace

void fill(QTextDocument &document, const QList<RtfReader::Paragraph> &paragraphs)
{
    document.clear();
    QTextCursor cursor(&document);
    bool first = true;
    for (const RtfReader::Paragraph &paragraph : paragraphs) {
        const QTextBlockFormat block = blockFormat(paragraph.format);
        // The paragraph mark keeps the format of the run it ends.
        const QTextCharFormat mark =
            charFormat(paragraph.runs.isEmpty() ? RtfReader::CharFormat() : paragraph.runs.last().format);
        // clear() leaves one empty block, which the first paragraph takes over; inserting a block
        // for it would leave a blank line on top.
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(mark);
        } else {
            cursor.insertBlock(block, mark);
        }
        first = false;
        if (paragraph.format.bullet) {
            QTextListFormat list;
            list.setStyle(QTextListFormat::ListDisc);
            list.setIndent(0);
            cursor.createList(list);
        }
        for (const RtfReader::Run &run : paragraph.runs) {
            QString text = run.text;
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            if (text.isEmpty())
                continue;
            // insertText() would start a new block at each '\n' left here. "one\ntwo\n" has lost
            // its end mark above and goes in as one block with a LineSeparator between the words.
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            cursor.insertText(text, charFormat(run.format));
        }
    }
}

QList<RtfReader::Paragraph> model(const QTextDocument &document)
{
    QList<RtfReader::Paragraph> paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        RtfReader::Paragraph paragraph;
        paragraph.format = paragraphFormatOf(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString text = fragment.text();
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            paragraph.runs.append({text, charFormatOf(fragment.charFormat(), document.defaultFont())});
        }
        const RtfReader::CharFormat mark = charFormatOf(block.charFormat(), document.defaultFont());
        // The mark joins the last run only if their formats match. Bold "Hi" before a plain mark
        // gives two runs, bold "Hi" and plain "\n"; an empty block gives the single run "\n".
        if (paragraph.runs.isEmpty() || paragraph.runs.last().format != mark)
            paragraph.runs.append({QString(), mark});
        paragraph.runs.last().text += QLatin1Char('\n');
        paragraphs.append(paragraph);
    }
    return paragraphs;
}

} // namespace Toolkit::RichTextDocument
