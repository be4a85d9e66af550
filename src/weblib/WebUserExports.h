#pragma once

#include <QString>

class TDMDLL;

// What a web user may see, and the leave requests and approvals; every failure is also written
// to the system's error log under "Tovlink.dll".
namespace WebUserExports {

QString GetWebUserEmployees(TDMDLL &dm, const QString &userName);
QString GetWebUserAreas(TDMDLL &dm, const QString &userName);
QString GetWebUserLocations(TDMDLL &dm, const QString &userName);
QString SaveLeave(TDMDLL &dm, const QString &pairs, bool approval);

} // namespace WebUserExports
