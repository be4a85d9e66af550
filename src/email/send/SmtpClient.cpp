/*
 * Sends one composed message over SMTP with libcurl and turns a failure into readable text. The
 * message is composed into a buffer that readUpload feeds to libcurl piece by piece, while
 * keepReply notes the latest server line. All of this state lives in locals of send, so each call
 * has its own handle and connection. Nothing is connected until composing has succeeded and there
 * is a recipient.
 */
#include "SmtpClient.h"

#include "foundation/SmtpConnection.h"

#include <curl/curl.h>
#include <cstring>

namespace {

struct Upload
{
    QByteArray text;
    // Bytes already handed to libcurl; it never exceeds the size of text.
    qsizetype sent = 0;
};

// Called repeatedly until it returns 0, which tells libcurl that the message is complete. With 100
// bytes left and room for 64, it hands over 64, then 36, then 0.
size_t readUpload(char *buffer, size_t size, size_t count, void *data)
{
    auto *upload = static_cast<Upload *>(data);
    const size_t length = qMin(size * count, size_t(upload->text.size() - upload->sent));
    std::memcpy(buffer, upload->text.constData() + upload->sent, length);
    upload->sent += qsizetype(length);
    return length;
}

// Without a write function libcurl would print received data to standard output. Returning less
// than the full size would abort the transfer.
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// Keeps the server's last reply, which says why a message was refused.
int keepReply(CURL *, curl_infotype type, char *data, size_t size, void *reply)
{
    if (type == CURLINFO_HEADER_IN)
        *static_cast<QByteArray *>(reply) = QByteArray(data, qsizetype(size)).trimmed();
    return 0;
}

} // namespace

bool SmtpClient::connect(QString &error) const
{
    return SmtpConnection::test(m_settings, error);
}

bool SmtpClient::send(const MailMessage &message, QString &error) const
{
    Upload upload;
    if (!message.compose(upload.text, error))
        return false;
    const QStringList recipients = message.envelopeRecipients();
    if (recipients.isEmpty()) {
        error = QStringLiteral("The message has no recipient");
        return false;
    }
    CURL *handle = curl_easy_init();
    if (!SmtpConnection::startLibrary() || !handle) {
        error = QStringLiteral("The mail library could not be started");
        return false;
    }
    char errorText[CURL_ERROR_SIZE] = {0};
    SmtpConnection::configure(handle, m_settings, errorText);
    const QByteArray sender = '<' + mailAddressOf(m_settings.senderAddress).toUtf8() + '>';
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, sender.constData());
    curl_slist *list = nullptr;
    for (const QString &recipient : recipients)
        list = curl_slist_append(list, ('<' + recipient.toUtf8() + '>').constData());
    // libcurl does not copy this list, so it is freed only after the transfer.
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, list);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discard);
    QByteArray reply;
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, keepReply);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &reply);
    // The debug function is called only in verbose mode.
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    const CURLcode result = curl_easy_perform(handle);
    curl_slist_free_all(list);
    curl_easy_cleanup(handle);
    if (result == CURLE_OK)
        return true;
    error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(result));
    // A reply starting with 2 or 3 reports progress, not refusal, so it would mislead here. One
    // starting with 550 is added in brackets.
    if (!reply.isEmpty() && !reply.startsWith('2') && !reply.startsWith('3'))
        error += QStringLiteral(" (%1)").arg(QString::fromUtf8(reply));
    return false;
}
