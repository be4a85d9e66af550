#include "RtfToHtml.h"

#include "shared/RtfReader.h"

namespace {

const QString TwoSpaces = QStringLiteral("  ");

QString escaped(const QString &text)
{
    if (text == TwoSpaces)
        return QStringLiteral("&nbsp; ");
    QString html = text;
    html.replace(u'&', QLatin1String("&amp;"));
    html.replace(u'<', QLatin1String("&lt;"));
    html.replace(u'>', QLatin1String("&gt;"));
    html.replace(u'"', QLatin1String("&quot;"));
    html.replace(u'\t', QString(8, u' '));
    html.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    html.replace(u'\r', u'\n');
    html.replace(u'\n', QLatin1String("<BR>"));
    return html;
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

QString fontElement(const RtfReader::Run &run)
{
    if (run.text.isEmpty())
        return QString();
    const RtfReader::CharFormat &format = run.format;
    QString inner;
    for (const auto &tag : styleTags)
        if (format.*tag.style)
            inner += QLatin1String(tag.open);
    inner += escaped(run.text);
    for (auto tag = std::rbegin(styleTags); tag != std::rend(styleTags); ++tag)
        if (format.*tag->style)
            inner += QLatin1String(tag->close);
    // The automatic colour is written as black.
    const QString colour = QString::number(qMax(format.colour, 0), 16).rightJustified(6, u'0').toUpper();
    return QStringLiteral("<FONT color=%1 face=\"%2\" STYLE=text-decoration:none;font-size:%3pt>%4</FONT>")
        .arg(colour, format.font, QString::number(format.points), inner);
}

QString alignment(RtfReader::Alignment value)
{
    switch (value) {
    case RtfReader::Alignment::Right:
        return QStringLiteral("right");
    case RtfReader::Alignment::Center:
        return QStringLiteral("center");
    case RtfReader::Alignment::Left:
    case RtfReader::Alignment::Justify:
        break;
    }
    return QStringLiteral("left");
}

} // namespace

QString RtfToHtml(const QString &rtf)
{
    QString html;
    for (const RtfReader::Paragraph &paragraph : RtfReader::document(rtf)) {
        QString text;
        for (const RtfReader::Run &run : paragraph.runs)
            text += fontElement(run);
        if (text.isEmpty())
            continue;
        const RtfReader::ParagraphFormat &format = paragraph.format;
        // The left margin carries the first-line indent, as the mails this replaces did.
        QString element = QStringLiteral("<P align=%1 style=margin-left:%2pt;margin-right:%3pt;text-indent:%4pt;"
                                         "margin-top:0.01pt;margin-bottom:0.01pt;>%5</P>")
                              .arg(alignment(format.alignment), QString::number(format.firstIndent),
                                   QString::number(format.rightIndent), QString::number(format.firstIndent), text);
        if (format.bullet)
            element = QLatin1String("<LI>") + element + QLatin1String("</LI>");
        html += element;
    }
    return html;
}
