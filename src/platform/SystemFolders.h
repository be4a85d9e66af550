#pragma once

#include <QString>

// The machine's names and folders that the system asks the operating system for. Folders end in
// the separator, so a file name can be appended directly.
namespace StrUtils {

// Folder of the running program file, ending in "/".
QString GetModulePath();
// The machine's host name, at most 260 characters; empty when it cannot be read.
QString GetComputerNameStr();
// There is no Windows folder here: always empty.
QString GetWindowsDir();
// The temporary-files folder, ending in "/".
QString GetTempDir();

} // namespace StrUtils
