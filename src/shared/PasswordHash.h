#pragma once

#include <QString>

// The stored form of passwords that are only ever checked: an argon2id hash (libsodium's
// crypto_pwhash_str) of the upper-cased text, since the system compares passwords without regard
// to case. The hash carries its own salt and cost, so equal passwords store differently.
namespace PasswordHash {

// The hash text to store (at most 128 characters). An empty password gives an empty text.
QString make(const QString &password);
// True when the password matches the stored hash; a stored text that is not a hash never matches.
bool verify(const QString &stored, const QString &password);
// The check of a log-in whose user may not exist: without one (found false) the password is still
// verified, against a fixed hash of the same cost, so that the time taken does not tell which
// names exist; then false.
bool verifyFound(bool found, const QString &stored, const QString &password);
// The fixed hash verifyFound checks against when there is no user.
QString dummyHash();
// True when the stored text is a hash of this kind (not an older scrambled password).
bool isHash(const QString &stored);
// True when the hash was made with weaker settings than make() now uses.
bool needsRehash(const QString &stored);

} // namespace PasswordHash
