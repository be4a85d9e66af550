/*
 * Encrypts short secrets into printable text and opens them again with a key kept in a file. Both
 * directions check the key file's name, start libsodium and load the key into a SecretKey that
 * wipes itself; sealing makes a missing key, opening refuses to. The stored text is the prefix
 * followed by the base64 of nonce, authentication tag and ciphertext, in that order, and seal and
 * open must agree on this layout. The default key file path is the one piece of state shared
 * between calls, and failures leave as ShareError.
 */
#include "SealedSecret.h"

#include "ShareError.h"
#include "SodiumInit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace SealedSecret {

namespace {

const QLatin1String sealedPrefix("$sb1$");

// A function static, so the path exists at the first call, even one made while other statics are
// still being set up.
QString &defaultKeyFileSlot()
{
    static QString path;
    return path;
}

// The key bytes, wiped when they go out of scope.
class SecretKey
{
public:
    SecretKey() { sodium_memzero(m_bytes, sizeof m_bytes); }
    ~SecretKey() { sodium_memzero(m_bytes, sizeof m_bytes); }
    // Copying is forbidden so that the key bytes stay in one object, whose destructor wipes them.
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;
    unsigned char *data() { return m_bytes; }
    const unsigned char *data() const { return m_bytes; }

private:
    unsigned char m_bytes[crypto_secretbox_KEYBYTES];
};

[[noreturn]] void keyFileError(const QString &keyFile, const QString &what)
{
    throw ShareError(QStringLiteral("%1 (key file %2)").arg(what, QDir::toNativeSeparators(keyFile)));
}

// Returns false only when the file does not exist, which lets the caller decide whether to make a
// key. A file that exists but is unreadable or of the wrong size throws, so it is never replaced
// by a new key.
bool readKey(const QString &keyFile, SecretKey &key)
{
    QFile file(keyFile);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        keyFileError(keyFile, QStringLiteral("The key file cannot be read"));
    // Asking for one byte more than a key makes a file that is too long fail the size test as well
    // as one that is too short.
    const QByteArray bytes = file.read(crypto_secretbox_KEYBYTES + 1);
    if (bytes.size() != int(crypto_secretbox_KEYBYTES))
        keyFileError(keyFile, QStringLiteral("The key file does not hold a key"));
    memcpy(key.data(), bytes.constData(), crypto_secretbox_KEYBYTES);
    return true;
}

// Creates the key file only if no one else did meanwhile; the file is never readable by others,
// not even for a moment.
void makeKey(const QString &keyFile, SecretKey &key)
{
    // The result is not looked at, because a folder that could not be made shows up as a failure
    // to create the file below.
    QDir().mkpath(QFileInfo(keyFile).absolutePath());
    const QByteArray path = QFile::encodeName(keyFile);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // O_EXCL lets one creator win. The loser takes over the winner's key, so both seal under
        // the same one.
        if (errno == EEXIST && readKey(keyFile, key))
            return;
        keyFileError(keyFile, QStringLiteral("The key file cannot be created"));
    }
    randombytes_buf(key.data(), crypto_secretbox_KEYBYTES);
    const bool written = ::write(fd, key.data(), crypto_secretbox_KEYBYTES) == ssize_t(crypto_secretbox_KEYBYTES);
    const bool closed = ::close(fd) == 0;
    // The file is removed after a partial write, since readKey would find it at every later call
    // and reject it.
    if (!written || !closed) {
        ::unlink(path.constData());
        keyFileError(keyFile, QStringLiteral("The key file cannot be written"));
    }
}

void requireKeyFile(const QString &keyFile)
{
    if (keyFile.isEmpty())
        throw ShareError(QStringLiteral("No key file is set for stored secrets"));
}

} // namespace

QString defaultKeyFile()
{
    return defaultKeyFileSlot();
}

void setDefaultKeyFile(const QString &path)
{
    defaultKeyFileSlot() = path;
}

// Reading an existing key is itself the check, because readKey throws when the size is wrong.
// libsodium has to be started first, since makeKey draws random bytes from it.
void ensureKeyFile(const QString &keyFile)
{
    requireKeyFile(keyFile);
    ensureSodium();
    SecretKey key;
    if (!readKey(keyFile, key))
        makeKey(keyFile, key);
}

QString seal(const QString &secret, const QString &keyFile)
{
    if (secret.isEmpty())
        return QString();
    requireKeyFile(keyFile);
    ensureSodium();
    SecretKey key;
    if (!readKey(keyFile, key))
        makeKey(keyFile, key);

    const QByteArray plain = secret.toUtf8();
    // The box has room for nonce, tag and ciphertext, the last being as long as the UTF-8 text. A
    // secret of 5 bytes takes 24 + 16 + 5 = 45 bytes, which become 60 base64 characters after the
    // prefix.
    QByteArray box(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    // A nonce must not repeat under one key, so each call draws a new one. Sealing the same secret
    // twice therefore gives different texts, and sealed texts cannot be compared to see whether
    // their secrets match.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()), quint64(plain.size()), nonce,
                          key.data());
    return sealedPrefix + QString::fromLatin1(box.toBase64());
}

QString open(const QString &sealed, const QString &keyFile)
{
    if (sealed.isEmpty())
        return QString();
    requireKeyFile(keyFile);
    if (!isSealed(sealed))
        keyFileError(keyFile, QStringLiteral("The stored value is not a sealed secret"));
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(sealedPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &box = decoded.decoded;
    const int overhead = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // The size test keeps the length of the plain buffer below from going negative. A box of
    // exactly the overhead is let through and holds zero bytes of text.
    if (!decoded || box.size() < overhead)
        keyFileError(keyFile, QStringLiteral("The stored secret is damaged"));
    ensureSodium();
    SecretKey key;
    // No key is made here, as a new one could not open a value sealed under another.
    if (!readKey(keyFile, key))
        keyFileError(keyFile, QStringLiteral("The key file to open the stored secret is missing"));

    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    QByteArray plain(box.size() - overhead, Qt::Uninitialized);
    // The tag is verified before anything is decrypted, so a wrong key and an altered box both end
    // here and look the same. The length passed covers tag and ciphertext without the nonce.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(box.size()) - crypto_secretbox_NONCEBYTES, nonce, key.data())
        != 0)
        keyFileError(keyFile, QStringLiteral("The stored secret cannot be opened with this key"));
    const QString secret = QString::fromUtf8(plain);
    // The decrypted bytes are wiped once converted; the returned string is the caller's to look
    // after.
    sodium_memzero(plain.data(), size_t(plain.size()));
    return secret;
}

bool isSealed(const QString &stored)
{
    return stored.startsWith(sealedPrefix);
}

} // namespace SealedSecret
