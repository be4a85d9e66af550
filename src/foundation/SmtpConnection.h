#pragma once

#include "neighbours/EmailServices.h"

#include <QString>

// The logged-in user's SMTP settings and the connection test of the mail server.
namespace SmtpConnection {

// "Email"/"Settings" of the user's settings: server, port (25 when blank), sender's name and
// address, user name, the password in its sealed form, "T" for SSL, separated by "^"; missing parts
// read as empty. A password part without the sealed form is one an earlier version stored as
// typed, and is taken as it is. A port that is not a number, or a sealed password that cannot be
// opened, is an EngineError; the password is never part of a message.
SmtpSendSettings parse(const QString &settingsText);

// The settings string to store, the password sealed (the settings screen writes it). Port 25 is
// stored as an empty part.
QString format(const SmtpSendSettings &settings);

// Connects, greets, switches to TLS with SSL (SMTPS on port 465, STARTTLS elsewhere), logs in when
// a user name is given and says NOOP. False with the error text when any of it fails.
bool test(const SmtpSendSettings &settings, QString &error);

// Starts the mail library once; false when it cannot be.
bool startLibrary();

// Sets a connection's options on the CURL handle: the URL, timeouts, TLS and login. Without SSL
// the connection switches to TLS when the server offers it, and a login is only made over TLS: a
// password never goes in clear. The error buffer takes CURL_ERROR_SIZE characters.
void configure(void *curlHandle, const SmtpSendSettings &settings, char *errorBuffer);

} // namespace SmtpConnection
