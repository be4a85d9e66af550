/*
 * Opens mail, web addresses and files through the desktop, reads icons and text files, and clears
 * the way for an export. The desktop and reading routines run their work inside Guarded, so a
 * failure is reported under the routine's name. The two Ensure routines work without it and answer
 * true or false, asking and complaining through the two dialog helpers.
 */
#include "FileRoutines.h"

#include "ErrorReport.h"
#include "ShellOpen.h"

#include "platform/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>

#include "engine/Errors.h"

namespace TovrinCommon {

namespace {

// The standard boxes of the export questions, not the program's own dialog.
bool confirmed(const QString &question)
{
    DialogRequest request;
    request.kind = DialogKind::YesNo;
    request.caption = QStringLiteral("Confirm");
    request.text = question;
    request.lines = QStringList{question};
    // Any answer other than Yes, a dismissed box included, counts as a refusal.
    return UiServices::instance().showDialog(request).result == DialogResult::Yes;
}

void showError(const QString &text)
{
    DialogRequest request;
    request.kind = DialogKind::Error;
    request.caption = QStringLiteral("Error");
    request.text = text;
    request.lines = QStringList{text};
    UiServices::instance().showDialog(request);
}

} // namespace

void SendMail(const QString &address)
{
    Guarded(QStringLiteral("TovrinCommon.SendMail"), [&] { ShellOpen::ShellOpenHidden(QStringLiteral("mailto:") + address); });
}

void AccessWebAddress(const QString &address)
{
    Guarded(QStringLiteral("TovrinCommon.AccessWebAddress"), [&] {
        if (address.isEmpty())
            return;
        // Any address that names its scheme ("https://", "HTTP://", "ftp://") is kept as written.
        ShellOpen::ShellOpenHidden(ShellOpen::hasUrlScheme(address) ? address : QStringLiteral("http://") + address);
    });
}

void ShellExecuteGo(const QString &fileName)
{
    Guarded(QStringLiteral("TovrinCommon.ShellExecuteGo"), [&] {
        if (!ShellOpen::openFile(fileName))
            CallError(QStringLiteral("(C9) Cannot automatically start file with the name of \r") + fileName);
    });
}

QIcon GetFileGraphic(const QString &fileName)
{
    // Declared outside the guarded step, so a failure there still returns a null icon.
    QIcon icon;
    Guarded(QStringLiteral("TovrinCommon.GetFileGraphic"), [&] { icon = QFileIconProvider().icon(QFileInfo(fileName)); });
    return icon;
}

void LoadTextFile(const QString &fileName, QStringList &lines)
{
    Guarded(QStringLiteral("TovrinCommon.LoadTextFile"), [&] {
        // The open is tested before the list is cleared, so a file that cannot be opened leaves
        // the caller's lines untouched.
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw Engine::EngineError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
        lines.clear(); // the list becomes the file's lines
        QTextStream stream(&file);
        QString line;
        while (stream.readLineInto(&line))
            lines << line;
    });
}

bool EnsureExportDirectory(const QString &folder, int ask)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (ask == 1 && !confirmed(QStringLiteral("Directory does not exist.  Do you wish to create chosen directory?")))
        return false;
    // mkpath also creates missing parent folders; the second test confirms that a folder really
    // stands there.
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return true;
    if (ask != 0)
        showError(QStringLiteral("Could not create directory, therefore cannot create export file"));
    return false;
}

bool EnsureExportFile(const QString &fileName, int ask)
{
    // exists() follows links, so a link whose target is gone reads as missing; isSymLink() still
    // counts it as in the way.
    const QFileInfo info(fileName);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (ask == 1 && !confirmed(QStringLiteral("File already exists.  Do you wish to override current file?")))
        return false;
    if (QFile::remove(fileName))
        return true;
    // Ask 0 fails silently, 1 asks and reports, and other values delete unasked but still report.
    // A refused question returns earlier, without this message.
    if (ask != 0)
        showError(QStringLiteral("Could not cdelete file, therefore cannot create export file"));
    return false;
}

} // namespace TovrinCommon
