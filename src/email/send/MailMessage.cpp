/*
 * Builds the text of one mail message and the list of addresses it is delivered to. Composing
 * first refuses values that would break the header block, then picks the charset from the body,
 * writes the headers and appends the body in a form that keeps the line limit. Bcc recipients are
 * checked like the others but appear in the envelope list alone, so a sender needs both results.
 * Nothing is stored between calls; both methods work from the message's fields.
 */
#include "MailMessage.h"

namespace {

// Latin-1 has no characters above 0xFF, so compose converts the body with toLatin1 only after this
// test; otherwise characters would be lost.
bool fitsLatin1(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// Lone CRs and LFs become CRLF, as the mail protocol wants.
QString crlfLines(const QString &text)
{
    QString lines = text;
    // CRLF is reduced to LF first; otherwise its CR would become a second line break in the next
    // step.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(u'\r', u'\n');
    lines.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return lines;
}

QByteArray headerText(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// SMTP takes lines of at most 998 octets; a body with a longer one (HTML from a template often is
// one line) goes quoted-printable, which breaks it softly.
constexpr int LongestLine = 998;

bool holdsLongLine(const QByteArray &body)
{
    // The split leaves the CR on the line and it counts: 998 octets before a CRLF measure 999 and
    // are taken as long.
    for (const QByteArray &line : body.split('\n'))
        if (line.size() > LongestLine)
            return true;
    return false;
}

QByteArray quotedPrintable(const QByteArray &body)
{
    QByteArray out;
    const QList<QByteArray> lines = body.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines.at(n);
        if (line.endsWith('\r'))
            line.chop(1);
        int width = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line.at(i));
            const bool last = i == line.size() - 1;
            // Other octets become "=" and two hex digits, so "=" itself is written "=3D". A space
            // or tab at the end of a line is coded too, because mail transport may strip trailing
            // blanks.
            const bool plain = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
            const QByteArray piece = plain ? QByteArray(1, char(c))
                                           : QByteArray("=") + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            // The limit of 75 leaves room for the "=" of the soft break, 76 in all. At width 73 a
            // three-character piece would make 76, so it moves to the next line whole and no
            // escape is split.
            if (width + piece.size() > 75) {
                out += "=\r\n";
                width = 0;
            }
            out += piece;
            width += int(piece.size());
        }
        // The split gives one piece more than there are breaks, so a final line break, or the lack
        // of one, is kept.
        if (n + 1 < lines.size())
            out += "\r\n";
    }
    return out;
}

} // namespace

QString mailAddressOf(const QString &text)
{
    // "Name <x>" gives "x". "Name <>" gives an empty address, which envelopeRecipients skips.
    const qsizetype open = text.lastIndexOf(u'<');
    const qsizetype close = text.lastIndexOf(u'>');
    if (open >= 0 && close > open)
        return text.mid(open + 1, close - open - 1).trimmed();
    return text.trimmed();
}

QStringList MailMessage::envelopeRecipients() const
{
    QStringList addresses;
    for (const QStringList *list : {&to, &cc, &bcc})
        for (const QString &recipient : *list)
            if (!mailAddressOf(recipient).isEmpty())
                addresses << mailAddressOf(recipient);
    return addresses;
}

bool MailMessage::compose(QByteArray &text, QString &error) const
{
    const struct
    {
        const char *field;
        QStringList values;
    } checked[] = {{"To", to}, {"Cc", cc}, {"Bcc", bcc}, {"From", {from}}, {"Reply-To", {replyTo}}, {"Subject", {subject}}};
    // A refusal returns before text is cleared, so the caller's text stays as it was and error
    // names the first bad field.
    for (const auto &field : checked) {
        for (const QString &value : field.values) {
            if (holdsLineBreak(value)) {
                error = QStringLiteral("The %1 field holds a line break").arg(QLatin1String(field.field));
                return false;
            }
        }
    }
    const bool latin1 = fitsLatin1(body);
    text.clear();
    // An empty value writes no header, so a message without Cc recipients has no Cc line.
    auto header = [&text](const char *name, const QByteArray &value) {
        if (!value.isEmpty())
            text += QByteArray(name) + ": " + value + "\r\n";
    };
    auto addressList = [](const QStringList &list) {
        QByteArrayList parts;
        for (const QString &address : list)
            if (!address.trimmed().isEmpty())
                parts << headerText(address.trimmed());
        return parts.join(", ");
    };
    header("To", addressList(to));
    header("Cc", addressList(cc));
    header("From", headerText(from));
    header("Reply-To", headerText(replyTo));
    header("Date", date.toString(Qt::RFC2822Date).toLatin1());
    header("Subject", headerText(subject));
    header("MIME-Version", "1.0");
    header("Content-Type", QByteArray(html ? "text/html" : "text/plain") + "; charset="
                               + (latin1 ? "\"iso-8859-1\"" : "\"UTF-8\""));
    const QString lines = crlfLines(body);
    const QByteArray encoded = latin1 ? lines.toLatin1() : lines.toUtf8();
    // The limit is on octets, so the encoded body is measured: 400 euro signs on one line are 1200
    // octets in UTF-8.
    const bool longLines = holdsLongLine(encoded);
    header("Content-Transfer-Encoding", longLines ? "quoted-printable" : "8bit");
    // The empty line ends the headers; what follows is body.
    text += "\r\n";
    text += longLines ? quotedPrintable(encoded) : encoded;
    return true;
}
