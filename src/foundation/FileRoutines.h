#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// Files, the desktop's programs and the two questions asked before an export file is written.
// Routines report their failures through CallError under their names.
namespace TovrinCommon {

// A new message to the address in the default mail program.
void SendMail(const QString &address);
// The address in the default browser; "http://" goes in front of an address without a scheme.
void AccessWebAddress(const QString &address);
// Opens the file with its default program; a refusal is reported as
// "(C9) Cannot automatically start file with the name of \r<file>".
void ShellExecuteGo(const QString &fileName);
// The icon the desktop shows for the file (null when there is none).
QIcon GetFileGraphic(const QString &fileName);
// Appends the file's lines to the list; a file that cannot be read is reported, the list keeps
// what was read.
void LoadTextFile(const QString &fileName, QStringList &lines);

// Whether the folder exists now. Ask 1 asks before creating it, any other value creates it;
// unless ask is 0 a failure shows "Could not create directory, therefore cannot create export
// file".
bool EnsureExportDirectory(const QString &folder, int ask);
// Whether no file of the name is in the way now; ask as above, the file is deleted.
bool EnsureExportFile(const QString &fileName, int ask);

} // namespace TovrinCommon
