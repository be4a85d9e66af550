#include "PasswordPolicy.h"

namespace Custom {

void PasswordPolicyCheck(const QString &, const QString &, QString &message)
{
    message = QStringLiteral("Not Available This Release");
}

} // namespace Custom
