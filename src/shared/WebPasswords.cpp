/*
 * Reads a password policy from a short text, checks typed passwords against it and draws random
 * ones that keep it. Checking and drawing share one reader of the policy, so both see the same
 * length and counts. Random numbers come from libsodium, which DrawPassword makes ready before its
 * first draw.
 */
#include "WebPasswords.h"

#include "SodiumInit.h"

#include "engine/Errors.h"

#include <sodium.h>

#include <algorithm>

namespace Custom {

namespace {

const QString Letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString Digits = QStringLiteral("0123456789");
// Only characters that the check accepts.
const QString Specials = QStringLiteral("!#$%&*+,-./");

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool accepted(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'!' || (u >= u'#' && u <= u'&') || (u >= u'*' && u <= u'9') || isAsciiLetter(c);
}

// One digit of the text at a position counted from 1, or the default.
int digitAt(const QString &text, int position, int fallback)
{
    if (position < 1 || position > text.size() || !isAsciiDigit(text.at(position - 1)))
        return fallback;
    return text.at(position - 1).digitValue();
}

QChar randomOf(const QString &characters)
{
    return characters.at(qsizetype(randombytes_uniform(quint32(characters.size()))));
}

} // namespace

PasswordPolicy readPasswordPolicy(const QString &text)
{
    PasswordPolicy policy;
    const bool twoDigits = text.size() >= 2 && isAsciiDigit(text.at(1));
    const int width = twoDigits ? 2 : 1;
    policy.lengthIsNumber = !text.isEmpty() && isAsciiDigit(text.at(0));
    if (policy.lengthIsNumber)
        policy.length = twoDigits ? text.at(0).digitValue() * 10 + text.at(1).digitValue() : text.at(0).digitValue();
    // In "8c1n1o" the second character is no digit, so the width is 1 and the counts stand at
    // positions 3 and 5. In "12c2n1o" the width is 2 and they stand at 4 and 6.
    policy.digits = digitAt(text, width + 2, 0);
    policy.others = digitAt(text, width + 4, 0);
    return policy;
}

void PasswordPolicyCheck(const QString &password, const QString &policyText, QString &message)
{
    message.clear();
    int digits = 0;
    int others = 0;
    for (const QChar c : password) {
        if (!accepted(c)) {
            message = QStringLiteral("There are invalid characters in the password");
            return;
        }
        // Quotes, parentheses, spaces and non-ASCII characters were refused above, so whatever is
        // neither digit nor letter here is an accepted special character.
        if (isAsciiDigit(c))
            ++digits;
        else if (!isAsciiLetter(c))
            ++others;
    }
    const PasswordPolicy policy = readPasswordPolicy(policyText);
    // A login needs a password, whatever the policy says.
    const int length = std::max(policy.length, 1);
    if (password.size() < length)
        message = QStringLiteral("Password must be at least %1 character(s)").arg(length);
    else if (digits < policy.digits)
        message = QStringLiteral("Password must have at least %1 number(s)").arg(policy.digits);
    else if (others < policy.others)
        message = QStringLiteral("Password must have at least %1 non alphanumeric character(s)").arg(policy.others);
}

QString DrawPassword(int length, int digits, int others, const QString &otherCharacters)
{
    ensureSodium();
    QString pool;
    for (int i = digits + others; i < length; ++i) {
        const QChar letter = randomOf(Letters);
        pool += randombytes_uniform(2) ? letter : letter.toLower();
    }
    for (int i = 0; i < digits; ++i)
        pool += randomOf(Digits);
    // The character set must not be empty when others is above 0.
    for (int i = 0; i < others; ++i)
        pool += randomOf(otherCharacters);
    QString password;
    // Drawing without replacement shuffles the pool. When digits and others together exceed the
    // length, the pool is larger than the password and required characters can be left over, so a
    // caller that needs the counts kept must pass at least their sum.
    while (password.size() < length && !pool.isEmpty()) {
        const qsizetype at = qsizetype(randombytes_uniform(quint32(pool.size())));
        password += pool.at(at);
        pool.remove(at, 1);
    }
    return password;
}

void GeneratePassword(const QString &policyText, QString &password)
{
    const PasswordPolicy policy = readPasswordPolicy(policyText);
    if (!policy.lengthIsNumber)
        throw Engine::ConversionError(QStringLiteral("'%1' is not a valid password policy").arg(policyText));
    // "1c2n2o" gives 4, leaving no room for letters; "0c0n0o" gives 1, a single letter.
    const int length = std::max({policy.length, policy.digits + policy.others, 1});
    password = DrawPassword(length, policy.digits, policy.others, Specials);
}

QString NewPassword(const QString &policy)
{
    QString password;
    GeneratePassword(policy, password);
    // The check counts letters of either case alike, so upper-casing cannot break the policy.
    return password.toUpper();
}

} // namespace Custom
