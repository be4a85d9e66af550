/*
 * Builds the RTF text in one pass: a fixed header, then each character escaped or each line break
 * as \par.
 */
#include "RtfWriter.h"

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

} // namespace

QString fromPlainText(const QString &text)
{
    QString normalised = text;
    // "\r\n" goes first, or its two halves would make two paragraphs.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\\f0\\fs16 ");
    for (QChar c : std::as_const(normalised)) {
        if (c == QLatin1Char('\n'))
            out += QLatin1String("\\par\n");
        else
            appendEscaped(out, c);
    }
    // Closes the last line, so even empty text yields one paragraph.
    out += QLatin1String("\\par\n}");
    return out;
}

} // namespace RtfWriter
