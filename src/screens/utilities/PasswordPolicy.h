#pragma once

#include <QString>

namespace Custom {

// The web password policy check: message empty when the password satisfies the policy text
// ("8c1n0o"), else the first rule it breaks. Declared for the user dialog; until the form
// utilities fill it, every password is refused.
void PasswordPolicyCheck(const QString &password, const QString &policy, QString &message);

} // namespace Custom
