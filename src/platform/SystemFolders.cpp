/*
 * Supplies the program, temporary and host names through Qt, with folders ended by a separator.
 */
#include "SystemFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace StrUtils {

namespace {

constexpr int maxNameLength = 260;

QString withSeparator(const QString &folder)
{
    // An empty folder stays empty, since adding the separator would turn "unknown" into the root
    // folder. "/tmp" becomes "/tmp/", while "/" is left alone.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

QString GetModulePath()
{
    // Without an application object the running file is still known to the kernel.
    const QString folder = QCoreApplication::instance()
                               ? QCoreApplication::applicationDirPath()
                               : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return withSeparator(folder);
}

QString GetComputerNameStr()
{
    return QSysInfo::machineHostName().left(maxNameLength);
}

QString GetWindowsDir()
{
    return QString();
}

QString GetTempDir()
{
    return withSeparator(QDir::tempPath());
}

} // namespace StrUtils
