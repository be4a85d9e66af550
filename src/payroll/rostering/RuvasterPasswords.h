#pragma once

#include <QString>

// The rostering program's web-user passwords. A policy reads as the web logins' policies do
// ("8c2n1o": the length, then the digits and the non-alphanumeric characters required).
namespace Ruvaster {

// The policy as the password prompt shows it: "8chars;2digits;1non alpha-numeric".
QString ReadablePolicy(const QString &policy);

// Empty when the password keeps the policy, else the first broken rule's message. A policy
// position that is not a number counts as 1 for the length and 0 for a count.
QString RuvasterCheckPassword(const QString &password, const QString &policy);

// A random password of the policy: letters of either case, the digits and the characters of the
// codes 33 to 47 without the quotes, shuffled. A policy without a length is an
// Engine::ConversionError.
QString RuvasterGeneratePassword(const QString &policy);

// "True" / "False", or only the first letter.
QString BooleanText(bool value, bool shortForm);

} // namespace Ruvaster
