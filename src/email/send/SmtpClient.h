#pragma once

#include "MailMessage.h"

#include "foundation/neighbours/EmailServices.h"

// The e-mail module's mail client: one connection to the server per message, with the
// logged-in user's send settings; the sender address is the envelope sender.
class SmtpClient
{
public:
    explicit SmtpClient(SmtpSendSettings settings) : m_settings(std::move(settings)) {}

    // Connects, greets and logs in as a send would, without sending.
    bool connect(QString &error) const;
    // False with the client's or the server's text when the message is not accepted.
    bool send(const MailMessage &message, QString &error) const;

    const SmtpSendSettings &settings() const { return m_settings; }

private:
    SmtpSendSettings m_settings;
};
