#pragma once

#include <QString>

class TDMDLL;

// The employee exports in the web front end's vocabulary: pairs of name '~' value joined by '^'.
namespace EmployeeExports {

QString EmployeeGetData(TDMDLL &dm, const QString &pairs);
QString EmployeeUpdate(TDMDLL &dm, const QString &pairs);
QString EmployeeNew(TDMDLL &dm, const QString &pairs);
QString RetrieveKeys(TDMDLL &dm);

} // namespace EmployeeExports
