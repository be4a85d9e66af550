#pragma once

#include "neighbours/EmailServices.h"

#include <QString>

// The logged-in user's SMTP settings and the connection test of the mail server.
namespace SmtpConnection {

// "Email"/"Settings" of the user's settings: server, port (25 when blank), sender's name and
// address, user name, the password in its sealed form, "T" for SSL, separated by "^". A port that
// is not a number, or a password that cannot be opened, is an EngineError; the password is never
// part of a message.
SmtpSendSettings parse(const QString &settingsText);

// Connects, greets, switches to TLS with SSL (SMTPS on port 465, STARTTLS elsewhere), logs in when
// a user name is given and says NOOP. False with the error text when any of it fails.
bool test(const SmtpSendSettings &settings, QString &error);

} // namespace SmtpConnection
