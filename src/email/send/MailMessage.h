#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

// One message as it goes to the mail server: recipients by kind, the sender's texts, subject and
// body. Bcc recipients get no header.
struct MailMessage
{
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString from;    // as shown: "Name <address>" or an address
    QString replyTo; // the envelope sender
    QString subject;
    QString body;
    bool html = false;
    QDateTime date;

    // Every recipient's address, To, Cc and Bcc in that order (the part within "<>" when given).
    QStringList envelopeRecipients() const;

    // The message text with its headers, lines ended by CRLF; "iso-8859-1" when every character of
    // the body fits, UTF-8 otherwise. False, naming the field, when an address or the subject holds
    // a line break: it would make headers of its own.
    bool compose(QByteArray &text, QString &error) const;
};

// The address within "<>" of a sender or recipient text, else the text itself, trimmed.
QString mailAddressOf(const QString &text);
