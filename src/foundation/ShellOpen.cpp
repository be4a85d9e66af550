#include "ShellOpen.h"

#include "platform/SystemFolders.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace ShellOpen {

namespace {

bool isSchemeCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

} // namespace

bool hasUrlScheme(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // "C:" of a Windows path is a drive, not a scheme: a scheme has at least two characters.
    if (colon < 2 || !text.at(0).isLetter())
        return false;
    const QStringView scheme = QStringView(text).left(colon);
    for (const QChar c : scheme) {
        if (!isSchemeCharacter(c) || c.unicode() > 127)
            return false;
    }
    const QStringView rest = QStringView(text).mid(colon + 1);
    if (rest.startsWith(QLatin1String("//")))
        return true;
    // "example.com:8080" and "localhost:8080/app" name a host and port, not a scheme.
    if (scheme.contains(QLatin1Char('.')) || (!rest.isEmpty() && rest.at(0).isDigit()))
        return false;
    return true;
}

bool openTarget(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QUrl url = hasUrlScheme(text) ? QUrl(text, QUrl::StrictMode) : QUrl::fromLocalFile(text);
    return QDesktopServices::openUrl(url);
}

bool openFile(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return false;
    const QUrl url = QUrl::fromLocalFile(fileName);
    if (QDesktopServices::openUrl(url))
        return true;
    // A platform without desktop services (no window system) still has the desktop's opener;
    // the file goes to it as one file URL argument, never as a command line.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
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
