#pragma once

#include <QString>

namespace Custom {

// The parts of a web password policy text ("8c1n0o": at least 8 characters, 1 digit, no special
// character); a part that does not read as a number counts as 0.
struct PasswordPolicy
{
    int minimum = 0;
    int digits = 0;
    int specials = 0;
};
PasswordPolicy readPasswordPolicy(const QString &policy);

// A new random password for the policy, in upper case: letters up to the minimum length less the
// digits and special characters, then the digits and the special characters, shuffled. When the
// digits and specials exceed the minimum the password is as long as they are. Drawn from
// libsodium's random generator.
QString NewPassword(const QString &policy);

} // namespace Custom
