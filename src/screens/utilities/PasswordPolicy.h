#pragma once

#include <QString>

namespace Custom {

// The web password policy check: message empty when the password satisfies the policy text
// ("8c1n0o": minimum length, "c", minimum digits, "n", minimum other characters, "o"), else
// the text of the first rule it breaks.
void PasswordPolicyCheck(const QString &password, const QString &policy, QString &message);

} // namespace Custom
