/*
 * Turns one text of seven parts separated by "^" into SMTP settings and back, and checks such
 * settings against the server through libcurl. parse and format are counterparts: the first opens
 * the sealed password, the second seals it again. configure puts the settings on a handle its
 * caller owns, and test uses it to connect and log in without sending a mail. The library is
 * started once for the whole process, and its result is remembered.
 */
#include "SmtpConnection.h"

#include "engine/Errors.h"
#include "shared/SealedSecret.h"
#include "shared/ShareError.h"
#include "shared/TextLists.h"

#include <curl/curl.h>

namespace SmtpConnection {

namespace {

constexpr long ConnectTimeoutSeconds = 10;
// Limits the whole transfer, the connecting included, so at most 10 of these 30 seconds go to the
// connection.
constexpr long TimeoutSeconds = 30;
constexpr int SmtpsPort = 465;
constexpr int DefaultPort = 25;

QString part(const QString &text, int n)
{
    return TovrinCommonShare::ExtractWordN(n, text, QStringLiteral("^"));
}

// libcurl takes a smaller count than it offered as a write error and aborts, so the full size is
// returned. Without this callback the server's replies would go to standard output.
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// Owns the handle and frees it on each way out of the scope; a copy would free it twice.
struct CurlHandle
{
    CURL *handle = curl_easy_init();
    ~CurlHandle()
    {
        if (handle)
            curl_easy_cleanup(handle);
    }
};

// Earlier versions stored the password as typed: such a part is still the password, and the
// settings screen seals it at the next save. A sealed part that does not open is refused.
QString openPassword(const QString &stored)
{
    if (!SealedSecret::isSealed(stored))
        return stored;
    try {
        return SealedSecret::open(stored);
    } catch (const ShareError &error) {
        throw Engine::EngineError(QStringLiteral("The SMTP password cannot be opened: ") + error.message());
    }
}

} // namespace

SmtpSendSettings parse(const QString &settingsText)
{
    SmtpSendSettings settings;
    settings.server = part(settingsText, 1).trimmed();
    const QString port = part(settingsText, 2).trimmed();
    // An empty port keeps the default of the settings type; "0", "70000" or "abc" throws.
    if (!port.isEmpty()) {
        bool ok = false;
        settings.port = port.toInt(&ok);
        if (!ok || settings.port <= 0 || settings.port > 65535)
            throw Engine::ConversionError(QStringLiteral("'%1' is not a valid port").arg(port));
    }
    settings.senderName = part(settingsText, 3);
    settings.senderAddress = part(settingsText, 4);
    settings.userName = part(settingsText, 5);
    settings.password = openPassword(part(settingsText, 6));
    // Exactly "T" switches encryption on; an absent part or any other text leaves it off.
    settings.ssl = part(settingsText, 7) == QLatin1String("T");
    return settings;
}

QString format(const SmtpSendSettings &settings)
{
    // The default port is stored as an empty part: 25 gives "", 587 gives "587".
    const QString port = settings.port == DefaultPort ? QString() : QString::number(settings.port);
    return QStringList{settings.server, port, settings.senderName, settings.senderAddress, settings.userName,
                       SealedSecret::seal(settings.password), settings.ssl ? QStringLiteral("T") : QStringLiteral("F")}
        .join(u'^');
}

bool startLibrary()
{
    // The static runs the start once, even with several threads calling; a failed start is not
    // tried again.
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return started;
}

void configure(void *curlHandle, const SmtpSendSettings &settings, char *errorBuffer)
{
    CURL *handle = static_cast<CURL *>(curlHandle);
    // Encryption from the first byte applies to port 465 with ssl set. With ssl on port 587 the
    // connection begins as plain smtp and is upgraded below.
    const bool smtps = settings.ssl && settings.port == SmtpsPort;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(smtps ? QStringLiteral("smtps") : QStringLiteral("smtp"), settings.server)
                               .arg(settings.port)
                               .toUtf8();
    // The library copies the strings it is given.
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    // Unlike the strings, the buffer is not copied: libcurl writes into it during the transfer, so
    // it must hold CURL_ERROR_SIZE bytes and outlive that transfer.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, TimeoutSeconds);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    if (!smtps) {
        // A user name demands encryption even without the ssl setting, so the password is not sent
        // in the clear. Without either, encryption is used if the server offers it.
        const bool tlsRequired = settings.ssl || !settings.userName.isEmpty();
        curl_easy_setopt(handle, CURLOPT_USE_SSL, long(tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    }
    if (!settings.userName.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, settings.userName.toUtf8().constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, settings.password.toUtf8().constData());
    }
}

bool test(const SmtpSendSettings &settings, QString &error)
{
    CurlHandle curl;
    if (!startLibrary() || !curl.handle) {
        error = QStringLiteral("The mail library could not be started");
        return false;
    }
    char errorText[CURL_ERROR_SIZE] = {0};
    configure(curl.handle, settings, errorText);
    // NOOP makes the server answer after connection and log-in, with no sender, recipient or mail
    // involved.
    curl_easy_setopt(curl.handle, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(curl.handle, CURLOPT_WRITEFUNCTION, discard);
    const CURLcode result = curl_easy_perform(curl.handle);
    if (result == CURLE_OK)
        return true;
    // libcurl does not fill the buffer for every error; the general text for the code then takes
    // its place.
    error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(result));
    return false;
}

} // namespace SmtpConnection
