#pragma once

#include <QString>

// Whether the e-mail notification service of the product family runs on this machine: a systemd
// unit, named by the installation's settings (none by default, then it never runs).
namespace ServiceProbe {

void setEmailServiceUnit(const QString &unit);
QString emailServiceUnit();
// True when the unit is active ("systemctl is-active"); false without a unit, for a name that
// is not a unit name, and when systemctl cannot be run.
bool EmailServiceRunning();

} // namespace ServiceProbe
