#include "ShellOpen.h"

#include "platform/SystemFolders.h"

#include <QDesktopServices>
#include <QUrl>

namespace ShellOpen {

namespace {

// "C:" of a Windows path is a drive, not a scheme: a scheme has at least two letters.
bool hasScheme(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1;
}

} // namespace

bool openTarget(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QUrl url = hasScheme(text) ? QUrl(text, QUrl::StrictMode) : QUrl::fromLocalFile(text);
    return QDesktopServices::openUrl(url);
}

bool openFile(const QString &fileName)
{
    return !fileName.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void ShellOpenHidden(const QString &text)
{
    openTarget(text);
}

QString GetExePath()
{
    return StrUtils::GetModulePath();
}

} // namespace ShellOpen
