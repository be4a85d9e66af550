#include "MailMessage.h"

namespace {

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

} // namespace

QString mailAddressOf(const QString &text)
{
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
    header("Content-Transfer-Encoding", "8bit");
    text += "\r\n";
    const QString lines = crlfLines(body);
    text += latin1 ? lines.toLatin1() : lines.toUtf8();
    return true;
}
