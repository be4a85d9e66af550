#pragma once

#include <QString>

// Secrets the system must read back (SMTP, payroll data sources, the server login) are stored
// sealed with libsodium's secretbox under one key per installation. The key lives in a file
// outside the database, readable by its owner only, made on first use; the administrator copies
// it to the other workstations.
namespace SealedSecret {

// The key file used when none is given; the program sets it from the location file.
QString defaultKeyFile();
void setDefaultKeyFile(const QString &path);

// The sealed text to store ("$sb1$" and base64). An empty secret stays empty. Makes the key
// file (mode 0600) when it does not exist yet; throws ShareError naming the key file when it
// cannot be made or read.
QString seal(const QString &secret, const QString &keyFile = defaultKeyFile());

// The secret a sealed text holds; an empty text gives an empty secret. A text that is not
// sealed, was sealed under another key or was altered is a ShareError naming the key file,
// never taken as the secret itself.
QString open(const QString &sealed, const QString &keyFile = defaultKeyFile());

// Makes the key file (mode 0600) when it does not exist yet, as an installation's set-up does so
// that the administrator can copy it before the first secret is stored; an existing key is
// checked. Throws ShareError naming the key file.
void ensureKeyFile(const QString &keyFile = defaultKeyFile());

// True when the text has the sealed form (it may still fail to open).
bool isSealed(const QString &stored);

} // namespace SealedSecret
