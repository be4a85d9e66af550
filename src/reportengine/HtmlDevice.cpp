/*
 * Turns laid-out pages into one HTML or XHTML stream. startJob() opens the output and writes the
 * head with the shared styles, receivePage() adds a page block whose commands element() turns into
 * markup, and endJob() writes the closing tags and closes the output. All three write through
 * m_out, so pages have to arrive between the first and the last of these calls. Commands become
 * absolutely positioned elements in the order of the page's list, so later ones lie over earlier
 * ones.
 */
#include "HtmlDevice.h"

#include <QBuffer>
#include <QIODevice>

namespace ReportEngine {

namespace {

// Fixed notation with a decimal point whatever the locale, as CSS requires: 6.35 gives "6.35mm".
QString mm(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral("mm");
}

QString colour(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

// The offsets count from the page block, because its position:relative makes it the origin for the
// elements inside it.
QString box(const QRectF &rect)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(mm(rect.left()), mm(rect.top()), mm(rect.width()), mm(rect.height()));
}

QString fontStyle(const FontSpec &font)
{
    QString style = QStringLiteral("font-family:'%1';font-size:%2pt;").arg(font.plainFamily()).arg(font.pointSize);
    if (font.bold)
        style += QStringLiteral("font-weight:bold;");
    if (font.italic)
        style += QStringLiteral("font-style:italic;");
    if (font.underline)
        style += QStringLiteral("text-decoration:underline;");
    if (font.color != Qt::black)
        style += QStringLiteral("color:%1;").arg(colour(font.color));
    return style;
}

QString alignStyle(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Right:
        return QStringLiteral("text-align:right;");
    case TextAlignment::Centre:
        return QStringLiteral("text-align:center;");
    default:
        return QString();
    }
}

QString pen(const DrawCommand &command)
{
    return command.noPen ? QStringLiteral("none")
                         : QStringLiteral("%1pt solid %2").arg(command.penWidth).arg(colour(command.penColor));
}

// The buffer has to be open before save() can write to it. Base64 then lets the PNG bytes stand
// inside an attribute, so the page needs no separate picture files.
QString pngData(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace

HtmlDevice::HtmlDevice(Flavour flavour)
    : m_flavour(flavour)
{
}

bool HtmlDevice::startJob(const RenderedReport &report, const DeviceTarget &target)
{
    m_out = openOutput(target);
    m_pageSize = report.pageSize;
    QString head;
    // The XML declaration must be the very first thing in the document, so nothing may be written
    // ahead of it.
    if (m_flavour == Xhtml) {
        head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                              "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
                              "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n");
    } else {
        head = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n");
    }
    // The pre in .c keeps runs of spaces and breaks only at line ends. The .w rule must stay after
    // .c: both weigh the same, so the later one wins and lets an element with both classes wrap.
    head += QStringLiteral("<title>%1</title>\n<style type=\"text/css\">\n"
                           ".page{position:relative;overflow:hidden;background:#ffffff;margin:0 auto 8mm auto;"
                           "border:1px solid #a0a0a0;width:%2;height:%3;}\n"
                           ".c{position:absolute;overflow:hidden;white-space:pre;margin:0;}\n"
                           ".w{white-space:pre-wrap;}\n</style>\n</head>\n<body>\n")
                .arg(report.documentName.toHtmlEscaped(), mm(report.pageSize.width()), mm(report.pageSize.height()));
    m_out->write(head.toUtf8());
    return true;
}

QString HtmlDevice::element(const DrawCommand &command) const
{
    // An empty element must be closed in XHTML; of the elements below only img needs this.
    const QString end = m_flavour == Xhtml ? QStringLiteral(" />") : QStringLiteral(">");
    switch (command.kind) {
    case DrawKind::Text:
    case DrawKind::CheckBox: {
        QString style = box(command.rect) + fontStyle(command.font) + alignStyle(command.alignment);
        if (!command.transparent)
            style += QStringLiteral("background:%1;").arg(colour(command.background));
        const QString text = command.kind == DrawKind::CheckBox ? (command.checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"))
                                                                : command.text.toHtmlEscaped();
        // One arg() call with three strings fills the markers in a single pass, so a "%1" inside
        // the report's text is left as it is.
        return QStringLiteral("<div class=\"c%1\" style=\"%2\">%3</div>")
            .arg(command.wordWrap ? QStringLiteral(" w") : QString(), style, text);
    }
    case DrawKind::RichText:
        return QStringLiteral("<div class=\"c w\" style=\"%1%2\">%3</div>")
            .arg(box(command.rect), fontStyle(command.font), command.richHtml);
    case DrawKind::Line: {
        // A rectangle of exactly zero width is a vertical line, shown by its left border; any
        // other line is shown by its top border.
        const bool vertical = command.rect.width() == 0.0;
        const QString edge = vertical ? QStringLiteral("border-left") : QStringLiteral("border-top");
        return QStringLiteral("<div class=\"c\" style=\"%1%2:%3;\"></div>").arg(box(command.rect), edge, pen(command));
    }
    case DrawKind::Rectangle:
    case DrawKind::RoundRectangle:
    case DrawKind::Ellipse: {
        // With border-box the border lies inside the given width and height, so a thick pen does
        // not enlarge the shape.
        QString style = box(command.rect) + QStringLiteral("box-sizing:border-box;border:%1;background:%2;")
                                                .arg(pen(command), colour(command.brushColor));
        // A radius of 50% turns any rectangle into an ellipse; the 2mm corner matches the one
        // PagePainter::paint() draws.
        if (command.kind == DrawKind::Ellipse)
            style += QStringLiteral("border-radius:50%;");
        else if (command.kind == DrawKind::RoundRectangle)
            style += QStringLiteral("border-radius:2mm;");
        return QStringLiteral("<div class=\"c\" style=\"%1\"></div>").arg(style);
    }
    case DrawKind::Image:
        // The empty string tells receivePage() to write nothing for this command.
        if (command.image.isNull())
            return QString();
        return QStringLiteral("<img class=\"c\" style=\"%1%2\" alt=\"%3\" src=\"%4\"%5")
            .arg(box(command.rect), command.keepAspect ? QStringLiteral("object-fit:contain;") : QString(),
                 command.component.toHtmlEscaped(), pngData(command.image), end);
    }
    return QString();
}

void HtmlDevice::receivePage(const RenderedPage &page)
{
    QString html = QStringLiteral("<div class=\"page\" id=\"page%1\">\n").arg(page.number);
    for (const DrawCommand &command : page.commands) {
        const QString text = element(command);
        if (!text.isEmpty())
            html += text + QLatin1Char('\n');
    }
    html += QStringLiteral("</div>\n");
    m_out->write(html.toUtf8());
}

void HtmlDevice::endJob()
{
    // The closing tags have to go out before closeOutput(), and m_out is cleared so that no
    // pointer to the finished output stays behind.
    m_out->write("</body>\n</html>\n");
    m_out = nullptr;
    closeOutput();
}

} // namespace ReportEngine
