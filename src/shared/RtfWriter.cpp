/*
 * Writes RTF from RtfReader's paragraphs and runs, or from plain text. For a document, Tables
 * first collects the fonts and colours in use, and the runs are then written with indexes into
 * those tables, so both steps must work on the same paragraphs. Everything outside ASCII is
 * escaped on the way out, font names included.
 */
#include "RtfWriter.h"

#include <QStringList>

namespace RtfWriter {

namespace {

void appendEscaped(QString &out, QChar c)
{
    switch (c.unicode()) {
    case '\\':
    case '{':
    case '}':
        out += QLatin1Char('\\');
        out += c;
        return;
    case '\t':
        // The blank ends the control word; without it a following letter would be read as part of
        // the word.
        out += QLatin1String("\\tab ");
        return;
    default:
        break;
    }
    if (c.unicode() < 0x80) {
        out += c;
        return;
    }
    // RTF numbers \u as a signed 16-bit value.
    out += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
}

QString escaped(const QString &text)
{
    QString out;
    for (QChar c : text)
        appendEscaped(out, c);
    return out;
}

const char *alignmentWord(RtfReader::Alignment alignment)
{
    switch (alignment) {
    case RtfReader::Alignment::Right:
        return "\\qr";
    case RtfReader::Alignment::Center:
        return "\\qc";
    case RtfReader::Alignment::Justify:
        return "\\qj";
    case RtfReader::Alignment::Left:
        break;
    }
    return "\\ql";
}

// The fonts and colours a document uses, in the order first met.
struct Tables
{
    QStringList fonts;
    QList<int> colours;

    explicit Tables(const QList<RtfReader::Paragraph> &paragraphs)
    {
        for (const RtfReader::Paragraph &paragraph : paragraphs)
            for (const RtfReader::Run &run : paragraph.runs) {
                // An empty name stands for the default font. runStart makes the same substitution,
                // and without it here indexOf would find no entry and write -1.
                const QString font = run.format.font.isEmpty() ? DefaultFont : run.format.font;
                if (!fonts.contains(font))
                    fonts << font;
                if (run.format.colour >= 0 && !colours.contains(run.format.colour))
                    colours << run.format.colour;
            }
        // Even an empty document needs font 0, because the header's \deff0 refers to it.
        if (fonts.isEmpty())
            fonts << DefaultFont;
    }

    QString header() const
    {
        QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
        for (qsizetype i = 0; i < fonts.size(); ++i)
            out += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(escaped(fonts.at(i)));
        out += QLatin1Char('}');
        if (!colours.isEmpty()) {
            // The lone semicolon is entry 0, the automatic colour, so the collected colours count
            // from 1 and runStart adds 1 to their index.
            out += QStringLiteral("{\\colortbl ;");
            for (int colour : colours)
                out += QStringLiteral("\\red%1\\green%2\\blue%3;")
                           .arg((colour >> 16) & 0xff)
                           .arg((colour >> 8) & 0xff)
                           .arg(colour & 0xff);
            out += QLatin1Char('}');
        }
        return out + QLatin1Char('\n');
    }

    QString runStart(const RtfReader::CharFormat &format) const
    {
        const QString font = format.font.isEmpty() ? DefaultFont : format.font;
        // \fs counts half-points: 12 points are written as \fs24.
        QString out = QStringLiteral("{\\f%1\\fs%2").arg(fonts.indexOf(font)).arg(format.points * 2);
        if (format.colour >= 0)
            out += QStringLiteral("\\cf%1").arg(colours.indexOf(format.colour) + 1);
        if (format.bold)
            out += QLatin1String("\\b");
        if (format.italic)
            out += QLatin1String("\\i");
        if (format.underline)
            out += QLatin1String("\\ul");
        if (format.strikeOut)
            out += QLatin1String("\\strike");
        // This blank belongs to the last control word, so a run's own leading blank is kept.
        return out + QLatin1Char(' ');
    }

    static inline const QString DefaultFont = QStringLiteral("MS Sans Serif");
};

QString paragraphStart(const RtfReader::ParagraphFormat &format)
{
    // \pard clears what the previous paragraph set, which is why zero indents can be left out.
    // Points become twips: 36 gives 720.
    QString out = QStringLiteral("\\pard");
    if (format.leftIndent)
        out += QStringLiteral("\\li%1").arg(format.leftIndent * 20);
    if (format.rightIndent)
        out += QStringLiteral("\\ri%1").arg(format.rightIndent * 20);
    if (format.firstIndent)
        out += QStringLiteral("\\fi%1").arg(format.firstIndent * 20);
    out += QLatin1String(alignmentWord(format.alignment));
    // Readers that do not know \pn skip this group because of its \*. Its closing brace ends the
    // control words, so no blank is needed.
    if (format.bullet)
        return out + QLatin1String("{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}");
    return out + QLatin1Char(' ');
}

} // namespace

QString fromDocument(const QList<RtfReader::Paragraph> &paragraphs)
{
    const Tables tables(paragraphs);
    QString out = tables.header();
    for (const RtfReader::Paragraph &paragraph : paragraphs) {
        out += paragraphStart(paragraph.format);
        for (const RtfReader::Run &run : paragraph.runs) {
            QString text = run.text;
            // Pairs are replaced first; otherwise "\r\n" would end up as two breaks.
            text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            const bool endsParagraph = text.endsWith(QLatin1Char('\n'));
            if (endsParagraph)
                text.chop(1);
            // Each run is a group of its own, so its attributes end with it. The text is escaped
            // before \line is put in, or the backslash of \line would be escaped too.
            out += tables.runStart(run.format);
            // A line break inside a paragraph.
            out += escaped(text).replace(QLatin1String("\n"), QLatin1String("\\line "));
            // The paragraph mark takes the format of the run it ends.
            out += endsParagraph ? QLatin1String("\\par}\n") : QLatin1String("}");
        }
        // A paragraph without runs, or whose last run has no closing break, still needs its mark,
        // or the next one would join it.
        if (paragraph.runs.isEmpty() || !paragraph.runs.last().text.endsWith(QLatin1Char('\n')))
            out += QLatin1String("\\par\n");
    }
    return out + QLatin1Char('}');
}

QString fromPlainText(const QString &text)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The whole text is set in font 0 at 8 points (\fs16).
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\\f0\\fs16 ");
    for (QChar c : std::as_const(normalised)) {
        if (c == QLatin1Char('\n'))
            out += QLatin1String("\\par\n");
        else
            appendEscaped(out, c);
    }
    // The last line gets a mark even without a break, so empty text still makes one paragraph.
    out += QLatin1String("\\par\n}");
    return out;
}

} // namespace RtfWriter
