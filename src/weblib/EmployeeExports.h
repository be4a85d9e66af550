#pragma once

#include <QString>

class TDMDLL;

// The employee exports in the web front end's vocabulary: pairs of name '~' value joined by '^'.
namespace EmployeeExports {

QString EmployeeGetData(TDMDLL &dm, const QString &pairs);
QString EmployeeUpdate(TDMDLL &dm, const QString &pairs);
QString EmployeeNew(TDMDLL &dm, const QString &pairs);
QString RetrieveKeys(TDMDLL &dm);

// A new staff row (with its contact) left in insert, its code drawn under the counter's lock; a
// failed draw throws.
qint64 NewEmployee(TDMDLL &dm);

} // namespace EmployeeExports
