#pragma once

#include <QString>

// The web password policy: checking a typed password against it and drawing new passwords that
// keep it. The policy text reads "<minimum length>c<digits>n<other characters>o" ("8c1n1o") and is
// read by position: the length is one or two digits, each count the one character after the
// letter before it.
namespace Custom {

struct PasswordPolicy
{
    int length = 1; // a length that is not a number counts as 1 in the check
    int digits = 0;
    int others = 0;
    bool lengthIsNumber = false;
};
PasswordPolicy readPasswordPolicy(const QString &policy);

// The message is empty when the password keeps the policy, else the text of the first rule it
// breaks. The empty password is refused under every policy.
void PasswordPolicyCheck(const QString &password, const QString &policy, QString &message);

// A random password that passes PasswordPolicyCheck for the policy: as long as the minimum, or
// as the digits and other characters together when they are more (at least one character).
// Raises Engine::ConversionError for a policy that does not begin with a digit.
void GeneratePassword(const QString &policy, QString &password);

// Random letters of either case (as many as the length leaves after the counts), digits and
// characters of `otherCharacters`, shuffled and cut to the length.
QString DrawPassword(int length, int digits, int others, const QString &otherCharacters);

// The password of a new web login: GeneratePassword for the web settings' policy, upper-cased.
QString NewPassword(const QString &policy);

} // namespace Custom
