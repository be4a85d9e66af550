/*
 * Asks systemd about a unit by running systemctl and reading its exit code or output. Each query
 * checks the unit name before a process starts, and a query without an answer counts as yes. The
 * configured name is kept for the whole process in one static string.
 */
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

// The limit holds for each call, so EmailServiceRunning(), which makes two, can block for about
// twice as long.
constexpr int ProbeMilliseconds = 5000;

struct Reply
{
    bool answered = false; // systemctl ran and ended
    int exitCode = -1;
    QString output;
};

Reply systemctl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("systemctl"), arguments);
    // A systemctl that cannot start, runs too long or crashes leaves answered false, which the
    // callers tell apart from a no.
    if (!process.waitForFinished(ProbeMilliseconds) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {true, process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed()};
}

} // namespace

void setEmailServiceUnit(const QString &unit)
{
    unitName() = unit.trimmed();
}

QString emailServiceUnit()
{
    return unitName();
}

bool ServiceInstalled(const QString &unit)
{
    if (!isUnitName(unit))
        return false;
    const Reply reply = systemctl({QStringLiteral("show"), QStringLiteral("--property=LoadState"), QStringLiteral("--value"), unit});
    if (!reply.answered)
        return true; // cannot tell
    // The output is compared as well because systemctl show can end with 0 for a unit it does not
    // know.
    return reply.exitCode == 0 && reply.output != QLatin1String("not-found") && !reply.output.isEmpty();
}

bool ServiceRunning(const QString &unit)
{
    if (!isUnitName(unit))
        return false;
    const Reply reply = systemctl({QStringLiteral("is-active"), QStringLiteral("--quiet"), unit});
    return !reply.answered || reply.exitCode == 0;
}

bool EmailServiceRunning()
{
    const QString unit = unitName();
    return !unit.isEmpty() && ServiceInstalled(unit) && ServiceRunning(unit);
}

} // namespace ServiceProbe
