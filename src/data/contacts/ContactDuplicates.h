#pragma once

#include <QString>

namespace CommonData {

// The warning about contacts with the same two names as the given ones, in either order and in
// any case, the contact of excludeCode (when above 0) left out: "Similar contacts have found" and
// at most five full names, every line ended with CR LF. Empty when nothing matches or the option
// genNewContact is off, in which case no query runs. Names are bound as parameters. Errors reach
// the caller.
QString checkContactDuplication(qint64 excludeCode, const QString &surname, const QString &firstName,
                                const QString &databaseName = QString(), const QString &sessionName = QString());

} // namespace CommonData
