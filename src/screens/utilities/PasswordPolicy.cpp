#include "PasswordPolicy.h"

namespace Custom {

namespace {

struct Policy
{
    int length = 1;
    int digits = 0;
    int others = 0;
};

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// One digit of the text at a position counted from 1, or the default.
int digitAt(const QString &text, int position, int fallback)
{
    if (position < 1 || position > text.size() || !isAsciiDigit(text.at(position - 1)))
        return fallback;
    return text.at(position - 1).digitValue();
}

// Read by position, not by its letters: the length takes two characters when the second is a
// digit, and each count is the one character after the letter before it.
Policy readPolicy(const QString &text)
{
    Policy policy;
    const bool twoDigits = text.size() >= 2 && isAsciiDigit(text.at(1));
    const int width = twoDigits ? 2 : 1;
    if (!text.isEmpty() && isAsciiDigit(text.at(0)))
        policy.length = twoDigits ? text.at(0).digitValue() * 10 + text.at(1).digitValue() : text.at(0).digitValue();
    policy.digits = digitAt(text, width + 2, 0);
    policy.others = digitAt(text, width + 4, 0);
    return policy;
}

bool accepted(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'!' || (u >= u'#' && u <= u'&') || (u >= u'*' && u <= u'9') || (u >= u'A' && u <= u'Z')
           || (u >= u'a' && u <= u'z');
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

} // namespace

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
        if (isAsciiDigit(c))
            ++digits;
        else if (!isAsciiLetter(c))
            ++others;
    }
    const Policy policy = readPolicy(policyText);
    if (password.size() < policy.length)
        message = QStringLiteral("Password must be at least %1 character(s)").arg(policy.length);
    else if (digits < policy.digits)
        message = QStringLiteral("Password must have at least %1 number(s)").arg(policy.digits);
    else if (others < policy.others)
        message = QStringLiteral("Password must have at least %1 non alphanumeric character(s)").arg(policy.others);
}

} // namespace Custom
