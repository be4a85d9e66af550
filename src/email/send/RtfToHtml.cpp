/*
 * Converts RTF text to a sequence of HTML paragraphs, without an html or body element around them.
 * The reader splits the text into paragraphs and runs; a paragraph with text becomes a P element,
 * and each non-empty run in it a FONT element with its style tags around the escaped text. Two
 * small caches, living for one conversion, keep opening tags for formats that come again. The
 * output grows by appending to one string, and a paragraph that added no text is cut off again.
 */
#include "RtfToHtml.h"

#include "shared/RtfReader.h"

namespace {

const QString TwoSpaces = QStringLiteral("  ");

// One pass over the run: the HTML specials, tabs as eight spaces, each line break (CR, LF or
// CRLF) as "<BR>".
void appendEscaped(QString &html, const QString &text)
{
    // HTML folds repeated spaces into one, so a run of exactly two keeps its width through the
    // non-breaking one.
    if (text == TwoSpaces) {
        html += QLatin1String("&nbsp; ");
        return;
    }
    const QStringView view(text);
    qsizetype plain = 0; // start of the characters not yet appended
    for (qsizetype i = 0; i < view.size(); ++i) {
        QLatin1String replacement;
        switch (view.at(i).unicode()) {
        case '&':
            replacement = QLatin1String("&amp;");
            break;
        case '<':
            replacement = QLatin1String("&lt;");
            break;
        case '>':
            replacement = QLatin1String("&gt;");
            break;
        case '"':
            replacement = QLatin1String("&quot;");
            break;
        case '\t':
            replacement = QLatin1String("        ");
            break;
        case '\r':
        case '\n':
            replacement = QLatin1String("<BR>");
            break;
        default:
            // This continues the loop, not just the switch: the character joins the pending
            // stretch, which is appended in one piece before the next replacement or at the end.
            continue;
        }
        html += view.mid(plain, i - plain);
        html += replacement;
        // The LF of a CRLF is skipped here, before plain is set past it, so the pair gives one
        // "<BR>" and the LF is not copied as text.
        if (view.at(i) == u'\r' && i + 1 < view.size() && view.at(i + 1) == u'\n')
            ++i;
        plain = i + 1;
    }
    html += view.mid(plain);
}

// Justified paragraphs come out left-aligned.
QLatin1String alignment(RtfReader::Alignment value)
{
    switch (value) {
    case RtfReader::Alignment::Right:
        return QLatin1String("right");
    case RtfReader::Alignment::Center:
        return QLatin1String("center");
    case RtfReader::Alignment::Left:
    case RtfReader::Alignment::Justify:
        break;
    }
    return QLatin1String("left");
}

// Tags are opened in this order and closed in reverse, so they nest. A style added here has to be
// compared in sameFormat too, or runs that differ in it would share an opening.
const struct
{
    bool RtfReader::CharFormat::*style;
    const char *open;
    const char *close;
} styleTags[] = {{&RtfReader::CharFormat::bold, "<B>", "</B>"},
                 {&RtfReader::CharFormat::italic, "<I>", "</I>"},
                 {&RtfReader::CharFormat::underline, "<U>", "</U>"},
                 {&RtfReader::CharFormat::strikeOut, "<S>", "</S>"}};

// The opening tags of a run's font element; a document uses few formats, so each is made once.
class FontOpenings
{
public:
    // The reference points into m_known, which a later call may change, so it has to be used
    // before the next call. In the tag a colour of 255 is written as 0000FF.
    const QString &of(const RtfReader::CharFormat &format)
    {
        // Runs mostly repeat a recent format: the last one found is tried first, the font's
        // name last of all.
        if (m_last < m_known.size() && sameFormat(m_known.at(m_last).first, format))
            return m_known.at(m_last).second;
        for (qsizetype i = 0; i < m_known.size(); ++i)
            if (sameFormat(m_known.at(i).first, format)) {
                m_last = i;
                return m_known.at(i).second;
            }
        // The automatic colour is written as black.
        QString opening = QLatin1String("<FONT color=")
                          + QString::number(qMax(format.colour, 0), 16).rightJustified(6, u'0').toUpper()
                          + QLatin1String(" face=\"") + format.font
                          + QLatin1String("\" STYLE=text-decoration:none;font-size:") + QString::number(format.points)
                          + QLatin1String("pt>");
        for (const auto &tag : styleTags)
            if (format.*tag.style)
                opening += QLatin1String(tag.open);
        // A full list drops the format added first, even if it was used lately; should it come
        // again, its opening is simply made anew. Removing shifts the indexes, and m_last is set
        // afresh below.
        if (m_known.size() >= MaximumKept)
            m_known.removeFirst();
        m_known.append({format, opening});
        m_last = m_known.size() - 1;
        return m_known.constLast().second;
    }

private:
    static bool sameFormat(const RtfReader::CharFormat &a, const RtfReader::CharFormat &b)
    {
        return a.points == b.points && a.colour == b.colour && a.bold == b.bold && a.italic == b.italic
               && a.underline == b.underline && a.strikeOut == b.strikeOut && a.font == b.font;
    }

    // Bounds the linear search when a document uses many formats.
    static constexpr int MaximumKept = 32;
    QList<QPair<RtfReader::CharFormat, QString>> m_known;
    qsizetype m_last = 0;
};

// The paragraph element's opening tag (after "<LI>" for a bullet), made again only when the
// format changes.
class ParagraphOpening
{
public:
    const QString &of(const RtfReader::ParagraphFormat &format)
    {
        // Without m_made, a first paragraph whose format equals the default one would get the
        // still empty m_opening.
        if (m_made && format == m_format)
            return m_opening;
        // The left margin carries the first-line indent, as the mails this replaces did.
        const QString first = QString::number(format.firstIndent);
        // A first indent of 18 and a right indent of 0 give margin-left:18pt, margin-right:0pt and
        // text-indent:18pt.
        m_opening = QLatin1String("<P align=") + alignment(format.alignment) + QLatin1String(" style=margin-left:") + first
                    + QLatin1String("pt;margin-right:") + QString::number(format.rightIndent)
                    + QLatin1String("pt;text-indent:") + first + QLatin1String("pt;margin-top:0.01pt;margin-bottom:0.01pt;>");
        m_format = format;
        m_made = true;
        return m_opening;
    }

private:
    RtfReader::ParagraphFormat m_format;
    QString m_opening;
    bool m_made = false;
};

void appendFontElement(QString &html, const RtfReader::Run &run, FontOpenings &openings)
{
    if (run.text.isEmpty())
        return;
    const RtfReader::CharFormat &format = run.format;
    html += openings.of(format);
    appendEscaped(html, run.text);
    // A bold italic run opened with "<B><I>" is closed with "</I></B>", inside the font element.
    for (auto tag = std::rbegin(styleTags); tag != std::rend(styleTags); ++tag)
        if (format.*tag->style)
            html += QLatin1String(tag->close);
    html += QLatin1String("</FONT>");
}

} // namespace

QString RtfToHtml(const QString &rtf)
{
    QString html;
    // Room for the added markup, to spare reallocations; longer output still grows the string.
    html.reserve(rtf.size() * 4);
    FontOpenings openings;
    ParagraphOpening paragraphs;
    for (const RtfReader::Paragraph &paragraph : RtfReader::document(rtf)) {
        const RtfReader::ParagraphFormat &format = paragraph.format;
        // Taken before "<LI>" goes in, so that cutting back to it removes the bullet along with
        // the paragraph tag.
        const qsizetype start = html.size();
        if (format.bullet)
            html += QLatin1String("<LI>");
        html += paragraphs.of(format);
        const qsizetype text = html.size();
        for (const RtfReader::Run &run : paragraph.runs)
            appendFontElement(html, run, openings);
        // This holds for a paragraph without runs and for one whose runs are all empty. A run of a
        // single space counts as text and keeps its paragraph.
        if (html.size() == text) {
            html.truncate(start); // a paragraph without text gives nothing
            continue;
        }
        html += QLatin1String("</P>");
        if (format.bullet)
            html += QLatin1String("</LI>");
    }
    return html;
}
