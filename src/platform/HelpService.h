#pragma once

#include <QString>

// The program's help files: which file a help context belongs to, and the file in use.
namespace HelpService {

// The help file of a context in the help folder: "Main.hlp" below 100000, "HR.hlp" from 100000
// to 999999; any other context keeps the current file.
QString DetermineHelpFile(int context, const QString &helpFolder, const QString &current);

// The help file in use (empty until one is chosen).
QString currentHelpFile();
void setCurrentHelpFile(const QString &file);

} // namespace HelpService
