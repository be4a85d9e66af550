#include "ServiceProbe.h"

#include <QProcess>
#include <QRegularExpression>

namespace ServiceProbe {

namespace {

QString &unitName()
{
    static QString unit;
    return unit;
}

// Unit names only: never an option or anything else systemctl would read.
bool isUnitName(const QString &unit)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9:_.@\\\\-]*$"));
    return pattern.match(unit).hasMatch();
}

constexpr int ProbeMilliseconds = 5000;

} // namespace

void setEmailServiceUnit(const QString &unit)
{
    unitName() = unit.trimmed();
}

QString emailServiceUnit()
{
    return unitName();
}

bool EmailServiceRunning()
{
    const QString unit = unitName();
    if (unit.isEmpty() || !isUnitName(unit))
        return false;
    QProcess systemctl;
    systemctl.start(QStringLiteral("systemctl"), {QStringLiteral("is-active"), QStringLiteral("--quiet"), unit});
    if (!systemctl.waitForFinished(ProbeMilliseconds)) {
        systemctl.kill();
        systemctl.waitForFinished();
        return false;
    }
    return systemctl.exitStatus() == QProcess::NormalExit && systemctl.exitCode() == 0;
}

} // namespace ServiceProbe
