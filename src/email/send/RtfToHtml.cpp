#include "RtfToHtml.h"

#include "shared/RtfReader.h"

namespace {

const QString TwoSpaces = QStringLiteral("  ");

// One pass over the run: the HTML specials, tabs as eight spaces, each line break (CR, LF or
// CRLF) as "<BR>".
void appendEscaped(QString &html, const QString &text)
{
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
            continue;
        }
        html += view.mid(plain, i - plain);
        html += replacement;
        if (view.at(i) == u'\r' && i + 1 < view.size() && view.at(i + 1) == u'\n')
            ++i;
        plain = i + 1;
    }
    html += view.mid(plain);
}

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
    const QString &of(const RtfReader::CharFormat &format)
    {
        for (const auto &known : m_known)
            if (known.first == format)
                return known.second;
        // The automatic colour is written as black.
        QString opening = QLatin1String("<FONT color=")
                          + QString::number(qMax(format.colour, 0), 16).rightJustified(6, u'0').toUpper()
                          + QLatin1String(" face=\"") + format.font
                          + QLatin1String("\" STYLE=text-decoration:none;font-size:") + QString::number(format.points)
                          + QLatin1String("pt>");
        for (const auto &tag : styleTags)
            if (format.*tag.style)
                opening += QLatin1String(tag.open);
        if (m_known.size() >= MaximumKept)
            m_known.removeFirst();
        m_known.append({format, opening});
        return m_known.constLast().second;
    }

private:
    static constexpr int MaximumKept = 32;
    QList<QPair<RtfReader::CharFormat, QString>> m_known;
};

void appendFontElement(QString &html, const RtfReader::Run &run, FontOpenings &openings)
{
    if (run.text.isEmpty())
        return;
    const RtfReader::CharFormat &format = run.format;
    html += openings.of(format);
    appendEscaped(html, run.text);
    for (auto tag = std::rbegin(styleTags); tag != std::rend(styleTags); ++tag)
        if (format.*tag->style)
            html += QLatin1String(tag->close);
    html += QLatin1String("</FONT>");
}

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

} // namespace

QString RtfToHtml(const QString &rtf)
{
    QString html;
    html.reserve(rtf.size() * 4);
    FontOpenings openings;
    for (const RtfReader::Paragraph &paragraph : RtfReader::document(rtf)) {
        const RtfReader::ParagraphFormat &format = paragraph.format;
        const qsizetype start = html.size();
        if (format.bullet)
            html += QLatin1String("<LI>");
        // The left margin carries the first-line indent, as the mails this replaces did.
        const QString first = QString::number(format.firstIndent);
        html += QLatin1String("<P align=") + alignment(format.alignment) + QLatin1String(" style=margin-left:") + first
                + QLatin1String("pt;margin-right:") + QString::number(format.rightIndent)
                + QLatin1String("pt;text-indent:") + first + QLatin1String("pt;margin-top:0.01pt;margin-bottom:0.01pt;>");
        const qsizetype text = html.size();
        for (const RtfReader::Run &run : paragraph.runs)
            appendFontElement(html, run, openings);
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
