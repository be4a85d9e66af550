#pragma once

#include "shared/LocationFile.h"

// The program's reading of its location file at start-up, into the program-wide settings.
namespace ProgramLocations {

// The settings read at start; empty until then.
LocationSettings &settings();

// Finds and reads the product's location file in the folders. A missing or unreadable file is
// reported through CallError ("(C16) Sorry! There is no ... file"), the start-up error flag is
// set and false returned.
bool load(const QStringList &folders = LocationFile::searchFolders());

} // namespace ProgramLocations
