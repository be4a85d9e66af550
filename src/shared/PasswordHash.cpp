/*
 * Turns passwords into salted argon2id text through libsodium and checks typed passwords against
 * it. Making and checking share one upper-casing step, so changing that step stops the hashes
 * already stored from matching. Hashing, checking and the settings test call ensureSodium before
 * the library, and the last two first turn away text that isHash refuses.
 */
#include "PasswordHash.h"

#include "ShareError.h"
#include "SodiumInit.h"

#include <sodium.h>

namespace PasswordHash {

namespace {

QByteArray normalised(const QString &password)
{
    return password.toUpper().toUtf8();
}

} // namespace

QString make(const QString &password)
{
    // An empty password stays empty text, which isHash refuses, so verify accepts nothing for it,
    // not even another empty password.
    if (password.isEmpty())
        return QString();
    ensureSodium();
    const QByteArray text = normalised(password);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, text.constData(), quint64(text.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw ShareError(QStringLiteral("Not enough memory to hash the password"));
    return QString::fromLatin1(hash);
}

bool verify(const QString &stored, const QString &password)
{
    if (!isHash(stored))
        return false;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray text = normalised(password);
    return crypto_pwhash_str_verify(hash.constData(), text.constData(), quint64(text.size())) == 0;
}

QString dummyHash()
{
    // Made once with make()'s settings; its password is of no account.
    return QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$5Ofu1f8E60oEe1+NVQa6zg$GXq6TJarxnbGKpImFba09dagm6LY220/hqorE8otcVQ");
}

bool verifyFound(bool found, const QString &stored, const QString &password)
{
    if (found)
        return verify(stored, password);
    verify(dummyHash(), password);
    return false;
}

bool isHash(const QString &stored)
{
    // The text must stay shorter than STRBYTES because that size includes the closing zero byte.
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
           && stored.size() < int(crypto_pwhash_STRBYTES);
}

bool needsRehash(const QString &stored)
{
    // Text of another kind counts as needing a new hash.
    if (!isHash(stored))
        return true;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
           != 0;
}

} // namespace PasswordHash
