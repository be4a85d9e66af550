#pragma once

#include <QString>

// Whether the e-mail notification service of the product family runs on this machine: a systemd
// unit, named by the installation's settings (none by default, then it never runs). When systemd
// cannot be asked (no systemctl, no answer), the service may be running: the answer is yes, so
// that the database upgrade asks the user to stop it rather than going on.
namespace ServiceProbe {

void setEmailServiceUnit(const QString &unit);
QString emailServiceUnit();

// The unit is known to systemd; false for a name that is not a unit name.
bool ServiceInstalled(const QString &unit);
// The unit is active; false for a name that is not a unit name.
bool ServiceRunning(const QString &unit);
// The configured unit is installed and running; false without one.
bool EmailServiceRunning();

} // namespace ServiceProbe
