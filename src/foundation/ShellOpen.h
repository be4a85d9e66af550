#pragma once

#include <QString>

// Hands a file, a web address or a mail address to the desktop's default program. A name is
// always passed as a file URL, never as a command line.
namespace ShellOpen {

// Opens the text with its default program and reports nothing: a text with a scheme
// ("mailto:", "https:") as that address, anything else as a local file.
void ShellOpenHidden(const QString &text);
// The same, returning whether the desktop took the request.
bool openTarget(const QString &text);
// Opens a local file by name, whatever it looks like; whether the desktop took it (never for a
// file that is not there).
bool openFile(const QString &fileName);
// Whether the text begins with a URL scheme ("https://", "mailto:"); a drive letter or a host and
// port ("localhost:8080") is none.
bool hasUrlScheme(const QString &text);
// Folder of the program file, ending in "/".
QString GetExePath();

} // namespace ShellOpen
