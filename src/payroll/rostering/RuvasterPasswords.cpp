/*
 * Checks, draws and describes web passwords under a short policy text. Checking and drawing both
 * parse the policy with Custom::readPasswordPolicy(), so they work from the same length and
 * counts, while the readable form is made by plain letter replacement.
 */
#include "RuvasterPasswords.h"

#include "engine/Errors.h"
#include "shared/WebPasswords.h"

namespace Ruvaster {

namespace {

// The codes 33 to 47 without the double (34) and the single quote (39).
const QString Specials = QStringLiteral("!#$%&()*+,-./");

// Only ASCII digits count; QChar::isDigit() would also accept digits of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAlphanumeric(QChar c)
{
    return isDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The policy letters and what the prompt says for them, in the order they are replaced.
const std::pair<QChar, const char *> PolicyWords[] = {
    {u'C', "chars;"}, {u'N', "digits;"}, {u'O', "non alpha-numeric"}};

} // namespace

// "8C2N1O" becomes "8chars;2N1O", then "8chars;2digits;1O", then "8chars;2digits;1non
// alpha-numeric". O must come last: its words contain n, o and c, which a later replacement would
// hit.
QString ReadablePolicy(const QString &policy)
{
    QString text = policy.toUpper();
    for (const auto &[letter, word] : PolicyWords)
        text.replace(letter, QLatin1String(word), Qt::CaseInsensitive);
    return text;
}

QString RuvasterCheckPassword(const QString &password, const QString &policyText)
{
    int digits = 0;
    int others = 0;
    for (const QChar c : password) {
        // Space and everything outside printable ASCII is refused before any policy rule is looked
        // at.
        if (c.unicode() < 33 || c.unicode() > 126)
            return QStringLiteral("There are invalid characters in the password");
        if (isDigit(c))
            ++digits;
        else if (!isAlphanumeric(c))
            ++others;
    }
    const Custom::PasswordPolicy policy = Custom::readPasswordPolicy(policyText);
    // Length comes first, then digits, then others. Under "8c2n1o", "abcdef12" passes the first
    // two with 8 characters and 2 digits, and fails the third with 0 others.
    if (password.size() < policy.length)
        return QStringLiteral("Password must be at least %1 character(s)").arg(policy.length);
    if (digits < policy.digits)
        return QStringLiteral("Password must have at least %1 number(s)").arg(policy.digits);
    if (others < policy.others)
        return QStringLiteral("Password must have at least %1 non alphanumeric character(s)").arg(policy.others);
    return {};
}

QString RuvasterGeneratePassword(const QString &policyText)
{
    const Custom::PasswordPolicy policy = Custom::readPasswordPolicy(policyText);
    // Checking can fall back on a length of 1, but drawing must not, or an unreadable policy would
    // yield a one-character password.
    if (!policy.lengthIsNumber)
        throw Engine::ConversionError(
            QStringLiteral("The web password policy '%1' gives no password length").arg(policyText));
    return Custom::DrawPassword(policy.length, policy.digits, policy.others, Specials);
}

QString BooleanText(bool value, bool shortForm)
{
    const QString text = value ? QStringLiteral("True") : QStringLiteral("False");
    return shortForm ? text.left(1) : text;
}

} // namespace Ruvaster
