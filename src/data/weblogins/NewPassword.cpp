/*
 * Reads a policy text into three counts and draws a random password from them. NewPassword readies
 * libsodium before the first draw, adds letters, digits and specials as separate blocks, then
 * shuffles them so that a position does not give away the kind of character.
 */
#include "NewPassword.h"

#include "shared/SodiumInit.h"

#include <sodium.h>

namespace Custom {

namespace {

const QString Letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString Digits = QStringLiteral("0123456789");
// Characters a web form and a shell take without quoting.
const QString Specials = QStringLiteral("!#$%*+-=?@^_~");

// Policies come from settings; nobody needs a password longer than this.
constexpr int LongestPart = 256;

// The set must not be empty: the index drawn is below its size, and an empty set has no valid
// index.
QChar randomOf(const QString &characters)
{
    return characters.at(qsizetype(randombytes_uniform(quint32(characters.size()))));
}

// Clamps to 0..LongestPart: "-3" gives 0, "1000" gives 256, and an empty text fails toInt and
// gives 0.
int part(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? qBound(0, value, LongestPart) : 0;
}

} // namespace

// Each marker is sought only behind the one before it, so without a c all counts stay 0. In
// "8c1n0o" the markers stand at 1, 3 and 5, which gives 8, 1 and 0.
PasswordPolicy readPasswordPolicy(const QString &policy)
{
    const QString text = policy.toLower();
    const qsizetype c = text.indexOf(u'c');
    const qsizetype n = c < 0 ? -1 : text.indexOf(u'n', c + 1);
    const qsizetype o = n < 0 ? -1 : text.indexOf(u'o', n + 1);
    PasswordPolicy read;
    if (c >= 0)
        read.minimum = part(text.left(c));
    if (n >= 0)
        read.digits = part(text.mid(c + 1, n - c - 1));
    if (o >= 0)
        read.specials = part(text.mid(n + 1, o - n - 1));
    return read;
}

QString NewPassword(const QString &policy)
{
    ensureSodium();
    const PasswordPolicy wanted = readPasswordPolicy(policy);
    QString password;
    // For "8c1n0o" i runs from 1 to 7: seven letters, leaving room for one digit.
    for (int i = wanted.digits + wanted.specials; i < wanted.minimum; ++i)
        password += randomOf(Letters);
    for (int i = 0; i < wanted.digits; ++i)
        password += randomOf(Digits);
    for (int i = 0; i < wanted.specials; ++i)
        password += randomOf(Specials);
    // A Fisher-Yates shuffle from the end; the bound i + 1 lets a character also stay where it is.
    for (qsizetype i = password.size() - 1; i > 0; --i)
        std::swap(password[i], password[qsizetype(randombytes_uniform(quint32(i + 1)))]);
    return password;
}

} // namespace Custom
